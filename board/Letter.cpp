#include "board/Letter.h"
