// The game-over display. The board instantiates "GameOver" when a game ends and
// destroys it when the next game starts; the object only shows itself.
#pragma once

#include "platform/object.h"

class GameOver final : public eng::Behaviour {};
