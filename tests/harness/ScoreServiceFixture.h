// The real score service that the glyphery_scores CTest fixture runs for this build
// tree (see tests/harness/CMakeLists.txt for how a test executable asks for it).
#pragma once

#include <string>

namespace harness {

// The service's base address, such as "http://127.0.0.1:41234": the environment's
// GLYPHERY_TEST_SCORES_URL when set (to run a case by hand against another server),
// else what the fixture wrote. Empty when neither is there (the fixture is not
// running, or this build has no score service).
std::string ScoreServiceUrl();

}  // namespace harness
