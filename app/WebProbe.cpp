// What the page's tests read of the game: what a player sees on the screen (the scene,
// the dealt letters and the board's cells, the score and fuse labels) and what the
// stores hold. Built on demand from the page's console, never per frame.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "board/Board.h"
#include "glue/Gen.h"
#include "glue/PrefKeys.h"
#include "highscores/HighScoresView.h"
#include "highscores/ScoreTableKeys.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

namespace {

std::string LabelText(eng::GameObject* o) {
    auto* label = o ? o->GetComponent<eng::TextLabel>() : nullptr;
    return label ? label->shownText() : std::string();
}

// A counter panel shows its figure on the child named "Value".
std::string PanelValue(std::string_view panel) {
    eng::GameObject* o = eng::Find(panel);
    eng::Transform* value = o ? o->transform().Find("Value") : nullptr;
    return value ? LabelText(&value->gameObject()) : std::string();
}

// The screen point (y up) over the middle of a key's top, through the main camera.
nlohmann::json KeyPoint(const std::string& name) {
    eng::GameObject* key = eng::Find(name);
    auto* box = key ? key->GetComponent<eng::BoxCollider>() : nullptr;
    const eng::Camera* camera = eng::Camera::main();
    if (!box || !camera) return nullptr;
    const eng::Vec3 top = box->center + eng::Vec3{0, box->size.y / 2, 0};
    const eng::Vec3 s = camera->WorldToScreenPoint(key->transform().TransformPoint(top));
    return nlohmann::json::array({s.x, s.y});
}

// The high-score screen: whether its keyboard is up and at rest, where its keys show,
// the name typed so far and the local table's first row.
nlohmann::json HighScoresState(const HighScoresView& view) {
    nlohmann::json h;
    h["keyboardUp"] =
        view.state == HighScores::State::SHOWINGKEYBOARD && view.TimePassed == 1 && view.Dir > 0;
    nlohmann::json keys;
    for (char c = 'a'; c <= 'z'; ++c) keys[std::string(1, c)] = KeyPoint(std::string("Key ") + c);
    keys["done"] = KeyPoint("Key done");
    h["keys"] = keys;
    h["name"] = LabelText(eng::Find("PlayerNameText"));
    h["localFirst"] = {eng::Prefs::GetString(std::string("0") + score_table_key::kLocalName, ""),
                       eng::Prefs::GetInt(std::string("0") + score_table_key::kLocalScore, 0)};
    return h;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* glyphery_probe() {
    static std::string text;
    nlohmann::json j;
    j["scene"] = eng::Scenes::activeName();
    j["runCount"] = eng::Prefs::GetInt(pref_key::kRunCount, 0);
    j["highest"] = VaultStore::GetInt(vault_key::kHighest, 0);
    j["currentScore"] = VaultStore::GetInt(vault_key::kCurrentScore, 0);
    j["screen"] = {eng::Screen::width(), eng::Screen::height()};
    eng::GameObject* boardObject = eng::Find("Board");
    if (auto* board = boardObject ? boardObject->GetComponent<Board>() : nullptr) {
        nlohmann::json b;
        b["state"] = static_cast<int>(board->state);
        b["dealt"] = board->NewWord;
        nlohmann::json inFrame = nlohmann::json::array();
        for (std::size_t i = 0; i < board->NewWord.size(); ++i) {
            const auto& letter = board->PlacedLetters[i];
            inFrame.push_back(letter && letter->X == -1);
        }
        b["inFrame"] = inFrame;
        b["offsetY"] = board->MovingOffset.y;
        // What turns a world point of the board into the screen's pixels, for every shape:
        // pixels = (world - origin) * ratio * zoom; a dragged letter drops into the cell
        // `lift` units above the finger.
        const Board::BoardView& v = board->View;
        b["view"] = {{"ox", v.origin.x},  {"oy", v.origin.y},  {"zoom", v.zoom},
                     {"rx", Gen::RatioX}, {"ry", Gen::RatioY}, {"lift", v.lift}};
        // The world middle of each dealt letter's tile.
        nlohmann::json tiles = nlohmann::json::array();
        for (std::size_t i = 0; i < board->NewWord.size(); ++i) {
            const auto& letter = board->PlacedLetters[i];
            eng::GameObject* tile = letter ? letter->Tile.get() : nullptr;
            if (!tile) {
                tiles.push_back(nullptr);
                continue;
            }
            const eng::Vec3 at = tile->transform().position();
            const float half = 32 * tile->transform().localScale.x;
            tiles.push_back(nlohmann::json::array({at.x + half, at.y + half}));
        }
        b["tiles"] = tiles;
        // Rows 0 to 7: the opening word's row and what is placed around it.
        nlohmann::json rows = nlohmann::json::array();
        for (int r = 0; r < 8; ++r) {
            std::string row;
            for (int c = 0; c < Board::BoardXS; ++c) {
                const Board::LetterStruct* cell = board->CellAt(c, r);
                const char ch = cell ? static_cast<char>(cell->Ch) : ' ';
                row += ch >= 'A' && ch <= 'Z' ? ch : '.';
            }
            rows.push_back(row);
        }
        b["rows"] = rows;
        b["score"] = PanelValue("ScoreDisplay");
        b["lives"] = LabelText(eng::Find("LivesValue"));
        b["fuse"] = LabelText(eng::Find("CountDown"));
        j["board"] = b;
    }
    eng::GameObject* screen = eng::Find("HighScoresSceneRoot");
    if (auto* view = screen ? screen->GetComponent<HighScoresView>() : nullptr)
        j["highScores"] = HighScoresState(*view);
    text = j.dump();
    return text.c_str();
}
