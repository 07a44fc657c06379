#include "highscores/Statics.h"

#include "highscores/PostQueue.h"

void ResetHighScoresStatics() {
    PostQueue::ResetForTesting();
}
