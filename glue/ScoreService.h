// Where the online score service lives. The build setting is the default; the app's
// --score-url option replaces it for one run (testing against another server).
#pragma once

#include <cstdint>
#include <string>

namespace ScoreService {

// The service's base address, without a trailing slash.
const std::string& BaseUrl();
// Replaces the base address for this run; a trailing slash is dropped.
void SetBaseUrl(std::string url);

// The page that plays a stored game (its address, to which "?watch=ID" is added): the
// build setting on the desktop, the page itself in the browser. Empty: no watching.
const std::string& WatchPageUrl();
void SetWatchPageUrl(std::string url);
// The address that watches the world table's row of that id; empty without a page.
std::string WatchUrl(std::int64_t id);

}  // namespace ScoreService
