// Every static value highscores/ holds, back to a new process's: the queue of posts
// waiting for the score service. (platform/statics.h says who calls it.)
#pragma once

void ResetHighScoresStatics();
