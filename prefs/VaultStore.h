// The sealed preference store: a small table of values that must not be edited by
// hand, kept in one AES-enciphered, self-signed JSON file with five backups beside it.
//
// All operations run on the main thread; nothing here locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class VaultStore {
  public:
    // One element of a list: arrays and objects nested inside a list stay parsed JSON
    // nodes (so do nulls, which read as a missing element).
    using ListElement = std::variant<std::int32_t, double, std::string, bool, nlohmann::json>;
    using List = std::vector<ListElement>;
    // A table value. Only integers (and the signature text) are written by the game;
    // the other kinds are kept because the loader keeps what a file holds.
    using Value = std::variant<std::int32_t, double, std::string, bool, List, nlohmann::json>;
    using Table = std::map<std::string, Value>;
    using Bytes = std::vector<std::uint8_t>;

    static constexpr char kSignatureKey[] = "vault-store-signature";
    static constexpr int kBackupCount = 5;

    // --- public operations ---
    static void SetSecretKey(std::string_view secret);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
    static void SetInt(std::string_view key, std::int32_t newValue);
    // Signs the table, writes the file and refreshes the backups. False when a file
    // could not be written (a line on the log console says which and why); the table
    // in memory keeps its new signature either way.
    static bool Save();

    // Saves once more if the store was ever used, then forgets the instance. The app
    // calls it on the way out, rather than trusting the order of static destructors.
    static void Shutdown();
    // Back to the unloaded state without saving; the next use fixes `filename` again
    // from the current data folder.
    static void ResetForTesting();

    // --- state (public, as the game's service classes are) ---
    static std::unique_ptr<VaultStore> instance;
    static std::optional<Table> data;  // none until the first load
    static std::string filename;       // data folder + "/VaultStore.json"
    static std::string s_that_key;     // 40 lower-case hex digits, or empty

    // --- internal operations, public so the tests can reach them ---
    static void initInstance(bool check);
    static void Load(int version);
    static std::string signHashtable();
    static bool isHashtableSigned();
    static Bytes EncryptString(std::string_view text);
    static std::optional<std::string> DecryptString(std::span<const std::uint8_t> bytes,
                                                    std::string* error = nullptr);
    static Bytes EncryptStringToBytes(std::string_view text, std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> iv);
    static std::optional<std::string> DecryptStringFromBytes(std::span<const std::uint8_t> bytes,
                                                             std::span<const std::uint8_t> key,
                                                             std::span<const std::uint8_t> iv,
                                                             std::string* error = nullptr);
    static Bytes GetRijKey(std::string_view text, std::size_t size);
    static Bytes GetBytes(std::string_view text);
    static std::string ToStringArray(const List& list);
    static List JsonArrayToList(const nlohmann::json& node);

    // --- helpers of the file format, exposed for the tests ---
    // The table as the compact JSON text of the store file.
    static std::string ToJson(const Table& table);
    // The key order of the signature (see VaultStore.cpp for the collation).
    static bool CollateLess(std::string_view a, std::string_view b);
    // Each code point outside 7-bit ASCII becomes '?'.
    static std::string ToAscii(std::string_view utf8);
    // The text a value contributes to the signature.
    static std::string ValueText(const Value& value);
    // Path of backup n (1 to 5).
    static std::string BackupPath(int n);

    ~VaultStore() = default;

  private:
    VaultStore() = default;
    static void FixFilename();
    static bool s_keyed;  // SetSecretKey has been called since the last reset
};
