// Files in the player's persistent data folder.
//
// The folder is $GLYPHERY_DATA_DIR, else $XDG_DATA_HOME/glyphery, else
// ~/.local/share/glyphery; SetDataPath overrides it (the --data-dir option, tests).
// It is created when first needed. Every write goes through a temporary file in the
// same folder, fsync, an atomic rename and an fsync of the folder, so a crash in the
// middle never leaves a torn or empty file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::Files {

// The data folder, without a trailing slash.
const std::string& DataPath();
void SetDataPath(std::string path);

bool Exists(const std::string& path);

// The whole file, or nullopt with a description in *error.
std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& path,
                                                 std::string* error = nullptr);
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);
// At most the first `count` bytes of the file (all of a shorter one), or nullopt with a
// description in *error: a header, without reading what follows it.
std::optional<std::vector<std::uint8_t>> ReadHead(const std::string& path, std::size_t count,
                                                  std::string* error = nullptr);

// Atomic replacement of the file's content. False with a description on failure, in
// which case the previous content is untouched.
bool WriteAll(const std::string& path, std::span<const std::uint8_t> bytes,
              std::string* error = nullptr);
bool WriteText(const std::string& path, std::string_view text, std::string* error = nullptr);

// How many files have been replaced or removed so far: a backend that keeps the data
// folder elsewhere as well (the browser's IndexedDB) copies it when this moves on.
std::uint64_t WriteCount();

// Removes the file; removing a file that does not exist succeeds.
bool Remove(const std::string& path, std::string* error = nullptr);

// Copies from to to, atomically on the destination's side.
bool Copy(const std::string& from, const std::string& to, std::string* error = nullptr);

// Removes what writes into `path` that were killed half-way left behind: files named
// path + ".tmp-" + six letters or digits, last changed at least `minAgeSeconds` ago (a
// younger one may be a save in progress in another copy of the game). Returns how many
// went; one that cannot be removed is reported on the log console and skipped.
int RemoveStaleTemporaries(const std::string& path, int minAgeSeconds = 60);

// The folders the game's data files (dictionary, font) are looked for in, in order:
// $GLYPHERY_ASSET_DIR, whose files win over all others; ../share/glyphery beside the
// running program; the source tree's assets (only for the programs of that source's own
// build); the share folder of the configured install prefix.
std::vector<std::string> AssetDirs();
// The first existing file of that relative path in the asset folders, or "".
std::string FindAsset(std::string_view relativePath);

// The folder for files the game can make again at will (pictures it painted once):
// $XDG_CACHE_HOME/glyphery, else ~/.cache/glyphery; "" where neither is known. Not
// created here.
std::string CachePath();

// What tells this build of the program from every other: the linker's build id of the
// running program in hexadecimal, or "" where it has none (the browser build).
const std::string& BuildId();

// Makes the folder and its parents.
bool MakeDirectories(const std::string& path, std::string* error = nullptr);

// One copy of the game per data folder: an exclusive lock on the file "glyphery.lock"
// in the data folder, held until the process ends, which releases it however it ends
// (a crash never locks the player out). kBusy when another process holds it.
enum class FolderLock { kHeld, kBusy, kFailed };
FolderLock LockDataFolder(std::string* error = nullptr);
// The lock file's path.
std::string DataFolderLockPath();

}  // namespace eng::Files
