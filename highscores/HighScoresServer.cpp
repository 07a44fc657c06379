// The online score service: fetching the global table and posting a finished game.
#include <charconv>
#include <string>
#include <vector>

#include "glue/D.h"
#include "highscores/HighScores.h"
#include "platform/crypto.h"
#include "platform/http.h"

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

eng::Routine HighScores::GetScoreFromServer() {
    ServerScoreString.clear();
    SetPleaseWait(true);
    // The request lives in the routine's frame, so it outlasts the wait and the reply can still be
    // read below. The limit matches MAXENTRIES.
    eng::HttpRequest request =
        eng::Http::PostForm(GetHighscoreUrl, eng::Http::Form({{"limit", "100"}}));
    co_await eng::WaitFor(request.completion());

    const std::string& body = request.text();
    if (body.empty()) {
        // A service whose table is still empty answers 200 with nothing in it: that is
        // an empty list, not a missing service.
        if (request.status() == 200 && request.error().empty()) {
            ServerFound = Server::OURSERVER;
            SetPleaseWait(false);
            FillEmpty(GScores, 0, Use2Entries);
            UpdateScores();
            SaveLocalScores();
            co_return;
        }
        D::logx("There was an error getting the high score: {0}", request.error());
        ServerFound = Server::MISSING;
        SaveLocalScores();
        co_return;
    }

    ServerFound = Server::OURSERVER;
    // Comes before the list is read, so the view first redraws the old table over its waiting
    // text; UpdateScores below shows the new one.
    SetPleaseWait(false);
    ServerScoreString = body;
    if (DebugServer) D::logx("from server: {0}", body);
    // A list that breaks off, such as a one-token error text, ends the routine before the table is
    // stored.
    if (!ReadScoreList(body, Use2Entries, GScores)) co_return;
    UpdateScores();
    SaveLocalScores();
}

// The name is taken by value because AddHighScore returns, and its own copy of the player dies,
// while this routine still waits.
eng::Routine HighScores::PostScoreToServer(std::string name, int score, int score2) {
    const std::string scoreText = std::to_string(score);
    const std::string score2Text = std::to_string(score2);
    // The order is part of the hash: name "ANN" with scores 120 and 7 gives "ANN1207" before the
    // key, or "ANN120" when only one score is in use.
    std::string hash = CreateHash(name + scoreText + (Use2Entries ? score2Text : "") + secretKey);
    // CreateHash returns upper-case digits; the form carries them in lower case.
    for (char& c : hash)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    const std::string form =
        Use2Entries
            ? eng::Http::Form(
                  {{"name", name}, {"score", scoreText}, {"score2", score2Text}, {"hash", hash}})
            : eng::Http::Form({{"name", name}, {"score", scoreText}, {"hash", hash}});
    eng::HttpRequest request = eng::Http::PostForm(PostScoreUrl, form);
    SetPleaseWait(true);
    co_await eng::WaitFor(request.completion());

    // Only the exact text "done" counts as success. The table is then fetched again, so the
    // service's list replaces the entry AddHighScore put in by hand.
    if (request.text() == "done") {
        StartRoutine(GetScoreFromServer());
        co_return;
    }
    D::logx("There was an error posting the high score: Server Returned: {0}", request.text());
    D::logx("There was an error posting the high score: Server Error: {0}", request.error());
}
