/*
 * Checks the enciphered, signed key-value store, from key derivation through saving and loading to
 * damaged input. The store keeps its state in static members, so the fixture resets it around each
 * test and gives it a private data folder, a fixed device id and a log sink. Most tests take the
 * same path: set a key, which also loads the table, change values, Save, alter the file or its
 * five backups, Reload, then compare the table and the captured log. Expected key texts and
 * signatures are rebuilt here from their parts rather than taken from the store's own signing
 * code.
 */
#include "prefs/VaultStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "tests/NeedsHost.h"

#include "glue/First.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr char kSecret[] = "AbOqDuObEgVlOsDfJeOl6";  // 21 letters and digits
// Reaches the store through GLYPHERY_DEVICE_ID, so the key texts computed here come out the same
// on every machine.
constexpr char kDevice[] = "test-device-0001";

// Yields 40 hex digits. Where an expected digest involves non-ASCII characters, the caller writes
// the '?' that replaces each of them.
std::string Sha1Hex(const std::string& text) {
    return eng::Crypto::Hex(eng::Crypto::Sha1(eng::Crypto::AsBytes(text)));
}

// Joins the three parts without separators in the order secret, device, suffix. The digest is the
// key text from which both the cipher key and the signature are made, so a change to any part
// makes existing files unreadable.
std::string ExpectedKeyText(const std::string& secret, const std::string& device) {
    return Sha1Hex(secret + device + glyphery::build::kVaultSuffix);
}

// One captured log call; the level is kept because some tests require Error and others only that
// it is not Info.
struct LogLine {
    eng::LogLevel level;
    std::string text;
};

// Store, device id, data path and log sink are all process-wide, so a test that skipped this
// set-up would see what the previous one left behind.
class VaultStoreTest : public ::testing::Test {
  protected:
    // The device id and data path come before any key is set, because setting a key derives the
    // key text from the id and reads files under the path. The sink comes last, so log_ starts
    // with nothing from the set-up itself.
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vault-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        UseDevice(kDevice);
        eng::Files::SetDataPath(dir_);
        VaultStore::ResetForTesting();
        // The sink captures this and must be removed before the fixture dies. The text is copied,
        // since a string_view does not own its characters.
        eng::LogConsole::SetSink([this](eng::LogLevel level, std::string_view text) {
            log_.push_back({level, std::string(text)});
        });
    }

    // The sink goes first, so nothing is appended to log_ during the clean-up. Passing ec makes a
    // failed removal report there instead of throwing out of the teardown.
    void TearDown() override {
        eng::LogConsole::SetSink({});
        VaultStore::ResetForTesting();
        eng::Files::SetDataPath({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A new id shows only in key text derived afterwards, so callers follow this with SetSecretKey
    // or Reload.
    static void UseDevice(const std::string& id) {
        ::setenv("GLYPHERY_DEVICE_ID", id.c_str(), 1);
        eng::Device::ResetForTesting();
    }

    std::string StorePath() const { return dir_ + "/VaultStore.json"; }
    std::string BackupPath(int n) const { return StorePath() + "." + std::to_string(n); }
    // Numbers the files in the order in which the loader tries them: 0 is the store file and 1 to
    // 5 are its backups, so 3 gives VaultStore.json.3.
    std::string CandidatePath(int v) const { return v == 0 ? StorePath() : BackupPath(v); }

    // A failed read and an empty file both give empty Bytes, so comparing two results proves
    // something only once one of them is known to be non-empty.
    static Bytes Read(const std::string& path) {
        auto bytes = eng::Files::ReadAll(path);
        return bytes ? *bytes : Bytes{};
    }
    // ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but the
    // caller carries on.
    static void Write(const std::string& path, const Bytes& bytes) {
        ASSERT_TRUE(eng::Files::WriteAll(path, bytes));
    }

    // A store as the game leaves it: two values, saved under kSecret on kDevice.
    void SaveGameValues(int highest = 1200, int current = 0) {
        // Setting the key loads what is on disk, so a second call within one test starts from the
        // earlier table and then replaces both values.
        VaultStore::SetSecretKey(kSecret);
        VaultStore::SetInt("Highest", highest);
        VaultStore::SetInt("CurrentScore", current);
        ASSERT_TRUE(VaultStore::Save());
    }

    // Reloads as a new screen would, with a clean log.
    void Reload(const std::string& secret = kSecret) {
        // Must come before SetSecretKey, because the loader's messages are logged during that
        // call.
        log_.clear();
        VaultStore::SetSecretKey(secret);
    }

    // Seals plaintext under the current key text, as Save would.
    static Bytes Seal(const std::string& plain) { return VaultStore::EncryptString(plain); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& line : log_) out.push_back(line.text);
        return out;
    }

    std::string dir_;
    // Holds the lines since the last clear, in call order. Tests compare its size as well as its
    // texts, so an unexpected extra message fails them too.
    std::vector<LogLine> log_;
};

// --- key derivation, cipher key and vector ----------------------------------------

TEST_F(VaultStoreTest, DerivesKeyTextFromSecretDeviceAndSuffix) {
    VaultStore::SetSecretKey(kSecret);
    EXPECT_EQ(VaultStore::s_that_key, ExpectedKeyText(kSecret, kDevice));
    // SHA-1 gives 20 bytes, written as two hex digits each.
    EXPECT_EQ(VaultStore::s_that_key.size(), 40u);

    // An empty secret gives an empty key text: device and suffix are not hashed on their own.
    VaultStore::SetSecretKey("");
    EXPECT_EQ(VaultStore::s_that_key, "");

    // Characters outside 7-bit ASCII count as one '?' each, whatever their UTF-8 length.
    UseDevice("dev\xC3\xA9\xF0\x9F\x98\x80x");
    VaultStore::SetSecretKey(kSecret);
    EXPECT_EQ(VaultStore::s_that_key, ExpectedKeyText(kSecret, "dev??x"));
    EXPECT_TRUE(log_.empty());
}

// The entry point used by the game must lead to the same key text as passing kVaultSecret by hand.
// The two size checks pin the lengths of the build constants.
TEST_F(VaultStoreTest, FirstSetKeyUsesTheBuildSecret) {
    First::SetKey();
    EXPECT_EQ(VaultStore::s_that_key, ExpectedKeyText(glyphery::build::kVaultSecret, kDevice));
    EXPECT_EQ(std::string(glyphery::build::kVaultSecret).size(), 21u);
    EXPECT_EQ(std::string(glyphery::build::kVaultSuffix).size(), 7u);
}

// The cipher key is cut from the key text, two bytes for each UTF-16 unit, and filled up with 0x01
// when the text is too short.
TEST_F(VaultStoreTest, RijKeyIsUtf16LowByteFirstPaddedWithOnes) {
    const std::string keyText = ExpectedKeyText(kSecret, kDevice);
    const Bytes key = VaultStore::GetRijKey(keyText, 32);
    const Bytes iv = VaultStore::GetRijKey(keyText, 16);
    ASSERT_EQ(key.size(), 32u);
    ASSERT_EQ(iv.size(), 16u);
    // 32 bytes hold 16 units, so just the first 16 of the 40 hex digits enter the cipher key. Hex
    // digits are ASCII, which makes each high byte 0.
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(key[2 * i], static_cast<std::uint8_t>(keyText[i]));
        EXPECT_EQ(key[2 * i + 1], 0);
    }
    // Both are cut from the start of the same text, so the 16-byte vector equals the first half of
    // the key.
    EXPECT_TRUE(std::equal(iv.begin(), iv.end(), key.begin()));

    // With no text at all, the whole result is padding.
    EXPECT_EQ(VaultStore::GetRijKey("", 32), Bytes(32, 0x01));
    EXPECT_EQ(VaultStore::GetRijKey("", 16), Bytes(16, 0x01));
    // Two letters fill four of the six bytes and the last two are padding. In the GetBytes check
    // that follows, U+1F600 is the pair D83D DE00, and storing each unit low byte first gives 3D
    // D8 00 DE.
    EXPECT_EQ(VaultStore::GetRijKey("ab", 6), (Bytes{'a', 0, 'b', 0, 1, 1}));

    // U+00E9 is one code unit, U+1F600 two (a surrogate pair).
    EXPECT_EQ(VaultStore::GetBytes("\xC3\xA9\xF0\x9F\x98\x80"),
              (Bytes{0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
}

// --- the file as Save writes it ---------------------------------------------------

TEST_F(VaultStoreTest, SaveWritesCompactSignedJsonAndFiveIdenticalBackups) {
    // The negative score makes sure that a minus sign gets through both the signature text and the
    // JSON.
    SaveGameValues(1200, -7);
    const std::string key = ExpectedKeyText(kSecret, kDevice);
    // Each name is followed directly by its value, names in collation order, with the key text at
    // both ends. The signature's own entry takes no part.
    const std::string signature = Sha1Hex(key + "CurrentScore-7Highest1200" + key);

    const Bytes file = Read(StorePath());
    ASSERT_FALSE(file.empty());
    // Padding fills up the last 16-byte cipher block, so any other length could not be decrypted.
    EXPECT_EQ(file.size() % 16, 0u);
    // The check above that file is not empty matters here, since missing backups would otherwise
    // compare equal to a missing file.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Read(BackupPath(n)), file) << "backup " << n;
    EXPECT_FALSE(fs::exists(BackupPath(6)));

    const auto plain = VaultStore::DecryptString(file);
    ASSERT_TRUE(plain);
    // Members are written in key order without white space, which puts the signature last in this
    // table.
    EXPECT_EQ(*plain, "{\"CurrentScore\":-7,\"Highest\":1200,\"vault-store-signature\":\"" +
                          signature + "\"}");
    EXPECT_TRUE(log_.empty());

    // No temporary files are left behind by the atomic writes.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
    // The store file and its five backups.
    EXPECT_EQ(entries, 6);
}

// Compares the store's own decryption with an independent one, so a matching mistake in the
// store's two directions would still show up here.
TEST_F(VaultStoreTest, SavedFileDecryptsWithTheOpensslCommand) {
    GLYPHERY_NEEDS_HOST("the openssl command");
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl command not on PATH";
    }
    SaveGameValues(4321, 0);
    const auto expected = VaultStore::DecryptString(Read(StorePath()));
    ASSERT_TRUE(expected);

    const std::string script = std::string(GLYPHERY_TOOLS_DIR) + "/vault-decrypt.sh";
    // The first command passes the finished key text. The second reads the last backup and has the
    // script derive the key text from secret, device and suffix.
    const std::vector<std::string> commands = {
        "bash '" + script + "' '" + StorePath() + "' " + VaultStore::s_that_key,
        "bash '" + script + "' '" + BackupPath(5) + "' --derive " + kSecret + " " + kDevice + " '" +
            glyphery::build::kVaultSuffix + "'",
    };
    for (const auto& command : commands) {
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        // fread returns 0 at the end of the output, which ends the loop. The pipe is read to its
        // end before pclose, so the script cannot be cut off while still writing.
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        // pclose waits for the shell and returns a wait status, not an exit code, hence the
        // WIFEXITED and WEXITSTATUS test below.
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        // Exact equality, so the script may not add as much as a final newline.
        EXPECT_EQ(out, *expected);
        EXPECT_NE(out.find("\"Highest\":4321"), std::string::npos);
        EXPECT_NE(out.find("\"vault-store-signature\":\""), std::string::npos);
    }
}

TEST_F(VaultStoreTest, WriterEscapesAndFormatsEveryKind) {
    VaultStore::Table table;
    // Covers the short escapes, a control character without one, DEL, and UTF-8 sequences of two
    // and four bytes, followed by printable ASCII that must stay as it is.
    table["q\"b\\"] = std::string("\b\t\n\f\r\x01\x7F\xC3\xA9\xF0\x9F\x98\x80~ ");
    // Must be written as 3.0: without the fraction it would read back as an integer and change its
    // kind.
    table["f"] = 3.0;
    table["g"] = 1e30;
    table["h"] = -0.25;
    // The smallest int32 is spelled as a difference because the literal 2147483648 does not fit in
    // an int.
    table["i"] = std::int32_t{-2147483647 - 1};
    table["t"] = true;
    table["u"] = false;
    table["l"] = VaultStore::List{std::int32_t{1},         2.0,
                                  std::string("x"),        false,
                                  nlohmann::json(nullptr), nlohmann::json::array({1, 2})};
    table["o"] = nlohmann::json::parse(R"({"a":[1,2.5,"\u00e9"],"b":{}})");
    EXPECT_EQ(VaultStore::ToJson(table),
              R"({"f":3.0,"g":1e+30,"h":-0.25,"i":-2147483648,"l":[1,2.0,"x",false,null,[1,2]],)"
              R"("o":{"a":[1,2.5,"\u00e9"],"b":{}},"q\"b\\":"\b\t\n\f\r\u0001\u007f\u00e9)"
              R"(\ud83d\ude00~ ","t":true,"u":false})");
    EXPECT_EQ(VaultStore::ToJson({}), "{}");
}

TEST_F(VaultStoreTest, EveryKindSurvivesSaveAndLoad) {
    VaultStore::SetSecretKey(kSecret);
    VaultStore::data->emplace("text", std::string("h\xC3\xA9llo \"you\"\n"));
    VaultStore::data->emplace("float", 2.5);
    // A whole number held as a double has to come back as a double; the comparison of the two
    // tables below also compares kinds.
    VaultStore::data->emplace("whole", 7.0);
    VaultStore::data->emplace("flag", true);
    VaultStore::data->emplace("list", VaultStore::List{std::int32_t{3}, std::string("a"), 0.5});
    VaultStore::data->emplace("node", nlohmann::json::parse(R"({"k":[true]})"));
    VaultStore::SetInt("Highest", 9);
    ASSERT_TRUE(VaultStore::Save());
    // Copied after Save, because Save adds the signature entry to the table and the reloaded table
    // will contain it.
    const VaultStore::Table saved = *VaultStore::data;

    // Drops the table from memory, so that what Reload shows can only come from disk.
    VaultStore::ResetForTesting();
    Reload();
    // The streamed text is evaluated only if the expectation fails, and then log_ has a first
    // line.
    EXPECT_TRUE(log_.empty()) << Texts().front();
    EXPECT_EQ(*VaultStore::data, saved);
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 9);
}

// --- signature --------------------------------------------------------------------

TEST_F(VaultStoreTest, SignatureCoversKeysInCollationOrderAndValueTexts) {
    // The entries below are added out of order on purpose. The digest input must be _z, 9, a, b, B
    // and then the non-ASCII key, each followed by its value's text.
    VaultStore::SetSecretKey(kSecret);
    const std::string key = VaultStore::s_that_key;
    auto& data = *VaultStore::data;
    data["b"] = std::int32_t{-3};
    data["B"] = true;
    // Signs as [1, x, False, 0.5, ]: strings carry no quotes, booleans start with a capital, and
    // null adds empty text after the last separator.
    data["a"] =
        VaultStore::List{std::int32_t{1}, std::string("x"), false, 0.5, nlohmann::json(nullptr)};
    data["_z"] = 1e30;
    // A nested object adds just the word JsonObject to the digest, not its contents.
    data["9"] = nlohmann::json::object();
    data["\xC3\xA9"] = std::string("caf\xC3\xA9");
    // Must have no effect: the digest covers the other six entries, otherwise a stored signature
    // would change the value it is compared with.
    data["vault-store-signature"] = std::string("ignored");
    // Punctuation, digits, letters ignoring case (lower first), then the rest; non-ASCII
    // characters become '?' in the digest input.
    EXPECT_EQ(VaultStore::signHashtable(),
              Sha1Hex(key + "_z1e+30" + "9JsonObject" + "a[1, x, False, 0.5, ]" + "b-3" + "BTrue" +
                      "?caf?" + key));
}

TEST_F(VaultStoreTest, TableWithOnlyTheSignatureVerifies) {
    VaultStore::SetSecretKey(kSecret);
    ASSERT_TRUE(VaultStore::Save());
    const std::string key = VaultStore::s_that_key;
    // With no entries there is nothing between the two copies of the key text.
    EXPECT_EQ(std::get<std::string>(VaultStore::data->at("vault-store-signature")),
              Sha1Hex(key + key));
    Reload();
    EXPECT_TRUE(log_.empty());
    // The signature entry is an ordinary member of the loaded table, so a store saved without
    // values does not load as empty.
    EXPECT_EQ(VaultStore::data->size(), 1u);
    EXPECT_TRUE(VaultStore::isHashtableSigned());
}

TEST_F(VaultStoreTest, EmptySecretUsesOnesForKeyAndSignsOnlyTheValues) {
    VaultStore::SetSecretKey("");
    VaultStore::SetInt("Highest", 5);
    ASSERT_TRUE(VaultStore::Save());
    // The key text is empty, so nothing stands before or after the entry.
    EXPECT_EQ(std::get<std::string>(VaultStore::data->at("vault-store-signature")),
              Sha1Hex("Highest5"));
    // Decrypts with explicit key and vector bytes of 0x01, the padding GetRijKey gives for empty
    // text, instead of relying on the store's current key.
    const auto plain =
        VaultStore::DecryptStringFromBytes(Read(StorePath()), Bytes(32, 1), Bytes(16, 1));
    ASSERT_TRUE(plain);
    // rfind with start position 0 can match only at the beginning, so this is a starts-with test;
    // the same idiom is used on log lines further down.
    EXPECT_EQ(plain->rfind("{\"Highest\":5,", 0), 0u);
    Reload("");
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 5);
    EXPECT_TRUE(log_.empty());
}

TEST(VaultStoreFormat, ToStringArrayJoinsElementTexts) {
    EXPECT_EQ(VaultStore::ToStringArray({}), "[]");
    // Strings are not quoted, null leaves an empty place between two separators, and a nested
    // array is shown by its kind alone.
    EXPECT_EQ(VaultStore::ToStringArray({std::int32_t{-1}, std::string("a b"), true, 1.5,
                                         nlohmann::json(nullptr), nlohmann::json::array()}),
              "[-1, a b, True, 1.5, , JsonArray]");
}

TEST(VaultStoreFormat, JsonArrayToListSortsElementsByKind) {
    // Anything that is not an array gives an empty list rather than an error.
    EXPECT_TRUE(VaultStore::JsonArrayToList(nlohmann::json::object()).empty());
    EXPECT_TRUE(VaultStore::JsonArrayToList(nlohmann::json(3)).empty());
    const auto list = VaultStore::JsonArrayToList(nlohmann::json::parse(
        R"([1, -2147483648, 5000000000, -5000000000, 2.5, 1e2, "s", true, null, [1], {"a":1}])"));
    ASSERT_EQ(list.size(), 11u);
    // Variants are equal only if both kind and value agree, so each of these lines also checks
    // which kind was chosen.
    EXPECT_EQ(list[0], VaultStore::ListElement(std::int32_t{1}));
    EXPECT_EQ(list[1], VaultStore::ListElement(std::int32_t{-2147483647 - 1}));
    // Beyond the int32 range a list element turns into a double. A table member of that size is
    // treated differently, as the WideInteger case below shows.
    EXPECT_EQ(list[2], VaultStore::ListElement(5000000000.0));
    EXPECT_EQ(list[3], VaultStore::ListElement(-5000000000.0));
    EXPECT_EQ(list[4], VaultStore::ListElement(2.5));
    // 1e2 is a whole number but is written with an exponent, so the parser yields a floating-point
    // value and the element is a double.
    EXPECT_EQ(list[5], VaultStore::ListElement(100.0));
    EXPECT_EQ(list[6], VaultStore::ListElement(std::string("s")));
    EXPECT_EQ(list[7], VaultStore::ListElement(true));
    EXPECT_EQ(list[8], VaultStore::ListElement(nlohmann::json(nullptr)));
    EXPECT_EQ(list[9], VaultStore::ListElement(nlohmann::json::parse("[1]")));
    EXPECT_EQ(list[10], VaultStore::ListElement(nlohmann::json::parse(R"({"a":1})")));
}

// The signature depends on this order, so a change to it would invalidate files that are already
// saved.
TEST(VaultStoreFormat, CollationIsAFixedStrictOrder) {
    // Must stay in ascending order. Case only breaks ties between texts that are otherwise equal:
    // aB comes before Ab since a precedes A, yet AB comes before abc because it is shorter.
    const std::vector<std::string> sorted = {"",
                                             " ",
                                             "-",
                                             "_a",
                                             "0",
                                             "09",
                                             "1",
                                             "a",
                                             "A",
                                             "ab",
                                             "aB",
                                             "Ab",
                                             "AB",
                                             "abc",
                                             "b",
                                             "CurrentScore",
                                             "CurrentScore2",
                                             "Highest",
                                             "z",
                                             "Z",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC"};
    // Compares each of the 231 pairs in both directions and each entry with itself, which must
    // never be less.
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_FALSE(VaultStore::CollateLess(sorted[i], sorted[i])) << sorted[i];
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            EXPECT_TRUE(VaultStore::CollateLess(sorted[i], sorted[j]))
                << "'" << sorted[i] << "' < '" << sorted[j] << "'";
            EXPECT_FALSE(VaultStore::CollateLess(sorted[j], sorted[i]));
        }
    }
    // Sorting random keys agrees with pairwise comparison (transitivity on a sample).
    std::mt19937 random(7);
    // A small alphabet and lengths from 0 to 4 bring up prefixes, keys differing only in case, and
    // possible repeats. The fixed seed gives the same keys on each run.
    const std::string alphabet = "aAbB0_-.z";
    std::vector<std::string> keys(200);
    for (auto& key : keys) {
        const int length = static_cast<int>(random() % 5);
        for (int i = 0; i < length; ++i) key += alphabet[random() % alphabet.size()];
    }
    // std::sort requires a strict weak order; with a comparison that breaks it, its behaviour is
    // undefined.
    std::sort(keys.begin(), keys.end(), VaultStore::CollateLess);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            // Asks only that the later key is not less than the earlier one, so equal keys may
            // stand side by side.
            EXPECT_FALSE(VaultStore::CollateLess(keys[j], keys[i])) << keys[i] << " " << keys[j];
        }
    }
}

// --- loading and its fall-backs ---------------------------------------------------

TEST_F(VaultStoreTest, FreshInstallGivesAnEmptyTableSilently) {
    VaultStore::SetSecretKey(kSecret);
    // Missing files are the normal state of a new install and must not be logged, unlike damaged
    // ones.
    EXPECT_TRUE(log_.empty());
    ASSERT_TRUE(VaultStore::data);
    EXPECT_TRUE(VaultStore::data->empty());
    // An absent key returns the caller's default, whatever it is, and logs nothing.
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 0);
    EXPECT_EQ(VaultStore::GetInt("Highest", 17), 17);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(VaultStore::filename, StorePath());
}

TEST_F(VaultStoreTest, SavedValuesComeBackAndUnsavedOnesAreDropped) {
    SaveGameValues(1200, 55);
    // Never saved, so the reload has to replace it with the 1200 from the file.
    VaultStore::SetInt("Highest", 99999);
    Reload();
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 1200);
    EXPECT_EQ(VaultStore::GetInt("CurrentScore", 0), 55);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(VaultStore::data->contains("vault-store-signature"));
}

TEST_F(VaultStoreTest, OpeningRemovesStaleTemporaryFilesOfItsOwnFilesOnly) {
    // emscripten 3.1.6's file system under node sets a modification time hundreds of
    // years off, so a file cannot be made stale there.
    GLYPHERY_NEEDS_HOST("a settable modification time");
    // old sets the modification time back by an hour; removed is what opening the store must do
    // with the file.
    struct Leftover {
        const char* name;
        bool old;
        bool removed;
    };
    const Leftover files[] = {
        {"VaultStore.json.tmp-a1B2c3", true, true},
        {"VaultStore.json.3.tmp-ZZ9zz9", true, true},
        {"VaultStore.json.tmp-q7W8e9", false, false},  // may be another copy's save
        {"VaultStore.json.tmp-a1B2c", true, false},    // not mkstemp's six characters
        {"VaultStore.json.tmp-a1B2c3d", true, false},
        {"VaultStore.json.tmp-a1-2c3", true, false},
        {"VaultStore.json.9.tmp-a1B2c3", true, false},  // no such backup
        {"prefs.json.tmp-a1B2c3", true, false},         // not the store's
        {"VaultStore.json.1", true, false},
    };
    // An hour must count as stale and a file just written must not. Where between the two the
    // limit lies is not fixed by this test.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Leftover& f : files) {
        // The contents do not matter to the removal. VaultStore.json.1 is a real backup name, so
        // it must be kept although its three bytes are no valid store.
        Write(dir_ + "/" + f.name, Bytes{1, 2, 3});
        if (f.old) fs::last_write_time(dir_ + "/" + f.name, longAgo);
    }
    Reload();
    for (const Leftover& f : files)
        EXPECT_EQ(fs::exists(dir_ + "/" + f.name), !f.removed) << f.name;
    // With no store file and an unreadable backup 1 the table ends up empty, so the default is
    // returned.
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 0);
}

// How a candidate is damaged, and what the loader must say about it.
enum class Damage {
    // Leaves a partial cipher block, so the file cannot be decrypted.
    Truncate,
    Garbage,
    Empty,
    // Deciphers and parses well, but the top level is an array.
    NotObject,
    // A value is changed while the old signature stays, which the signature check alone can
    // notice.
    Edited,
    // Reported as corrupted data and not as a failed signature, although the text carries no
    // signature either.
    NullMember,
    WideInteger,
    // Extra bytes after a complete document make the whole text invalid.
    NulTail,
    Missing
};

// One row of the table below: the same damage is done to each listed candidate.
struct FallbackCase {
    const char* name;
    std::vector<int> damaged;  // candidates (0 = the file, n = backup n) that are damaged
    Damage damage;
    bool expectValues;  // the table still comes from a later candidate
};

// Damage and ExpectedLine switch over the same enum, one making the harm and the other naming the
// log line it causes. A new kind of damage has to be considered in both.
class VaultFallbackTest : public VaultStoreTest,
                          public ::testing::WithParamInterface<FallbackCase> {
  protected:
    // The method hides the enum of the same name within the class, so the parameter type has to be
    // written as enum Damage.
    void Damage(int v, enum Damage how) {
        const std::string path = CandidatePath(v);
        // Read before anything is written, since several cases derive the damaged file from the
        // good one. Seal and DecryptString use the key still set by SaveGameValues.
        const Bytes good = Read(path);
        const std::string key = VaultStore::s_that_key;
        switch (how) {
            case Damage::Truncate:
                // 21 bytes are one whole 16-byte block and five bytes over.
                Write(path, Bytes(good.begin(), good.begin() + 21));
                break;
            case Damage::Garbage: {
                // Seeding by candidate number gives each file different junk, yet the same junk on
                // each run. Keeping the good file's size means the length alone does not give it
                // away.
                std::mt19937 random(static_cast<unsigned>(v) + 1);
                Bytes junk(good.size());
                for (auto& b : junk) b = static_cast<std::uint8_t>(random());
                Write(path, junk);
                break;
            }
            case Damage::Empty:
                Write(path, {});
                break;
            case Damage::NotObject:
                Write(path, Seal("[1,2,\"x\"]"));
                break;
            case Damage::Edited: {
                std::string plain = *VaultStore::DecryptString(good);
                // Relies on Highest having been saved as 1200. The replacement has the same
                // length, so the text remains well-formed JSON.
                plain.replace(plain.find("1200"), 4, "9999");
                Write(path, Seal(plain));
                break;
            }
            case Damage::NullMember:
                Write(path, Seal(R"({"Highest":null})"));
                break;
            case Damage::WideInteger: {
                // Correctly signed over the 64-bit value, which the loader leaves out.
                const std::string sig = Sha1Hex(key + "Highest5000000000" + key);
                // Without the oversized member the loader's digest covers the two key texts alone,
                // which does not match this signature, so the case is logged as a signature
                // failure.
                Write(path,
                      Seal(R"({"Highest":5000000000,"vault-store-signature":")" + sig + "\"}"));
                break;
            }
            case Damage::NulTail: {
                // The valid, signed text with more after a NUL byte: a parser that stops at
                // the NUL would take it.
                std::string plain = *VaultStore::DecryptString(good);
                // The length has to be given, because the constructor for a plain C string would
                // stop at the leading NUL. The 14 characters are the NUL and the 13 of the object.
                plain += std::string("\0{\"Highest\":7}", 14);
                Write(path, Seal(plain));
                break;
            }
            case Damage::Missing:
                ASSERT_TRUE(eng::Files::Remove(path));
                break;
        }
    }

    // An empty result means that the loader must stay silent. A result ending in " - " is only a
    // prefix, since the description after it depends on the failure.
    std::string ExpectedLine(int v, enum Damage how) const {
        const std::string path = CandidatePath(v);
        switch (how) {
            case Damage::NotObject:
                // For a document of the wrong shape the message quotes the deciphered text.
                return "Dumped data is corrupted <" + path + "> contains: [1,2,\"x\"]";
            case Damage::Edited:
            case Damage::WideInteger:
                return "Coffer: Signature failed - Data is not readable: " + path;
            case Damage::Missing:
                return {};
            default:
                return "Dumped data is corrupted <" + path + "> - ";
        }
    }
};

TEST_P(VaultFallbackTest, FallsBackThroughTheBackupsInOrder) {
    const FallbackCase& c = GetParam();
    SaveGameValues(1200, 3);
    // The key is still set here, as the sealing cases need. Reload then sets it again and so
    // starts a new load.
    for (const int v : c.damaged) Damage(v, c.damage);
    Reload();

    std::vector<std::string> expected;
    // The damaged lists are in ascending order, which is also the order in which the loader tries
    // the files and logs them.
    for (const int v : c.damaged) {
        if (auto line = ExpectedLine(v, c.damage); !line.empty()) expected.push_back(line);
    }
    // The exact count also shows that loading stops at the first good candidate: with 0 to 4
    // truncated there are five lines and the values come from backup 5.
    ASSERT_EQ(log_.size(), expected.size()) << ::testing::PrintToString(Texts());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].ends_with(" - ")) {
            EXPECT_EQ(log_[i].text.rfind(expected[i], 0), 0u) << log_[i].text;
            EXPECT_GT(log_[i].text.size(), expected[i].size()) << "no failure description";
        } else {
            EXPECT_EQ(log_[i].text, expected[i]);
        }
        EXPECT_NE(log_[i].level, eng::LogLevel::Info);
    }
    if (c.expectValues) {
        EXPECT_EQ(VaultStore::GetInt("Highest", 0), 1200);
        EXPECT_EQ(VaultStore::GetInt("CurrentScore", 0), 3);
    } else {
        // When no candidate is accepted, the table is empty rather than filled with the last one's
        // unverified values.
        EXPECT_TRUE(VaultStore::data->empty());
        EXPECT_EQ(VaultStore::GetInt("Highest", 0), 0);
    }
}

// Names are unique within the suite and made of letters only, as GoogleTest requires of the names
// the lambda returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, VaultFallbackTest,
    ::testing::Values(FallbackCase{"TruncatedFile", {0}, Damage::Truncate, true},
                      FallbackCase{"GarbageFile", {0}, Damage::Garbage, true},
                      FallbackCase{"EmptyFile", {0}, Damage::Empty, true},
                      FallbackCase{"NotAnObject", {0}, Damage::NotObject, true},
                      FallbackCase{"EditedFile", {0}, Damage::Edited, true},
                      FallbackCase{"NullMember", {0}, Damage::NullMember, true},
                      FallbackCase{"WideInteger", {0}, Damage::WideInteger, true},
                      FallbackCase{"TextAfterANulByte", {0}, Damage::NulTail, true},
                      FallbackCase{"NulEverywhere", {0, 1, 2, 3, 4, 5}, Damage::NulTail, false},
                      FallbackCase{"FileAndFirstBackupsMissing", {0, 1, 2}, Damage::Missing, true},
                      FallbackCase{
                          "AllButLastBackupTruncated", {0, 1, 2, 3, 4}, Damage::Truncate, true},
                      FallbackCase{"SameEditEverywhere", {0, 1, 2, 3, 4, 5}, Damage::Edited, false},
                      FallbackCase{"AllGarbage", {0, 1, 2, 3, 4, 5}, Damage::Garbage, false},
                      FallbackCase{"AllMissing", {0, 1, 2, 3, 4, 5}, Damage::Missing, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ForeignCase {
    const char* name;
    const char* device;
    const char* secret;
};

// GoogleTest finds this through the parameter's namespace and prints the case name in its
// messages; without it, it would dump the object's bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

class VaultForeignTest : public VaultStoreTest,
                         public ::testing::WithParamInterface<ForeignCase> {};

// The key text depends on both device and secret, so changing either one must make all six files
// unreadable.
TEST_P(VaultForeignTest, FileFromAnotherDeviceOrSecretIsRefusedEverywhere) {
    SaveGameValues(1200, 3);
    UseDevice(GetParam().device);
    Reload(GetParam().secret);
    EXPECT_TRUE(VaultStore::data->empty());
    // One line for the store file and one for each of the five backups: none is accepted, so the
    // search runs to the end.
    ASSERT_EQ(log_.size(), 6u) << ::testing::PrintToString(Texts());
    for (int v = 0; v <= 5; ++v) {
        // Usually bad padding; rarely the padding passes and the text is no JSON.
        EXPECT_EQ(log_[static_cast<std::size_t>(v)].text.rfind(
                      "Dumped data is corrupted <" + CandidatePath(v) + "> - ", 0),
                  0u)
            << log_[static_cast<std::size_t>(v)].text;
    }
    // The next save seals the (empty) table under the new key over every file.
    ASSERT_TRUE(VaultStore::Save());
    // Decrypts under the new key. The text starts with the signature, so none of the old values
    // were carried over.
    for (int v = 0; v <= 5; ++v) {
        const auto plain = VaultStore::DecryptString(Read(CandidatePath(v)));
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->rfind("{\"vault-store-signature\":", 0), 0u);
    }
}

// Each case changes only one of the two, device or secret, so each is shown to matter by itself.
INSTANTIATE_TEST_SUITE_P(Cases, VaultForeignTest,
                         ::testing::Values(ForeignCase{"OtherDevice", "another-device", kSecret},
                                           ForeignCase{"OtherSecret", kDevice,
                                                       "ZZZZZZZZZZZZZZZZZZZZ9"},
                                           ForeignCase{"EmptySecret", kDevice, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultStoreTest, FirstGoodCandidateWinsEvenIfOlderOnesDiffer) {
    SaveGameValues(1200, 3);
    const Bytes first = Read(StorePath());
    SaveGameValues(800, 1);  // every file now holds 800
    // Backup 4 now holds the older 1200 while backup 5 still holds 800, which lets the result tell
    // which of them was read.
    Write(BackupPath(4), first);
    eng::Files::Remove(StorePath());
    Write(BackupPath(1), Bytes(48, 0));
    Write(BackupPath(2), {});
    // Five bytes are not a whole cipher block, while the 48 zero bytes in backup 1 are three whole
    // blocks with no valid content.
    Write(BackupPath(3), Bytes(5, 1));
    Reload();
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 1200);  // backup 4, not backup 5
    // One line each for backups 1 to 3; the missing store file is passed over in silence.
    EXPECT_EQ(log_.size(), 3u);
}

TEST_F(VaultStoreTest, DeeplyNestedFileIsRefusedNotFollowed) {
    VaultStore::SetSecretKey(kSecret);
    const std::string key = VaultStore::s_that_key;
    // Signed correctly: a nested array signs as its kind, whatever it holds.
    const std::string signature = Sha1Hex(key + "n[JsonArray]" + key);
    // n is a list whose one element is the next array, so it signs as [JsonArray] at either depth.
    // The object around it adds a level: 201 is within the limit of 256 and 100001 is far beyond
    // it.
    for (const int depth : {100000, 200}) {
        const std::string plain = "{\"n\":" + std::string(static_cast<std::size_t>(depth), '[') +
                                  std::string(static_cast<std::size_t>(depth), ']') +
                                  ",\"vault-store-signature\":\"" + signature + "\"}";
        Write(StorePath(), Seal(plain));
        Reload();
        if (depth == 200) {
            EXPECT_TRUE(log_.empty()) << Texts().front();
            // The array and the signature.
            EXPECT_EQ(VaultStore::data->size(), 2u);
            EXPECT_TRUE(VaultStore::Save());
        } else {
            // Only the store file exists in this test, so there is one refusal and no line for the
            // absent backups.
            ASSERT_EQ(log_.size(), 1u);
            EXPECT_EQ(log_[0].text, "Dumped data is corrupted <" + StorePath() +
                                        "> - JSON nested deeper than 256 levels");
            EXPECT_TRUE(VaultStore::data->empty());
        }
    }
}

// --- typed access, order of calls and saving failures -----------------------------

TEST_F(VaultStoreTest, GetIntRefusesValuesThatAreNotNumbers) {
    VaultStore::SetSecretKey(kSecret);
    // Creates a real signature entry, so the first case shows that even this key, read as a
    // number, yields the default.
    ASSERT_TRUE(VaultStore::Save());
    log_.clear();
    struct Case {
        const char* key;
        VaultStore::Value value;
        const char* kind;
    };
    const Case cases[] = {
        {"vault-store-signature", std::string("abc"), "String"},
        {"flag", true, "Boolean"},
        {"list", VaultStore::List{}, "List"},
        {"node", nlohmann::json::object(), "JsonObject"},
    };
    for (const auto& c : cases) {
        log_.clear();
        (*VaultStore::data)[c.key] = c.value;
        EXPECT_EQ(VaultStore::GetInt(c.key, 42), 42);
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_EQ(log_[0].text, std::string("Error: ") + c.key +
                                    " is not an int - return defaultValue, type found: " + c.kind);
        EXPECT_EQ(log_[0].level, eng::LogLevel::Error);
        // A refused read must leave the stored value as it was, not replace it with the default.
        EXPECT_EQ(VaultStore::data->at(c.key), c.value);
    }
}

TEST_F(VaultStoreTest, GetIntTruncatesFloatsTowardZeroWithinRange) {
    VaultStore::SetSecretKey(kSecret);
    // The fraction is dropped toward zero, so -2.9 gives -2 and not -3. Values outside the int32
    // range end at the nearest limit, since a plain cast of them would be undefined.
    const std::pair<double, std::int32_t> cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.5, 0}, {1e30, 2147483647}, {-1e30, -2147483647 - 1}};
    for (const auto& [stored, expected] : cases) {
        (*VaultStore::data)["f"] = stored;
        EXPECT_EQ(VaultStore::GetInt("f", 7), expected) << stored;
    }
    // Reading a double as an int counts as normal use and is not logged.
    EXPECT_TRUE(log_.empty());
}

TEST_F(VaultStoreTest, SetIntReplacesAnyKind) {
    VaultStore::SetSecretKey(kSecret);
    (*VaultStore::data)["k"] = std::string("text");
    VaultStore::SetInt("k", 4);
    // Compares the stored variant, so the old string must have been replaced by an int32 and not
    // merely be readable as one.
    EXPECT_EQ(VaultStore::data->at("k"), VaultStore::Value(std::int32_t{4}));
    EXPECT_EQ(VaultStore::GetInt("k", 0), 4);
}

TEST_F(VaultStoreTest, UseBeforeSetKeyWorksInMemoryAndNeverOverwritesTheFile) {
    SaveGameValues(1200, 0);
    const Bytes before = Read(StorePath());
    // Puts the store back to its state before any key was set, with a good file still on disk.
    VaultStore::ResetForTesting();
    log_.clear();

    // The first access creates an instance without a key and logs the message. The file is not
    // read, so the default comes back and not 1200.
    EXPECT_EQ(VaultStore::GetInt("Highest", -1), -1);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].text, "You must call SetKey() before !");
    EXPECT_EQ(log_[0].level, eng::LogLevel::Error);

    VaultStore::SetInt("Highest", 5);  // the instance exists now: no second message
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 5);
    EXPECT_EQ(log_.size(), 1u);

    // Without a key the table in memory says nothing about the file, so saving it would wipe out
    // the real values. Shutdown also saves and must refuse for the same reason.
    EXPECT_FALSE(VaultStore::Save());
    EXPECT_EQ(Read(StorePath()), before);
    VaultStore::Shutdown();
    EXPECT_EQ(Read(StorePath()), before);

    // Setting the key loads the file and discards the 5 that was set in memory.
    Reload();
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 1200);
}

TEST_F(VaultStoreTest, SaveFirstThingLogsTheMessageOnce) {
    EXPECT_FALSE(VaultStore::Save());
    // At least one, because Save may log its own failure after this message; just the first line
    // is fixed.
    ASSERT_GE(log_.size(), 1u);
    EXPECT_EQ(log_[0].text, "You must call SetKey() before !");
    EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(VaultStoreTest, SaveFailureReachesTheCallerAndKeepsTheTable) {
    // The data folder is a regular file, so nothing can be written below it.
    const std::string blocker = dir_ + "/blocker";
    Write(blocker, Bytes{'x'});
    eng::Files::SetDataPath(blocker);
    VaultStore::ResetForTesting();
    VaultStore::SetSecretKey(kSecret);
    // Messages from opening the store are dropped, so the count below belongs to SetInt and Save.
    log_.clear();
    VaultStore::SetInt("Highest", 3);
    EXPECT_FALSE(VaultStore::Save());
    // One failed Save gives one line, not one for each backup.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].level, eng::LogLevel::Error);
    EXPECT_NE(log_[0].text.find(blocker + "/VaultStore.json"), std::string::npos) << log_[0].text;
    // The table was signed before the write failed and keeps both signature and values, so a later
    // Save can try again.
    EXPECT_TRUE(VaultStore::isHashtableSigned());
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 3);
}

TEST_F(VaultStoreTest, ShutdownSavesOnceMoreAndForgetsTheInstance) {
    VaultStore::SetSecretKey(kSecret);
    VaultStore::SetInt("CurrentScore", 77);
    // No Save is called here: the value 77 can only reach the disk through Shutdown.
    VaultStore::Shutdown();
    EXPECT_FALSE(VaultStore::instance);
    Reload();
    EXPECT_EQ(VaultStore::GetInt("CurrentScore", 0), 77);
    VaultStore::ResetForTesting();
    // After the reset there is no instance, so Shutdown has nothing to save and must not create
    // one, which would log the missing key.
    VaultStore::Shutdown();  // never used: nothing happens
    EXPECT_TRUE(log_.empty());
}

// --- the loader on hostile input --------------------------------------------------

TEST_F(VaultStoreTest, LoaderSurvivesRandomBytesAndMutatedFiles) {
    VaultStore::SetSecretKey(kSecret);
    // One value of several kinds each, so that mutations hit numbers, lists, nested nodes and
    // escaped text.
    auto& data = *VaultStore::data;
    data["Highest"] = std::int32_t{1200};
    data["list"] = VaultStore::List{std::int32_t{1}, std::string("a"), 2.5, true};
    data["node"] = nlohmann::json::parse(R"({"x":[1,{"y":null}]})");
    data["text"] = std::string("caf\xC3\xA9\n");
    ASSERT_TRUE(VaultStore::Save());
    const Bytes good = Read(StorePath());
    const std::string plain = *VaultStore::DecryptString(good);
    // Without backups a refused file leaves an empty table, so a non-empty one must come from the
    // mutated file itself.
    for (int n = 1; n <= 5; ++n) eng::Files::Remove(BackupPath(n));

    // Pieces chosen to upset a parser: unbalanced brackets, a cut-off escape, a lone surrogate,
    // numbers beyond the range of double or 64-bit integers, broken UTF-8 and a NUL.
    const std::string tokens[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"",
                                  "\\u00",
                                  "\\ud800",
                                  "null",
                                  "true",
                                  "-",
                                  "1e999",
                                  "18446744073709551616",
                                  "0.",
                                  "\xFF",
                                  "\xC3",
                                  std::string(1, '\0'),
                                  "9223372036854775808",
                                  "{}"};
    std::mt19937 random(20240601);
    // Returns an index below n, and 0 for n of 0, where the modulo would be undefined.
    auto pick = [&random](std::size_t n) { return n == 0 ? 0 : random() % n; };
    // The first prefix stops at the closing bracket, so it covers both forms of the message, with
    // a failure description and with the quoted contents.
    const std::vector<std::string> allowed = {"Dumped data is corrupted <" + StorePath() + ">",
                                              "Coffer: Signature failed - Data is not readable: "};
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes bytes;
        // Of 3000 rounds, 600 go to each of the first three cases and 1200 to the default, where
        // the damage gets past the cipher and reaches the parser and the signature check.
        switch (i % 5) {
            case 0:  // random bytes of random length
                bytes.resize(pick(200));
                for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
                break;
            case 1:  // truncation
                // pick stays below the full size, so at least one byte is always cut off, and the
                // result may be empty.
                bytes.assign(good.begin(), good.begin() + static_cast<long>(pick(good.size())));
                break;
            case 2:  // bit flips
                bytes = good;
                for (int f = 0, flips = 1 + static_cast<int>(pick(3)); f < flips; ++f) {
                    bytes[pick(bytes.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                }
                break;
            default: {  // mutated plaintext, correctly enciphered
                std::string text = plain;
                for (int m = 0, edits = 1 + static_cast<int>(pick(4)); m < edits; ++m) {
                    // The extra 1 lets an edit land just past the end. Insert and erase accept
                    // that position, and erase shortens a count that runs over, but the overwrite
                    // below has to check it.
                    const std::size_t at = pick(text.size() + 1);
                    switch (pick(3)) {
                        case 0:
                            text.insert(at, tokens[pick(std::size(tokens))]);
                            break;
                        case 1:
                            text.erase(at, pick(6));
                            break;
                        default:
                            if (at < text.size()) text[at] = static_cast<char>(random());
                    }
                }
                // Sealed under the current key, so decryption succeeds and the mutated text itself
                // is what gets judged.
                bytes = Seal(text);
            }
        }
        Write(StorePath(), bytes);
        Reload();
        ASSERT_TRUE(VaultStore::data);
        // Whatever the loader accepts must carry a matching signature; a refused file leaves the
        // table empty.
        if (!VaultStore::data->empty()) {
            ++accepted;
            EXPECT_TRUE(VaultStore::isHashtableSigned());
        }
        // Each message must be one of the two known refusals; after these checks the loaded table
        // is also read, signed and written as JSON, to show that accepted data can be used.
        for (const auto& line : log_) {
            const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const auto& p) {
                return line.text.rfind(p, 0) == 0;
            });
            EXPECT_TRUE(known) << line.text;
        }
        (void)VaultStore::GetInt("Highest", 0);
        (void)VaultStore::signHashtable();
        (void)VaultStore::ToJson(*VaultStore::data);
    }
    // Only edits the signature cannot see (inside a nested object, which signs as its
    // kind) may be accepted.
    EXPECT_LT(accepted, 3000);
}

}  // namespace
