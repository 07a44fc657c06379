#include "board/GameOver.h"
