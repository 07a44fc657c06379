#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"

namespace eng::Device {
namespace {

constexpr char kMachineIdPath[] = "/etc/machine-id";
constexpr char kFallbackFileName[] = "device-id";
// Cuts the 32-byte HMAC to its first half and sets the length of a random id, so both kinds come
// out equally long.
constexpr std::size_t kIdBytes = 16;  // 32 hex digits: plenty to tell devices apart

std::optional<std::string>& Cached() {
    static std::optional<std::string> id;
    return id;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// Accepts only 32 lower-case hex digits, so a cut or edited id file is replaced.
bool IsHexId(std::string_view text) {
    if (text.size() != kIdBytes * 2) return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The raw machine id is a system-wide secret of sorts (other programs key on it), so
// only an app-keyed hash of it is ever used.
std::optional<std::string> FromMachineId() {
    const auto text = Files::ReadText(kMachineIdPath);
    if (!text) return std::nullopt;
    // Trimmed so that the file's final newline does not change the hash.
    const std::string machineId = Trim(*text);
    if (machineId.empty()) return std::nullopt;
    const auto mac =
        Crypto::HmacSha256(Crypto::AsBytes(glyphery::build::kAppName), Crypto::AsBytes(machineId));
    return Crypto::Hex(std::span<const std::uint8_t>(mac.data(), kIdBytes));
}

// A machine without an id (some containers) gets a random one, made once and kept.
std::string FromDataFolder() {
    const std::string path = Files::DataPath() + "/" + kFallbackFileName;
    if (Files::Exists(path)) {
        if (const auto text = Files::ReadText(path)) {
            std::string kept = Trim(*text);
            if (IsHexId(kept)) return kept;
        }
        LogConsole::Warning("device id file '" + path + "' is unreadable; making a new id");
    }
    std::uint8_t bytes[kIdBytes];
    Crypto::RandomBytes(bytes);
    std::string id = Crypto::Hex(bytes);
    std::string error;
    if (!Files::WriteText(path, id + "\n", &error)) {
        LogConsole::Warning("cannot keep the device id: " + error);
    }
    return id;
}

}  // namespace

// The reference points into the cache, so it must not be used after ResetForTesting.
const std::string& UniqueIdentifier() {
    auto& cached = Cached();
    if (!cached) {
        // A variable set to an empty text counts as unset; another value is taken as it is,
        // without the hex check.
        if (const char* forced = std::getenv("GLYPHERY_DEVICE_ID"); forced && *forced) {
            cached = forced;
        } else if (auto fromMachine = FromMachineId()) {
            cached = std::move(*fromMachine);
        } else {
            cached = FromDataFolder();
        }
    }
    return *cached;
}

void ResetForTesting() {
    Cached().reset();
}

}  // namespace eng::Device
