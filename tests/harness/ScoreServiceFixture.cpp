/*
 * Finds the shared service's address, preferring a non-empty environment value over the first line
 * of the fixture's file.
 */
#include "tests/harness/ScoreServiceFixture.h"

#include <cstdlib>
#include <fstream>

namespace harness {

std::string ScoreServiceUrl() {
    if (const char* env = std::getenv("GLYPHERY_TEST_SCORES_URL"); env && *env) return env;
    std::ifstream in(GLYPHERY_SCORES_FIXTURE_URL_FILE);
    std::string url;
    std::getline(in, url);
    return url;
}

}  // namespace harness
