#include "glue/ScoreService.h"

#include "glyphery/build_config.h"

#include <string>
#include <utility>

namespace ScoreService {
namespace {
std::string& Current() {
    static std::string url = glyphery::build::kScoreBaseUrl;
    return url;
}
std::string& Watch() {
    static std::string url = glyphery::build::kWatchPageUrl;
    return url;
}
}  // namespace

const std::string& WatchPageUrl() {
    return Watch();
}

void SetWatchPageUrl(std::string url) {
    Watch() = std::move(url);
}

std::string WatchUrl(std::int64_t id) {
    if (Watch().empty() || id <= 0) return {};
    return Watch() + "?watch=" + std::to_string(id);
}

const std::string& BaseUrl() {
    return Current();
}

// Paths appended to the address begin with a slash. HighScores copies the address when
// constructed, so a replacement must be set before that.
void SetBaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    Current() = std::move(url);
}

}  // namespace ScoreService
