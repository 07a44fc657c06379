#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/Dict.h"
#include "board/DictionaryAsset.h"
#include "glyphery/build_config.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "tests/NeedsHost.h"
#include "tests/harness/Harness.h"

namespace {

// The stored lines as texts of their own, to compare with expected lists.
std::vector<std::string> Lines() {
    return {Dict::dictionary.begin(), Dict::dictionary.end()};
}

// What the stored lines would answer without any index.
bool ScanFindWord(std::string_view word) {
    return std::find(Dict::dictionary.begin(), Dict::dictionary.end(), word) !=
           Dict::dictionary.end();
}

class DictTest : public ::testing::Test {
  protected:
    // Loading an empty text logs "Dictionary Load Failed", so the logs are cleared after it; tests
    // that compare the whole log would otherwise find that line too.
    void SetUp() override {
        Dict::LoadText("");
        h.ClearLogs();
    }
    // The lines are static and would outlive the fixture, so they are emptied for whichever test
    // comes next.
    void TearDown() override { Dict::LoadText(""); }

    // A scene with one dictionary object per text, in order; steps its first frame.
    void StartWith(const std::vector<std::string>& texts) {
        // Copied into the function, because it stays registered after StartWith has returned.
        eng::Scenes::Register("DictTestScene", [texts] {
            for (const std::string& t : texts) {
                auto* dict = eng::CreateGameObject("Dict")->AddComponent<Dict>();
                // DictFile holds the text itself and not a path. It has to be set before the first
                // frame is stepped, as the list is expected to be loaded once that frame is over.
                dict->DictFile = t;
            }
        });
        h.StartScene("DictTestScene");
        h.Step();
    }

    harness::Harness h;
};

// LF, CR and the pair CR LF each end one line, but LF followed by CR ends two. A terminator closes
// a line and does not open another, so "CAT\n" has one entry and "\n" a single empty one. In
// "CAT\r\r\nDOG" the first CR ends CAT, the CR LF pair ends an empty line, and DOG is left.
TEST_F(DictTest, SplitsLinesAtEveryTerminator) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"one line, no terminator", "CAT", {"CAT"}},
        {"terminated last line adds no entry", "CAT\n", {"CAT"}},
        {"line feeds", "CAT\nDOG\n", {"CAT", "DOG"}},
        {"carriage returns", "CAT\rDOG\r", {"CAT", "DOG"}},
        {"CR LF pairs", "CAT\r\nDOG\r\n", {"CAT", "DOG"}},
        {"mixed terminators", "CAT\r\nDOG\nEMU\rGNU", {"CAT", "DOG", "EMU", "GNU"}},
        {"blank line in the middle", "CAT\n\nDOG", {"CAT", "", "DOG"}},
        {"blank CR LF line", "CAT\r\n\r\nDOG\r\n", {"CAT", "", "DOG"}},
        {"LF then CR is two terminators", "CAT\n\rDOG", {"CAT", "", "DOG"}},
        {"CR CR LF", "CAT\r\r\nDOG", {"CAT", "", "DOG"}},
        {"a lone terminator is one empty line", "\n", {""}},
        {"leading blank line", "\nCAT", {"", "CAT"}},
        {"nothing trimmed or folded", " cat \n\tDOG", {" cat ", "\tDOG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dict::LoadText(c.text);
        // Entries has to match the number of stored lines, blank ones included.
        EXPECT_EQ(Dict::Entries, static_cast<int>(c.lines.size()));
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(DictTest, FindWordIsExactAndAgreesWithAScan) {
    struct Case {
        const char* word;
        bool found;
    };
    // An empty stored line, a stored trailing space, lower case, the last line.
    Dict::LoadText("CAT\nDOG \n\ncat\nCAT\nZYMURGY\r\nLAST");
    const Case withBlank[] = {
        {"CAT", true},     {"cat", true},     {"Cat", false},       {"CAT ", false},
        {"DOG ", true},    {"DOG", false},    {"", true},           {"LAST", true},
        {"LAST\n", false}, {"ZYMURGY", true}, {"ZYMURGY\r", false}, {"ZYMURG", false},
        {"CATS", false},   {"AT", false},     {" ", false},
    };
    for (const Case& c : withBlank) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Dict::FindWord(c.word), c.found);
        EXPECT_EQ(Dict::FindWord(c.word), ScanFindWord(c.word));
    }

    // Without an empty line the empty text is no word; the grid's CAT misses "cat".
    Dict::LoadText("cat\nDOG\n");
    const Case withoutBlank[] = {{"", false}, {"CAT", false}, {"cat", true}, {"DOG", true}};
    for (const Case& c : withoutBlank) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Dict::FindWord(c.word), c.found);
        EXPECT_EQ(Dict::FindWord(c.word), ScanFindWord(c.word));
    }

    // A list in byte order, as the shipped one is: an empty first line, repeats, a last
    // line without its terminator.
    Dict::LoadText("\nCAT\nCAT\nCATS\r\nDOG\nZYMURGY");
    const Case inOrder[] = {
        {"", true},        {"CAT", true}, {"CATS", true},  {"CA", false},
        {"CATSS", false},  {"DOG", true}, {"DOGS", false}, {"A", false},
        {"ZYMURGY", true}, {"ZZ", false}, {"cat", false},  {"CATS\r", false},
    };
    for (const Case& c : inOrder) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Dict::FindWord(c.word), c.found);
        EXPECT_EQ(Dict::FindWord(c.word), ScanFindWord(c.word));
    }

    Dict::LoadText("");
    EXPECT_FALSE(Dict::FindWord(""));
    EXPECT_FALSE(Dict::FindWord("CAT"));
}

// Lines are found from the start of their block of DictLines::kStride: lists of a few
// blocks, in byte order and not, with every terminator, read as a plain split reads them.
TEST_F(DictTest, ListsOfManyBlocksReadAsTheirLines) {
    const char* const terminators[] = {"\n", "\r\n", "\r"};
    for (const bool inOrder : {true, false}) {
        SCOPED_TRACE(inOrder ? "in byte order" : "shuffled");
        const int n = 3 * static_cast<int>(DictLines::kStride) + 5;
        std::vector<std::string> words;
        words.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i < n; ++i)
            words.push_back(std::string(1, static_cast<char>('A' + i / 26 % 26)) +
                            static_cast<char>('A' + i % 26) + (i % 7 == 0 ? "" : "S"));
        words.push_back(words[40]);  // a repeat
        std::sort(words.begin(), words.end());
        if (!inOrder) std::shuffle(words.begin(), words.end(), std::mt19937(5));
        std::string text;
        for (std::size_t i = 0; i < words.size(); ++i) text += words[i] + terminators[i % 3];
        Dict::LoadText(text);
        ASSERT_EQ(Lines(), words);
        for (std::size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(Dict::dictionary[i], words[i]) << i;
        EXPECT_EQ(Dict::dictionary.end() - Dict::dictionary.begin(),
                  static_cast<std::ptrdiff_t>(words.size()));
        EXPECT_EQ(*(Dict::dictionary.end() - 1), words.back());
        for (const std::string& w : words) {
            EXPECT_TRUE(Dict::FindWord(w)) << w;
            for (const std::string& miss : {w + "X", w.substr(0, 1), w + " "})
                EXPECT_EQ(Dict::FindWord(miss), ScanFindWord(miss)) << miss;
        }
        EXPECT_FALSE(Dict::FindWord("@"));
        EXPECT_FALSE(Dict::FindWord("ZZZZ"));
    }
}

TEST_F(DictTest, FindWordFollowsAListChangedAfterTheLoad) {
    Dict::LoadText("CAT\nDOG");
    ASSERT_TRUE(Dict::FindWord("CAT"));
    Dict::LoadText("EMU\r\nDOG");
    EXPECT_TRUE(Dict::FindWord("EMU"));
    EXPECT_TRUE(Dict::FindWord("DOG"));
    EXPECT_FALSE(Dict::FindWord("CAT"));
}

// The marker has to be a whole line in capitals: lower case or a trailing space counts as missing.
// The CR LF before it does no harm.
TEST_F(DictTest, LoadLogsWhetherTheMarkerWordIsThere) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"CAT\nZYMURGY\nDOG", "Contains ZYMURGY"},
        {"CAT\r\nZYMURGY", "Contains ZYMURGY"},
        {"CAT\nzymurgy\n", "Dictionary Load Failed"},
        {"CAT\nZYMURGY \n", "Dictionary Load Failed"},
        {"", "Dictionary Load Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        h.ClearLogs();
        Dict::LoadText(c.text);
        // Compares the whole log, so a load has to write exactly one line.
        EXPECT_EQ(h.messages(), std::vector<std::string>{c.message});
    }
}

// The failure message is only a message: the three lines stay loaded and can be looked up.
TEST_F(DictTest, AListWithoutTheMarkerIsStillUsed) {
    StartWith({"CAT\nDOG\nEMU"});
    EXPECT_TRUE(h.HasMessage("Dictionary Load Failed"));
    EXPECT_EQ(Dict::Entries, 3);
    EXPECT_TRUE(Dict::FindWord("DOG"));
}

// Both texts contain the marker, so a second load would show as a second "Contains ZYMURGY". The
// list must stay that of the first object.
TEST_F(DictTest, FirstObjectRegistersAndLoadsSecondOnlyLogs) {
    StartWith({"CAT\nZYMURGY\n", "EMU\nGNU\nZYMURGY"});
    EXPECT_EQ(h.CountMessage("Contains ZYMURGY"), 1);
    EXPECT_EQ(h.CountMessage("Cannot have two instances of singleton. Self destruction in 3..."),
              1);
    ASSERT_TRUE(Dict::instance);
    EXPECT_EQ(Dict::instance->DictFile, "CAT\nZYMURGY\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"CAT", "ZYMURGY"}));

    // The newcomer is neither registered nor destroyed.
    int dicts = 0;
    for (const auto& o : h.engine().objects())
        if (!o->destroyed() && o->GetComponent<Dict>()) ++dicts;
    EXPECT_EQ(dicts, 2);
}

// A load replaces the lines and does not append to them, so CAT is gone after the second scene.
TEST_F(DictTest, EachSceneLoadReloadsFromScratch) {
    StartWith({"CAT\nDOG\nZYMURGY"});
    ASSERT_EQ(Dict::Entries, 3);
    eng::Scenes::Register("DictTestOther", [] {
        eng::CreateGameObject("Dict")->AddComponent<Dict>()->DictFile = "ZYMURGY\nEMU";
    });
    // Drops the first scene's message. The exact comparison below then rules out a singleton
    // message as well as a repeated load.
    h.ClearLogs();
    eng::Scenes::Load("DictTestOther");
    h.Step(2);
    // The old object died with its scene, so the new one registers and loads.
    EXPECT_EQ(h.messages(), std::vector<std::string>{"Contains ZYMURGY"});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ZYMURGY", "EMU"}));
    EXPECT_FALSE(Dict::FindWord("CAT"));
}

// A deal takes only words whose length is odd and between the two limits, both included. Of the
// nine lines, 3 to 7 leaves ZYMURGY, ABCDE and FGHIJ; CAT would fit but is last. Raising the
// limits to 5 and 13 adds the nine letters of ABCDEFGHI.
TEST_F(DictTest, DealsOnlyOddLengthsInRangeAndNeverTheLastLine) {
    // Even words, a blank line and out-of-range words around the fitting ones; the
    // only 3-letter word is on the last line.
    Dict::LoadText("ZYMURGY\nAB\n\nABCD\nABCDE\nABCDEFGHI\nFGHIJ\nABCDEF\nCAT");
    // A fixed seed repeats the same draws on every run, and 400 draws from three candidates leave
    // practically no chance of missing one.
    eng::Random::Seed(7);
    std::set<std::string> dealt;
    for (int i = 0; i < 400; ++i) dealt.insert(Dict::FindAndMarkWord(3, 7));
    EXPECT_EQ(dealt, (std::set<std::string>{"ZYMURGY", "ABCDE", "FGHIJ"}));

    dealt.clear();
    for (int i = 0; i < 200; ++i) dealt.insert(Dict::FindAndMarkWord(5, 13));
    EXPECT_EQ(dealt, (std::set<std::string>{"ZYMURGY", "ABCDE", "FGHIJ", "ABCDEFGHI"}));

    // Nothing is marked or removed: the same word comes back.
    EXPECT_EQ(Dict::FindAndMarkWord(9, 9), "ABCDEFGHI");
    EXPECT_EQ(Dict::FindAndMarkWord(9, 9), "ABCDEFGHI");
    EXPECT_EQ(Dict::Entries, 9);
}

// Without a word in the range the deal falls back to the drawable length nearest it
// (an empty deal would make a turn without letters); empty only when nothing can be
// dealt at all. Either way one log line says so.
TEST_F(DictTest, NoFittingWordDealsTheNearestLengthOrNothing) {
    struct Case {
        const char* name;
        std::string text;
        int min, max;
        // More than one entry where several words are equally near; the draw may then return any
        // of them.
        std::set<std::string> dealt;  // the possible results
        const char* log;
    };
    // Nearness is measured from the range, and a tie goes to the shorter length. For 3 to 3, HELLO
    // is 2 away and ZYMURGY 4, so HELLO is dealt. For 2 to 6 the even words AB, ABCD and ABCDEF
    // all lie inside, so the shortest wins. Last lines, lower-case words, blank lines and the
    // 17-letter word can't be dealt at all, which is why some lists give an empty result.
    const Case cases[] = {
        {"only 3-letter word on the last line",
         "ZYMURGY\nHELLO\nCAT",
         3,
         3,
         {"HELLO"},
         "no word of odd length 3 to 3 to deal, dealing 5 letters"},
        {"terminated last line is still the last",
         "ZYMURGY\nHELLO\nCAT\n",
         3,
         3,
         {"HELLO"},
         "no word of odd length"},
        {"only even words: the shortest in range",
         "ABCD\nAB\nABCDEF\nX",
         2,
         6,
         {"AB"},
         "no word of odd length"},
        {"min above max", "CAT\nDOG\nEMU", 5, 3, {"CAT", "DOG"}, "no word of odd length"},
        {"below every length", "CAT\nDOG\nEMU", -5, 0, {"CAT", "DOG"}, "no word of odd length"},
        {"lower case cannot be shown", "cat\nHELLO\nZZ", 3, 3, {"HELLO"}, "no word of odd length"},
        {"blank lines only", "\n\n\n\n", 0, 13, {""}, "no word to deal"},
        {"empty list", "", 3, 7, {""}, "no word to deal"},
        {"one line", "CAT", 3, 7, {""}, "no word to deal"},
        {"nothing a row can hold", "ABCDEFGHIJKLMNOPQ\nZZ", 3, 7, {""}, "no word to deal"},
    };
    eng::Random::Seed(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dict::LoadText(c.text);
        // Repeated, so that different draws among equally near words are checked too, each with
        // its own single log line.
        for (int i = 0; i < 20; ++i) {
            h.ClearLogs();
            EXPECT_EQ(c.dealt.count(Dict::FindAndMarkWord(c.min, c.max)), 1u);
            ASSERT_EQ(h.messages().size(), 1u);
            EXPECT_NE(h.messages()[0].find(c.log), std::string::npos) << h.messages()[0];
        }
    }

    // The same list still deals what it has, without a log line.
    Dict::LoadText("ZYMURGY\nHELLO\nCAT");
    h.ClearLogs();
    // HELLO lies within 3 to 5, so this is an ordinary deal and not the fallback, which would log.
    EXPECT_EQ(Dict::FindAndMarkWord(3, 5), "HELLO");
    EXPECT_TRUE(h.messages().empty());
}

// In the exclusion text a line starting with # is a remark, blank lines are skipped and CR LF
// endings are accepted. An excluded word is kept out of deals only; it stays in the list and
// FindWord still finds it.
TEST_F(DictTest, ExcludedWordsAreNeverDealtButStillFound) {
    Dict::LoadExclusions("# never dealt\nHELLO\n\nBADGE\r\n");
    // Loaded after the exclusions, which have to survive a new word list. LAST is on the last
    // line, so CAT and EMU remain available for a deal.
    Dict::LoadText("ZYMURGY\nHELLO\nBADGE\nCAT\nEMU\nLAST");
    EXPECT_TRUE(Dict::IsExcluded("HELLO"));
    EXPECT_TRUE(Dict::IsExcluded("BADGE"));
    EXPECT_FALSE(Dict::IsExcluded("# never dealt"));
    EXPECT_FALSE(Dict::IsExcluded("CAT"));
    EXPECT_TRUE(Dict::FindWord("HELLO")) << "a player may still form it";
    eng::Random::Seed(9);
    std::set<std::string> dealt;
    for (int i = 0; i < 300; ++i) dealt.insert(Dict::FindAndMarkWord(3, 7));
    EXPECT_EQ(dealt, (std::set<std::string>{"ZYMURGY", "CAT", "EMU"}));
    // Only excluded words of the range: another length instead, the shorter of two
    // as near.
    h.ClearLogs();
    // HELLO and BADGE are the only words of length 5 or 6 that could be drawn, and both are
    // excluded. Length 7 is one away from 6 and length 3 is two away from 5, so ZYMURGY is dealt.
    EXPECT_EQ(Dict::FindAndMarkWord(5, 6), "ZYMURGY");
    EXPECT_TRUE(
        h.HasMessage("Dictionary has no word of odd length 5 to 6 to deal, dealing 7 letters"));
    // Here lengths 3 and 7 are both two away from 5, and the shorter one must win.
    const std::string shorter = Dict::FindAndMarkWord(5, 5);
    EXPECT_TRUE(shorter == "CAT" || shorter == "EMU") << shorter;

    // A new list replaces the old one.
    Dict::LoadExclusions("CAT");
    // The change takes effect without loading the words again: HELLO and BADGE can be dealt once
    // more, and CAT no longer can.
    EXPECT_FALSE(Dict::IsExcluded("HELLO"));
    dealt.clear();
    for (int i = 0; i < 300; ++i) dealt.insert(Dict::FindAndMarkWord(3, 5));
    EXPECT_EQ(dealt, (std::set<std::string>{"HELLO", "BADGE", "EMU"}));
    // Exclusions are static and loading a word list leaves them in place, so TearDown would not
    // remove them.
    Dict::LoadExclusions("");
}

// Runs on the shipped word list in place of small texts, with the inherited TearDown emptying it
// again.
class DictAssetTest : public DictTest {
  protected:
    void SetUp() override {
        // The logs are not cleared after this load, because a test looks for the marker message it
        // writes. If the text is missing, the fatal check keeps the test body from running.
        const auto text = LoadDictionaryText();
        ASSERT_TRUE(text.has_value()) << "assets/dictionary.txt is missing";
        Dict::LoadText(*text);
    }
};

// Each entry consists of the letters A to Z and is never empty, so a blank line or a stray
// carriage return in the asset would fail here. Other tests on this list rely on its words not
// being empty.
TEST_F(DictAssetTest, ShipsTheMarkerAndOnlyCapitalWords) {
    EXPECT_TRUE(h.HasMessage("Contains ZYMURGY"));
    EXPECT_GT(Dict::Entries, 50000);
    for (const std::string_view w : Dict::dictionary) {
        ASSERT_FALSE(w.empty());
        ASSERT_TRUE(std::all_of(w.begin(), w.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }))
            << w;
    }
}

// The shipped exclusion list holds words of the shipped list only, and none of them is
// ever dealt or opened with, while a player may still form them.
TEST_F(DictAssetTest, NeverDealsOrOpensWithAnExcludedWord) {
    const auto text = ReadDealExclusionsText(DictionaryAssetDirs());
    ASSERT_TRUE(text.has_value()) << "assets/deal-exclusions.txt is missing";
    Dict::LoadExclusions(*text);
    std::set<std::string> listed;
    // Parses the list a second time, independently of LoadExclusions, so that a word lost in
    // loading is noticed.
    std::istringstream lines(*text);
    for (std::string w; std::getline(lines, w);)
        if (!w.empty() && w[0] != '#') listed.insert(w);
    ASSERT_GT(listed.size(), 50u);
    int odd = 0;
    for (const std::string& w : listed) {
        EXPECT_TRUE(Dict::FindWord(w)) << w;
        EXPECT_TRUE(Dict::IsExcluded(w)) << w;
        // Counts the listed words that a draw could return at all: odd length and at most 13
        // letters. Without enough of them, zero hits would prove nothing.
        odd += w.size() % 2 == 1 && w.size() <= 13 ? 1 : 0;
    }
    ASSERT_GT(odd, 20) << "the draws could meet the list";

    eng::Random::Seed(17);
    int hits = 0;
    for (int i = 0; i < 100000; ++i) {
        // Each round draws once from the range of an opening word and once from that of a turn;
        // count adds 1 if the dealt word is on the list.
        hits += static_cast<int>(listed.count(Dict::FindAndMarkWord(5, 13)));
        hits += static_cast<int>(listed.count(Dict::FindAndMarkWord(3, 7)));
    }
    EXPECT_EQ(hits, 0);
}

// With equal limits the word must have exactly that length. If none could be drawn, the fallback
// would deal another length and the size check would show it.
TEST_F(DictAssetTest, DealsEveryOddLengthTheGameAsksFor) {
    eng::Random::Seed(3);
    for (int length = 3; length <= 13; length += 2) {
        SCOPED_TRACE(length);
        const std::string word = Dict::FindAndMarkWord(length, length);
        EXPECT_EQ(word.size(), static_cast<std::size_t>(length));
        EXPECT_TRUE(Dict::FindWord(word));
    }
    std::set<std::size_t> opening, turn;
    // Over 2000 draws every odd length of each range has to come up and no other length may
    // appear.
    for (int i = 0; i < 2000; ++i) {
        opening.insert(Dict::FindAndMarkWord(5, 13).size());
        turn.insert(Dict::FindAndMarkWord(3, 7).size());
    }
    EXPECT_EQ(opening, (std::set<std::size_t>{5, 7, 9, 11, 13}));
    EXPECT_EQ(turn, (std::set<std::size_t>{3, 5, 7}));
}

// Compares the lookup with an ordered set of all lines on about 12,000 probes. Near misses matter
// most here, as they are the likeliest to expose an index that compares too little of a word.
TEST_F(DictAssetTest, IndexAgreesWithAScanOnTheRealList) {
    std::mt19937 rng(11);
    std::vector<std::string> probes = {"", "ZYMURGY", "zymurgy", "CAT", "CAT ", "QQQQ", "A"};
    for (int i = 0; i < 3000; ++i) {
        // Each stored word gives four probes: itself, one letter longer, one letter shorter, and
        // with one letter replaced. Some of these are words again, so the expected answer is taken
        // from the set and not assumed. The steps below need a word that isn't empty, since they
        // take its length minus one and a remainder by its length.
        std::string w(Dict::dictionary[rng() % Dict::dictionary.size()]);
        probes.push_back(w);
        probes.push_back(w + "S");
        probes.push_back(w.substr(0, w.size() - 1));
        w[rng() % w.size()] = static_cast<char>('A' + rng() % 26);
        probes.push_back(w);
    }
    // An ordered set of every line answers as the scan would, at a fraction of the cost.
    const std::set<std::string_view, std::less<>> lines(Dict::dictionary.begin(),
                                                        Dict::dictionary.end());
    for (const std::string& p : probes) ASSERT_EQ(Dict::FindWord(p), lines.count(p) == 1) << p;
}

// Sets up three folders for the search: one with a readable file, an empty one, and one where
// dictionary.txt is itself a folder and so must not be taken for the file.
class AssetFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random suffix keeps test runs that share the temporary folder from using each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("glyphery-dict-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_ / "with");
        std::filesystem::create_directories(dir_ / "empty");
        std::filesystem::create_directories(dir_ / "folder" / "dictionary.txt");
        // Binary mode writes the CR LF as it stands, so the test can tell whether reading alters
        // it.
        std::ofstream(dir_ / "with" / "dictionary.txt", std::ios::binary) << "CAT\r\nZYMURGY\n";
    }
    void TearDown() override {
        // With an error code, a failed clean-up doesn't throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Dir(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    harness::Harness h;
};

// Folders are tried in the given order, and those without a regular file are passed over without a
// console line. The text comes back byte for byte, CR LF included; splitting it into lines is left
// to the dictionary.
TEST_F(AssetFilesTest, ReadsTheFirstFolderThatHoldsTheFile) {
    const auto text = ReadDictionaryText({Dir("empty"), Dir("folder"), Dir("with")});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "CAT\r\nZYMURGY\n");
    EXPECT_TRUE(h.console().empty());
}

// However many folders were tried, there is one console line. It names the file, a folder that was
// searched and the environment variable that can point elsewhere.
TEST_F(AssetFilesTest, MissingFileIsAClearConsoleError) {
    const auto text = ReadDictionaryText({Dir("empty"), Dir("folder")});
    EXPECT_FALSE(text.has_value());
    ASSERT_EQ(h.console().size(), 1u);
    EXPECT_NE(h.console()[0].find("dictionary.txt not found"), std::string::npos);
    EXPECT_NE(h.console()[0].find(Dir("empty")), std::string::npos);
    EXPECT_NE(h.console()[0].find("GLYPHERY_ASSET_DIR"), std::string::npos);
}

// The variable puts its folder in front of the usual three, which keep their order. The list is
// made afresh on each call, so setting the variable between two calls is enough.
TEST_F(AssetFilesTest, EnvironmentFolderIsSearchedFirst) {
    GLYPHERY_NEEDS_HOST("a path of its own program");
    // A program of this build: beside itself, then the source tree, then the install.
    const auto usual = DictionaryAssetDirs();
    ASSERT_EQ(usual.size(), 3u);
    EXPECT_TRUE(usual[0].ends_with("/share/glyphery")) << usual[0];
    EXPECT_EQ(usual[1], glyphery::build::kSourceAssetDir);
    EXPECT_EQ(usual[2], glyphery::build::kInstallAssetDir);
    ::setenv("GLYPHERY_ASSET_DIR", Dir("with").c_str(), 1);
    const auto dirs = DictionaryAssetDirs();
    ::unsetenv("GLYPHERY_ASSET_DIR");
    // The checks wait until the variable has been removed, because a failed ASSERT returns at once
    // and would leave it set for later tests.
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[0], Dir("with"));
    EXPECT_EQ(std::vector(dirs.begin() + 1, dirs.end()), usual);
}

// The first call keeps the text for the rest of the process. The folder named before the second
// call holds a different, two-word file, so searching again would return another text.
TEST_F(AssetFilesTest, TheAssetIsReadOncePerProcess) {
    const auto first = LoadDictionaryText();
    ASSERT_TRUE(first.has_value());
    // Pointing the search elsewhere changes nothing once the text is held.
    ::setenv("GLYPHERY_ASSET_DIR", Dir("with").c_str(), 1);
    const auto second = LoadDictionaryText();
    ::unsetenv("GLYPHERY_ASSET_DIR");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);
}

}  // namespace
