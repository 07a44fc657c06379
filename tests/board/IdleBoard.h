// The real game scene with its board stopped, for tests that drive the board by hand.
#pragma once

#include "board/Board.h"
#include "platform/object.h"
#include "tests/harness/Harness.h"

inline Board* StartIdleBoard(harness::Harness& h) {
    h.StartScene("GameScene");
    h.Step(2);
    Board* board = eng::Find("Board")->GetComponent<Board>();
    board->state = Board::State::IDLE;
    return board;
}
