// What the service does with a post's recording, by --verify: nothing (off), prove the
// score and flag it (mark), or store only what is proven (require); and the endpoints
// that serve what was proven: the fetch with verified=1, GET /replays (the proven rows
// with their ids) and GET /replays/ID (a row's recording).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "server/http_server.h"
#include "server/replay_store.h"
#include "server/storage.h"
#include "server/verifier.h"

namespace glyphery::scores {

class VerifiedPosts {
  public:
    // Stores the entry, then calls stored(ok) before it answers.
    using Commit = std::function<void(NewEntry, std::function<void(bool)> stored)>;
    using Refuse = std::function<void(Reply)>;

    // Throws (std::runtime_error, StorageError) when the verifier or the store cannot
    // be had.
    VerifiedPosts(const VerifyConfig& config, const std::string& db_url, int db_timeout_ms,
                  bool two_entries, const std::string& base_path, const std::string& service_path);

    // The start-up line's part: mode, program, rules versions.
    std::string describe() const;

    // A post that passed the service's own checks: commit() stores it (and answers),
    // refuse() answers without storing. Either runs once, now or from a worker thread.
    void post(NewEntry entry, const std::string* replay_field, const Commit& commit,
              const Refuse& refuse);

    // The fetch's verified=1 list, in the game's format.
    std::string proven_fetch(std::size_t limit) const { return list_.fetch(limit); }
    // GET /replays and GET /replays/ID; nullopt for other paths.
    std::optional<Reply> handle(const HttpRequest& msg, std::string_view path);
    // Reloads the proven rows (other instances post too).
    void reload();

  private:
    VerifyConfig config_;
    bool two_entries_;
    std::string prefix_;
    std::unique_ptr<ReplayStore> store_;
    std::unique_ptr<Verifier> verifier_;
    std::set<std::uint16_t> rules_;
    ProvenList list_;
};

}  // namespace glyphery::scores
