// What the page's tests read of the game: what a player sees on the screen (the scene,
// the dealt letters and the board's cells, the score and fuse labels) and what the
// stores hold. Built on demand from the page's console, never per frame.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/Board.h"
#include "glue/GameRecord.h"
#include "glue/Gen.h"
#include "glue/PrefKeys.h"
#include "highscores/HighScoresView.h"
#include "highscores/ScoreTableKeys.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"
#include "screens/MenuScene.h"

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
    h["localFirst"] = {eng::Prefs::GetString(std::string("0") + kLocalTableKeys.name, ""),
                       eng::Prefs::GetInt(std::string("0") + kLocalTableKeys.score, 0)};
    // The rows shown (score text and where each is, pixels y up), the row picked for
    // watching and the watch button while it shows.
    auto widgetRect = [](const eng::GameObject* o) -> nlohmann::json {
        const auto* w = o && o->activeInHierarchy() ? o->GetComponent<eng::ui::Widget>() : nullptr;
        if (!w) return nullptr;
        const eng::Rect r = w->ScreenRect();
        return nlohmann::json::array({r.x, r.y, r.width, r.height});
    };
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t j = 0; j < view.RowItems.size(); ++j) {
        const ScoreRowView* row = view.RowItemsItem[j].get();
        const eng::ui::Label* score = row ? row->ScoreLabel.get() : nullptr;
        rows.push_back(
            {{"score", score ? score->text() : ""}, {"rect", widgetRect(view.RowItems[j].get())}});
    }
    h["rows"] = rows;
    h["watchPicked"] = view.watchPicked();
    h["watch"] = widgetRect(view.WatchButton.get());
    return h;
}

// An object's drawn rectangle on the screen (pixels, y up): x, y, width, height.
nlohmann::json ScreenRect(const eng::GameObject* o) {
    const eng::Camera* camera = eng::Camera::main();
    if (!o || !camera) return nullptr;
    eng::Vec2 size{}, pivot{0.5f, 0.5f};
    if (auto* q = o->GetComponent<eng::Quad>()) {
        size = q->size;
        pivot = q->pivot;
    } else if (auto* sprite = o->GetComponent<eng::Sprite>(); sprite && sprite->face()) {
        size = sprite->face()->size;
        pivot = sprite->face()->pivot;
    } else {
        return nullptr;
    }
    const eng::Vec3 lo = camera->WorldToScreenPoint(
        o->transform().TransformPoint({-pivot.x * size.x, -pivot.y * size.y, 0}));
    const eng::Vec3 hi = camera->WorldToScreenPoint(
        o->transform().TransformPoint({(1 - pivot.x) * size.x, (1 - pivot.y) * size.y, 0}));
    return nlohmann::json::array({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
}

// The smallest text painted on a tile as drawn on the screen (pixels): its value.
nlohmann::json ValueSize(const eng::GameObject* o) {
    auto* sprite = o ? o->GetComponent<eng::Sprite>() : nullptr;
    const eng::SpriteFace* face = sprite ? sprite->face() : nullptr;
    const nlohmann::json rect = ScreenRect(o);
    if (!face || face->textSize <= 0 || !rect.is_array()) return nullptr;
    return face->textSize * rect[3].get<float>() / face->size.y;
}

// A GUI rectangle (reference units, y down) on the screen (pixels, y up).
nlohmann::json GuiRect(const eng::Rect& r) {
    return nlohmann::json::array({r.x * Gen::RatioX,
                                  Gen::Screen_YS - (r.y + r.height) * Gen::RatioY,
                                  r.width * Gen::RatioX, r.height * Gen::RatioY});
}

// What a player meets on a screen other than the game's, for its sizes (pixels, y up):
// every button that answers a press, every picture and text drawn, the keyboard's keys
// and the safe area's insets.
nlohmann::json Shown() {
    nlohmann::json shown;
    const float height = static_cast<float>(eng::Screen::height());
    auto fromTop = [&](float x0, float y0, float x1, float y1) {
        return nlohmann::json::array({x0, height - y1, x1 - x0, y1 - y0});
    };
    nlohmann::json buttons = nlohmann::json::array(), pictures = nlohmann::json::array(),
                   texts = nlohmann::json::array(), keys = nlohmann::json::array();
    const std::vector<eng::Rect> answering = Gen::ShownButtons();
    for (const eng::GuiDrawCommand& c : eng::Gui::drawList()) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (float fx : {0.f, 1.f})
            for (float fy : {0.f, 1.f}) {
                const eng::Vec3 p = c.matrix.MultiplyPoint(
                    {c.rect.x + c.rect.width * fx, c.rect.y + c.rect.height * fy, 0});
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        const nlohmann::json rect = fromTop(x0, y0, x1, y1);
        if (c.kind == eng::GuiDrawCommand::Kind::Label) {
            const float scale = c.matrix.MultiplyVector({0, 1, 0}).y;
            texts.push_back({{"text", c.text}, {"font", c.style.fontSize * scale}, {"rect", rect}});
            continue;
        }
        if (!c.texture) continue;
        pictures.push_back({{"name", c.texture->name}, {"rect", rect}});
        for (const eng::Rect& b : answering)
            if (std::abs(b.x - c.rect.x) < 0.5f && std::abs(b.y - c.rect.y) < 0.5f &&
                std::abs(b.width - c.rect.width) < 0.5f &&
                std::abs(b.height - c.rect.height) < 0.5f) {
                buttons.push_back({{"name", c.texture->name}, {"rect", rect}});
                break;
            }
    }
    const eng::Camera* camera = eng::Camera::main();
    const eng::Engine* engine = eng::Engine::current();
    if (!engine) return shown;
    for (const auto& object : engine->objects()) {
        const eng::GameObject& o = *object;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        if (auto* button = o.GetComponent<eng::ui::Button>(); button && button->interactable)
            if (auto* w = o.GetComponent<eng::ui::Widget>(); w && w->visible()) {
                const eng::Rect r = w->ScreenRect();
                buttons.push_back({{"name", o.name},
                                   {"rect", nlohmann::json::array({r.x, r.y, r.width, r.height})}});
            }
        if (auto* label = o.GetComponent<eng::ui::Label>();
            label && label->visible() && !label->shownText().empty()) {
            const eng::Rect r = label->ScreenRect();
            texts.push_back({{"text", label->shownText()},
                             {"font", label->fontSize * r.height / label->size.y},
                             {"rect", nlohmann::json::array({r.x, r.y, r.width, r.height})}});
        }
        if (!camera) continue;
        if (auto* label = o.GetComponent<eng::TextLabel>();
            label && label->visible() && !label->shownText().empty()) {
            // The face's line height on screen, down the surface it lies on.
            const eng::Transform& t = o.transform();
            const eng::Vec3 a =
                camera->WorldToScreenPoint(t.TransformPoint({0, -label->size / 2, 0}));
            const eng::Vec3 b =
                camera->WorldToScreenPoint(t.TransformPoint({0, label->size / 2, 0}));
            texts.push_back(
                {{"text", label->shownText()}, {"font", std::hypot(a.x - b.x, a.y - b.y)}});
        }
        if (auto* box = o.GetComponent<eng::BoxCollider>(); box && o.name.starts_with("Key ")) {
            // The key's top face as the player sees it.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (float sx : {-0.5f, 0.5f})
                for (float sz : {-0.5f, 0.5f}) {
                    const eng::Vec3 local =
                        box->center +
                        eng::Vec3{box->size.x * sx, box->size.y / 2, box->size.z * sz};
                    const eng::Vec3 p =
                        camera->WorldToScreenPoint(o.transform().TransformPoint(local));
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
            keys.push_back(
                {{"name", o.name}, {"rect", nlohmann::json::array({x0, y0, x1 - x0, y1 - y0})}});
        }
    }
    shown["buttons"] = buttons;
    shown["pictures"] = pictures;
    shown["texts"] = texts;
    shown["keys"] = keys;
    const eng::ScreenInsets inset = eng::Screen::safeArea();
    shown["safe"] = {
        {"left", inset.left}, {"top", inset.top}, {"right", inset.right}, {"bottom", inset.bottom}};
    return shown;
}

}  // namespace

// Opens a screen as the game would: with a score handed over first when score > 0 (the
// high-score screen then asks for a name). For screens no button of the page leads to:
// 0 more games, 1 the high scores.
extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_probe_open(int screen, int score) {
    static constexpr const char* kScreens[] = {"AdvertScene", "HighScoresScene"};
    if (screen < 0 || screen >= static_cast<int>(std::size(kScreens))) return;
    if (score > 0) {
        VaultStore::SetInt(vault_key::kCurrentScore, score);
        VaultStore::Save();
    }
    eng::Scenes::Load(kScreens[screen]);
}

// The next game's seed; the games after it follow from it, as with the desktop's --seed.
// A double carries any whole number a test writes (up to 2^53).
extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_probe_seed(double seed) {
    GameRecord::SeedGames(static_cast<std::uint64_t>(seed));
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* glyphery_probe() {
    static std::string text;
    nlohmann::json j;
    j["scene"] = eng::Scenes::activeName();
    j["runCount"] = eng::Prefs::GetInt(pref_key::kRunCount, 0);
    j["highest"] = VaultStore::GetInt(vault_key::kHighest, 0);
    j["currentScore"] = VaultStore::GetInt(vault_key::kCurrentScore, 0);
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
        // The whole board, bottom row first: a locked letter in capitals, one placed this
        // turn in small letters, '.' where a letter may be dropped, ' ' where it may not
        // (off the screen or under the HUD).
        nlohmann::json cells = nlohmann::json::array();
        for (int r = 0; r < Board::BoardYS; ++r) {
            std::string row;
            for (int c = 0; c < Board::BoardXS; ++c) {
                const Board::LetterStruct* cell = board->CellAt(c, r);
                const char ch = cell ? static_cast<char>(cell->Ch) : ' ';
                if (ch >= 'A' && ch <= 'Z')
                    row += cell->Locked ? ch : static_cast<char>(ch - 'A' + 'a');
                else
                    row += board->CellFree(c, r) ? '.' : ' ';
            }
            cells.push_back(row);
        }
        b["cells"] = cells;
        b["score"] = PanelValue("ScoreDisplay");
        b["lives"] = LabelText(eng::Find("LivesValue"));
        b["fuse"] = LabelText(eng::Find("CountDown"));
        // Where things are on the screen (pixels, y up), for a finger to find them.
        nlohmann::json frame = nlohmann::json::array(), values = nlohmann::json::array();
        for (std::size_t i = 0;
             i < board->NewWord.size() && i < static_cast<std::size_t>(Board::MaxPlacedLetters);
             ++i) {
            const auto& rec = board->PlacedLetters[i];
            frame.push_back(rec ? ScreenRect(rec->Tile.get()) : nullptr);
            values.push_back(rec ? ValueSize(rec->Tile.get()) : nullptr);
        }
        b["frameRects"] = frame;
        b["frameValues"] = values;
        // A letter lying on the board: the opening word's first.
        nlohmann::json cellValue = nullptr;
        for (int c = 0; c < Board::BoardXS && cellValue.is_null(); ++c)
            for (int r = 0; r < 8 && cellValue.is_null(); ++r)
                if (const Board::LetterStruct* cell = board->CellAt(c, r); cell && cell->Tile)
                    cellValue = ValueSize(cell->Tile.get());
        b["cellValue"] = cellValue;
        b["ok"] = ScreenRect(board->ButtonOK.get());
        b["pause"] = ScreenRect(eng::Find("PauseButton"));
        // A world point w is at (w - origin) * scale on the screen; a letter held there
        // drops lift world units above the finger; a touch that starts right of stripX
        // on no letter scrolls the board.
        const Board::BoardView& v = board->View;
        b["view"] = {{"originX", v.origin.x},
                     {"originY", v.origin.y},
                     {"scale", Gen::RatioX * v.zoom},
                     {"lift", v.lift},
                     {"stripX", v.stripX}};
        j["board"] = b;
    }
    j["screen"] = {{"width", eng::Screen::width()},
                   {"height", eng::Screen::height()},
                   {"displayWidth", eng::Screen::displayWidth()},
                   {"displayHeight", eng::Screen::displayHeight()},
                   {"shape", std::string(EnumName(Gen::shape))}};
    // The insets the game lays itself out in: the page's, or a watched game's own.
    const eng::ScreenInsets inset = eng::Screen::safeArea();
    j["screen"]["safe"] = {
        {"left", inset.left}, {"top", inset.top}, {"right", inset.right}, {"bottom", inset.bottom}};
    // The last game once it is over: its score and its recording as a post carries it.
    if (const GameRecord::Game& game = GameRecord::current(); game.over)
        j["lastGame"] = {{"score", game.score},
                         {"words", game.words.size()},
                         {"replay", GameRecord::ReplayFieldFor(game.score)}};
    if (eng::GameObject* menu = eng::Find("MenuRoot"))
        if (auto* m = menu->GetComponent<MenuScene>()) {
            j["menuPlay"] = GuiRect(m->ButtonPlay.gRect);
            j["menuScores"] = GuiRect(m->ButtonScores.gRect);
        }
    // The GUI pass's buttons by name (pixels, y up), as the headless report lists them.
    nlohmann::json buttons = nlohmann::json::object();
    for (const eng::GuiButton& button : eng::Gui::buttons()) {
        const eng::Rect& r = button.rect;
        buttons[button.name] = {r.x, static_cast<float>(eng::Screen::height()) - r.y - r.height,
                                r.width, r.height};
    }
    j["buttons"] = buttons;
    eng::GameObject* screen = eng::Find("HighScoresSceneRoot");
    if (auto* view = screen ? screen->GetComponent<HighScoresView>() : nullptr)
        j["highScores"] = HighScoresState(*view);
    if (!boardObject) j["shown"] = Shown();
    text = j.dump();
    return text.c_str();
}
