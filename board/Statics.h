// Every static value board/ holds, back to a new process's: the lives' maximum and the
// word lists. (platform/statics.h says who calls it.) Loading the empty word list logs
// its check, as loading any list does.
#pragma once

void ResetBoardStatics();
