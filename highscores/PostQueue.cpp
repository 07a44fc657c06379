#include "highscores/PostQueue.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "glue/D.h"
#include "platform/files.h"
#include "prefs/SealedFile.h"

namespace {

constexpr char kKind[] = "glyphery post queue 1";

std::optional<std::vector<QueuedPost>>& Loaded() {
    static std::optional<std::vector<QueuedPost>> posts;
    return posts;
}

std::uint64_t g_revision = 0;

}  // namespace

std::string PostQueue::Path() {
    return eng::Files::DataPath() + "/" + kFileName;
}

void PostQueue::Load() {
    auto& posts = Loaded();
    posts.emplace();
    std::string text, why;
    switch (SealedFile::Read(Path(), kKind, text, &why)) {
        case SealedFile::ReadResult::kMissing:
            return;
        case SealedFile::ReadResult::kRefused:
            D::logx("Unsent scores ignored: {0} ({1})", Path(), why);
            return;
        case SealedFile::ReadResult::kRead:
            break;
    }
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        D::logx("Unsent scores ignored: {0} (not a list)", Path());
        return;
    }
    for (const nlohmann::json& p : list) {
        if (!p.is_object()) continue;
        QueuedPost post;
        post.name = p.value("name", std::string());
        post.score = p.value("score", 0);
        post.score2 = p.value("score2", 0);
        post.form = p.value("form", std::string());
        post.queuedAt = p.value("at", std::int64_t{0});
        if (!post.form.empty()) posts->push_back(std::move(post));
    }
}

void PostQueue::Save() {
    nlohmann::json list = nlohmann::json::array();
    for (const QueuedPost& p : *Loaded())
        list.push_back({{"name", p.name},
                        {"score", p.score},
                        {"score2", p.score2},
                        {"form", p.form},
                        {"at", p.queuedAt}});
    ++g_revision;
    std::string error;
    if (Loaded()->empty()) {
        if (!eng::Files::Remove(Path(), &error))
            D::logx("Unsent scores: cannot remove {0}: {1}", Path(), error);
        return;
    }
    // Replacing bytes that are not valid UTF-8 keeps the file writable whatever a name
    // holds; the form carries the name's bytes as they were sent.
    const std::string text = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!SealedFile::Write(Path(), kKind, text, &error))
        D::logx("Unsent scores: cannot write {0}: {1}", Path(), error);
}

const std::vector<QueuedPost>& PostQueue::Posts() {
    if (!Loaded()) Load();
    return *Loaded();
}

void PostQueue::Add(QueuedPost post) {
    if (!Loaded()) Load();
    auto& posts = *Loaded();
    posts.push_back(std::move(post));
    while (posts.size() > kMaxPosts) {
        const QueuedPost& old = posts.front();
        D::logx("Unsent scores: more than {0}, dropped the oldest: {1} {2}", kMaxPosts, old.name,
                old.score);
        posts.erase(posts.begin());
    }
    Save();
}

void PostQueue::Remove(const std::string& form) {
    if (!Loaded()) Load();
    auto& posts = *Loaded();
    const auto before = posts.size();
    std::erase_if(posts, [&](const QueuedPost& p) { return p.form == form; });
    if (posts.size() != before) Save();
}

std::uint64_t PostQueue::revision() {
    return g_revision;
}

void PostQueue::ResetForTesting() {
    Loaded().reset();
    ++g_revision;
}
