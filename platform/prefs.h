// The engine's preference store: integers and texts by key.
//
// Kept in memory and written to "prefs.json" in the data folder on Save (atomically,
// see files.h). The file is read when the store is first used. A damaged file is
// reported on the log console and the store starts empty; the damaged file is kept
// beside as "prefs.json.bad" so nothing is lost.
#pragma once

#include <string>
#include <string_view>

namespace eng::Prefs {

int GetInt(std::string_view key, int defaultValue = 0);
void SetInt(std::string_view key, int value);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);

// Writes the store if it changed since the last save. False (with a message on the log
// console) when the file could not be written.
bool Save();

// Drops the in-memory store without saving; the next use reads the file again (tests,
// and a change of data folder).
void Reload();

}  // namespace eng::Prefs
