#include "glue/ScoreService.h"

#include "glyphery/build_config.h"

namespace ScoreService {
namespace {
std::string& Current() {
    static std::string url = glyphery::build::kScoreBaseUrl;
    return url;
}
}  // namespace

const std::string& BaseUrl() {
    return Current();
}

void SetBaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    Current() = std::move(url);
}

}  // namespace ScoreService
