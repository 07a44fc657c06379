#include "board/DictionaryAsset.h"

#include <sys/stat.h>

#include "board/WordPack.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {
constexpr char kFileName[] = "dictionary.txt";
// The same list packed (board/WordPack.h), as the page ships it.
constexpr char kPackedName[] = "dictionary.pack";
constexpr char kExclusionsName[] = "deal-exclusions.txt";

// The file in one read into one string, from the first folder that has it. No streams:
// they would bring the whole of the C++ locale machinery into the browser's download.
std::optional<std::string> ReadAsset(const char* name, const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) {
        const std::string path = dir + "/" + name;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        std::string error;
        if (auto text = eng::Files::ReadText(path, &error)) return text;
        std::string message = "Dictionary: reading " + path;
        message.append(" failed (").append(error).append(")");
        eng::LogConsole::Error(message);
    }
    return std::nullopt;
}

std::string Tried(const std::vector<std::string>& dirs) {
    std::string tried;
    for (const std::string& dir : dirs) {
        if (!tried.empty()) tried += ", ";
        tried += dir;
    }
    return tried;
}

}  // namespace

std::vector<std::string> DictionaryAssetDirs() {
    return eng::Files::AssetDirs();
}

std::optional<std::string> ReadDictionaryText(const std::vector<std::string>& dirs) {
    // Folder by folder, so an earlier folder's list wins in either form.
    for (const std::string& dir : dirs) {
        if (auto text = ReadAsset(kFileName, {dir})) return text;
        if (auto packed = ReadAsset(kPackedName, {dir})) {
            std::string why;
            if (auto text = WordPack::Unpack(*packed, &why)) return text;
            std::string message = "Dictionary: " + dir;
            message.append("/").append(kPackedName).append(" is damaged (").append(why).append(")");
            eng::LogConsole::Error(message);
        }
    }
    eng::LogConsole::Error(std::string("Dictionary: ") + kFileName + " not found (looked in " +
                           Tried(dirs) + "); set GLYPHERY_ASSET_DIR to the folder that holds it");
    return std::nullopt;
}

std::optional<std::string> ReadDealExclusionsText(const std::vector<std::string>& dirs) {
    if (auto text = ReadAsset(kExclusionsName, dirs)) return text;
    eng::LogConsole::Warning(std::string("Dictionary: ") + kExclusionsName +
                             " not found (looked in " + Tried(dirs) +
                             "); every word of the list may be dealt");
    return std::nullopt;
}

namespace {

// Read once into the slot; a failed search is tried again at the next call.
template <class Read>
const std::shared_ptr<const std::string>& Cached(std::shared_ptr<const std::string>& slot,
                                                 Read read) {
    // Once the slot is filled the folders are not searched again, so a changed folder setting has
    // no further effect.
    if (!slot)
        if (auto text = read(DictionaryAssetDirs()))
            slot = std::make_shared<const std::string>(std::move(*text));
    return slot;
}

}  // namespace

std::shared_ptr<const std::string> SharedDictionaryText() {
    static std::shared_ptr<const std::string> cached;
    return Cached(cached, ReadDictionaryText);
}

std::shared_ptr<const std::string> SharedDealExclusionsText() {
    static std::shared_ptr<const std::string> cached;
    return Cached(cached, ReadDealExclusionsText);
}

std::optional<std::string> LoadDictionaryText() {
    if (auto text = SharedDictionaryText()) return *text;
    return std::nullopt;
}
