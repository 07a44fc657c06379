// Where the online score service lives. The build setting is the default; the app's
// --score-url option replaces it for one run (testing against another server).
#pragma once

#include <string>

namespace ScoreService {

// The service's base address, without a trailing slash.
const std::string& BaseUrl();
// Replaces the base address for this run; a trailing slash is dropped.
void SetBaseUrl(std::string url);

}  // namespace ScoreService
