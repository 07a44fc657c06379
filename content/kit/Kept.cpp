#include "content/kit/Kept.h"

#include "content/Content.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/log.h"

namespace content {
namespace {

// The browser's program keeps nothing (it has no build id, and its storage is the
// page's own), so none of the folder work below is in its download.
#ifdef __EMSCRIPTEN__
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif

constexpr char kMagic[8] = {'G', 'L', 'Y', 'K', 'E', 'P', 'T', '1'};
constexpr std::size_t kDigest = 20;
constexpr std::size_t kHeader = sizeof kMagic + kDigest;

struct Store {
    std::string folder;  // this build's, "" when off
    bool prepared = false;
};

Store& Shelf() {
    static Store store;
    return store;
}

// Picture names are letters, digits and a few marks; anything else is written as hex so
// a name never reaches outside the folder.
std::string FileName(std::string_view kind, std::string_view name) {
    std::string out(kind);
    out += '-';
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            const auto u = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// Builds whose folders stay beside this one's: a player with two copies installed, or a
// developer's two builds, each start from what they made before.
constexpr std::size_t kOtherBuildsKept = 2;

// Makes this build's folder on the first write; of the other builds' folders only the
// most recently used few stay.
bool Prepare(Store& s) {
    if (s.prepared) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path mine(s.folder);
    if (!fs::exists(mine, ec)) {
        std::vector<std::pair<fs::file_time_type, fs::path>> others;
        for (const auto& entry : fs::directory_iterator(mine.parent_path(), ec)) {
            const std::string leaf = entry.path().filename().string();
            if (leaf.rfind("art-", 0) == 0 && entry.path() != mine)
                others.emplace_back(fs::last_write_time(entry.path(), ec), entry.path());
        }
        std::sort(others.begin(), others.end(), std::greater<>());
        for (std::size_t i = kOtherBuildsKept; i < others.size(); ++i)
            fs::remove_all(others[i].second, ec);
    }
    std::string error;
    if (!eng::Files::MakeDirectories(s.folder, &error)) {
        eng::LogConsole::Warning("cannot keep the game's pictures: " + error);
        s.folder.clear();
        return false;
    }
    s.prepared = true;
    return true;
}

}  // namespace

void KeepMadeArtIn(std::string folder) {
    Store& s = Shelf();
    s.prepared = false;
    s.folder.clear();
    const std::string& id = eng::Files::BuildId();
    if (!kKeeps || folder.empty() || id.empty()) return;
    s.folder = std::move(folder) + "/art-" + id;
    // Marks the folder as used now, which is what decides whose folders stay.
    std::error_code ec;
    if (std::filesystem::exists(s.folder, ec))
        std::filesystem::last_write_time(s.folder, std::filesystem::file_time_type::clock::now(),
                                         ec);
}

std::optional<std::vector<std::uint8_t>> kit::Kept(std::string_view kind, std::string_view name) {
    const Store& s = Shelf();
    if (!kKeeps || s.folder.empty()) return std::nullopt;
    const std::string path = s.folder + "/" + FileName(kind, name);
    auto bytes = eng::Files::ReadAll(path);
    if (!bytes) return std::nullopt;
    if (bytes->size() < kHeader || std::memcmp(bytes->data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::span<const std::uint8_t> payload(bytes->data() + kHeader, bytes->size() - kHeader);
    const auto digest = eng::Crypto::Sha1(payload);
    if (std::memcmp(digest.data(), bytes->data() + sizeof kMagic, kDigest) != 0) {
        eng::LogConsole::Warning("a kept picture does not match its digest, made again: " + path);
        return std::nullopt;
    }
    bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(kHeader));
    return bytes;
}

std::optional<std::vector<std::uint8_t>> kit::KeptHead(std::string_view kind, std::string_view name,
                                                       std::size_t count) {
    const Store& s = Shelf();
    if (!kKeeps || s.folder.empty()) return std::nullopt;
    auto bytes = eng::Files::ReadHead(s.folder + "/" + FileName(kind, name), kHeader + count);
    if (!bytes || bytes->size() < kHeader + count ||
        std::memcmp(bytes->data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(kHeader));
    return bytes;
}

bool kit::Keeping() {
    return kKeeps && !Shelf().folder.empty();
}

void kit::Keep(std::string_view kind, std::string_view name, std::span<const std::uint8_t> bytes) {
    Store& s = Shelf();
    if (!kKeeps || s.folder.empty() || !Prepare(s)) return;
    std::vector<std::uint8_t> file;
    file.reserve(kHeader + bytes.size());
    file.insert(file.end(), kMagic, kMagic + sizeof kMagic);
    const auto digest = eng::Crypto::Sha1(bytes);
    file.insert(file.end(), digest.begin(), digest.end());
    file.insert(file.end(), bytes.begin(), bytes.end());
    std::string error;
    if (!eng::Files::WriteAll(s.folder + "/" + FileName(kind, name), file, &error))
        eng::LogConsole::Warning("cannot keep a picture: " + error);
}

}  // namespace content
