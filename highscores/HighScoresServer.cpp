// The online score service: fetching the global table and posting a finished game.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "glue/D.h"
#include "glue/ScoreService.h"
#include "highscores/HighScores.h"
#include "highscores/PostQueue.h"
#include "highscores/PostSender.h"
#include "platform/crypto.h"
#include "platform/http.h"
#include "platform/prefs.h"

namespace {

// A fixed set of characters, so the result depends on no locale and negative char values do no
// harm.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Blanks the slots from the given index on: after 3 entries read, that is 3 to 99. An index equal
// to the table size changes nothing.
void FillEmpty(std::array<Highscores_struct, HighScores::MAXENTRIES>& table, std::size_t from,
               bool use2Entries) {
    for (std::size_t i = from; i < table.size(); ++i) {
        table[i].UserName = HighScores::kEmptyName;
        table[i].SetScore(0);
        if (use2Entries) table[i].SetScore2(0);
    }
}

}  // namespace

// Writes to out only on success. " 42\r" gives 42, while "12a", a lone "+" and a number too large
// for 32 bits give false.
bool ParseScoreNumber(std::string_view token, std::int32_t& out) {
    while (!token.empty() && IsSpace(token.front())) token.remove_prefix(1);
    while (!token.empty() && IsSpace(token.back())) token.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so the plus is taken off first.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.front() == '+') return false;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The end must be reached too, since from_chars stops without an error at the first character
    // that is not a digit.
    if (ec != std::errc{} || end != token.data() + token.size()) return false;
    out = value;
    return true;
}

bool ReadScoreList(std::string_view body, bool use2Entries,
                   std::array<Highscores_struct, HighScores::MAXENTRIES>& table) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // Runs one step past the last character so that the final token is stored without a separator
    // behind it. "a\t1\n" gives "a", "1" and an empty token, which the loop below leaves out as a
    // group without a score.
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == '\t' || body[i] == '\n') {
            tokens.push_back(body.substr(start, i - start));
            start = i + 1;
        }
    }

    // The first group is always read, so a body that is one token (no TAB, no LF) breaks
    // off at once; after it, a last group of only a name is left out.
    const std::size_t group = use2Entries ? 3 : 2;
    std::size_t entry = 0;
    std::size_t t = 0;
    do {
        Highscores_struct& e = table[entry];
        std::int32_t score = 0, score2 = 0;
        // A group broken off leaves its entry as it was.
        if (t + 1 >= tokens.size() || !ParseScoreNumber(tokens[t + 1], score)) return false;
        // With two scores, a last group of name and first score passes the loop test but ends
        // here: of 5 tokens the second group starts at 3, and 3 + 2 is already past the end.
        if (use2Entries && (t + 2 >= tokens.size() || !ParseScoreNumber(tokens[t + 2], score2)))
            return false;
        e.UserName.assign(tokens[t]);
        e.SetScore(score);
        if (use2Entries) e.SetScore2(score2);
        if (e.UserName.empty()) e.UserName = "Unknown";
        // A full table ends the reading with success; further groups are ignored.
        if (++entry == table.size()) return true;
        t += group;
    } while (t + 1 < tokens.size());
    FillEmpty(table, entry, use2Entries);
    return true;
}

// Two upper-case hex digits per byte, high half first: 0x3F becomes "3F". An MD5 digest of 16
// bytes gives 32 characters.
std::string HighScores::CreateHash(std::string_view input) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto digest = eng::Crypto::Md5(eng::Crypto::AsBytes(input));
    std::string out;
    out.reserve(digest.size() * 2);
    for (const std::uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

namespace {

// Text as a score list can hold it: UTF-8 without control characters but TAB, CR and
// LF. A reply that is not (a picture, a compressed page) is no table.
bool IsListText(std::string_view body) {
    for (std::size_t i = 0; i < body.size();) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
            ++i;
            continue;
        }
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || c > 0xF4 || i + n > body.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(body[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

eng::Routine HighScores::GetScoreFromServer() {
    ServerScoreString.clear();
    SetPleaseWait(true);
    eng::HttpRequest request =
        eng::Http::PostForm(GetHighscoreUrl, eng::Http::Form({{"limit", "100"}}));
    co_await eng::WaitFor(request.completion());

    // Only a 2xx reply of the service is a table: an error page, another server's
    // reply or a broken list would show a world table nobody confirmed.
    const int status = request.status();
    const std::string& body = request.text();
    std::string cause;
    auto table = std::make_unique<std::array<Highscores_struct, MAXENTRIES>>(GScores);
    if (status < 200 || status > 299) {
        cause = PostSender::Cause(request);
    } else if (!IsListText(body)) {
        cause = "status " + std::to_string(status) + ": the reply is not text";
    } else if (body.empty()) {
        // A service whose table is still empty answers 200 with nothing in it.
        FillEmpty(*table, 0, Use2Entries);
    } else if (!ReadScoreList(body, Use2Entries, *table)) {
        cause = "status " + std::to_string(status) + ": the reply is not a score list: " +
                body.substr(0, std::min<std::size_t>(body.find('\n'), 120));
    }
    if (!cause.empty()) {
        D::logx("There was an error getting the high score: {0}", cause);
        ServerFound = Server::MISSING;
        // The rows go back to the table last confirmed, under the offline note, rather
        // than waiting for a reply that is not coming.
        SetPleaseWait(false);
        ShowStatus();
        SaveLocalScores();
        co_return;
    }

    ServerFound = Server::OURSERVER;
    ServerScoreString = body;
    if (DebugServer) D::logx("from server: {0}", body);
    GScores = *table;
    eng::Prefs::SetString(kGlobalTimeKey, std::to_string(NowSeconds()));
    if (playerConfirmed_) {
        // The entry the player just sent, as the service ranks it.
        for (int i = 0; i < MAXENTRIES; ++i) {
            const Highscores_struct& e = GScores[static_cast<std::size_t>(i)];
            if (e.Score != Player.Score || e.UserName != sentName_) continue;
            Ghighlightidx = i;
            Gpage = i / std::max(1, NumRows);
            if (!ShowingLocal) page = Gpage;
            break;
        }
    }
    SetPleaseWait(false);
    ShowStatus();
    SaveLocalScores();

    // Which rows' games can be watched: the service's own list of proven rows with their
    // ids. A service without it (the PHP one, or one that keeps no recordings) answers
    // otherwise, and no row offers a game to watch.
    if (ScoreService::WatchPageUrl().empty()) co_return;
    eng::HttpRequest ids = eng::Http::PostForm(ReplaysUrl, "");
    co_await eng::WaitFor(ids.completion());
    Proven.clear();
    if (ids.status() >= 200 && ids.status() <= 299 && IsListText(ids.text()))
        Proven = ReadProvenRows(ids.text());
    UpdateScores();
}

std::vector<HighScores::ProvenRow> ReadProvenRows(std::string_view body) {
    std::vector<HighScores::ProvenRow> rows;
    while (!body.empty() && rows.size() < static_cast<std::size_t>(HighScores::MAXENTRIES)) {
        const std::size_t end = std::min(body.find('\n'), body.size());
        std::string_view line = body.substr(0, end);
        body.remove_prefix(std::min(end + 1, body.size()));
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.rfind('\t');
        if (tab1 == std::string_view::npos || tab2 == tab1) continue;
        HighScores::ProvenRow row;
        const std::string_view id = line.substr(0, tab1);
        const auto [idEnd, idError] = std::from_chars(id.data(), id.data() + id.size(), row.id);
        std::int32_t score = 0;
        if (idError != std::errc{} || idEnd != id.data() + id.size() || row.id <= 0 ||
            !ParseScoreNumber(line.substr(tab2 + 1), score))
            continue;
        row.name.assign(line.substr(tab1 + 1, tab2 - tab1 - 1));
        // As the table shows a nameless entry.
        if (row.name.empty()) row.name = "Unknown";
        row.score = score;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t HighScores::WatchIdAt(int index) const {
    if (index < 0 || Proven.empty() || ServerFound != Server::OURSERVER) return 0;
    const std::vector<GlobalRow> rows = GlobalRows();
    if (index >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(index)].pending)
        return 0;
    // Rows of the same name and score take the proven ones in their order.
    std::vector<bool> used(Proven.size(), false);
    for (int i = 0; i <= index; ++i) {
        const GlobalRow& r = rows[static_cast<std::size_t>(i)];
        if (r.pending) continue;
        for (std::size_t k = 0; k < Proven.size(); ++k) {
            if (used[k] || Proven[k].score != r.entry.Score || Proven[k].name != r.entry.UserName)
                continue;
            used[k] = true;
            if (i == index) return Proven[k].id;
            break;
        }
    }
    return 0;
}

eng::Routine HighScores::PostScoreToServer(ScorePost post) {
    const std::string scoreText = std::to_string(post.score);
    const std::string score2Text = std::to_string(post.score2);
    std::string hash =
        CreateHash(post.name + scoreText + (Use2Entries ? score2Text : "") + secretKey);
    for (char& c : hash)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    std::vector<eng::Http::Field> fields = {{"name", post.name}, {"score", scoreText}};
    if (Use2Entries) fields.push_back({"score2", score2Text});
    fields.push_back({"hash", hash});
    // After the signed fields, and outside the signature: a service that does not know
    // the field stores the score as before. The queued form keeps it, so a post sent
    // again still carries the game's proof.
    if (!post.replay.empty()) fields.push_back({"replay", post.replay});
    std::string form = eng::Http::Form(fields);
    // Kept before it is sent: the queue's sender sends it, and sends it again until the
    // service confirms or refuses it, through failures, scene changes and restarts.
    playerForm_ = form;
    sentName_ = post.name;
    PostQueue::Add(
        QueuedPost{std::move(post.name), post.score, post.score2, std::move(form), NowSeconds()});
    PostSender::Kick();
    co_return;
}
