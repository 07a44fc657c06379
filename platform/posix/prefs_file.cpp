/*
 * Keeps integers and texts by key in one in-memory map, backed by a JSON file in the data folder.
 * Getters and setters reach the map through Loaded, which reads the file on first use. Setters
 * only mark the store as dirty, and nothing reaches the disk until Save. Reload forgets the map,
 * so the next access reads the file again.
 */
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace eng::Prefs {
namespace {

constexpr char kFileName[] = "prefs.json";
constexpr char kDamagedSuffix[] = ".bad";

using Value = std::variant<int, std::string>;

struct Store {
    // The transparent std::less<> lets find and contains take a string_view without building a
    // string.
    std::map<std::string, Value, std::less<>> values;
    bool loaded = false;
    bool dirty = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string FilePath() {
    return Files::DataPath() + "/" + kFileName;
}

// Fills values from the file's text; false with a reason when the text is not a store.
bool Parse(const std::string& text, std::map<std::string, Value, std::less<>>& values,
           std::string& why) {
    // With exceptions off, bad text gives a discarded value instead of a throw.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    if (!json.is_object()) {
        why = "not a JSON object";
        return false;
    }
    // One unsuitable entry, such as 1.5, true or a nested object, refuses the whole file. Entries
    // read before it are then already in values, so the caller must discard the map on false.
    for (const auto& [key, node] : json.items()) {
        if (node.is_string()) {
            values.emplace(key, node.get<std::string>());
        } else if (node.is_number_integer()) {  // signed and unsigned
            // Unsigned numbers are checked as such, because 18446744073709551615 read as a signed
            // 64-bit number would turn into -1 and pass. 2147483647 fits an int; 2147483648 is
            // refused.
            const bool fits = node.is_number_unsigned()
                                  ? node.get<std::uint64_t>() <=
                                        static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                  : node.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                        node.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) {
                why = "the value of '" + key + "' is out of the integer range";
                return false;
            }
            values.emplace(key, static_cast<int>(node.get<std::int64_t>()));
        } else {
            why = "the value of '" + key + "' is neither an integer nor a text";
            return false;
        }
    }
    return true;
}

// A damaged file is moved aside rather than overwritten by the next save, so whatever
// it still holds can be recovered by hand.
void KeepAside(const std::string& path, const std::string& why) {
    const std::string aside = path + kDamagedSuffix;
    std::string error;
    // The original is removed only once the copy has succeeded, so a failed copy leaves it where
    // it was. An earlier ".bad" file is replaced.
    if (Files::Copy(path, aside, &error) && Files::Remove(path, &error)) {
        LogConsole::Warning("preferences file '" + path + "' is damaged (" + why + "); kept as '" +
                            aside + "', starting empty");
    } else {
        LogConsole::Warning("preferences file '" + path + "' is damaged (" + why +
                            "), starting empty; could not keep it aside: " + error);
    }
}

Store& Loaded() {
    Store& store = TheStore();
    if (store.loaded) return store;
    // Set before the file is read, so a failed read is not repeated, with its warning, on every
    // access; only Reload brings another attempt.
    store.loaded = true;
    store.dirty = false;
    store.values.clear();
    const std::string path = FilePath();
    Files::RemoveStaleTemporaries(path);  // left by a save that was killed half-way
    if (!Files::Exists(path)) return store;
    std::string error;
    const auto text = Files::ReadText(path, &error);
    if (!text) {
        // Unreadable is not damaged: leave the file alone so nothing overwrites it
        // unless the game actually changes a value.
        LogConsole::Warning("cannot read preferences: " + error);
        // The store is empty but not dirty, so a Save without a change writes nothing.
        return store;
    }
    // Parsed into a separate map, so that a damaged file leaves nothing half-read in the store.
    std::map<std::string, Value, std::less<>> values;
    std::string why;
    if (Parse(*text, values, why)) {
        store.values = std::move(values);
    } else {
        KeepAside(path, why);
    }
    return store;
}

}  // namespace

// A text stored under the key gives the default too; nothing is converted, so "5" is not read as
// 5.
int GetInt(std::string_view key, int defaultValue) {
    const auto& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const int* value = std::get_if<int>(&it->second)) return *value;
    return defaultValue;
}

// Setting the value already held does not mark the store, which spares a needless write. A text
// under the same key is replaced by the integer.
void SetInt(std::string_view key, int value) {
    Store& store = Loaded();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), value);
    } else if (const int* old = std::get_if<int>(&it->second); old && *old == value) {
        return;
    } else {
        it->second = value;
    }
    store.dirty = true;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
    const auto& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    return std::string(defaultValue);
}

// As in SetInt, an equal value changes nothing, and an integer under the key gives way to the
// text.
void SetString(std::string_view key, std::string_view value) {
    Store& store = Loaded();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), std::string(value));
    } else if (const std::string* old = std::get_if<std::string>(&it->second);
               old && *old == value) {
        return;
    } else {
        it->second = std::string(value);
    }
    store.dirty = true;
}

// Looks at the key alone, whatever the type: it can be true while GetInt returns its default
// because a text is stored.
bool HasKey(std::string_view key) {
    return Loaded().values.contains(key);
}

// Deleting a key that is absent leaves the store unmarked.
void DeleteKey(std::string_view key) {
    Store& store = Loaded();
    const auto it = store.values.find(key);
    if (it == store.values.end()) return;
    store.values.erase(it);
    store.dirty = true;
}

bool Save() {
    // Takes the store without loading it: if it was never used there is nothing to write, and the
    // file need not be read.
    Store& store = TheStore();
    if (!store.loaded || !store.dirty) return true;
    // Starts as an object so that an empty store is written as {} and not as null, which Parse
    // would refuse.
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : store.values) {
        // Integers become JSON numbers and texts JSON strings, which is how Parse tells the types
        // apart again.
        std::visit([&json, &key = key](const auto& v) { json[key] = v; }, value);
    }
    // Texts that are not valid UTF-8 are written with replacement characters rather
    // than making the whole save fail.
    const std::string text =
        json.dump(1, '\t', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
    const std::string path = FilePath();
    std::string error;
    if (!Files::WriteText(path, text + "\n", &error)) {
        LogConsole::Error("cannot save preferences: " + error);
        return false;
    }
    // Cleared only after a successful write, so a failed Save is tried again by the next one.
    store.dirty = false;
    return true;
}

// The next use builds the file path anew, so call this after Files::SetDataPath; otherwise the
// values of the old folder stay and can be saved into the new one.
void Reload() {
    Store& store = TheStore();
    store.values.clear();
    store.loaded = false;
    store.dirty = false;
}

}  // namespace eng::Prefs
