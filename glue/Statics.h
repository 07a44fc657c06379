// Every static value glue/ holds, back to a new process's: the diagnostic log's line
// count, the screen and GUI state of Gen, the start-up object and its first scene, the
// score service's address and the game's recording. (platform/statics.h says who calls it.)
#pragma once

void ResetGlueStatics();
