#include "prefs/SavedGame.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "glue/D.h"
#include "glue/GameRecord.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "prefs/SavedGameKeys.h"
#include "prefs/SealedFile.h"

namespace {

namespace key = saved_game_key;

constexpr const char* kSquareKinds[] = {"X2", "X3", "X4", "P1000", "P10000"};

bool g_continueNext = false;
std::optional<SavedGame> g_continueWith;

nlohmann::json GameJson(const SavedGame& g) {
    nlohmann::json squares = nlohmann::json::array();
    for (const SavedGame::Square& s : g.squares)
        squares.push_back({{key::kX, s.x}, {key::kY, s.y}, {key::kResource, s.resource}});
    nlohmann::json placed = nlohmann::json::array();
    for (const SavedGame::Placed& p : g.placed)
        placed.push_back({{key::kSlot, p.slot}, {key::kX, p.x}, {key::kY, p.y}});
    nlohmann::json random = nlohmann::json::array();
    for (const std::uint64_t w : g.random) random.push_back(w);
    return {
        {key::kRules, g.rules},   {key::kTurn, g.turn},           {key::kGrid, g.grid},
        {key::kSquares, squares}, {key::kScore, g.score},         {key::kLives, g.lives},
        {key::kDealt, g.dealt},   {key::kRandom, random},         {key::kFuse, g.fuseLeft},
        {key::kScroll, g.scroll}, {key::kPressedOk, g.pressedOk}, {key::kPlaced, placed},
    };
}

bool Refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

bool Letter(char c) {
    return c >= 'A' && c <= 'Z';
}

// The position must be one the game can be in, whatever the text holds.
bool Check(const SavedGame& g, std::string* why) {
    if (g.rules != GameRecord::kRulesVersion) return Refuse(why, "saved under other rules");
    if (g.turn < 1) return Refuse(why, "no turn");
    if (g.grid.size() != static_cast<std::size_t>(SavedGame::kRows))
        return Refuse(why, "the grid has the wrong size");
    for (const std::string& row : g.grid) {
        if (row.size() != static_cast<std::size_t>(SavedGame::kColumns))
            return Refuse(why, "the grid has the wrong size");
        if (!std::all_of(row.begin(), row.end(), [](char c) { return c == '.' || Letter(c); }))
            return Refuse(why, "the grid holds something other than letters");
    }
    for (const SavedGame::Square& s : g.squares) {
        if (s.x < 0 || s.x >= SavedGame::kColumns || s.y < 0 || s.y >= SavedGame::kRows)
            return Refuse(why, "a bonus square lies off the grid");
        if (std::find(std::begin(kSquareKinds), std::end(kSquareKinds), s.resource) ==
            std::end(kSquareKinds))
            return Refuse(why, "an unknown bonus square");
    }
    if (g.score < 0) return Refuse(why, "a negative score");
    if (g.lives < 1 || g.lives > SavedGame::kMaxLives) return Refuse(why, "no lives left");
    if (g.dealt.empty() || g.dealt.size() > static_cast<std::size_t>(SavedGame::kMaxDealt) ||
        !std::all_of(g.dealt.begin(), g.dealt.end(), Letter))
        return Refuse(why, "no letters dealt");
    if (g.random == eng::Random::SourceState{}) return Refuse(why, "no random source");
    if (!std::isfinite(g.fuseLeft) || g.fuseLeft <= 0 || g.fuseLeft > SavedGame::kFuseSeconds)
        return Refuse(why, "the fuse has burnt out");
    if (!std::isfinite(g.scroll)) return Refuse(why, "no scroll position");
    if (!g.pressedOk && !g.placed.empty()) return Refuse(why, "letters placed without OK");
    std::vector<bool> slotUsed(g.dealt.size(), false);
    std::vector<std::string> grid = g.grid;
    for (const SavedGame::Placed& p : g.placed) {
        if (p.slot < 0 || p.slot >= static_cast<int>(g.dealt.size()) ||
            slotUsed[static_cast<std::size_t>(p.slot)])
            return Refuse(why, "a placed letter that was not dealt");
        slotUsed[static_cast<std::size_t>(p.slot)] = true;
        if (p.x < 0 || p.x >= SavedGame::kColumns || p.y < 0 || p.y >= SavedGame::kRows)
            return Refuse(why, "a placed letter lies off the grid");
        char& cell = grid[static_cast<std::size_t>(SavedGame::kRows - 1 - p.y)]
                         [static_cast<std::size_t>(p.x)];
        if (cell != '.') return Refuse(why, "a placed letter lies on another");
        cell = '#';
    }
    return true;
}

}  // namespace

std::string SavedGame::GamePart() const {
    return GameJson(*this).dump();
}

namespace saved_game {

std::string Path() {
    return eng::Files::DataPath() + "/" + kFileName;
}

std::string Encode(const SavedGame& game) {
    // The folder it belongs to: a copy carried into another data folder is refused there.
    nlohmann::json doc = {{key::kGame, GameJson(game)}, {key::kFolder, eng::Files::DataPath()}};
    if (!game.recording.empty()) doc[key::kRecording] = eng::Crypto::Base64Url(game.recording);
    return doc.dump();
}

bool Decode(const std::string& text, SavedGame& out, std::string* why) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains(key::kGame) || !doc[key::kGame].is_object())
        return Refuse(why, "not a saved game");
    if (!doc.contains(key::kFolder) || doc[key::kFolder] != eng::Files::DataPath())
        return Refuse(why, "saved in another data folder");
    SavedGame g;
    try {
        const nlohmann::json& j = doc[key::kGame];
        g.rules = j.at(key::kRules).get<int>();
        g.turn = j.at(key::kTurn).get<int>();
        g.grid = j.at(key::kGrid).get<std::vector<std::string>>();
        for (const nlohmann::json& s : j.at(key::kSquares))
            g.squares.push_back({s.at(key::kX).get<int>(), s.at(key::kY).get<int>(),
                                 s.at(key::kResource).get<std::string>()});
        g.score = j.at(key::kScore).get<int>();
        g.lives = j.at(key::kLives).get<int>();
        g.dealt = j.at(key::kDealt).get<std::string>();
        const nlohmann::json& random = j.at(key::kRandom);
        if (!random.is_array() || random.size() != g.random.size())
            return Refuse(why, "no random source");
        for (std::size_t i = 0; i < g.random.size(); ++i) {
            if (!random[i].is_number_unsigned()) return Refuse(why, "no random source");
            g.random[i] = random[i].get<std::uint64_t>();
        }
        g.fuseLeft = j.at(key::kFuse).get<float>();
        g.scroll = j.at(key::kScroll).get<float>();
        g.pressedOk = j.at(key::kPressedOk).get<bool>();
        for (const nlohmann::json& p : j.at(key::kPlaced))
            g.placed.push_back(
                {p.at(key::kSlot).get<int>(), p.at(key::kX).get<int>(), p.at(key::kY).get<int>()});
        if (doc.contains(key::kRecording)) {
            const auto bytes = eng::Crypto::FromBase64Url(doc[key::kRecording].get<std::string>());
            if (!bytes) return Refuse(why, "the recording is damaged");
            g.recording.assign(bytes->begin(), bytes->end());
        }
    } catch (const nlohmann::json::exception&) {
        return Refuse(why, "not a saved game");
    }
    if (!Check(g, why)) return false;
    out = std::move(g);
    return true;
}

void Write(const SavedGame& game) {
    std::string error;
    if (!SealedFile::Write(Path(), kKind, Encode(game), &error))
        D::logx("Saved game: cannot write {0}: {1}", Path(), error);
}

std::optional<SavedGame> Read() {
    std::string text, why;
    switch (SealedFile::Read(Path(), kKind, text, &why)) {
        case SealedFile::ReadResult::kMissing:
            return std::nullopt;
        case SealedFile::ReadResult::kRefused:
            D::logx("Saved game ignored: {0} ({1})", Path(), why);
            return std::nullopt;
        case SealedFile::ReadResult::kRead:
            break;
    }
    SavedGame game;
    if (!Decode(text, game, &why)) {
        D::logx("Saved game ignored: {0} ({1})", Path(), why);
        return std::nullopt;
    }
    return game;
}

void Drop() {
    g_continueNext = false;
    g_continueWith.reset();
    if (!eng::Files::Exists(Path())) return;
    std::string error;
    if (!eng::Files::Remove(Path(), &error))
        D::logx("Saved game: cannot remove {0}: {1}", Path(), error);
}

void ContinueNext() {
    g_continueNext = true;
    g_continueWith.reset();
}

void ContinueWith(SavedGame game) {
    g_continueNext = false;
    g_continueWith = std::move(game);
}

std::optional<SavedGame> TakeContinue() {
    if (std::exchange(g_continueNext, false)) return Read();
    return std::exchange(g_continueWith, std::nullopt);
}

}  // namespace saved_game
