// The behaviour on every dealt tile.
#pragma once

#include "platform/object.h"

class Letter final : public eng::Behaviour {
  public:
    // Set the first time the tile is dropped on the board.
    bool Moved = false;
};
