// What whole-game tests share: the real start-up into the game scene with word lists
// of the test's own, and fingers that drag dealt letters onto cells of the classic
// layout (1024 x 768) and press OK.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "board/Board.h"
#include "board/Dict.h"
#include "glue/First.h"
#include "platform/scene.h"
#include "tests/harness/Harness.h"

namespace game_test {

class PlayFixture : public ::testing::Test {
  protected:
    using State = Board::State;

    // Steps until a game scene's board stands before its first deal; true if it came.
    bool NewBoardWithin(int maxFrames) {
        return h.StepUntil(
            [&] {
                eng::GameObject* o = eng::Find("Board");
                board = o ? o->GetComponent<Board>() : nullptr;
                return board && board->state == State::STARTNEWGAME;
            },
            maxFrames);
    }

    // Runs the real start-up into the game scene and waits for the first deal to be
    // revealed. The opening word comes from the first list, the deals from the second.
    void StartGame(std::string_view openingList, std::string_view dealList) {
        First::startScene = "GameScene";
        h.Start();
        ASSERT_TRUE(NewBoardWithin(120));
        Dict::LoadText(openingList);
        h.Step();
        ASSERT_EQ(board->state, State::NEWWORD);
        Dict::LoadText(dealList);
        ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 600));
    }

    bool WaitFor(State s, int maxFrames) {
        return h.StepUntil([&] { return board->state == s; }, maxFrames);
    }

    Board::LetterStruct& Cell(int column, int row) { return *board->CellAt(column, row); }

    // The screen point over the middle of dealt tile i while it is in the frame.
    static eng::Vec2 InFrame(int i, int length) {
        const float x0 = static_cast<float>(64 * (7 - length / 2) + 32);
        return {x0 + 64.0f * static_cast<float>(i) + 32, 704};
    }
    // The screen point over the middle of a grid cell at the current scroll.
    eng::Vec2 OnCell(int column, int row) const {
        return {64.0f * static_cast<float>(column) + 64,
                64.0f * static_cast<float>(row) + 64 + board->MovingOffset.y};
    }

    void Drag(eng::Vec2 from, eng::Vec2 to) {
        h.Down(0, from.x, from.y);
        h.Step();
        h.Move(0, to.x, to.y);
        h.Step();
        h.Up(0, to.x, to.y);
        h.Step();
    }

    // The first dealt letter ch still in the frame.
    int Dealt(char ch) const {
        for (int i = 0; i < static_cast<int>(board->NewWord.size()); ++i)
            if (board->NewWord[static_cast<std::size_t>(i)] == ch &&
                board->PlacedLetters[static_cast<std::size_t>(i)]->X == -1)
                return i;
        return -1;
    }

    void PlaceDealt(char ch, int column, int row) {
        const int i = Dealt(ch);
        ASSERT_GE(i, 0) << ch << " is not in the frame of " << board->NewWord;
        Drag(InFrame(i, static_cast<int>(board->NewWord.size())), OnCell(column, row));
        ASSERT_EQ(Cell(column, row).Ch, ch);
    }

    void PressOk() { h.Tap(kOkX, kOkY); }

    static constexpr float kOkX = 824, kOkY = 704;

    harness::Harness h;
    Board* board = nullptr;
};

}  // namespace game_test
