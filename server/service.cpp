#include "server/service.h"

#include <boost/beast/core/string.hpp>
#include <cctype>
#include <chrono>

#include "server/access_log.h"
#include "server/validation.h"

namespace glyphery::scores {

namespace {

// The game sends form bodies; a body declared as anything else (multipart included)
// is not meant for us.
bool form_content_type(std::optional<std::string_view> content_type) {
    // A request without the header is taken as a form; only a different declared type is refused.
    if (!content_type) return true;
    // Drops parameters: "application/x-www-form-urlencoded; charset=UTF-8" is compared without its
    // charset. With no semicolon, find() gives npos and the whole value stays.
    std::string_view type = content_type->substr(0, content_type->find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    return boost::beast::iequals(type, "application/x-www-form-urlencoded");
}

std::optional<std::string_view> content_type_of(const HttpRequest& msg) {
    const auto it = msg.find(http::field::content_type);
    if (it == msg.end()) return std::nullopt;
    return it->value();
}

// Finds a field that must appear at most once; a duplicate is the refusal.
std::optional<Reply> single_field(const Form& form, std::string_view key, const std::string** out) {
    bool dup = false;
    *out = form.find(key, &dup);
    // Only a duplicate is refused here. A missing field is left to the callers, which test the
    // pointer for null, as some fields are optional.
    if (dup) return Reply(400, std::string("duplicate field ") + std::string(key));
    return std::nullopt;
}

// HTTP requires a 405 to name the permitted methods in Allow.
Reply not_allowed(const char* allow) {
    Reply r(405, "method not allowed");
    r.headers.emplace_back("Allow", allow);
    return r;
}

void add_cors(Reply& r, const std::string* origin) {
    if (!origin) return;
    r.headers.emplace_back("Access-Control-Allow-Origin", *origin);
    // The header then depends on who asked, so a shared cache must keep one copy per Origin. The
    // value "*" is the same for everyone and needs no Vary.
    if (*origin != "*") r.headers.emplace_back("Vary", "Origin");
}

}  // namespace

std::variant<NewEntry, Reply> check_post(const Config& config,
                                         std::optional<std::string_view> content_type,
                                         std::string_view body) {
    if (!form_content_type(content_type)) return Reply(415, "form expected");
    Form form;
    if (const FormError err = parse_form(body, form); err != FormError::kNone) {
        return Reply(400, err == FormError::kTooManyFields ? "too many fields" : "bad form");
    }
    const std::string *name, *score, *score2, *hash;
    for (const auto& [key, out] : {std::pair{"name", &name}, std::pair{"score", &score},
                                   std::pair{"score2", &score2}, std::pair{"hash", &hash}}) {
        if (auto refusal = single_field(form, key, out)) return std::move(*refusal);
    }
    if (!name) return Reply(400, "missing field name");
    if (!score) return Reply(400, "missing field score");
    if (config.two_entries && !score2) return Reply(400, "missing field score2");
    if (!config.two_entries && score2) return Reply(400, "unexpected field score2");
    if (!hash) return Reply(400, "missing field hash");
    if (!valid_name(*name)) return Reply(400, "bad name");
    const auto score_value = parse_score(*score);
    if (!score_value) return Reply(400, "bad score");
    std::optional<std::int32_t> score2_value = 0;
    if (score2) {
        score2_value = parse_score(*score2);
        if (!score2_value) return Reply(400, "bad score2");
    }
    const auto expected = post_signature(
        *name, *score, score2 ? std::optional<std::string_view>(*score2) : std::nullopt,
        config.secret);
    if (!signature_matches(*hash, expected)) return Reply(403, "bad hash");
    if (*score_value > config.max_score) return Reply(422, "score above the ceiling");
    return NewEntry{*name, *score_value, *score2_value, {}};
}

// Answers from the list it is given and needs no storage. A missing limit means kTopSize, and a
// larger one is cut down to it without an error.
Reply fetch_reply(const TopList& list, std::optional<std::string_view> content_type,
                  std::string_view body) {
    if (!form_content_type(content_type)) return Reply(415, "form expected");
    Form form;
    if (parse_form(body, form) != FormError::kNone) return Reply(400, "bad form");
    const std::string* limit_text;
    if (auto refusal = single_field(form, "limit", &limit_text)) return std::move(*refusal);
    std::size_t limit = kTopSize;
    if (limit_text) {
        const auto v = parse_score(*limit_text);
        if (!v) return Reply(400, "bad limit");
        limit = std::min<std::size_t>(static_cast<std::size_t>(*v), kTopSize);
    }
    return Reply(200, list.first(limit));
}

Service::Service(const Config& config, std::unique_ptr<Storage> storage,
                 std::unique_ptr<VerifiedPosts> verified)
    : config_(config),
      storage_(std::move(storage)),
      cache_(config.two_entries),
      limiter_(config.post_rate_per_minute, config.post_burst),
      commits_(
          *storage_, cache_, storage_->max_writers(), config.commit_batch,
          [this](const char* error) { set_health(error); },
          std::chrono::milliseconds(config.db_timeout_ms)),
      post_path_(config.base_path + kPostPath),
      fetch_path_(config.base_path + kFetchPath),
      http_(config_, *this),
      verified_(std::move(verified)) {
    if (!config_.web_root.empty()) web_.emplace(config_.web_root);
    std::lock_guard lock(cache_.update_mutex());
    cache_.replace(storage_->top(kTopSize));
}

// Repeats the shutdown of run() for a Service that was never run or left it early. Destroying a
// std::thread that is still joinable would terminate the process.
Service::~Service() {
    stop();
    commits_.stop();
    if (refresher_.joinable()) refresher_.join();
}

std::optional<Reply> Service::handle(const Request& request) {
    const HttpRequest& msg = request.msg;
    const bool game = request.path == post_path_ || request.path == fetch_path_;
    if (game) {
        const std::string* origin = allowed_origin(msg);
        if (msg.method() == http::verb::options && !config_.allow_origins.empty()) {
            // The preflight a browser sends before a cross-origin call.
            if (!origin) return Reply(403, "origin not allowed");
            Reply r(204, "");
            r.content_type.clear();
            r.no_body = true;
            add_cors(r, origin);
            r.headers.emplace_back("Access-Control-Allow-Methods", "POST");
            r.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
            r.headers.emplace_back("Access-Control-Max-Age", "86400");
            return r;
        }
        if (msg.method() != http::verb::post) {
            Reply r = not_allowed("POST");
            add_cors(r, origin);
            return r;
        }
        if (request.path == post_path_) return post(request, origin);
        Reply r = fetch(request);
        add_cors(r, origin);
        return r;
    }
    if (request.path == "/healthz") {
        if (msg.method() != http::verb::get && msg.method() != http::verb::head) {
            return not_allowed("GET, HEAD");
        }
        if (const std::string why = unhealthy(); !why.empty()) {
            return Reply(503, "not ok: " + why + "\n");
        }
        return Reply(200, "ok\n");
    }
    if (verified_) {
        if (auto r = verified_->handle(msg, request.path)) {
            // A page served from elsewhere fetches the table's ids and the recordings too.
            add_cors(*r, allowed_origin(msg));
            return r;
        }
    }
    if (web_) return web_->serve(msg, request.path);
    return Reply(404, "not found");
}

std::optional<Reply> Service::post(const Request& request, const std::string* origin) {
    if (!limiter_.allow(request.client)) {
        Reply r(429, "too many posts");
        add_cors(r, origin);
        return r;
    }
    auto checked = check_post(config_, content_type_of(request.msg), request.msg.body());
    if (Reply* refusal = std::get_if<Reply>(&checked)) {
        add_cors(*refusal, origin);
        return std::move(*refusal);
    }
    NewEntry& entry = std::get<NewEntry>(checked);
    // A game sends a post again when the reply to the first was lost: the same post
    // within a day is answered as stored, and stores nothing more.
    Form form;
    parse_form(request.msg.body(), form);
    bool duplicate = false;
    const std::string* hash = form.find("hash", &duplicate);
    std::string key = RecentPosts::key(entry, hash ? *hash : std::string_view());
    switch (recent_.claim(key)) {
        case RecentPosts::Claim::kStored: {
            Reply r(200, "done");
            add_cors(r, origin);
            return r;
        }
        case RecentPosts::Claim::kInFlight: {
            Reply r(503, "not stored, try again");
            add_cors(r, origin);
            return r;
        }
        case RecentPosts::Claim::kNew:
            break;
    }
    // Answered from the writer thread once the entry is durable; a refused submit
    // (the service is stopping) drops the handle, which answers 503.
    auto later = std::make_shared<ReplyLater>(request.later());
    std::optional<std::string> cors;
    if (origin) cors = *origin;
    auto answer = [this, later, cors = std::move(cors), key = std::move(key)](Reply r,
                                                                              bool stored) {
        if (stored)
            recent_.stored(key);
        else
            recent_.failed(key);
        add_cors(r, cors ? &*cors : nullptr);
        later->send(std::move(r));
    };
    auto commit = [this, answer](NewEntry e, std::function<void(bool)> after) {
        commits_.submit(std::move(e), [answer, after = std::move(after)](GroupCommit::Outcome o) {
            const bool stored = o == GroupCommit::Outcome::kStored;
            after(stored);
            answer(stored ? Reply(200, "done")
                   : o == GroupCommit::Outcome::kRecordingUsed
                       ? Reply(409, "replay already used")
                       : Reply(503, "not stored, try again"),
                   stored);
        });
    };
    if (!verified_) {
        commit(std::move(entry), [](bool) {});
        return std::nullopt;
    }
    const std::string* replay = form.find("replay", &duplicate);
    if (duplicate) {
        answer(Reply(400, "duplicate field replay"), false);
        return std::nullopt;
    }
    verified_->post(std::move(entry), replay, commit,
                    [answer](Reply r) { answer(std::move(r), false); });
    return std::nullopt;
}

Reply Service::fetch(const Request& request) {
    // verified=1: only the entries whose replays proved them.
    Form form;
    bool duplicate = false;
    if (verified_ && form_content_type(content_type_of(request.msg)) &&
        parse_form(request.msg.body(), form) == FormError::kNone) {
        const std::string* verified = form.find("verified", &duplicate);
        const std::string* limit_text = form.find("limit", &duplicate);
        if (verified && *verified == "1" && !duplicate) {
            const auto limit =
                limit_text ? parse_score(*limit_text) : std::optional<std::int32_t>(kTopSize);
            if (!limit) return Reply(400, "bad limit");
            return Reply(200, verified_->proven_fetch(std::min<std::size_t>(
                                  static_cast<std::size_t>(*limit), kTopSize)));
        }
    }
    const auto list = cache_.get();
    return fetch_reply(*list, content_type_of(request.msg), request.msg.body());
}

// Returns the matching entry of the configuration, or null when no CORS headers are due. With "*"
// the result is "*" itself and not the caller's origin; the first match in the configured order
// wins.
const std::string* Service::allowed_origin(const HttpRequest& msg) const {
    if (config_.allow_origins.empty()) return nullptr;
    const auto it = msg.find(http::field::origin);
    if (it == msg.end()) return nullptr;
    for (const std::string& o : config_.allow_origins) {
        if (o == "*" || boost::beast::iequals(o, it->value())) return &o;
    }
    return nullptr;
}

int Service::bind(std::string* error) {
    return http_.bind(error);
}

// Blocks until stop() is called and the open connections have closed.
bool Service::run() {
    refresher_ = std::thread([this] { refresh_loop(); });
    http_.run();
    // Every connection has had its answer; what they queued is written before the
    // storage goes away.
    stopping_ = true;
    commits_.stop();
    if (refresher_.joinable()) refresher_.join();
    return true;
}

// Only gives the signal and leaves the waiting to run(). The flag is set first, so the refresher
// can leave its wait while the connections finish.
void Service::stop() {
    stopping_ = true;
    http_.stop();
}

std::string Service::unhealthy() const {
    if (std::string why = storage_->damaged(); !why.empty()) return why;
    std::lock_guard lock(health_mutex_);
    return health_error_;
}

void Service::set_health(const char* error) {
    std::lock_guard lock(health_mutex_);
    if (error) {
        health_error_ = error;
    } else {
        health_error_.clear();
    }
}

// Reloads on a sign of change and every refresh interval; while the store is failing,
// also tries it once a second, so that /healthz turns ok again when it takes writes
// even if no post comes to prove it.
void Service::refresh_loop() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kProbeEvery = std::chrono::seconds(1);
    const auto interval =
        std::chrono::milliseconds(config_.refresh_ms > 0 ? config_.refresh_ms : 3600 * 1000);
    auto next_reload = Clock::now() + interval;
    // A reload that failed is tried again each second: the change it was for came once.
    bool reload_owed = false;
    while (!stopping_.load()) {
        const bool failing = !unhealthy().empty();
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::min<Clock::duration>(
                failing || reload_owed ? kProbeEvery : interval,
                std::max<Clock::duration>(next_reload - Clock::now(), Clock::duration::zero())));
        const bool changed = storage_->wait_for_change(wait, stopping_);
        if (stopping_.load()) break;
        if (failing && storage_->damaged().empty()) {
            try {
                storage_->probe();
                set_health(nullptr);
                log_line("the database takes writes again");
            } catch (const std::exception& e) {
                set_health(e.what());
            }
        }
        const bool due = config_.refresh_ms > 0 && Clock::now() >= next_reload;
        if (changed || due || reload_owed) {
            next_reload = Clock::now() + interval;
            try {
                reload();
                reload_owed = false;
            } catch (const std::exception& e) {
                if (!reload_owed) log_line(std::string("cannot reload the table: ") + e.what());
                reload_owed = true;
                set_health(e.what());
            }
        }
    }
}

void Service::reload() {
    {
        std::lock_guard lock(cache_.update_mutex());
        cache_.replace(storage_->top(kTopSize));
    }
    if (verified_) verified_->reload();
}

}  // namespace glyphery::scores
