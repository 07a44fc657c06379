// The packed word list the page ships: every text comes back byte for byte, a damaged
// pack is refused, and the dictionary asset reads a pack where there is no text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board/DictionaryAsset.h"
#include "board/WordPack.h"

namespace {

TEST(WordPack, EveryTextComesBackWhole) {
    const std::string longWord(300, 'A');
    const std::string cases[] = {
        "",
        "\n",
        "CAT\n",
        "CAT",  // no final newline
        "A\nAA\nAAH\nAAHED\nAB\n",
        "CAT\n\n\nCATS\n",                                     // empty lines
        "ZEBRA\nAPPLE\nAPPLES\n",                              // unsorted
        longWord + "\n" + longWord + "B\n" + longWord + "\n",  // shares more than 255
        longWord + "\nA\n" + longWord + "\n",                  // drops more than a mark holds
        "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE\nA\n",                // drops 30, the most a mark holds
        "CAT\nDOG\nDO\nDOGS\n",                                // drops everything, then nothing
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto packed = WordPack::Pack(text);
        ASSERT_TRUE(packed.has_value());
        EXPECT_EQ(WordPack::Unpack(*packed), text);
    }
    // Sorted lists shrink: here by the letters the lines share.
    EXPECT_EQ(WordPack::Pack("CATALOGUE\nCATALOGUED\nCATALOGUES\n"),
              std::string(WordPack::kMagic) + "\n" + '\0' + "CATALOGUE" + '\0' + "D" + '\1' + "S");
}

TEST(WordPack, ALineWithAControlByteHasNoPack) {
    for (const std::string& text :
         {std::string("CAT\r\nCATS\r\n"), std::string("CAT\tDOG\n"), std::string("A\0B\n", 4)}) {
        std::string why;
        EXPECT_FALSE(WordPack::Pack(text, &why).has_value());
        EXPECT_EQ(why, "a line holds a byte below 0x20");
    }
}

TEST(WordPack, ADamagedPackIsRefused) {
    const std::string good = *WordPack::Pack("CAT\nCATS\n");
    struct Case {
        std::string packed;
        const char* why;
    } cases[] = {
        {"CAT\nCATS\n", "not a packed word list"},
        {std::string(WordPack::kMagic) + "x\n", "a bad header"},
        {std::string(WordPack::kMagic) + "\nCAT", "a line without its mark"},
        {good.substr(0, good.size() - 2) + '\x05' + "S",
         "a line dropping more than the line before"},
        {std::string(std::string_view(WordPack::kMagic).substr(0, 15)) + "1\n" + '\0' + "CAT\n",
         "not a packed word list"},
        {std::string(WordPack::kMagic) + "-\n", "an open end on no text"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(WordPack::Unpack(c.packed, &why).has_value()) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

TEST(WordPack, TheDictionaryAssetReadsAPackInPlaceOfTheText) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("glyphery-wordpack-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir / "packed");
    std::filesystem::create_directories(dir / "plain");
    std::filesystem::create_directories(dir / "damaged");
    std::ofstream(dir / "packed" / "dictionary.pack", std::ios::binary)
        << *WordPack::Pack("CAT\nCATS\n");
    std::ofstream(dir / "plain" / "dictionary.txt", std::ios::binary) << "DOG\n";
    std::ofstream(dir / "damaged" / "dictionary.pack", std::ios::binary) << "CAT\n";
    const std::string packed = (dir / "packed").string(), plain = (dir / "plain").string(),
                      damaged = (dir / "damaged").string();
    EXPECT_EQ(ReadDictionaryText({packed, plain}), "CAT\nCATS\n");
    EXPECT_EQ(ReadDictionaryText({plain, packed}), "DOG\n") << "the first folder wins";
    EXPECT_EQ(ReadDictionaryText({damaged, plain}), "DOG\n") << "a damaged pack is passed over";
    EXPECT_FALSE(ReadDictionaryText({damaged}).has_value());
    std::filesystem::remove_all(dir);
}

}  // namespace
