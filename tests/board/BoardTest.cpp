// The board's grid, deal and reveal, bonus squares, slides and dumps, driven by hand on
// a game scene whose state machine is held idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Dict.h"
#include "board/Spark.h"
#include "glue/Gen.h"
#include "platform/audio.h"
#include "platform/lines.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "tests/board/IdleBoard.h"
#include "tests/harness/Harness.h"

namespace {

// Fixture for the tests that drive the board by hand. Each test starts with a cleared board and an
// empty sound history, so Count sees only the sounds that the test itself caused.
class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        board = StartIdleBoard(h);
        board->Clear();
        board->WinAnalInit(true);
        // Done last, so that sounds from starting the scene and setting up the board are not
        // counted.
        eng::AudioOut::ClearHistory();
    }

    static int Count(std::string_view clip) {
        const auto& hist = eng::AudioOut::history();
        return static_cast<int>(
            std::count_if(hist.begin(), hist.end(), [&](const auto& r) { return r.clip == clip; }));
    }

    harness::Harness h;
    Board* board = nullptr;
};

TEST_F(BoardTest, ClearEmptiesEveryCell) {
    // Dirties a tile, a bonus square and a flag in three different rows, so the checks below prove
    // that Clear resets them and do not just see a fresh board.
    board->PlaceWordCentered(2, "ADVENTURE");
    board->PlaceBonus(7, 0, "X2");
    board->CellAt(3, 30)->Orphen = true;
    board->Clear();
    int xs = 0, ys = 0;
    board->BoardSize(xs, ys);
    ASSERT_EQ(xs, 15);
    ASSERT_EQ(ys, 31);
    for (int y = 0; y < ys; ++y)
        for (int x = 0; x < xs; ++x) {
            const Board::LetterStruct& c = *board->CellAt(x, y);
            EXPECT_EQ(c.Ch, ' ');
            EXPECT_FALSE(c.Locked);
            EXPECT_FALSE(c.Orphen);
            EXPECT_FALSE(c.Tile);
            EXPECT_FALSE(c.Bonus);
            // '@' is the character just before 'A', the starting point from which a dealt letter
            // is counted up.
            EXPECT_EQ(c.TmpCh, '@');
            EXPECT_EQ(c.X, x);
            EXPECT_EQ(c.Y, y);
        }
    // The grid is 15 columns by 31 rows, so 15 and 31 are the first indexes past the end. Out of
    // range gives null, not a neighbouring cell.
    EXPECT_EQ(board->CellAt(15, 0), nullptr);
    EXPECT_EQ(board->CellAt(0, 31), nullptr);
    EXPECT_EQ(board->CellAt(-1, 0), nullptr);
}

struct CenteredCase {
    const char* word;
    int first, last;
};

TEST_F(BoardTest, PlaceWordCenteredLocksTheWordAroundColumnSeven) {
    // The first column is 7 minus half the length, rounded down: nine letters start at 7 - 4 = 3
    // and end at 11. All the lengths here are odd, so the middle letter falls on column 7.
    const CenteredCase kCases[] = {
        {"ABCDEFGHIJKLM", 1, 13}, {"ADVENTURE", 3, 11}, {"DACES", 5, 9}, {"CAT", 6, 8}};
    eng::GameObject* lockedObj = eng::Find("LockedLettersObj");
    for (const CenteredCase& c : kCases) {
        SCOPED_TRACE(c.word);
        // Without this the longer word of the previous case would still fill columns that must now
        // be blank.
        board->Clear();
        board->PlaceWordCentered(2, c.word);
        for (int x = 0; x < 15; ++x) {
            const Board::LetterStruct& cell = *board->CellAt(x, 2);
            if (x < c.first || x > c.last) {
                EXPECT_EQ(cell.Ch, ' ') << x;
                continue;
            }
            EXPECT_EQ(cell.Ch, c.word[x - c.first]);
            EXPECT_TRUE(cell.Locked);
            ASSERT_TRUE(cell.Tile);
            // Cells are 64 units wide and a tile sits at the centre of its cell: row 2 gives y = 2
            // * 64 + 32 = 160. The z of 160 is a depth of its own and only happens to match.
            EXPECT_EQ(cell.Tile->transform().position(), (eng::Vec3{64.0f * x + 32, 160, 160}));
            EXPECT_EQ(cell.Tile->transform().parent(), &lockedObj->transform());
        }
    }
}

TEST_F(BoardTest, RandomizeWordNeverMovesTheLastLetter) {
    std::set<std::string> cat;
    // With the last letter fixed, CAT has just two orders, and 200 draws are expected to show
    // both.
    for (int i = 0; i < 200; ++i) cat.insert(board->RandomizeWord("CAT"));
    EXPECT_EQ(cat, (std::set<std::string>{"ACT", "CAT"}));

    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string w = board->RandomizeWord("PLANETS");
        EXPECT_EQ(w.back(), 'S');
        seen.insert(w);
        // Sorting undoes the shuffle, so the comparison shows that no letter was lost, doubled or
        // swapped for another.
        std::sort(w.begin(), w.end());
        EXPECT_EQ(w, "AELNPST");
    }
    // Six different letters can stand in 720 orders, so more than 50 distinct results in 200 draws
    // is a modest demand that a stuck shuffle would still fail.
    EXPECT_GT(seen.size(), 50u) << "the first six letters do get shuffled";
}

struct DealCase {
    const char* word;
    float x0, x1;
};

TEST_F(BoardTest, InitNewWordDealsIntoTheFrameOverTheCentreColumns) {
    // The frame is 64 units per letter, centred on x = 512. Seven letters are 448 wide and span
    // 512 - 224 = 288 to 736; three span 416 to 608.
    const DealCase kCases[] = {{"PLANETS", 288, 736}, {"DACES", 352, 672}, {"CAT", 416, 608}};
    eng::GameObject* staticObj = eng::Find("StaticObject");
    for (const DealCase& c : kCases) {
        SCOPED_TRACE(c.word);
        Dict::LoadText(std::string(c.word) + "\nZZ\n");
        board->InitNewWord();
        const int n = static_cast<int>(board->NewWord.size());
        ASSERT_EQ(n, static_cast<int>(std::string_view(c.word).size()));
        // Only the last letter can be predicted, because the word is dealt shuffled and the
        // shuffle leaves that one in place.
        EXPECT_EQ(board->NewWord.back(), c.word[n - 1]);
        EXPECT_EQ(board->ToPlaceCount, n);
        EXPECT_EQ(board->lockedidx, -1);

        auto* frame = eng::Find("WordFrame")->GetComponent<eng::Line>();
        EXPECT_TRUE(frame->active());
        EXPECT_EQ(frame->width, 50);
        // Five points for four corners: the first is repeated to close the outline.
        const std::vector<eng::Vec3> expected = {{c.x0, 672, 150},
                                                 {c.x1, 672, 150},
                                                 {c.x1, 736, 150},
                                                 {c.x0, 736, 150},
                                                 {c.x0, 672, 150}};
        EXPECT_EQ(frame->points, expected);

        for (int i = 0; i < n; ++i) {
            const Board::LetterStruct& rec = *board->PlacedLetters[static_cast<std::size_t>(i)];
            EXPECT_EQ(rec.Ch, board->NewWord[static_cast<std::size_t>(i)]);
            EXPECT_EQ(rec.TmpCh, '@');
            // A dealt letter is not on the grid yet, which a column of -1 expresses.
            EXPECT_EQ(rec.X, -1);
            EXPECT_FALSE(rec.Locked);
            ASSERT_TRUE(rec.Tile);
            EXPECT_EQ(rec.Tile->name, std::string(1, rec.Ch));
            // Tiles are placed from the frame's left edge, 64 apart, and at its lower edge of 672,
            // not at cell centres as on the grid.
            EXPECT_EQ(rec.Tile->transform().position(), (eng::Vec3{c.x0 + 64.0f * i, 672, 100}));
            EXPECT_EQ(rec.Tile->transform().parent(), &staticObj->transform());
        }
        EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(n)]->Ch, ' ')
            << "the rest stay reset";
    }
}

TEST_F(BoardTest, NewWordWaitCountsEachLetterUpFromA) {
    Spark* fuse = board->Fuse();
    ASSERT_NE(fuse, nullptr);
    // Stopped first, so that a running fuse at the end can only come from NewWordWait.
    fuse->StopBombTime();
    // Builds by hand the state that a deal leaves behind: letters set, TmpCh at '@', lockedidx at
    // -1. Choosing the word directly avoids the shuffle and keeps the number of calls fixed.
    board->NewWord = "BA";
    for (int i = 0; i < 2; ++i) {
        Board::LetterStruct& rec = *board->PlacedLetters[static_cast<std::size_t>(i)];
        rec.Ch = board->NewWord[static_cast<std::size_t>(i)];
        rec.TmpCh = '@';
        rec.Tile =
            eng::Resources::Instantiate("Letters/LetterSP", {0, 0, 100}, eng::Quat::Identity());
    }
    board->lockedidx = -1;
    auto* first = board->PlacedLetters[0]->Tile->GetComponent<eng::Sprite>();

    // One entry per call in all three tables. The first tile shows A, then B, its real letter; its
    // sound comes one call after that face appears. The fourth call plays the second sound and is
    // the first to return true.
    const bool expected[] = {false, false, false, true};
    const int shuffles[] = {0, 0, 1, 2};
    const char faces[] = {'A', 'B', 'B', 'B'};
    for (int call = 0; call < 4; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(board->NewWordWait(), expected[call]);
        EXPECT_EQ(Count("shuffle"), shuffles[call]);
        EXPECT_EQ(first->faceName(), std::string(1, faces[call]));
        EXPECT_EQ(fuse->running, call == 3) << "the fuse restarts once all are shown";
    }
}

TEST_F(BoardTest, SlideReachesItsTargetWithoutOvershooting) {
    // What the board slides for the score panel.
    eng::GameObject* panel = board->ScoreDisplay.get();
    ASSERT_TRUE(panel);
    Gen::SlideInit(panel, 1152);
    const eng::Vec3 start = panel->transform().position();
    EXPECT_EQ(start.x, 1152);
    int calls = 1;
    float last = 1152;
    while (!Gen::Slide(panel, 896, 550)) {
        const float x = panel->transform().position().x;
        EXPECT_LT(x, last);
        EXPECT_GT(x, 896);
        last = x;
        h.Step();
        ASSERT_LT(++calls, 100);
    }
    EXPECT_EQ(calls, 28) << "256 units at 550 a second: 28 frames of 1/60 s, about 0.47 s";
    for (int i = 0; i < 5; ++i) {
        h.Step();
        EXPECT_TRUE(Gen::Slide(panel, 896, 550));
        EXPECT_EQ(panel->transform().position().x, 896);
    }
    EXPECT_EQ(panel->transform().position().y, start.y);
    EXPECT_EQ(panel->transform().position().z, start.z);
}

TEST_F(BoardTest, DebugGridDumpsRowsFifteenToZero) {
    board->PlaceWordCentered(2, "DACES");
    // One mark on the highest row that is dumped and one on the row above it. Z must not show up,
    // which the count of 16 lines and the first line confirm.
    board->CellAt(0, 15)->Ch = 'Q';
    board->CellAt(14, 16)->Ch = 'Z';
    h.ClearLogs();
    board->DebugGrid();
    const std::vector<std::string> lines = h.messages();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "Q______________");
    EXPECT_EQ(lines[13], "_____DACES_____");
    EXPECT_EQ(lines[15], "_______________");
}

TEST_F(BoardTest, DebugAllListsLettersAndWords) {
    board->NewWord = "AB";
    board->PlacedLetters[0]->Ch = 'A';
    board->PlacedLetters[0]->X = 3;
    board->PlacedLetters[0]->Y = 4;
    board->PlacedWordCount = 1;
    board->PlacedWords[0].Word = "CAT";
    for (int x = 0; x < 3; ++x) {
        board->CellAt(x, 0)->Ch = "CAT"[x];
        board->PlacedWords[0].Letters.push_back(board->CellAt(x, 0));
    }
    h.ClearLogs();
    board->DebugAll("here");
    const std::vector<std::string> lines = h.messages();
    ASSERT_EQ(lines.size(), 1u + 16u + 2u);
    EXPECT_EQ(lines[0], "***** here");
    EXPECT_EQ(lines[1], "Letter 0 A False 3 4");
    // An unused record prints its blank letter, hence the three spaces in a row, and its position
    // of -1 -1.
    EXPECT_EQ(lines[2], "Letter 1   False -1 -1");
    EXPECT_EQ(lines[17], "Word 0 CAT");
    EXPECT_EQ(lines[18], "Letters in word C A T ");
}

// ---- bonus squares ---------------------------------------------------------------------

struct Square {
    int x, y;
    const char* resource;
};

struct BonusCase {
    const char* name;
    std::vector<Square> squares;
    std::vector<std::pair<int, int>> cells;  // the word's cells in reading order
    int value;
    int bonus;
    const char* label;  // the floating label, or none
    std::pair<int, int> labelCell;
};
// GoogleTest finds this overload through the type's namespace and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const BonusCase& c, std::ostream* os) {
    *os << c.name;
}

class FindBonusTest : public BoardTest, public ::testing::WithParamInterface<BonusCase> {};

const char* const kLabels[] = {"MultiplierX2", "MultiplierX3", "MultiplierX4", "Multiplier1000",
                               "Multiplier10000"};

TEST_P(FindBonusTest, PaysTheFirstSquareInReadingOrder) {
    const BonusCase& c = GetParam();
    for (const Square& s : c.squares) board->PlaceBonus(s.x, s.y, s.resource);
    Board::WordStruct& w = board->PlacedWords[0];
    // The order in which the cells are pushed is the word's reading order, and that order decides
    // which of two squares pays.
    for (const auto& [x, y] : c.cells) w.Letters.push_back(board->CellAt(x, y));
    w.Value = c.value;
    board->PlacedWordCount = 1;

    // The labels must be absent beforehand, or finding one later would not prove that FindBonus
    // created it.
    for (const char* label : kLabels) ASSERT_EQ(eng::Find(label), nullptr);
    EXPECT_EQ(board->FindBonus(0), c.bonus);
    for (const char* label : kLabels) {
        eng::GameObject* o = eng::Find(label);
        // Checks all five labels, not just the expected one, so a second square in the word that
        // also raised its label would be noticed.
        if (!c.label || std::string_view(label) != c.label) {
            EXPECT_EQ(o, nullptr) << label;
            continue;
        }
        ASSERT_NE(o, nullptr) << label;
        EXPECT_EQ(o->transform().position(),
                  (eng::Vec3{64.0f * c.labelCell.first + 64, 64.0f * c.labelCell.second + 64, -5}));
    }
    // A square is never used up.
    EXPECT_EQ(board->FindBonus(0), c.bonus);
}

// The bonus is what comes on top of the word's value, so X4 on 170 gives 170 * 3 = 510. The two
// cases with an X4 and a P1000 differ in which is read first: a column is read from the higher y
// down. The names become part of the test names and must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Squares, FindBonusTest,
    ::testing::Values(
        BonusCase{"X3On170",
                  {{7, 14, "X3"}},
                  {{6, 14}, {7, 14}, {8, 14}},
                  170,
                  340,
                  "MultiplierX3",
                  {7, 14}},
        BonusCase{"X4AboveP1KInAColumn",
                  {{4, 21, "X4"}, {4, 20, "P1000"}},
                  {{4, 22}, {4, 21}, {4, 20}},
                  170,
                  510,
                  "MultiplierX4",
                  {4, 21}},
        BonusCase{"P1KLeftOfX4InARow",
                  {{4, 21, "P1000"}, {6, 21, "X4"}},
                  {{4, 21}, {5, 21}, {6, 21}},
                  170,
                  1000,
                  "Multiplier1000",
                  {4, 21}},
        BonusCase{"P10KOnTheTopRow",
                  {{5, 30, "P10000"}},
                  {{5, 30}, {6, 30}, {7, 30}},
                  170,
                  10000,
                  "Multiplier10000",
                  {5, 30}},
        BonusCase{
            "NoSquareNoBonus", {{0, 0, "X2"}}, {{1, 0}, {2, 0}, {3, 0}}, 170, 0, nullptr, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, PlaceBonusesLaysTheTwentyTwoSquares) {
    board->PlaceBonuses();
    const Square kLayout[] = {
        {0, 0, "X2"},      {7, 0, "X2"},       {14, 0, "X2"},     {0, 7, "X2"},
        {7, 7, "X2"},      {14, 7, "X2"},      {0, 14, "X3"},     {7, 14, "X3"},
        {14, 14, "X3"},    {0, 21, "X4"},      {4, 21, "X4"},     {10, 21, "X4"},
        {14, 21, "X4"},    {4, 28, "P1000"},   {7, 26, "P1000"},  {10, 28, "P1000"},
        {5, 18, "P1000"},  {9, 18, "P1000"},   {0, 30, "P10000"}, {5, 30, "P10000"},
        {9, 30, "P10000"}, {14, 30, "P10000"},
    };
    int squares = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 15; ++x) squares += board->CellAt(x, y)->Bonus ? 1 : 0;
    // The count over the whole grid catches extra squares; the loop below would only notice
    // missing or misplaced ones.
    EXPECT_EQ(squares, 22);
    eng::GameObject* lockedObj = eng::Find("LockedLettersObj");
    for (const Square& s : kLayout) {
        SCOPED_TRACE(::testing::Message() << s.resource << " " << s.x << "," << s.y);
        const eng::Ref<eng::GameObject>& square = board->CellAt(s.x, s.y)->Bonus;
        ASSERT_TRUE(square);
        EXPECT_EQ(square->name, s.resource);
        // The offset is 64, not the 32 of a letter tile: squares are placed at the upper right
        // corner of their cell, and at a greater depth of 200.
        EXPECT_EQ(square->transform().position(),
                  (eng::Vec3{64.0f * s.x + 64, 64.0f * s.y + 64, 200}));
        EXPECT_EQ(square->transform().parent(), &lockedObj->transform());
    }
}

TEST_F(BoardTest, TheTenThousandLabelRisesOverTheScrolledSquare) {
    board->PlaceBonus(9, 30, "P10000");
    // The scroll offset is added to the label's height: row 30 lies at 64 * 30 + 64 = 1984, which
    // becomes 594.
    board->MovingOffset.y = -1390;  // the top of the grid in view
    Board::WordStruct& w = board->PlacedWords[0];
    for (int x = 7; x <= 9; ++x) w.Letters.push_back(board->CellAt(x, 30));
    // The value plays no part in the result, since a P10000 square pays a fixed amount.
    w.Value = 120;
    EXPECT_EQ(board->FindBonus(0), 10000);
    eng::GameObject* label = eng::Find("Multiplier10000");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->transform().position(), (eng::Vec3{640, 64.0f * 30 + 64 - 1390, -5}));
    eng::Ref<eng::GameObject> ref = label;
    h.Step(2);
    // Measured from here and not from the starting height, so the check depends only on the speed
    // and not on when the label first moves.
    const float y0 = label->transform().position().y;
    h.StepSeconds(1);
    EXPECT_NEAR(label->transform().position().y - y0, 50, 1) << "rises 50 units a second";
    EXPECT_NEAR(label->transform().position().x, 640, 10.01) << "sways at most 10 units";
    EXPECT_EQ(Count("scoreon"), 1);
}

}  // namespace
