// Finds and reads the dictionary asset (assets/dictionary.txt) and its list of words
// never dealt (assets/deal-exclusions.txt) for the game scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The folders searched for the asset, in order: $GLYPHERY_ASSET_DIR when set, the
// source tree's assets folder, the installed data folder.
std::vector<std::string> DictionaryAssetDirs();

// The text of the first dictionary.txt found in dirs, or of a dictionary.pack (the list
// packed, board/WordPack.h) in its place, or none (with a log-console error naming the
// folders tried). Reads the file on every call.
std::optional<std::string> ReadDictionaryText(const std::vector<std::string>& dirs);

// The dictionary asset's text. The file is read once per process: the game scene asks
// for it at every load. A failed search is not remembered, so a later call tries again.
std::optional<std::string> LoadDictionaryText();
// The same text without a copy (null when it cannot be found): the game scene hands this
// to its dictionary, whose word list then views into it.
std::shared_ptr<const std::string> SharedDictionaryText();

// The words the game never deals or opens with, one a line, from the first
// deal-exclusions.txt found in dirs (a log-console warning when there is none).
std::optional<std::string> ReadDealExclusionsText(const std::vector<std::string>& dirs);
// The same, read once per process like the dictionary; null when it cannot be found.
std::shared_ptr<const std::string> SharedDealExclusionsText();
