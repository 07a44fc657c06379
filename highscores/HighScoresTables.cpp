// The two tables: their copies in the engine's preference store, and the entry of a
// finished game.
#include <algorithm>
#include <string>

#include "glue/GameRecord.h"
#include "highscores/HighScores.h"
#include "highscores/PostQueue.h"
#include "highscores/ScoreTableKeys.h"
#include "platform/prefs.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

namespace {

// "<index><suffix>" without allocating once the text has grown to its longest.
class KeyName {
  public:
    // The view points into text_ and holds only until the next call on the same object. Indexes
    // must stay within 0 to 99, as just two digits are built: 7 gives "7LScore", 42 gives
    // "42LScore".
    std::string_view operator()(int index, std::string_view suffix) {
        text_.clear();
        if (index >= 10) text_ += static_cast<char>('0' + index / 10);
        text_ += static_cast<char>('0' + index % 10);
        text_ += suffix;
        return text_;
    }

  private:
    std::string text_;
};

void LoadTable(std::array<Highscores_struct, HighScores::MAXENTRIES>& table,
               std::string_view scoreSuffix, std::string_view nameSuffix) {
    // Two builders, because both keys are in use at once; a single one would overwrite the score
    // key while making the name key.
    KeyName score, name;
    for (int i = 0; i < HighScores::MAXENTRIES; ++i) {
        const std::string_view scoreKey = score(i, scoreSuffix);
        const std::string_view nameKey = name(i, nameSuffix);
        // The score key decides for the pair: if it is absent, both are created as an empty slot.
        if (!eng::Prefs::HasKey(scoreKey)) {
            eng::Prefs::SetInt(scoreKey, 0);
            eng::Prefs::SetString(nameKey, HighScores::kEmptyName);
        }
        Highscores_struct& e = table[static_cast<std::size_t>(i)];
        // Goes through SetScore because the text is not stored and has to be rebuilt from the
        // number.
        e.SetScore(eng::Prefs::GetInt(scoreKey, 0));
        e.UserName = eng::Prefs::GetString(nameKey, "");
    }
}

void SaveTable(const std::array<Highscores_struct, HighScores::MAXENTRIES>& table,
               std::string_view scoreSuffix, std::string_view nameSuffix) {
    // One builder is enough here, as each key is used up before the next is made.
    KeyName key;
    for (int i = 0; i < HighScores::MAXENTRIES; ++i) {
        const Highscores_struct& e = table[static_cast<std::size_t>(i)];
        eng::Prefs::SetInt(key(i, scoreSuffix), e.Score);
        eng::Prefs::SetString(key(i, nameSuffix), e.UserName);
    }
}

}  // namespace

void HighScores::LoadLocalScores() {
    LoadTable(LScores, kLocalTableKeys.score, kLocalTableKeys.name);
    LoadTable(GScores, kGlobalTableKeys.score, kGlobalTableKeys.name);
    UpdateScores();
}

void HighScores::SaveLocalScores() {
    SaveTable(LScores, kLocalTableKeys.score, kLocalTableKeys.name);
    SaveTable(GScores, kGlobalTableKeys.score, kGlobalTableKeys.name);
}

void HighScores::ClearLocalScores() {
    KeyName key;
    for (int i = 0; i < MAXENTRIES; ++i) {
        eng::Prefs::SetInt(key(i, kLocalTableKeys.score), 0);
        eng::Prefs::SetString(key(i, kLocalTableKeys.name), kEmptyName);
        eng::Prefs::SetInt(key(i, kGlobalTableKeys.score), 0);
        eng::Prefs::SetString(key(i, kGlobalTableKeys.name), kEmptyName);
    }
    eng::Prefs::Save();
}

// Relies on the table running from high to low. Inserting 40 into 50, 40, 40, 10 gives index 1:
// the tied entries move down and the last slot's entry drops out.
int HighScores::InsertInto(std::array<Highscores_struct, MAXENTRIES>& table,
                           const Highscores_struct& p) {
    for (int i = 0; i < MAXENTRIES; ++i) {
        if (p.Score < table[static_cast<std::size_t>(i)].Score) continue;
        // Works from the end upwards so that each entry is copied before its slot is overwritten.
        for (int j = MAXENTRIES - 1; j > i; --j)
            table[static_cast<std::size_t>(j)] = table[static_cast<std::size_t>(j - 1)];
        table[static_cast<std::size_t>(i)] = p;
        return i;
    }
    return -1;
}

void HighScores::AddHighScore(const Highscores_struct& player) {
    if (player.Score > VaultStore::GetInt(vault_key::kHighest, 0)) {
        VaultStore::SetInt(vault_key::kHighest, player.Score);
        VaultStore::Save();
    }

    if (ServerFound == Server::GAMECENTRE)
        StartRoutine(ReportRoutine(player.Score));
    else
        StartRoutine(PostScoreToServer({player.UserName, player.Score, player.Score2,
                                        GameRecord::ReplayFieldFor(player.Score)}));

    // The world table keeps what the service confirmed: the entry shows there as not yet
    // sent, where it would rank, until the service confirms it.
    const int rows = std::max(1, NumRows);
    if (ServerFound != Server::GAMECENTRE) {
        const std::vector<GlobalRow> global = GlobalRows();
        for (std::size_t i = 0; i < global.size(); ++i) {
            if (!global[i].pending || global[i].entry.Score != player.Score ||
                global[i].entry.UserName != player.UserName)
                continue;
            Ghighlightidx = static_cast<int>(i);
            Gpage = page = Ghighlightidx / rows;
            break;
        }
    } else if (const int i = InsertInto(GScores, player); i >= 0) {
        Ghighlightidx = i;
        Gpage = page = i / rows;
    }
    if (const int i = InsertInto(LScores, player); i >= 0) {
        Lhighlightidx = i;
        Lpage = i / rows;
    }

    SaveLocalScores();
    // The tables live in the preference store, which is otherwise written only when the
    // process ends: a crash or a kill right after a new best would lose the entry.
    eng::Prefs::Save();
}

std::vector<HighScores::GlobalRow> HighScores::GlobalRows() const {
    std::vector<GlobalRow> rows;
    rows.reserve(MAXENTRIES);
    for (const Highscores_struct& e : GScores) rows.push_back({e, false});
    if (ServerFound == Server::GAMECENTRE) return rows;
    for (const QueuedPost& p : PostQueue::Posts()) {
        GlobalRow row{{}, true};
        row.entry.UserName = p.name;
        row.entry.SetScore(p.score);
        row.entry.SetScore2(p.score2);
        // As the service ranks it: above every entry it reaches or ties.
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const GlobalRow& r) {
            return !r.pending && p.score >= r.entry.Score;
        });
        if (at != rows.end()) rows.insert(at, std::move(row));
    }
    if (rows.size() > static_cast<std::size_t>(MAXENTRIES)) rows.resize(MAXENTRIES);
    return rows;
}
