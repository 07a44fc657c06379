// The entry record, the insertion into the two tables, their storage, the reading of a
// score service list and the signature.
#include <gtest/gtest.h>

#include <string>

#include "glue/First.h"
#include "highscores/HighScores.h"
#include "platform/prefs.h"
#include "prefs/VaultStore.h"
#include "tests/harness/Harness.h"

namespace {

using Table = std::array<Highscores_struct, HighScores::MAXENTRIES>;

// Eight digits is a minimum width, not a limit: 7 is padded to 00000007, while the nine digits of
// 123456789 and the ten of the largest 32-bit int come through uncut. Both setters are checked
// with the same value, so the two texts must follow one format.
TEST(HighscoresStruct, ScoreTextsHaveAtLeastEightDigits) {
    struct Case {
        int value;
        const char* text;
    };
    for (const Case c : {Case{7, "00000007"}, Case{12345, "00012345"}, Case{0, "00000000"},
                         Case{123456789, "123456789"}, Case{2147483647, "2147483647"}}) {
        Highscores_struct e;
        e.SetScore(c.value);
        e.SetScore2(c.value);
        EXPECT_EQ(e.ScoreTxt, c.text);
        EXPECT_EQ(e.ScoreTxt2, c.text);
        EXPECT_EQ(e.Score, c.value);
    }
}

// The order of the key array is fixed here because the positions are used directly. A key's Index
// is not its array position: the done key sits at 38 but carries 36. The entry with Index 99 ends
// the list, and loops over the keys stop on it.
TEST(KeyTable, DigitsThenQwertyThenTheSpecialKeysAndTheEndMarker) {
    const HighScores hs;
    std::string typed;
    // Ten digits and 26 letters make the 36 character keys; the special keys start at position 36.
    for (int i = 0; i < 36; ++i)
        typed += static_cast<char>(hs.keys[static_cast<std::size_t>(i)].character);
    EXPECT_EQ(typed, "0123456789QWERTYUIOPASDFGHJKLZXCVBNM");
    EXPECT_EQ(hs.keys[10].name_txt, "Key q");
    EXPECT_EQ(hs.keys[36].name_txt, "Key space");
    EXPECT_EQ(hs.keys[37].name_txt, "Key del");
    EXPECT_EQ(hs.keys[38].name_txt, "Key done");
    EXPECT_EQ(hs.keys[38].Index, 36);
    EXPECT_EQ(hs.keys[39].Index, 99);
    // The expected ending is exactly 40 characters long, so the count must change together with
    // the text. Only the ending is compared, which leaves the host open.
    EXPECT_EQ(hs.PostScoreUrl.substr(hs.PostScoreUrl.size() - 40),
              "/game_images/Glyphery/PHP/postScore.php?");
}

// A controller on an object of its own, with the tables of a fresh store.
class Tables : public ::testing::Test {
  protected:
    // The key is set before the tables load, and loading from an empty store is what writes the
    // seeds that the cases below rely on.
    void SetUp() override {
        h.StartScene("StartScene");
        First::SetKey();
        hs = eng::CreateGameObject("Controller")->AddComponent<HighScores>();
        hs->LoadLocalScores();
    }
    Highscores_struct Entry(const char* name, int score) {
        Highscores_struct e;
        e.UserName = name;
        e.SetScore(score);
        return e;
    }
    // Steps of ten give every slot its own score, so a tie can match one slot only. With top 1000,
    // slot 37 holds 1000 - 370 = 630 and slot 99 holds 10. Only memory changes; the store still
    // has the seeds.
    void Fill(Table& t, int top) {
        for (int i = 0; i < 100; ++i) t[static_cast<std::size_t>(i)] = Entry("old", top - i * 10);
    }

    harness::Harness h;
    HighScores* hs = nullptr;
};

TEST_F(Tables, AFreshStoreSeedsHundredEmptySlotsInEachTable) {
    for (const Table* t : {&hs->LScores, &hs->GScores})
        for (const Highscores_struct& e : *t) {
            EXPECT_EQ(e.UserName, "- Empty -");
            EXPECT_EQ(e.ScoreTxt, "00000000");
        }
    // A preference key is the slot number, then L or G for the table, then the field. The samples
    // touch both tables, both fields and the last slot.
    for (const char* key : {"0LScore", "99LScoreName", "42GScore", "99GScoreName"})
        EXPECT_TRUE(eng::Prefs::HasKey(key)) << key;
    EXPECT_EQ(eng::Prefs::GetString("7GScoreName"), "- Empty -");
}

// A slot counts as present through its score alone, so a lost name gives an empty string rather
// than the seed text, and the score is kept.
TEST_F(Tables, AScoreWhoseNameIsMissingLoadsWithAnEmptyName) {
    eng::Prefs::SetInt("3LScore", 900);
    eng::Prefs::DeleteKey("3LScoreName");
    hs->LoadLocalScores();
    EXPECT_EQ(hs->LScores[3].Score, 900);
    EXPECT_EQ(hs->LScores[3].UserName, "");
}

struct InsertCase {
    const char* name;
    int score;
    int index;  // -1: not in the table
    int page;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.name;
}

class Insertion : public Tables, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(Insertion, LandsAboveTheFirstEntryItReachesOrTies) {
    const InsertCase& c = GetParam();
    Fill(hs->LScores, 1000);  // 1000, 990, ..., 10
    Fill(hs->GScores, 1000);
    hs->Ghighlightidx = hs->Lhighlightidx = 0;
    hs->AddHighScore(Entry("new", c.score));
    if (c.index < 0) {
        EXPECT_EQ(hs->GScores[99].Score, 10);
        EXPECT_EQ(hs->Ghighlightidx, 0);
        EXPECT_EQ(hs->Gpage, 0);
        EXPECT_EQ(hs->page, 0);
    } else {
        const auto i = static_cast<std::size_t>(c.index);
        // The world table keeps what the service confirmed; the entry is shown in it,
        // not yet sent, where it would rank.
        const auto global = hs->GlobalRows();
        ASSERT_EQ(global.size(), 100u);
        EXPECT_EQ(global[i].entry.UserName, "new");
        EXPECT_TRUE(global[i].pending);
        EXPECT_EQ(hs->GScores[i].UserName, "old");
        EXPECT_EQ(hs->GScores[99].Score, 10);
        EXPECT_EQ(hs->LScores[i].UserName, "new");
        EXPECT_EQ(hs->LScores[i + 1 < 100 ? i + 1 : i].UserName, i + 1 < 100 ? "old" : "new");
        EXPECT_EQ(hs->Ghighlightidx, c.index);
        EXPECT_EQ(hs->Lhighlightidx, c.index);
        EXPECT_EQ(hs->Gpage, c.page);
        EXPECT_EQ(hs->page, c.page);
        EXPECT_EQ(hs->Lpage, c.page);
        EXPECT_EQ(hs->LScores[99].Score, c.index == 99 ? c.score : 20) << "the last one dropped";
    }
    EXPECT_EQ(eng::Prefs::GetString(std::to_string(c.index < 0 ? 0 : c.index) + "LScoreName"),
              c.index < 0 ? "old" : "new")
        << "saved either way";
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Insertion,
    ::testing::Values(InsertCase{"Top", 5000, 0, 0},
                      InsertCase{"TieAtFive", 950, 5, 0},  // 1000 - 5 * 10
                      InsertCase{"Index37", 630, 37, 3},   // between 640 and 630: ties 630
                      InsertCase{"Last", 10, 99, 9}, InsertCase{"BelowAll", 5, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tables, TheEntryIsCopiedAndRaisesThePersonalBest) {
    Highscores_struct p = Entry("ME", 700);
    hs->ServerFound = HighScores::Server::OURSERVER;
    hs->AddHighScore(p);
    // Changing the caller's record after the call must not reach the table, which holds its own
    // copy.
    p.UserName = "changed";
    EXPECT_EQ(hs->LScores[0].UserName, "ME");
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 700);
    hs->AddHighScore(Entry("LOW", 300));
    EXPECT_EQ(VaultStore::GetInt("Highest", 0), 700) << "only a higher score raises it";
    EXPECT_EQ(hs->LScores[1].UserName, "LOW");
}

TEST_F(Tables, ClearingTheStoreLeavesTheTablesShownAsTheyAre) {
    hs->AddHighScore(Entry("KEEP", 100));
    hs->ClearLocalScores();
    EXPECT_EQ(hs->LScores[0].UserName, "KEEP");
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "- Empty -");
    // The default of -1 tells a stored zero from a missing key: clearing writes the seeds back
    // instead of leaving the keys out.
    EXPECT_EQ(eng::Prefs::GetInt("0GScore", -1), 0);
}

// ---- the score service's list ----------------------------------------------------------

struct ListCase {
    const char* name;
    std::string body;
    bool use2;
    // The expected return value: false when reading broke off before the end.
    bool complete;
    std::vector<std::pair<std::string, int>> first;  // the entries expected at the top
    int filled;  // entries before the empty slots (-1: not checked)
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ScoreList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ScoreList, IsReadIntoTheTable) {
    const ListCase& c = GetParam();
    // Every slot starts with a recognisable entry, so a slot the reader left alone can be told
    // from one it reset to empty.
    Table t;
    for (auto& e : t) {
        e.UserName = "before";
        e.SetScore(1);
    }
    EXPECT_EQ(ReadScoreList(c.body, c.use2, t), c.complete);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
        EXPECT_EQ(t[i].UserName, c.first[i].first) << i;
        EXPECT_EQ(t[i].Score, c.first[i].second) << i;
    }
    // Only a complete list resets the slots after its last entry; after a break they keep their
    // old content, so those cases pass -1.
    if (c.filled >= 0)
        for (std::size_t i = static_cast<std::size_t>(c.filled); i < t.size(); ++i) {
            EXPECT_EQ(t[i].UserName, "- Empty -") << i;
            EXPECT_EQ(t[i].ScoreTxt, "00000000") << i;
        }
}

// Scores fall by one per entry, so name and score both give the position: P99 has 9901.
std::string ManyEntries(int n) {
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "P" + std::to_string(i) + "\t" + std::to_string(10000 - i) + "\n";
    return body;
}

// Tabs and line ends both separate fields, so a list made of tabs alone reads the same. An entry
// is stored only once all its numbers are read: with second scores expected, "A" and 500 alone
// leave slot 0 untouched. 99999999999 does not fit an int and breaks the reading off like a word
// would.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ScoreList,
    ::testing::Values(
        ListCase{"TwoLines", "A\t500\nB\t400\n", false, true, {{"A", 500}, {"B", 400}}, 2},
        ListCase{"NoFinalLineEnd", "A\t500\nB\t400", false, true, {{"A", 500}, {"B", 400}}, 2},
        ListCase{"AllTabs", "A\t500\tB\t400", false, true, {{"A", 500}, {"B", 400}}, 2},
        ListCase{"CrLf", "A\t500\r\nB\t400\r\n", false, true, {{"A", 500}, {"B", 400}}, 2},
        ListCase{"EmptyName", "\t300\n", false, true, {{"Unknown", 300}}, 1},
        ListCase{"SignsAndSpaces", "A\t +42 \nB\t-7\n", false, true, {{"A", 42}, {"B", -7}}, 2},
        ListCase{"Utf8Names", "Zo\xC3\xAB\t9\n", false, true, {{"Zo\xC3\xAB", 9}}, 1},
        ListCase{"OneHundredFifty", ManyEntries(150), false, true, {{"P0", 10000}}, -1},
        ListCase{"ANameWithoutAScoreAtTheEnd", "A\t500\nB", false, true, {{"A", 500}}, 1},
        ListCase{"SecondScores", "A\t500\t7\n", true, true, {{"A", 500}}, 1},
        // Broken off: the entries before the break keep what was read, the rest stays.
        ListCase{"NoTabNoLineEnd",
                 "<html>Service Unavailable</html>",
                 false,
                 false,
                 {{"before", 1}},
                 -1},
        ListCase{"HtmlErrorPage",
                 "<html>\n<body>500 Internal Server Error</body>\n</html>\n",
                 false,
                 false,
                 {{"before", 1}},
                 -1},
        ListCase{"NotANumber", "A\t500\nB\tlots\n", false, false, {{"A", 500}, {"before", 1}}, -1},
        ListCase{"TooLarge", "A\t99999999999\n", false, false, {{"before", 1}}, -1},
        ListCase{"MissingSecondScore", "A\t500\n", true, false, {{"before", 1}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries past the hundredth do not make the list incomplete; the result is still true.
TEST(ScoreList, AHundredFiftyEntriesFillAHundredAndIgnoreTheRest) {
    Table t;
    ASSERT_TRUE(ReadScoreList(ManyEntries(150), false, t));
    EXPECT_EQ(t[99].UserName, "P99");
    EXPECT_EQ(t[99].Score, 10000 - 99);
}

// The slots after the list get a padded zero as second text too, not just as first.
TEST(ScoreList, SecondScoresAreKeptWhenTheListCarriesThem) {
    Table t;
    ASSERT_TRUE(ReadScoreList("A\t500\t7\n", true, t));
    EXPECT_EQ(t[0].Score2, 7);
    EXPECT_EQ(t[0].ScoreTxt2, "00000007");
    EXPECT_EQ(t[1].ScoreTxt2, "00000000");
}

// The digest covers the raw bytes of the string, so a name outside ASCII must be hashed in UTF-8.
// The capitals matter to callers: the posted request carries the same digest in lower case.
TEST(CreateHash, IsTheMd5InCapitalHex) {
    EXPECT_EQ(HighScores::CreateHash(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(HighScores::CreateHash("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // UTF-8 bytes: e with diaeresis is C3 AB.
    EXPECT_EQ(HighScores::CreateHash("\xC3\xAB"), "5F614E01843D839F91EF173D73233E12");
}

}  // namespace
