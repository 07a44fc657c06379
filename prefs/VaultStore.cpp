#include "prefs/VaultStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/numbers.h"

std::unique_ptr<VaultStore> VaultStore::instance;
std::optional<VaultStore::Table> VaultStore::data;
std::string VaultStore::filename;
std::string VaultStore::s_that_key;
bool VaultStore::s_keyed = false;

namespace {

constexpr char kFileName[] = "/VaultStore.json";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 16;
constexpr char32_t kReplacement = 0xFFFD;
constexpr int kMaxNesting = 256;

// Decodes UTF-8 one code point at a time; a byte that does not start a well-formed
// sequence reads as U+FFFD, so damaged text never stops the caller.
class Utf8Reader {
  public:
    explicit Utf8Reader(std::string_view text) : text_(text) {}

    bool Next(char32_t& out) {
        if (pos_ >= text_.size()) return false;
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        if (lead < 0x80) {
            out = lead;
            ++pos_;
            return true;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, min = 0x10000;
        } else {
            out = kReplacement;
            ++pos_;
            return true;
        }
        if (pos_ + length > text_.size()) {
            out = kReplacement;
            ++pos_;
            return true;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text_[pos_ + i]);
            if ((next & 0xC0) != 0x80) {
                out = kReplacement;
                ++pos_;
                return true;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out = kReplacement;
            ++pos_;
            return true;
        }
        out = cp;
        pos_ += length;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Shortest text that reads back as the same double ("0.1", "1e+30", "100").
std::string GeneralFormat(double value) {
    char buffer[64];
    const char* end = eng::Numbers::ToChars(buffer, buffer + sizeof buffer, value);
    return end ? std::string(buffer, static_cast<std::size_t>(end - buffer)) : std::string();
}

std::string JsonFloat(double value) {
    // JSON has no infinities or NaN, and no file can bring one into the table.
    if (!std::isfinite(value)) return "0.0";
    std::string text = GeneralFormat(value);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

void AppendHex4(std::string& out, unsigned unit) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(unit >> shift) & 0xF]);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    Utf8Reader reader(text);
    char32_t cp = 0;
    while (reader.Next(cp)) {
        switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (cp >= 0x20 && cp <= 0x7E) {
                    out.push_back(static_cast<char>(cp));
                } else if (cp < 0x10000) {
                    AppendHex4(out, static_cast<unsigned>(cp));
                } else {
                    const char32_t v = cp - 0x10000;
                    AppendHex4(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                    AppendHex4(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
                }
        }
    }
    out.push_back('"');
}

void AppendNode(std::string& out, const nlohmann::json& node) {
    using Kind = nlohmann::json::value_t;
    switch (node.type()) {
        case Kind::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : node.items()) {
                if (!first) out.push_back(',');
                first = false;
                AppendJsonString(out, key);
                out.push_back(':');
                AppendNode(out, member);
            }
            out.push_back('}');
            break;
        }
        case Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : node) {
                if (!first) out.push_back(',');
                first = false;
                AppendNode(out, element);
            }
            out.push_back(']');
            break;
        }
        case Kind::string:
            AppendJsonString(out, node.get_ref<const std::string&>());
            break;
        case Kind::boolean:
            out += node.get<bool>() ? "true" : "false";
            break;
        case Kind::number_integer:
            out += std::to_string(node.get<std::int64_t>());
            break;
        case Kind::number_unsigned:
            out += std::to_string(node.get<std::uint64_t>());
            break;
        case Kind::number_float:
            out += JsonFloat(node.get<double>());
            break;
        case Kind::null:
        case Kind::binary:
        case Kind::discarded:
            out += "null";
            break;
    }
}

template <typename T>
void AppendScalar(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        out += std::to_string(value);
    } else if constexpr (std::is_same_v<T, double>) {
        out += JsonFloat(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendJsonString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        AppendNode(out, value);
    } else {
        static_assert(std::is_same_v<T, VaultStore::List>);
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.push_back(',');
            first = false;
            std::visit([&out](const auto& e) { AppendScalar(out, e); }, element);
        }
        out.push_back(']');
    }
}

// The fixed text a parsed JSON node contributes to the signature: a null reads as a
// missing element (empty), containers by their kind.
std::string NodeText(const nlohmann::json& node) {
    if (node.is_null()) return {};
    if (node.is_object()) return "JsonObject";
    if (node.is_array()) return "JsonArray";
    return node.dump();
}

template <typename T>
std::string ScalarText(const T& value) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return GeneralFormat(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else {
        static_assert(std::is_same_v<T, nlohmann::json>);
        return NodeText(value);
    }
}

const char* KindName(const VaultStore::Value& value) {
    switch (value.index()) {
        case 0:
            return "Int32";
        case 1:
            return "Double";
        case 2:
            return "String";
        case 3:
            return "Boolean";
        case 4:
            return "List";
        default:
            return "JsonObject";
    }
}

// Where an integer from a file lands: the 32-bit range is an integer; anything wider
// is left out of the table (a member) or kept as a double (a list element).
std::optional<std::int32_t> AsInt32(const nlohmann::json& node) {
    if (node.is_number_unsigned()) {
        const auto v = node.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(v);
        }
        return std::nullopt;
    }
    const auto v = node.get<std::int64_t>();
    if (v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

// Collation of the signature's key order. It has to be locale-aware in spirit (letters
// ignore case at first, like a dictionary) yet never depend on the machine's locale,
// since a file signed on one machine must verify on any other. Three levels:
//   1. primary: per code point a (group, weight) pair, compared in sequence, a shorter
//      sequence first when it is a prefix. Groups in order: ASCII punctuation,
//      symbols, spaces and controls (weight: code point); digits; ASCII letters
//      (weight: the letter ignoring case); everything else (weight: code point).
//   2. case: at the first position where the case differs, lower case first.
//   3. ordinal: byte order, so only equal texts are equivalent.
// Each level is a total order, so the whole is a strict weak (indeed total) order.
std::pair<int, char32_t> PrimaryWeight(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return {2, cp};
    if (cp >= 'A' && cp <= 'Z') return {2, cp - 'A' + 'a'};
    if (cp >= '0' && cp <= '9') return {1, cp};
    if (cp < 0x80) return {0, cp};
    return {3, cp};
}

int CaseWeight(char32_t cp) {
    return (cp >= 'A' && cp <= 'Z') ? 1 : 0;
}

std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    Utf8Reader reader(text);
    char32_t cp = 0;
    while (reader.Next(cp)) out.push_back(cp);
    return out;
}

std::string ReportPath(const std::string& path) {
    return "<" + path + ">";
}

}  // namespace

// ---------------------------------------------------------------------------------
// Public operations

void VaultStore::SetSecretKey(std::string_view secret) {
    FixFilename();
    if (secret.empty()) {
        s_that_key.clear();
    } else {
        std::string text(secret);
        text += eng::Device::UniqueIdentifier();
        text += glyphery::build::kVaultSuffix;
        const std::string ascii = ToAscii(text);
        if (ascii.empty()) {
            eng::LogConsole::Warning(
                "VaultStore: ASCII encoding produced no bytes; the sealed store cannot work on "
                "this runtime");
        }
        s_that_key = eng::Crypto::Hex(eng::Crypto::Sha1(eng::Crypto::AsBytes(ascii)));
    }
    s_keyed = true;
    initInstance(true);
    Load(0);
}

std::int32_t VaultStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    initInstance(false);
    const auto it = data->find(std::string(key));
    if (it == data->end()) return defaultValue;
    if (const auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
    if (const auto* value = std::get_if<double>(&it->second)) {
        // Truncated toward zero and held to the 32-bit range.
        constexpr double kMin = std::numeric_limits<std::int32_t>::min();
        constexpr double kMax = std::numeric_limits<std::int32_t>::max();
        if (std::isnan(*value)) return 0;
        return static_cast<std::int32_t>(std::clamp(std::trunc(*value), kMin, kMax));
    }
    eng::LogConsole::Error(
        "Error: " + std::string(key) +
        " is not an int - return defaultValue, type found: " + KindName(it->second));
    return defaultValue;
}

void VaultStore::SetInt(std::string_view key, std::int32_t newValue) {
    initInstance(false);
    (*data)[std::string(key)] = newValue;
}

bool VaultStore::Save() {
    initInstance(false);
    if (!s_keyed) {
        // Without the device's key the file would be sealed under the wrong key and the
        // values saved by earlier runs would be lost; leave the files alone.
        eng::LogConsole::Error("VaultStore: not saved to " + ReportPath(filename) +
                               " - no key has been set");
        return false;
    }
    (*data)[kSignatureKey] = signHashtable();
    const Bytes sealed = EncryptString(ToJson(*data));
    std::string error;
    auto failed = [&error]() {
        eng::LogConsole::Error("VaultStore: save failed - " + error);
        return false;
    };
    // Each write is atomic (temporary file, sync, rename), so the file and every
    // backup always hold either the old or the new content, never a torn one; that
    // also makes removing a backup before replacing it unnecessary.
    if (!eng::Files::WriteAll(filename, sealed, &error)) return failed();
    if (!eng::Files::Copy(filename, BackupPath(1), &error)) return failed();
    for (int n = 2; n <= kBackupCount; ++n) {
        if (!eng::Files::Copy(BackupPath(n - 1), BackupPath(n), &error)) return failed();
    }
    return true;
}

void VaultStore::Shutdown() {
    if (!instance) return;
    Save();
    instance.reset();
}

void VaultStore::ResetForTesting() {
    instance.reset();
    data.reset();
    filename.clear();
    s_that_key.clear();
    s_keyed = false;
}

// ---------------------------------------------------------------------------------
// Internal operations

void VaultStore::FixFilename() {
    if (filename.empty()) filename = eng::Files::DataPath() + kFileName;
}

void VaultStore::initInstance(bool check) {
    FixFilename();
    if (instance) return;
    if (!check) eng::LogConsole::Error("You must call SetKey() before !");
    instance.reset(new VaultStore());
    // A save killed between creating its temporary file and the rename leaves that file
    // behind; without this, each such crash would add one to the data folder for good.
    eng::Files::RemoveStaleTemporaries(filename);
    for (int n = 1; n <= kBackupCount; ++n) eng::Files::RemoveStaleTemporaries(BackupPath(n));
    // Used before any key was set: work on an empty table in memory so the game goes
    // on; Save refuses to write until a key is set.
    if (!data) data.emplace();
}

std::string VaultStore::BackupPath(int n) {
    return filename + "." + std::to_string(n);
}

void VaultStore::Load(int version) {
    FixFilename();
    for (int v = std::max(version, 0); v <= kBackupCount; ++v) {
        const std::string path = v == 0 ? filename : BackupPath(v);
        if (!eng::Files::Exists(path)) continue;
        auto corrupted = [&path](const std::string& why) {
            eng::LogConsole::Warning("Dumped data is corrupted " + ReportPath(path) + " - " + why);
        };

        std::string error;
        const auto bytes = eng::Files::ReadAll(path, &error);
        if (!bytes) {
            corrupted(error);
            continue;
        }
        const auto text = DecryptString(*bytes, &error);
        if (!text) {
            corrupted(error);
            continue;
        }
        // The JSON reader stops at a NUL as if the text ended there, which would accept a
        // valid file with anything appended after one; no JSON text holds a raw NUL.
        if (const auto nul = text->find('\0'); nul != std::string::npos) {
            corrupted("a NUL byte at offset " + std::to_string(nul) + " of the JSON text");
            continue;
        }
        // The parser itself keeps its own stack, but writing, comparing and signing a
        // node walk it recursively: a crafted file nested thousands deep would overflow
        // the call stack at the next save, so such a file counts as corrupted.
        bool tooDeep = false;
        nlohmann::json parsed;
        try {
            parsed = nlohmann::json::parse(
                *text, [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                    if (depth > kMaxNesting) tooDeep = true;
                    return !tooDeep;
                });
        } catch (const nlohmann::json::exception& e) {
            corrupted(e.what());
            continue;
        }
        if (tooDeep) {
            corrupted("JSON nested deeper than " + std::to_string(kMaxNesting) + " levels");
            continue;
        }
        if (!parsed.is_object()) {
            eng::LogConsole::Warning("Dumped data is corrupted " + ReportPath(path) +
                                     " contains: " + *text);
            continue;
        }

        Table table;
        std::string failure;
        for (auto& [key, node] : parsed.items()) {
            if (node.is_number_integer()) {
                // Wider than 32 bits: left out, which also makes the signature fail.
                if (const auto v = AsInt32(node)) table[key] = *v;
            } else if (node.is_number_float()) {
                table[key] = node.get<double>();
            } else if (node.is_string()) {
                table[key] = node.get<std::string>();
            } else if (node.is_boolean()) {
                table[key] = node.get<bool>();
            } else if (node.is_array()) {
                table[key] = JsonArrayToList(node);
            } else if (node.is_object()) {
                table[key] = node;
            } else {
                failure = "the member \"" + key + "\" is null";
                break;
            }
        }
        if (!failure.empty()) {
            corrupted(failure);
            continue;
        }

        data = std::move(table);
        if (isHashtableSigned()) return;
        eng::LogConsole::Warning("Coffer: Signature failed - Data is not readable: " + path);
    }
    data.emplace();
}

std::string VaultStore::signHashtable() {
    std::vector<const Table::value_type*> entries;
    if (data) {
        entries.reserve(data->size());
        for (const auto& entry : *data) entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return CollateLess(a->first, b->first); });
    std::string s = s_that_key;
    for (const auto* entry : entries) {
        if (entry->first == kSignatureKey) continue;
        s += entry->first;
        s += ValueText(entry->second);
    }
    s += s_that_key;
    return eng::Crypto::Hex(eng::Crypto::Sha1(eng::Crypto::AsBytes(ToAscii(s))));
}

bool VaultStore::isHashtableSigned() {
    if (!data) return false;
    const auto it = data->find(kSignatureKey);
    if (it == data->end()) return false;
    const auto* stored = std::get_if<std::string>(&it->second);
    return stored && eng::Crypto::ConstantTimeEquals(*stored, signHashtable());
}

VaultStore::Bytes VaultStore::EncryptString(std::string_view text) {
    return EncryptStringToBytes(text, GetRijKey(s_that_key, kKeySize),
                                GetRijKey(s_that_key, kIvSize));
}

std::optional<std::string> VaultStore::DecryptString(std::span<const std::uint8_t> bytes,
                                                     std::string* error) {
    return DecryptStringFromBytes(bytes, GetRijKey(s_that_key, kKeySize),
                                  GetRijKey(s_that_key, kIvSize), error);
}

VaultStore::Bytes VaultStore::EncryptStringToBytes(std::string_view text,
                                                   std::span<const std::uint8_t> key,
                                                   std::span<const std::uint8_t> iv) {
    if (key.size() != kKeySize || iv.size() != kIvSize) {
        eng::LogConsole::Error("VaultStore: the cipher needs a 32-byte key and a 16-byte vector");
        return {};
    }
    return eng::Crypto::Aes256CbcEncrypt(key.first<kKeySize>(), iv.first<kIvSize>(),
                                         eng::Crypto::AsBytes(text));
}

std::optional<std::string> VaultStore::DecryptStringFromBytes(std::span<const std::uint8_t> bytes,
                                                              std::span<const std::uint8_t> key,
                                                              std::span<const std::uint8_t> iv,
                                                              std::string* error) {
    if (key.size() != kKeySize || iv.size() != kIvSize) {
        if (error) *error = "the cipher needs a 32-byte key and a 16-byte vector";
        return std::nullopt;
    }
    const auto plain =
        eng::Crypto::Aes256CbcDecrypt(key.first<kKeySize>(), iv.first<kIvSize>(), bytes, error);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

VaultStore::Bytes VaultStore::GetRijKey(std::string_view text, std::size_t size) {
    const Bytes bytes = GetBytes(text);
    Bytes out(size, 0x01);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), out.begin());
    return out;
}

VaultStore::Bytes VaultStore::GetBytes(std::string_view text) {
    Bytes out;
    out.reserve(text.size() * 2);
    auto unit = [&out](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>((u >> 8) & 0xFF));
    };
    Utf8Reader reader(text);
    char32_t cp = 0;
    while (reader.Next(cp)) {
        if (cp < 0x10000) {
            unit(cp);
        } else {
            const char32_t v = cp - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::string VaultStore::ToStringArray(const List& list) {
    std::string out = "[";
    bool first = true;
    for (const auto& element : list) {
        if (!first) out += ", ";
        first = false;
        out += std::visit([](const auto& e) { return ScalarText(e); }, element);
    }
    out += "]";
    return out;
}

VaultStore::List VaultStore::JsonArrayToList(const nlohmann::json& node) {
    List list;
    if (!node.is_array()) return list;
    list.reserve(node.size());
    for (const auto& element : node) {
        if (element.is_number_integer()) {
            if (const auto v = AsInt32(element)) {
                list.emplace_back(*v);
            } else if (element.is_number_unsigned()) {
                list.emplace_back(static_cast<double>(element.get<std::uint64_t>()));
            } else {
                list.emplace_back(static_cast<double>(element.get<std::int64_t>()));
            }
        } else if (element.is_number_float()) {
            list.emplace_back(element.get<double>());
        } else if (element.is_string()) {
            list.emplace_back(element.get<std::string>());
        } else if (element.is_boolean()) {
            list.emplace_back(element.get<bool>());
        } else {
            list.emplace_back(element);
        }
    }
    return list;
}

// ---------------------------------------------------------------------------------
// Format helpers

std::string VaultStore::ToJson(const Table& table) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : table) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, key);
        out.push_back(':');
        std::visit([&out](const auto& v) { AppendScalar(out, v); }, value);
    }
    out.push_back('}');
    return out;
}

bool VaultStore::CollateLess(std::string_view a, std::string_view b) {
    const auto ca = CodePoints(a);
    const auto cb = CodePoints(b);
    const std::size_t common = std::min(ca.size(), cb.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto wa = PrimaryWeight(ca[i]);
        const auto wb = PrimaryWeight(cb[i]);
        if (wa != wb) return wa < wb;
    }
    if (ca.size() != cb.size()) return ca.size() < cb.size();
    for (std::size_t i = 0; i < common; ++i) {
        const int wa = CaseWeight(ca[i]);
        const int wb = CaseWeight(cb[i]);
        if (wa != wb) return wa < wb;
    }
    return a < b;
}

std::string VaultStore::ToAscii(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    Utf8Reader reader(utf8);
    char32_t cp = 0;
    while (reader.Next(cp)) out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    return out;
}

std::string VaultStore::ValueText(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, List>) {
                return ToStringArray(v);
            } else {
                return ScalarText(v);
            }
        },
        value);
}
