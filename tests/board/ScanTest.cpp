// The word rules of a scored turn, on a hand-made grid: which runs become words, their
// values and order, which letters lock, and which dealt letters end up orphans.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/Board.h"
#include "board/Dict.h"
#include "platform/scene.h"
#include "tests/board/IdleBoard.h"
#include "tests/harness/Harness.h"

namespace {

// A run of letters: across from (col, row) to the right, or down from (col, row) toward
// row 0. Dealt letters are this turn's; the others are already locked on the board.
struct Letters {
    // Row numbers grow upward, so a down run starts at its highest row and Lay subtracts i from
    // it. "OG" from (8, 4) fills rows 4 and 3.
    int col, row;
    const char* text;
    bool across;
    bool dealt;
};

// One dealt flag covers a whole run, so a word mixing old and new letters is given as several
// runs.
struct ScanCase {
    const char* name;
    std::vector<Letters> grid;
    std::vector<std::pair<std::string, int>> words;  // in scan order
    // One character for each dealt letter, in the order the runs in grid are laid, not in board
    // order. Reordering dealt runs means reordering this string too.
    const char* dealtLocked;                         // per dealt letter in placing order: L or -
};
// GoogleTest finds this by argument type and uses it to print the case by name when a test fails.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanTest : public ::testing::TestWithParam<ScanCase> {
  protected:
    // The scene must come up first, since it supplies the board the other calls work on. NewWord
    // has to be empty because Lay takes its length as the next free index in PlacedLetters. The
    // short word list decides what can score: CATX, for one, is no word here.
    void SetUp() override {
        board = StartIdleBoard(h);
        board->Clear();
        board->WinAnalInit(true);
        board->NewWord.clear();
        Dict::LoadText("CATS\nCAT\nDOG\nBAR\nZZ\n");
    }

    // Writes the letters straight into the cells, bypassing the game's own dealing and dropping. A
    // failed ASSERT leaves only this helper, so the test would carry on with the next run.
    void Lay(const Letters& run) {
        for (int i = 0; run.text[i]; ++i) {
            const int col = run.across ? run.col + i : run.col;
            const int row = run.across ? run.row : run.row - i;
            Board::LetterStruct* cell = board->CellAt(col, row);
            ASSERT_NE(cell, nullptr);
            cell->Ch = run.text[i];
            cell->Locked = !run.dealt;
            // Old letters need just their cell. They get no tile or PlacedLetters record, and so
            // never show up in the dealtLocked string.
            if (!run.dealt) continue;
            // A dealt letter lies on the grid with its own tile, like a dropped one.
            eng::GameObject* tile = eng::CreateGameObject(std::string(1, run.text[i]));
            cell->Tile = tile;
            // NewWord's length before the append is this letter's slot: the first dealt letter
            // goes to slot 0, the next to slot 1, also across separate runs.
            Board::LetterStruct& rec = *board->PlacedLetters[board->NewWord.size()];
            rec.Ch = run.text[i];
            rec.X = col;
            rec.Y = row;
            rec.Tile = tile;
            // Cleared so that an L read back later can come only from the analysis.
            rec.Locked = false;
            // Appended last, since the slot index above depends on the old length.
            board->NewWord += run.text[i];
        }
    }

    harness::Harness h;
    Board* board = nullptr;
};

TEST_P(ScanTest, FindsTheWordsOfTheTurn) {
    const ScanCase& c = GetParam();
    for (const Letters& run : c.grid) Lay(run);
    board->WinAnalysis();

    // Kept as a list rather than a set, so the comparison checks the scan order and also counts a
    // word found twice, such as the two DOGs of the last case.
    std::vector<std::pair<std::string, int>> found;
    for (int i = 0; i < board->PlacedWordCount; ++i) {
        const Board::WordStruct& w = board->PlacedWords[static_cast<std::size_t>(i)];
        found.emplace_back(w.Word, w.Value);
        std::string read;
        // The word's cells are followed back to the grid: they must spell the word in order, and
        // old as well as dealt letters must be locked.
        for (const Board::LetterStruct* cell : w.Letters) {
            read += cell->Ch;
            EXPECT_TRUE(cell->Locked) << w.Word;
        }
        EXPECT_EQ(read, w.Word) << "cells in reading order";
    }
    EXPECT_EQ(found, c.words);

    // Built from the dealt records, not the cells. In the case with X and G dealt, CATX is
    // rejected and DOG accepted, which gives "-L".
    std::string locked;
    for (std::size_t i = 0; i < board->NewWord.size(); ++i)
        locked += board->PlacedLetters[i]->Locked ? 'L' : '-';
    EXPECT_EQ(locked, c.dealtLocked);

    // Every dealt letter outside a word is an orphan; its cell keeps the letter (and
    // the tile) until the tile breaks, so what the grid shows matches the cell.
    const bool orphans = board->OrphenAnalysis();
    EXPECT_EQ(orphans, locked.find('-') != std::string::npos);
    for (std::size_t i = 0; i < board->NewWord.size(); ++i) {
        const Board::LetterStruct& rec = *board->PlacedLetters[i];
        EXPECT_EQ(rec.Orphen, !rec.Locked) << i;
        EXPECT_EQ(board->CellAt(rec.X, rec.Y)->Ch, rec.Ch) << i;
    }
}

// The crossing pair shows how dealt letters are used up. With only the A dealt, CAT going down
// counts and BAR across does not; with B and R dealt as well, both count. In the hidden-word case,
// column 8 holds BA above DOG and nothing scores, though the same DOG alone is worth 120. The case
// name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScanTest,
    ::testing::Values(ScanCase{"SAfterCatFormsCats",
                               {{3, 5, "CAT", true, false}, {6, 5, "S", true, true}},
                               {{"CATS", 170}},
                               "L"},
                      ScanCase{"SUnderTIsTooShort",
                               {{3, 5, "CAT", true, false}, {5, 4, "S", true, true}},
                               {},
                               "-"},
                      ScanCase{"TwoLetterTopRunHidesALowerWord",
                               {{8, 11, "B", false, true},
                                {8, 10, "A", false, false},
                                {8, 5, "D", false, true},
                                {8, 4, "OG", false, false}},
                               {},
                               "--"},
                      ScanCase{"TheLowerWordAlone",
                               {{8, 5, "D", false, true}, {8, 4, "OG", false, false}},
                               {{"DOG", 120}},
                               "L"},
                      ScanCase{"ARejectedRunStaysUnlockedAndTheRowGoesOn",
                               {{3, 5, "CAT", true, false},
                                {6, 5, "X", true, true},
                                {8, 5, "DO", true, false},
                                {10, 5, "G", true, true}},
                               {{"DOG", 120}},
                               "-L"},
                      ScanCase{"CrossingAtADealtLetterWithAnotherFreeOne",
                               {{5, 6, "C", false, false},
                                {5, 5, "A", false, true},
                                {5, 4, "T", false, false},
                                {4, 5, "B", true, true},
                                {6, 5, "R", true, true}},
                               {{"CAT", 120}, {"BAR", 120}},
                               "LLL"},
                      ScanCase{"CrossingAtTheOnlyDealtLetter",
                               {{5, 6, "C", false, false},
                                {5, 5, "A", false, true},
                                {5, 4, "T", false, false},
                                {4, 5, "B", true, false},
                                {6, 5, "R", true, false}},
                               {{"CAT", 120}},
                               "L"},
                      ScanCase{"NoOldLetterNoWord", {{3, 9, "CAT", true, true}}, {}, "---"},
                      ScanCase{"DownWordsComeFirstLeftToRight",
                               {{2, 5, "CAT", true, false},
                                {10, 9, "D", false, true},
                                {10, 8, "OG", false, false},
                                {5, 5, "S", true, true},
                                {1, 8, "D", false, true},
                                {1, 7, "OG", false, false}},
                               {{"DOG", 120}, {"DOG", 120}, {"CATS", 170}},
                               "LLL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
