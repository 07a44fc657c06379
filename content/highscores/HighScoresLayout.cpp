// The high-score screen. A perspective camera at the origin looks down +z at the
// backdrop, the turning globe and, for a new score, the three-dimensional keyboard that
// rises into the lower part of the view. Over it a canvas in the reference space holds
// the title, the buttons and the table frame with its rows. One layout a screen shape:
//   classic  1024 x 768: the Menu button and the title along the top, the globe on the
//            left, the table on the right with Local, Global and Next under it;
//   wide     the Menu button and the globe in a column on the left, the title over the
//            table in the middle, Local, Global and Next in a column on the right; the
//            keyboard faces the player more and fills the height under the title;
//   tall     the title and the globe at the top, the table across the width with larger
//            rows, Local, Global and Next under it and Menu at the bottom; the keyboard
//            has taller keys across the whole width.
// A turn of the screen lays everything out again where it stands: the typed name, the
// keyboard's slide and the page shown stay as they were.
//
// The keyboard's model lies flat (key tops facing +y, the digit row farthest along +z)
// and is tilted towards the camera; the controller scales it to the view's width and
// slides it in from below.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "content/Scenes.h"
#include "content/highscores/HighScoresArt.h"
#include "content/highscores/HighScoresLayout.h"
#include "content/kit/Art.h"
#include "content/kit/Palette.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glue/CanvasButtons.h"
#include "glue/Gen.h"
#include "glue/KeyButton.h"
#include "glue/SceneHelpers.h"
#include "glue/ScreenLayout.h"
#include "highscores/HighScoreKey.h"
#include "highscores/HighScoresView.h"
#include "highscores/ScoreRowView.h"
#include "highscores/ScoreTestScene.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace content {
namespace {

namespace pal = palette;

constexpr float kKeyHeight = 0.04f;
constexpr float kBaseTop = 0.0f;
constexpr float kSlideSeconds = 0.6f;

// The keyboard's model for one screen shape, in model units: the keys on a pitch across,
// their rows down the model, the name strip and its caption beyond the digits, the base
// under it all, and where it rests in view.
struct KeyboardShape {
    float pitch;                // key to key across
    float keyWidth;             // a one-pitch key's width
    float keyDepth;             // a key's depth down the model
    float legend, legendWord;   // the size of a letter's legend and of a word's
    std::array<float, 5> rowZ;  // digits first
    float nameZ, captionZ, captionSize;
    eng::Vec3 baseCentre, baseSize;
    eng::Vec3 rest;  // the classic position in view, world units
    float tilt;      // degrees about x; -90 faces the camera square on
    // Off the classic space: where the model's origin shows, as fractions of the screen
    // from its top-left corner, and how far away it rests (which sets its size on screen:
    // the controller scales it to the view's width).
    eng::Vec2 view{};
    float depth = 0;
};

// The classic keyboard: keys on a pitch of 0.128, a little under a tenth of the model's
// 1.33 width, so that it fills the view's width once scaled.
constexpr KeyboardShape kClassicKeyboard{0.128f,
                                         0.112f,
                                         0.112f,
                                         0.066f,
                                         0.042f,
                                         {0.26f, 0.13f, 0.0f, -0.13f, -0.26f},
                                         0.42f,
                                         0.53f,
                                         0.045f,
                                         {0, -0.02f, 0.135f},
                                         {1.33f, 0.04f, 0.93f},
                                         {0, -0.31f, 1.42f},
                                         -62};

// A keyboard whose rows are rowPitch apart, keys keyDepth deep, with the name strip
// `gap` beyond the digits and its caption right after it.
KeyboardShape Derived(float keyWidth, float keyDepth, float rowPitch, float gap, float legend,
                      float caption, float tilt, eng::Vec2 view, float depth) {
    KeyboardShape k{};
    k.pitch = 0.128f;
    k.keyWidth = keyWidth;
    k.keyDepth = keyDepth;
    k.legend = legend;
    k.legendWord = legend * 0.72f;
    for (int i = 0; i < 5; ++i)
        k.rowZ[static_cast<std::size_t>(i)] = static_cast<float>(2 - i) * rowPitch;
    k.nameZ = k.rowZ[0] + keyDepth / 2 + gap + 0.055f;
    k.captionZ = k.nameZ + 0.085f;
    k.captionSize = caption;
    const float nearEdge = k.rowZ[4] - keyDepth / 2 - 0.014f, farEdge = k.captionZ + 0.045f;
    k.baseCentre = {0, -0.02f, (nearEdge + farEdge) / 2};
    k.baseSize = {10 * k.pitch + 0.05f, 0.04f, farEdge - nearEdge};
    k.tilt = tilt;
    k.view = view;
    k.depth = depth;
    return k;
}

const KeyboardShape& KeyboardFor(ScreenShape shape) {
    // Sideways: square keys nearly facing the player, so five rows a thumb high fit
    // under the title.
    static const KeyboardShape wide =
        Derived(0.114f, 0.12f, 0.13f, 0.02f, 0.07f, 0.045f, -82, {0.5f, 0.6f}, 1.5f);
    // Upright: the keys across the whole width, taller than they are wide.
    static const KeyboardShape tall =
        Derived(0.12f, 0.17f, 0.186f, 0.03f, 0.076f, 0.054f, -72, {0.5f, 0.67f}, 0.93f);
    switch (shape) {
        case ScreenShape::WIDE:
            return wide;
        case ScreenShape::TALL:
            return tall;
        case ScreenShape::CLASSIC:
            break;
    }
    return kClassicKeyboard;
}

// The camera's vertical field of view: narrower on a wide screen, so that what stands
// near its sides (the globe) is not drawn out by the perspective.
float FieldOfView(ScreenShape shape) {
    return shape == ScreenShape::WIDE ? 34.f : shape == ScreenShape::TALL ? 48.f : 60.f;
}

// Where the keyboard rests in view for the layout in force.
eng::Vec3 RestOf(const KeyboardShape& k) {
    if (Gen::shape == ScreenShape::CLASSIC) return k.rest;
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return k.rest;
    // The controller scales the keyboard with the view's aspect while its distance stays,
    // so on a squarer screen its near rows come closer and widen: it stands back a little.
    const float aspect = Gen::RefW / Gen::RefH;
    const float squarer = Gen::shape == ScreenShape::TALL ? std::max(0.f, aspect - 0.462f) : 0.f;
    return camera->ScreenToWorldPoint({k.view.x * Gen::Screen_XS, (1 - k.view.y) * Gen::Screen_YS,
                                       k.depth * (1 + 0.35f * squarer)});
}

eng::GameObject* Make(std::string name, eng::Vec3 localPosition, eng::Transform* parent) {
    eng::GameObject* o = eng::CreateGameObject(std::move(name), parent);
    o->transform().localPosition = localPosition;
    return o;
}

eng::MeshRenderer* AddMesh(eng::GameObject* o, eng::MeshRef mesh, eng::MaterialRef material) {
    auto* r = o->AddComponent<eng::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = std::move(material);
    r->lit = true;
    r->backFaceCulling = true;
    return r;
}

// A text label lying on a surface that faces +y, read from the keyboard's near side.
eng::TextLabel* FlatLabel(eng::GameObject* parent, const char* name, std::string_view text, float y,
                          float z, float size, eng::Color colour, bool bold) {
    eng::GameObject* o = Make(name, {0, y, z}, &parent->transform());
    o->transform().localRotation = eng::Quat::Euler(90, 0, 0);
    auto* t = o->AddComponent<eng::TextLabel>();
    t->text = std::string(text);
    t->size = size;
    t->color = colour;
    t->bold = bold;
    t->Commit();
    return t;
}

struct KeyLook {
    eng::Color cap;
    eng::Color ink;
};
constexpr KeyLook kLetterKey{pal::kDealtFaceBottom, pal::kInk};
constexpr KeyLook kDigitKey{pal::kLockedFaceBottom, pal::kInk};
constexpr KeyLook kSpaceKey{pal::kSky, pal::kWhite};
constexpr KeyLook kDeleteKey{pal::kRed, pal::kWhite};
constexpr KeyLook kDoneKey{pal::kGreen, pal::kWhite};

// Where each key stands on a keyboard of that shape: its row, its place across in
// pitches from the middle and its width in pitches.
struct KeyPlace {
    int row;
    float across, width;
};

KeyPlace PlaceOf(std::string_view name) {
    static constexpr const char* kRows[4] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr float kStagger[4] = {0, 0, 0.35f, 0.85f};
    if (name == "Key del") return {3, 3.9f, 2};
    if (name == "Key space") return {4, -0.75f, 6};
    if (name == "Key done") return {4, 3.6f, 2.6f};
    const char c = name.size() == 5 ? name[4] : '\0';
    for (int r = 0; r < 4; ++r)
        for (int i = 0; kRows[r][i]; ++i)
            if (kRows[r][i] == c) return {r, static_cast<float>(i) - 4.5f + kStagger[r], 1};
    return {0, 0, 1};
}

float KeyWidth(const KeyboardShape& k, float widthInPitches) {
    return k.pitch * widthInPitches - (k.pitch - k.keyWidth);
}

// Puts a key of the keyboard where the shape has it, at the size it has there.
void ShapeKey(eng::GameObject* key, const KeyboardShape& k) {
    const KeyPlace p = PlaceOf(key->name);
    const float w = KeyWidth(k, p.width);
    const eng::Vec3 at{p.across * k.pitch, kBaseTop, k.rowZ[static_cast<std::size_t>(p.row)]};
    key->transform().localPosition = at;
    if (auto* press = key->GetComponent<HighScoreKey>()) press->StartPos = at;
    if (auto* r = key->GetComponent<eng::MeshRenderer>())
        r->mesh = KeyCapMesh(w, kKeyHeight, k.keyDepth);
    if (auto* box = key->GetComponent<eng::BoxCollider>()) {
        box->center = {0, kKeyHeight / 2, 0};
        box->size = {w, kKeyHeight, k.keyDepth};
    }
    if (eng::Transform* legend = key->transform().Find("Legend")) {
        if (auto* t = legend->gameObject().GetComponent<eng::TextLabel>()) {
            t->size = t->text.size() > 1 ? k.legendWord : k.legend;
            t->Commit();
        }
    }
}

void Key(eng::GameObject* keyboard, const std::string& name, std::string_view legend,
         const KeyboardShape& k, const KeyLook& look) {
    eng::GameObject* key = Make(name, {0, kBaseTop, 0}, &keyboard->transform());
    AddMesh(key, nullptr, ColourMaterial("key", look.cap));
    key->AddComponent<eng::BoxCollider>();
    key->AddComponent<HighScoreKey>();
    FlatLabel(key, "Legend", legend, kKeyHeight + 0.002f, 0, k.legend, look.ink, true);
    ShapeKey(key, k);
}

// Right of the caption, which is about 19 of its sizes wide.
float EnteredScoreX(const KeyboardShape& k) {
    return k.captionSize * 9.5f + 0.08f;
}

// Gives the keyboard the shape's keys, strip, caption and base.
void ShapeKeyboard(eng::GameObject* keyboard, const KeyboardShape& k) {
    for (eng::Transform* child : keyboard->transform().children()) {
        eng::GameObject& o = child->gameObject();
        if (o.name.starts_with("Key ")) {
            ShapeKey(&o, k);
        } else if (o.name == "KeyboardBase") {
            child->localPosition = k.baseCentre;
            if (auto* r = o.GetComponent<eng::MeshRenderer>())
                r->mesh = BoxMesh(k.baseSize.x, k.baseSize.y, k.baseSize.z);
        } else if (o.name == "PlayerName") {
            child->localPosition = {0, 0, k.nameZ};
        } else if (o.name == "NameCaption") {
            child->localPosition = {0, 0.002f, k.captionZ};
            if (auto* t = o.GetComponent<eng::TextLabel>()) {
                t->size = k.captionSize;
                t->Commit();
            }
        } else if (o.name == "EnteredScore") {
            child->localPosition = {EnteredScoreX(k), 0.002f, k.captionZ};
            if (auto* t = o.GetComponent<eng::TextLabel>()) {
                t->size = k.captionSize * 1.1f;
                t->Commit();
            }
        }
    }
}

eng::GameObject* BuildKeyboard(const KeyboardShape& k) {
    // Laid out where it rests in view; the controller takes this pose as its "up" pose.
    eng::GameObject* keyboard = Make("keyboard", RestOf(k), nullptr);
    keyboard->transform().localRotation = eng::Quat::Euler(k.tilt, 0, 0);

    eng::GameObject* base = Make("KeyboardBase", k.baseCentre, &keyboard->transform());
    auto* baseMesh = AddMesh(base, BoxMesh(k.baseSize.x, k.baseSize.y, k.baseSize.z),
                             ColourMaterial("keyboard-base", pal::kPanelBottom));
    // Behind every key in the back-to-front order, though its middle is nearer than the
    // far rows.
    baseMesh->depthBias = 2;

    const char* digits = "1234567890";
    for (int i = 0; i < 10; ++i) {
        const char c = digits[i];
        Key(keyboard, std::string("Key ") + c, std::string(1, c), k, kDigitKey);
    }
    const char* rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            const char c = rows[r][i];
            const char upper = static_cast<char>(c - 'a' + 'A');
            Key(keyboard, std::string("Key ") + c, std::string(1, upper), k, kLetterKey);
        }
    Key(keyboard, "Key del", "DEL", k, kDeleteKey);
    Key(keyboard, "Key space", "SPACE", k, kSpaceKey);
    Key(keyboard, "Key done", "DONE", k, kDoneKey);

    // The name being typed, on a dark strip above the digits, under its caption.
    eng::GameObject* name = Make("PlayerName", {0, 0, k.nameZ}, &keyboard->transform());
    AddMesh(name, BoxMesh(0.9f, 0.012f, 0.11f), ColourMaterial("name-strip", pal::kNightDeep));
    FlatLabel(name, "PlayerNameText", "", 0.008f, -0.004f, 0.075f, pal::kGold, true);
    FlatLabel(keyboard, "NameCaption", "NEW HIGH SCORE! TYPE YOUR NAME", 0.002f, k.captionZ,
              k.captionSize, pal::kCream, true);
    // The score being entered, beside its caption.
    FlatLabel(keyboard, "EnteredScore", "", 0.002f, k.captionZ, k.captionSize * 1.1f, pal::kGold,
              true)
        ->gameObject()
        .transform()
        .localPosition.x = EnteredScoreX(k);
    return keyboard;
}

// ---- the canvas ----------------------------------------------------------------------

eng::ui::Image* AddImage(eng::GameObject* o, std::string_view sprite, eng::Vec2 size,
                         float sliceCorner = 0) {
    auto* image = o->AddComponent<eng::ui::Image>();
    image->atlas = HighScoresAtlas();
    image->size = size;
    image->sliceCorner = sliceCorner;
    image->SetSprite(sprite);
    return image;
}

eng::ui::Label* AddUiLabel(eng::GameObject* o, std::string_view text, eng::Vec2 size,
                           float fontSize, eng::ui::TextAlign align = eng::ui::TextAlign::Center,
                           eng::Color colour = {1, 1, 1, 1}, bool bold = false) {
    auto* label = o->AddComponent<eng::ui::Label>();
    label->size = size;
    label->fontSize = fontSize;
    label->align = align;
    label->color = colour;
    label->bold = bold;
    label->SetText(text);
    return label;
}

template <class Handler>
eng::GameObject* UiButton(const char* name, eng::Vec3 at, eng::Transform* parent,
                          std::string_view sprite, std::string_view caption, eng::Vec2 size,
                          const eng::Ref<HighScoresView>& view, Handler handler) {
    eng::GameObject* o = Make(name, at, parent);
    AddImage(o, sprite, size);
    auto* button = o->AddComponent<eng::ui::Button>();
    button->onClick = [view, handler] {
        if (HighScoresView* v = view.get()) (v->*handler)();
    };
    if (!caption.empty()) {
        eng::GameObject* label = Make("Caption", {0, 3, 0}, &o->transform());
        AddUiLabel(label, caption, size, size.y * 0.46f, eng::ui::TextAlign::Center, {1, 1, 1, 1},
                   true);
    }
    return o;
}

// A row of the table: three boxes with their labels, in proportion to the classic
// row (700 x 46 units) across, with its own height and type size.
struct RowShape {
    float across = 1;   // widths and places across, times the classic ones
    float height = 46;  // the boxes' height
    float font = 27;
    float step = 54;  // row to row
};

struct Cell {
    const char* sprite;
    const char* label;
    float x, width;
    eng::ui::TextAlign align;
};
constexpr Cell kCells[] = {
    {"PositionSprite", "PositionLabel", -308, 84, eng::ui::TextAlign::Center},
    {"NameSprite", "NameLabel", -63, 390, eng::ui::TextAlign::Left},
    {"ScoreSprite", "ScoreLabel", 245, 210, eng::ui::TextAlign::Center},
};

void ShapeRow(eng::GameObject* row, const RowShape& r) {
    if (auto* widget = row->GetComponent<eng::ui::Widget>())
        widget->size = {700 * r.across, r.height};
    for (const Cell& c : kCells) {
        if (eng::Transform* t = row->transform().Find(c.sprite)) {
            t->localPosition = {c.x * r.across, 0, 0};
            if (auto* image = t->gameObject().GetComponent<eng::ui::Image>())
                image->size = {c.width * r.across, r.height};
        }
        if (eng::Transform* t = row->transform().Find(c.label)) {
            t->localPosition = {c.x * r.across, 0, 0};
            if (auto* label = t->gameObject().GetComponent<eng::ui::Label>()) {
                label->size = {c.width * r.across, r.height};
                label->fontSize = r.font;
            }
        }
    }
}

eng::GameObject* RowTemplate(eng::Transform* parent) {
    eng::GameObject* row = Make("RowTemplate", {638, 640, 0}, parent);
    auto* widget = row->AddComponent<eng::ui::Widget>();
    widget->size = {700, 46};
    auto* view = row->AddComponent<ScoreRowView>();
    for (const Cell& c : kCells)
        AddImage(Make(c.sprite, {c.x, 0, 0}, &row->transform()), "ScoreBox", {c.width, 46}, 14);
    for (const Cell& c : kCells) {
        auto* label = AddUiLabel(Make(c.label, {c.x, 0, 0}, &row->transform()), "", {c.width, 46},
                                 27, c.align);
        label->padding = 14;
    }
    view->Bind();
    return row;
}

// A button of the canvas at another size: its picture and its caption in proportion.
void SizeButton(eng::GameObject* o, eng::Vec2 size, eng::Vec2 classic) {
    if (auto* image = o->GetComponent<eng::ui::Image>()) image->size = size;
    if (eng::Transform* t = o->transform().Find("Caption")) {
        t->localPosition = {0, 3 * size.y / classic.y, 0};
        if (auto* label = t->gameObject().GetComponent<eng::ui::Label>()) {
            label->size = size;
            label->fontSize = size.y * 0.46f;
        }
    }
}

// The screen's parts that move with the layout.
struct Parts {
    eng::Ref<HighScoresView> view;
    eng::Ref<eng::ui::Canvas> canvas;
    eng::Ref<eng::GameObject> title, menu, local, global, prev, next, leaderboard, achievements;
    eng::Ref<eng::GameObject> watch;
    eng::Ref<eng::GameObject> frame, panel, rowTemplate, earthTilt, keyboard;
};

// Where the parts stand, in canvas units (origin bottom-left, y up).
struct Places {
    eng::Vec2 title, titleSize;
    float titleFont = 46;
    eng::Vec2 menu, menuSize;
    eng::Vec2 local, global, prev, next, tableButton;
    eng::Vec2 leaderboard, achievements, platformButton;
    // Watch, for the world table's row picked: a thumb's size, clear of the rest.
    eng::Vec2 watch, watchSize;
    eng::Vec2 frame, frameSize;
    eng::Vec2 firstRow;
    RowShape row;
    eng::Vec2 globe;  // its centre
    float globeRadius = 0;
    // Whether the world table is live: a line and its detail under it, beside the table
    // and beside the keyboard.
    HighScoresView::StatusPlace status, statusByKeyboard;
};

constexpr eng::Vec2 kMenuSize{200, 55}, kTableButton{176, 66}, kPlatformButton{208, 64};
constexpr float kGlobeDepth = 2.4f;

// GUI units (y down) to canvas units (y up).
eng::Vec2 Up(float x, float yDown) {
    return {x, Gen::RefH - yDown};
}

Places Classic() {
    const float dx = Gen::ClassicBox.x, dy = Gen::ClassicBox.y;
    Places p;
    p.title = {620 + dx, 722 + dy};
    p.titleSize = {760, 64};
    p.menu = {126 + dx, 722 + dy};
    p.menuSize = kMenuSize;
    p.local = {364 + dx, 50 + dy};
    p.global = {552 + dx, 50 + dy};
    p.prev = {736 + dx, 50 + dy};
    p.next = {914 + dx, 50 + dy};
    p.tableButton = kTableButton;
    p.leaderboard = {136 + dx, 300 + dy};
    p.achievements = {136 + dx, 222 + dy};
    p.platformButton = kPlatformButton;
    p.frame = {638 + dx, 384 + dy};
    p.frameSize = {732, 584};
    p.firstRow = {638 + dx, 640 + dy};
    // Where the classic globe stands on the screen.
    p.globe = {135.2f + dx, 528 + dy};
    p.globeRadius = 88.7f;
    p.status.line = {136 + dx, 200 + dy};
    p.status.detail = {136 + dx, 158 + dy};
    // Beside the keyboard: on the right, across from the globe, above the keyboard's
    // far edge.
    p.statusByKeyboard = p.status;
    p.statusByKeyboard.line = {885 + dx, 582 + dy};
    p.statusByKeyboard.detail = {885 + dx, 542 + dy};
    p.statusByKeyboard.detailSize = {236, 36};
    p.watch = {136 + dx, 90 + dy};
    p.watchSize = kTableButton;
    return p;
}

Places Wide() {
    const eng::Rect box = SafeBox(24);
    constexpr float kLeft = 340, kRight = 290, kGap = 24;
    const float table = std::clamp(box.width - kLeft - kRight - 2 * kGap, 560.f, 732.f);
    const float k = std::min(
        {1.f, box.width / (kLeft + kRight + 2 * kGap + table), box.height / (64 + 16 + 584)});
    Places p;
    const float centre = box.x + (kLeft + kGap) * k + table * k / 2;
    p.titleSize = {table * k, 64 * k};
    p.titleFont = 46 * k;
    p.title = Up(centre, box.y + 32 * k);
    p.frameSize = {table * k, 584 * k};
    p.frame = Up(centre, box.y + (64 + 16 + 292) * k);
    p.firstRow = Up(centre, box.y + (64 + 16 + 36) * k);
    p.row = {table / 732 * k, 46 * k, 27 * k, 54 * k};
    // Menu a thumb high (88 units are 45 px on a phone held sideways), the globe under it.
    const float left = box.x + kLeft * k / 2;
    p.menuSize = {320 * k, 88 * k};
    p.menu = Up(left, box.y + 44 * k);
    p.globe = {left, Gen::RefH - (box.y + box.height * 0.46f)};
    p.globeRadius = 118 * k;
    // The status under the globe, where the platform's buttons stand when they show.
    p.status.line = Up(left, box.yMax() - 150 * k);
    p.status.lineSize = {300 * k, 50 * k};
    p.status.lineFont = 34 * k;
    p.status.detail = Up(left, box.yMax() - 100 * k);
    p.status.detailSize = {320 * k, 40 * k};
    p.status.detailFont = 24 * k;
    p.platformButton = {292 * k, 90 * k};
    p.leaderboard = Up(left, box.yMax() - 150 * k);
    p.achievements = Up(left, box.yMax() - 45 * k);
    // Under the status; the platform's buttons, which stand there too, come only with
    // the platform's leaderboard, which has no rows to watch.
    p.watch = Up(left, box.yMax() - 44 * k);
    p.watchSize = {240 * k, 88 * k};
    // Local, Global, Prev and Next in a column beside the table.
    const float right = box.xMax() - kRight * k / 2;
    p.tableButton = {240 * k, 90 * k};
    const float mid = box.y + (64 + 16 + 292) * k;
    // Beside the keyboard, which is scaled to the view's width and covers the middle 63%
    // of it (its near edge, the widest): midway between its right edge and the safe area's.
    const float safeRight = Gen::SafeRect().xMax();
    const float beside = (0.815f * Gen::RefW + safeRight) / 2;
    const float room = std::max(0.f, 2 * (safeRight - beside));
    p.statusByKeyboard = p.status;
    p.statusByKeyboard.line = Up(beside, mid - 30 * k);
    p.statusByKeyboard.lineSize = {room, 50 * k};
    p.statusByKeyboard.detail = Up(beside, mid + 20 * k);
    p.statusByKeyboard.detailSize = {room, 40 * k};
    p.statusByKeyboard.detailFont = 23 * k;
    p.local = Up(right, mid - 180 * k);
    p.global = Up(right, mid - 60 * k);
    p.prev = Up(right, mid + 60 * k);
    p.next = Up(right, mid + 180 * k);
    return p;
}

Places Tall() {
    const eng::Rect box = SafeBox(32);
    const float w = std::min(box.width, 960.f);
    // Rows 80 units high with 36-unit names; buttons 116 units high (44 px upright).
    constexpr float kTitle = 90, kGlobe = 270, kButton = 116;
    const float frameH = 10 * 92 + 60;
    float k = 1;
    const std::vector<float> tops =
        Stack(box.y, box.height, {kTitle, kGlobe, frameH, kButton, kButton, kButton}, 24, &k);
    const float cx = box.x + box.width / 2;
    Places p;
    p.titleSize = {w * k, kTitle * k};
    p.titleFont = 54 * k;
    p.title = Up(cx, tops[0] + kTitle * k / 2);
    // The globe and, beside it, whether the world table is live.
    const float band = tops[1] + kGlobe * k / 2;
    p.globe = {cx - w * k / 4, Gen::RefH - band};
    p.globeRadius = kGlobe * k / 2;
    p.status.line = Up(cx + w * k / 6, band - 30 * k);
    p.status.lineSize = {w * k / 2, 56 * k};
    p.status.lineFont = 40 * k;
    p.status.detail = Up(cx + w * k / 6, band + 30 * k);
    p.status.detailSize = {w * k / 2, 44 * k};
    p.status.detailFont = 32 * k;
    // The keyboard rises under the globe's band: the same place beside it.
    p.statusByKeyboard = p.status;
    p.frameSize = {w * k, frameH * k};
    p.frame = Up(cx, tops[2] + frameH * k / 2);
    p.firstRow = Up(cx, tops[2] + (30 + 40) * k);
    p.row = {(w - 32) / 700 * k, 80 * k, 36 * k, 92 * k};
    // Local, Global, Prev and Next in a row under the table.
    const float quarter = (w - 60) / 4 * k;
    const float step = quarter + 20 * k;
    const float rowY = tops[3] + kButton * k / 2;
    p.tableButton = {quarter, kButton * k};
    p.local = Up(cx - 1.5f * step, rowY);
    p.global = Up(cx - 0.5f * step, rowY);
    p.prev = Up(cx + 0.5f * step, rowY);
    p.next = Up(cx + 1.5f * step, rowY);
    p.menuSize = {kButton * 200 / 55 * k, kButton * k};
    p.menu = Up(cx, tops[4] + kButton * k / 2);
    // Beside the menu, midway between it and the edge.
    const float besideMenu = (w * k - p.menuSize.x) / 2;
    p.watchSize = {std::min(quarter, besideMenu - 24 * k), kButton * k};
    p.watch = Up(cx + p.menuSize.x / 2 + besideMenu / 2, tops[4] + kButton * k / 2);
    p.platformButton = {(w - 40) / 2 * k, kButton * k};
    p.leaderboard = Up(cx - (w + 40) / 4 * k, tops[5] + kButton * k / 2);
    p.achievements = Up(cx + (w + 40) / 4 * k, tops[5] + kButton * k / 2);
    return p;
}

void Put(const eng::Ref<eng::GameObject>& o, eng::Vec2 at) {
    if (eng::GameObject* g = o.get()) g->transform().localPosition = {at.x, at.y, 0};
}

// The globe in view over that point of the screen, as large as the radius says.
void PlaceGlobe(eng::GameObject* tilt, const Places& p) {
    if (Gen::RefW == Gen::NHR && Gen::RefH == Gen::NVR) {
        tilt->transform().localPosition = {-1.36f, 0.52f, kGlobeDepth};
        tilt->transform().localScale = {0.32f, 0.32f, 0.32f};
        return;
    }
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return;
    const eng::Vec3 at =
        camera->ScreenToWorldPoint({p.globe.x * Gen::RatioX, p.globe.y * Gen::RatioY, kGlobeDepth});
    const float unit =
        2 * kGlobeDepth * std::tan(camera->fieldOfView / 2 * 0.017453292f) / Gen::RefH;
    const float r = p.globeRadius * unit;
    tilt->transform().localPosition = at;
    tilt->transform().localScale = {r, r, r};
}

void LayOut(const Parts& parts) {
    const Places p = Gen::shape == ScreenShape::WIDE   ? Wide()
                     : Gen::shape == ScreenShape::TALL ? Tall()
                                                       : Classic();
    if (eng::ui::Canvas* c = parts.canvas.get()) c->referenceSize = {Gen::RefW, Gen::RefH};
    if (eng::Camera* camera = eng::Camera::main()) camera->fieldOfView = FieldOfView(Gen::shape);
    Put(parts.title, p.title);
    if (eng::GameObject* t = parts.title.get())
        if (auto* label = t->GetComponent<eng::ui::Label>()) {
            label->size = p.titleSize;
            label->fontSize = p.titleFont;
        }
    Put(parts.menu, p.menu);
    if (eng::GameObject* m = parts.menu.get()) SizeButton(m, p.menuSize, kMenuSize);
    for (auto [o, at] :
         {std::pair{parts.local.get(), p.local}, std::pair{parts.global.get(), p.global},
          std::pair{parts.prev.get(), p.prev}, std::pair{parts.next.get(), p.next}}) {
        if (!o) continue;
        o->transform().localPosition = {at.x, at.y, 0};
        SizeButton(o, p.tableButton, kTableButton);
    }
    for (auto [o, at] : {std::pair{parts.leaderboard.get(), p.leaderboard},
                         std::pair{parts.achievements.get(), p.achievements}}) {
        if (!o) continue;
        o->transform().localPosition = {at.x, at.y, 0};
        SizeButton(o, p.platformButton, kPlatformButton);
    }
    Put(parts.watch, p.watch);
    if (eng::GameObject* o = parts.watch.get()) SizeButton(o, p.watchSize, kTableButton);
    Put(parts.frame, p.frame);
    if (eng::GameObject* f = parts.frame.get())
        if (auto* w = f->GetComponent<eng::ui::Widget>()) w->size = p.frameSize;
    Put(parts.panel, p.frame);
    if (eng::GameObject* f = parts.panel.get())
        if (auto* w = f->GetComponent<eng::ui::Widget>()) w->size = p.frameSize;

    HighScoresView* view = parts.view.get();
    if (view) {
        view->StatusByTable = p.status;
        view->StatusByKeyboard = p.statusByKeyboard;
        view->ShowStatus();
    }
    if (eng::GameObject* t = parts.rowTemplate.get()) {
        t->transform().localPosition = {p.firstRow.x, p.firstRow.y, 0};
        ShapeRow(t, p.row);
    }
    if (view) {
        view->RowHeight = p.row.step;
        for (std::size_t j = 0; j < view->RowItems.size(); ++j) {
            eng::GameObject* row = view->RowItems[j].get();
            if (!row) continue;
            row->transform().localPosition = {p.firstRow.x,
                                              p.firstRow.y - static_cast<float>(j) * p.row.step, 0};
            ShapeRow(row, p.row);
        }
    }
    if (eng::GameObject* tilt = parts.earthTilt.get()) PlaceGlobe(tilt, p);

    const KeyboardShape& k = KeyboardFor(Gen::shape);
    if (eng::GameObject* kb = parts.keyboard.get()) {
        ShapeKeyboard(kb, k);
        if (view) view->KeyboardMoved(RestOf(k), eng::Quat::Euler(k.tilt, 0, 0));
    }
}

}  // namespace

void BuildHighScoresScene() {
    Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
    eng::GameObject* cameraObj = Make("Main Camera", {0, 0, 0}, nullptr);
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographic = false;
    camera->fieldOfView = FieldOfView(Gen::shape);
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 100;
    camera->backgroundColor = pal::kNight;
    // The view has the reference space's shape, like the canvas: the globe stays over
    // its place and the keyboard keeps its share of the view whatever the layout.
    camera->aspectOverride = Gen::RefW / Gen::RefH;

    eng::GameObject* root = Make("HighScoresSceneRoot", {0, 0, 0}, nullptr);
    eng::GameObject* backdrop =
        Gen::CreateBackgroundPlane("Background", &root->transform(), 20, MenuBackdrop(), 1);
    (void)backdrop;

    Parts parts;
    parts.keyboard = BuildKeyboard(KeyboardFor(Gen::shape));

    // The globe, tilted on its axis.
    eng::GameObject* tilt = Make("EarthTilt", {-1.36f, 0.52f, kGlobeDepth}, nullptr);
    tilt->transform().localRotation = eng::Quat::Euler(15, 0, 23);
    tilt->transform().localScale = {0.32f, 0.32f, 0.32f};
    parts.earthTilt = tilt;
    eng::GameObject* earth = Make("EarthObject", {0, 0, 0}, &tilt->transform());
    AddMesh(earth, SphereMesh(40, 24), eng::MakeMaterial("globe", GlobeTexture()));
    earth->AddComponent<SpinObject>()->SpinSpeed = {0, -24, 0};

    // The table's own music, on an object of its own: the view's source plays the clicks.
    Make("HighScoresMusic", {0, 0, 0}, nullptr)->AddComponent<SceneMusic>()->Clip =
        Sound("highscore-music");

    root->AddComponent<eng::AudioSource>();
    auto* view = root->AddComponent<HighScoresView>();
    const eng::Ref<HighScoresView> ref = view;
    parts.view = ref;

    eng::GameObject* canvasObj = Make("Canvas", {0, 0, 0}, nullptr);
    auto* canvasComponent = canvasObj->AddComponent<eng::ui::Canvas>();
    canvasComponent->referenceSize = {Gen::RefW, Gen::RefH};
    parts.canvas = canvasComponent;
    eng::Transform* canvas = &canvasObj->transform();

    view->TableTitle = AddUiLabel(Make("Title", {620, 722, 0}, canvas), "HIGH SCORES", {760, 64},
                                  46, eng::ui::TextAlign::Center, pal::kGold, true);
    parts.title = &view->TableTitle->gameObject();

    // Whether the world table is live, in the left-hand column under the globe (where the
    // platform's buttons stand when the platform's leaderboard is the source instead).
    view->StatusLabel = AddUiLabel(Make("StatusLabel", {136, 200, 0}, canvas), "", {220, 44}, 34,
                                   eng::ui::TextAlign::Center, pal::kGold, true);
    view->StatusDetail = AddUiLabel(Make("StatusDetail", {136, 158, 0}, canvas), "", {240, 36}, 19,
                                    eng::ui::TextAlign::Center, pal::kCream);

    eng::GameObject* platformButtons = Make("GameCenterButtons", {0, 0, 0}, canvas);
    parts.leaderboard = UiButton("LeaderboardButton", {136, 300, 0}, &platformButtons->transform(),
                                 "ButtonPlatform", "Leaderboard", kPlatformButton, ref,
                                 &HighScoresView::OnGameCenterPressed);
    parts.achievements = UiButton("AchievementsButton", {136, 222, 0},
                                  &platformButtons->transform(), "ButtonPlatform", "Achievements",
                                  kPlatformButton, ref, &HighScoresView::OnRankPressed);

    eng::GameObject* frame = Make("Frame", {638, 384, 0}, canvas);
    frame->AddComponent<eng::ui::Widget>()->size = {732, 584};
    parts.frame = frame;
    eng::GameObject* contents = Make("FrameContents", {0, 0, 0}, canvas);
    eng::GameObject* panel = Make("FramePanel", {638, 384, 0}, &contents->transform());
    AddImage(panel, "Panel", {732, 584}, 24);
    parts.panel = panel;
    eng::GameObject* rowTemplate = RowTemplate(&contents->transform());
    parts.rowTemplate = rowTemplate;
    parts.local = UiButton("LocalButton", {364, 50, 0}, &contents->transform(), "ButtonLocal",
                           "Local", kTableButton, ref, &HighScores::OnLocalPressed);
    parts.global = UiButton("GlobalButton", {552, 50, 0}, &contents->transform(), "ButtonGlobal",
                            "Global", kTableButton, ref, &HighScores::OnGlobalPressed);
    parts.prev = UiButton("PrevButton", {736, 50, 0}, &contents->transform(), "ButtonNext", "Prev",
                          kTableButton, ref, &HighScoresView::OnPrevPressed);
    parts.next = UiButton("NextButton", {914, 50, 0}, &contents->transform(), "ButtonNext", "Next",
                          kTableButton, ref, &HighScoresView::OnNextPressed);
    parts.watch = UiButton("WatchButton", {136, 90, 0}, &contents->transform(), "ButtonNext",
                           "Watch", kTableButton, ref, &HighScoresView::OnWatchPressed);
    parts.watch->SetActive(false);
    // Menu goes and comes with the table: while a new best waits for its name, leaving
    // would drop it (the hand-over is already reset) and the personal best with it. Done
    // with no name typed still enters the game.
    eng::GameObject* menu =
        UiButton("MenuButton", {126, 722, 0}, &contents->transform(), "ButtonMenu", "", kMenuSize,
                 ref, &HighScoresView::OnButtonMenu);
    menu->AddComponent<KeyButton>();
    parts.menu = menu;

    // The buttons by keyboard and mouse. While a name is typed they are hidden, so the
    // keys go to the name alone; the table's buttons answer once it is entered.
    root->AddComponent<CanvasButtons>()->buttons = {
        menu,       parts.local,       parts.global,      parts.prev,
        parts.next, parts.leaderboard, parts.achievements};

    view->OnMenuPressedScene = "MenuScene";
    view->RowTemplate = rowTemplate;
    view->Frame = frame;
    view->FrameContents = contents;
    view->GameCenterButtons = platformButtons;
    view->LocalButton = parts.local;
    view->GlobalButton = parts.global;
    view->PrevButton = parts.prev;
    view->NextButton = parts.next;
    view->WatchButton = parts.watch;
    view->EarthObject = earth;
    view->AutoCalculateNumRows = false;
    view->NumRows = 10;
    view->RowHeight = 54;
    view->KeyboardAnimSpeed = 1 / kSlideSeconds;
    view->DefaultUseServer = HighScores::Server::OURSERVER;
    view->EditorUseServer = HighScores::Server::OURSERVER;
    view->IOSUseServer = HighScores::Server::GAMECENTRE;
    view->OSXUseServer = HighScores::Server::GAMECENTRE;
    view->AndroidUseServer = HighScores::Server::OURSERVER;
    view->Use2Entries = false;
    view->DebugServer = false;
    view->Sfx_keyclick = HighScoresSound("keyclick");
    view->Sfx_keyboardon = HighScoresSound("keyboardon");
    view->Sfx_keyboardoff = HighScoresSound("keyboardoff");
    view->SFX_PressedMenu = HighScoresSound("pressedmenu");

    // The view makes its rows from the template when it is created, after this: they
    // take the template's shape, and later layouts reshape them all.
    Relayout(root, [parts] { LayOut(parts); });
}

namespace {

void BuildScoreTestScene() {
    eng::GameObject* cameraObj = Make("Main Camera", {Gen::NHR / 2, Gen::NVR / 2, 0}, nullptr);
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographicSize = Gen::NVR / 2;
    camera->aspectOverride = Gen::NHR / Gen::NVR;
    camera->backgroundColor = pal::kNight;

    eng::GameObject* canvasObj = Make("Canvas", {0, 0, 0}, nullptr);
    canvasObj->AddComponent<eng::ui::Canvas>()->referenceSize = {Gen::NHR, Gen::NVR};
    eng::Transform* canvas = &canvasObj->transform();
    eng::GameObject* root = Make("ScoreTestSceneRoot", {0, 0, 0}, nullptr);
    auto* test = root->AddComponent<ScoreTestScene>();
    const eng::Ref<ScoreTestScene> ref = test;

    AddUiLabel(Make("Heading", {512, 660, 0}, canvas), "Score test", {600, 64}, 48,
               eng::ui::TextAlign::Center, pal::kGold, true);
    test->VersionLabel = AddUiLabel(Make("VersionLabel", {512, 590, 0}, canvas), "", {600, 40}, 28);
    test->ScoreLabel = AddUiLabel(Make("ScoreLabel", {512, 470, 0}, canvas), "", {600, 64}, 56,
                                  eng::ui::TextAlign::Center, pal::kCream, true);
    test->ExtraLabel = AddUiLabel(Make("ExtraLabel", {512, 400, 0}, canvas), "", {600, 48}, 36);
    struct Choice {
        const char* name;
        const char* caption;
        float x;
        void (ScoreTestScene::*handler)();
    };
    for (const Choice& c :
         {Choice{"ShowButton", "Show scores", 352, &ScoreTestScene::OnShowHighScores},
          Choice{"SubmitButton", "Submit score", 672, &ScoreTestScene::OnSubmitScore}}) {
        eng::GameObject* o = Make(c.name, {c.x, 240, 0}, canvas);
        AddImage(o, "ButtonGlobal", {260, 80});
        auto* button = o->AddComponent<eng::ui::Button>();
        button->onClick = [ref, handler = c.handler] {
            if (ScoreTestScene* t = ref.get()) (t->*handler)();
        };
        AddUiLabel(Make("Caption", {0, 3, 0}, &o->transform()), c.caption, {260, 80}, 32,
                   eng::ui::TextAlign::Center, {1, 1, 1, 1}, true);
    }
}

}  // namespace

void RegisterHighScoresScene() {
    eng::Scenes::Register("HighScoresScene", BuildHighScoresScene);
    // Development only: no screen leads here; --start-scene ScoreTestScene opens it.
    eng::Scenes::Register("ScoreTestScene", BuildScoreTestScene);
}

}  // namespace content
