#include "server/verified_posts.h"

#include <algorithm>
#include <charconv>

#include "server/access_log.h"

namespace glyphery::scores {
namespace {

constexpr std::size_t kListed = 100;

std::uint16_t rules_of(const std::vector<std::uint8_t>& recording) {
    return recording.size() >= 8 ? static_cast<std::uint16_t>(recording[6] | (recording[7] << 8))
                                 : 0;
}

}  // namespace

VerifiedPosts::VerifiedPosts(const VerifyConfig& config, const std::string& db_url,
                             int db_timeout_ms, bool two_entries, const std::string& base_path,
                             const std::string& service_path)
    : config_(config), two_entries_(two_entries), prefix_(base_path + "/replays") {
    if (config_.mode != VerifyMode::kOff) {
        store_ = open_replay_store(db_url, db_timeout_ms);
        verifier_ = std::make_unique<Verifier>(config_, service_path);
        // "1" or "1 2": the versions the program plays.
        const std::string& text = verifier_->rules();
        std::size_t pos = 0;
        while (pos < text.size()) {
            unsigned v = 0;
            const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v);
            if (ec != std::errc() || v > 65535) break;
            rules_.insert(static_cast<std::uint16_t>(v));
            pos = static_cast<std::size_t>(end - text.data());
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',')) ++pos;
        }
        if (rules_.empty())
            throw std::runtime_error("the verifier names no rules version: " + text);
    }
    reload();
}

std::string VerifiedPosts::describe() const {
    if (!verifier_) return "verify off";
    std::string out = std::string("verify ") +
                      (config_.mode == VerifyMode::kMark ? "mark" : "require") + " with " +
                      verifier_->program() + " (rules " + verifier_->rules() + ")";
    if (!verifier_->isolated())
        out += "; the kernel gives no network namespace, so replays keep the network";
    return out;
}

void VerifiedPosts::reload() {
    if (!store_) return;
    try {
        list_.replace(store_->proven(kListed), two_entries_);
    } catch (const StorageError& e) {
        log_line(std::string("replays: ") + e.what());
    }
}

void VerifiedPosts::post(NewEntry entry, const std::string* replay_field, const Commit& commit,
                         const Refuse& refuse) {
    auto nothing = [](bool) {};
    if (!verifier_) {
        commit(std::move(entry), nothing);
        return;
    }
    const bool mark = config_.mode == VerifyMode::kMark;
    if (!replay_field || replay_field->empty()) {
        if (mark)
            commit(std::move(entry), nothing);
        else
            refuse(Reply(422, "replay required"));
        return;
    }
    // The decoded size is bounded by the text's, which the body limit bounds.
    if (replay_field->size() > (config_.max_replay_bytes + 2) / 3 * 4) {
        refuse(Reply(422, "replay too long"));
        return;
    }
    auto recording = decode_replay_field(*replay_field);
    if (!recording) {
        refuse(Reply(400, "bad replay"));
        return;
    }
    // The very same bytes are refused unplayed. Rows are stored by what their game plays
    // (the program tells after playing it), so a copy packed anew is refused by the
    // store once played; this catches the rows stored by their bytes before that too.
    const std::string digest = replay_digest(*recording);
    try {
        if (store_->known(digest)) {
            refuse(Reply(409, "replay already used"));
            return;
        }
    } catch (const StorageError& e) {
        log_line(std::string("replays: ") + e.what());
        refuse(Reply(503, "not stored, try again"));
        return;
    }
    if (recording->size() < 12 || !std::equal(recording->begin(), recording->begin() + 4, "GLYR")) {
        refuse(Reply(400, "bad replay"));
        return;
    }
    if (!rules_.count(rules_of(*recording)) && !mark) {
        Verdict v;
        v.kind = Verdict::Kind::kOtherRules;
        const auto [status, body] = refusal(v);
        refuse(Reply(static_cast<unsigned>(status), body));
        return;
    }
    const std::int64_t score = entry.score;
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*recording));
    verifier_->submit(
        *shared, score,
        [this, entry = std::move(entry), digest, shared, commit, refuse, mark](auto&& v) mutable {
            const bool proven = v.kind == Verdict::Kind::kProven;
            if (!proven) {
                log_line("replay " + digest.substr(0, 16) + " for " + std::to_string(entry.score) +
                         " refused: " + refusal(v).second +
                         (v.detail.empty() ? "" : " (" + v.detail + ")"));
            }
            if (!proven && !mark) {
                const auto [status, body] = refusal(v);
                refuse(Reply(static_cast<unsigned>(status), body));
                return;
            }
            // The recording goes into the entry's own transaction: stored together or
            // not at all, and the entry is left out when its recording is already there.
            // It is known by what it plays, so the same game packed anew is the same.
            auto row = std::make_shared<RecordingRow>();
            row->digest = v.digest.empty() ? digest : v.digest;
            row->data = *shared;
            row->verified = proven;
            row->rules = rules_of(row->data);
            entry.recording = std::move(row);
            commit(std::move(entry), [this, proven](bool stored) {
                if (stored && proven) reload();
            });
        });
}

std::optional<Reply> VerifiedPosts::handle(const HttpRequest& msg, std::string_view path) {
    if (!store_) return std::nullopt;
    if (path != prefix_ && path.rfind(prefix_ + "/", 0) != 0) return std::nullopt;
    // The list is also answered to a POST, as the game's fetch of the table is, for a
    // client whose HTTP layer only posts forms.
    const bool list = path == prefix_;
    if (msg.method() != http::verb::get && msg.method() != http::verb::head &&
        !(list && msg.method() == http::verb::post)) {
        Reply r(405, "method not allowed");
        r.headers.emplace_back("Allow", list ? "GET, HEAD, POST" : "GET, HEAD");
        return r;
    }
    if (list) return Reply(200, list_.with_ids(kListed));
    const std::string_view id_text = path.substr(prefix_.size() + 1);
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
    if (ec != std::errc() || end != id_text.data() + id_text.size() || id <= 0)
        return Reply(404, "not found");
    try {
        auto data = store_->recording(id);
        if (!data) return Reply(404, "not found");
        Reply r(200, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        r.content_type = "application/octet-stream";
        r.headers.emplace_back("Cache-Control", "public, max-age=86400, immutable");
        return r;
    } catch (const StorageError& e) {
        log_line(std::string("replays: ") + e.what());
        return Reply(503, "try again");
    }
}

}  // namespace glyphery::scores
