/*
 * Puts the scenario suites' database in dir as SQLite, never skipping.
 */
#include "tests/server/harness.h"

namespace glyphery::scores::test {

std::string fresh_db_url(const std::string& dir, std::string*) {
    return "sqlite:" + dir + "/scores.db";
}

}  // namespace glyphery::scores::test
