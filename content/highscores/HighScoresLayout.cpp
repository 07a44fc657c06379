// The high-score screen. A perspective camera at the origin looks down +z at the
// backdrop, the turning globe on the left and, for a new score, the three-dimensional
// keyboard that rises into the lower part of the view. Over it a canvas in the 1024 x
// 768 reference space holds the title, the buttons and the table frame with its rows.
//
// The keyboard's model lies flat (key tops facing +y, the digit row farthest along +z)
// and is tilted towards the camera; the controller scales it to the view's width and
// slides it in from below.
#include <string>

#include "content/Scenes.h"
#include "content/highscores/HighScoresArt.h"
#include "content/highscores/HighScoresLayout.h"
#include "content/kit/Art.h"
#include "content/kit/Palette.h"
#include "glue/Gen.h"
#include "glue/KeyButton.h"
#include "glue/SceneHelpers.h"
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

// Keyboard model units: keys on a pitch of 0.128, a little under a tenth of the model's
// 1.33 width, so that it fills the view's width once scaled.
constexpr float kPitch = 0.128f;
constexpr float kKeySize = 0.112f;
constexpr float kKeyHeight = 0.04f;
constexpr float kBaseTop = 0.0f;
constexpr float kSlideSeconds = 0.6f;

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

void Key(eng::GameObject* keyboard, const std::string& name, std::string_view legend, float x,
         float z, float widthInPitches, const KeyLook& look) {
    const float w = kPitch * widthInPitches - (kPitch - kKeySize);
    eng::GameObject* key = Make(name, {x, kBaseTop, z}, &keyboard->transform());
    AddMesh(key, KeyCapMesh(w, kKeyHeight, kKeySize), ColourMaterial("key", look.cap));
    auto* box = key->AddComponent<eng::BoxCollider>();
    box->center = {0, kKeyHeight / 2, 0};
    box->size = {w, kKeyHeight, kKeySize};
    key->AddComponent<HighScoreKey>();
    const float size = legend.size() > 1 ? 0.042f : 0.066f;
    FlatLabel(key, "Legend", legend, kKeyHeight + 0.002f, 0, size, look.ink, true);
}

eng::GameObject* BuildKeyboard() {
    // Laid out where it rests in view; the controller takes this pose as its "up" pose.
    eng::GameObject* keyboard = Make("keyboard", {0, -0.31f, 1.42f}, nullptr);
    keyboard->transform().localRotation = eng::Quat::Euler(-62, 0, 0);

    eng::GameObject* base = Make("KeyboardBase", {0, -0.02f, 0.135f}, &keyboard->transform());
    auto* baseMesh = AddMesh(base, BoxMesh(1.33f, 0.04f, 0.93f),
                             ColourMaterial("keyboard-base", pal::kPanelBottom));
    // Behind every key in the back-to-front order, though its middle is nearer than the
    // far rows.
    baseMesh->depthBias = 2;

    const float zRow[5] = {0.26f, 0.13f, 0.0f, -0.13f, -0.26f};
    const char* digits = "1234567890";
    for (int i = 0; i < 10; ++i) {
        const char c = digits[i];
        Key(keyboard, std::string("Key ") + c, std::string(1, c),
            (static_cast<float>(i) - 4.5f) * kPitch, zRow[0], 1, kDigitKey);
    }
    const char* rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const float stagger[3] = {0, 0.35f, 0.85f};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            const char c = rows[r][i];
            const char upper = static_cast<char>(c - 'a' + 'A');
            Key(keyboard, std::string("Key ") + c, std::string(1, upper),
                (static_cast<float>(i) - 4.5f + stagger[r]) * kPitch, zRow[r + 1], 1, kLetterKey);
        }
    Key(keyboard, "Key del", "DEL", 3.9f * kPitch, zRow[3], 2, kDeleteKey);
    Key(keyboard, "Key space", "SPACE", -0.75f * kPitch, zRow[4], 6, kSpaceKey);
    Key(keyboard, "Key done", "DONE", 3.6f * kPitch, zRow[4], 2.6f, kDoneKey);

    // The name being typed, on a dark strip above the digits, under its caption.
    eng::GameObject* name = Make("PlayerName", {0, 0, 0.42f}, &keyboard->transform());
    AddMesh(name, BoxMesh(0.9f, 0.012f, 0.11f), ColourMaterial("name-strip", pal::kNightDeep));
    FlatLabel(name, "PlayerNameText", "", 0.008f, -0.004f, 0.075f, pal::kGold, true);
    FlatLabel(keyboard, "NameCaption", "NEW HIGH SCORE! TYPE YOUR NAME", 0.002f, 0.53f, 0.045f,
              pal::kCream, true);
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
                          eng::Ref<HighScoresView> view, Handler handler) {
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

eng::GameObject* RowTemplate(eng::Transform* parent) {
    eng::GameObject* row = Make("RowTemplate", {638, 640, 0}, parent);
    auto* widget = row->AddComponent<eng::ui::Widget>();
    widget->size = {700, 46};
    struct Cell {
        const char* sprite;
        const char* label;
        float x, width;
        eng::ui::TextAlign align;
    };
    static constexpr Cell kCells[] = {
        {"PositionSprite", "PositionLabel", -308, 84, eng::ui::TextAlign::Center},
        {"NameSprite", "NameLabel", -63, 390, eng::ui::TextAlign::Left},
        {"ScoreSprite", "ScoreLabel", 245, 210, eng::ui::TextAlign::Center},
    };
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

}  // namespace

void BuildHighScoresScene() {
    eng::GameObject* cameraObj = Make("Main Camera", {0, 0, 0}, nullptr);
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographic = false;
    camera->fieldOfView = 60;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 100;
    camera->backgroundColor = pal::kNight;
    // Stretched over the screen like the canvas and every other screen, so the globe
    // stays over its column and the keyboard keeps its share of the view on any shape.
    camera->aspectOverride = Gen::NHR / Gen::NVR;

    eng::GameObject* root = Make("HighScoresSceneRoot", {0, 0, 0}, nullptr);
    eng::GameObject* backdrop = Gen::CreateBackgroundPlane("Background", &root->transform(), 20,
                                                           PictureMaterial("menu-background"), 1);
    (void)backdrop;

    BuildKeyboard();

    // The globe, tilted on its axis, over the left-hand column.
    eng::GameObject* tilt = Make("EarthTilt", {-1.36f, 0.52f, 2.4f}, nullptr);
    tilt->transform().localRotation = eng::Quat::Euler(15, 0, 23);
    tilt->transform().localScale = {0.32f, 0.32f, 0.32f};
    eng::GameObject* earth = Make("EarthObject", {0, 0, 0}, &tilt->transform());
    AddMesh(earth, SphereMesh(40, 24), eng::MakeMaterial("globe", GlobeTexture()));
    earth->AddComponent<SpinObject>()->SpinSpeed = {0, -24, 0};

    root->AddComponent<eng::AudioSource>();
    auto* view = root->AddComponent<HighScoresView>();
    const eng::Ref<HighScoresView> ref = view;

    eng::GameObject* canvasObj = Make("Canvas", {0, 0, 0}, nullptr);
    canvasObj->AddComponent<eng::ui::Canvas>()->referenceSize = {Gen::NHR, Gen::NVR};
    eng::Transform* canvas = &canvasObj->transform();

    view->TableTitle = AddUiLabel(Make("Title", {620, 722, 0}, canvas), "HIGH SCORES", {760, 64},
                                  46, eng::ui::TextAlign::Center, pal::kGold, true);

    // Whether the world table is live, in the left-hand column under the globe (where the
    // platform's buttons stand when the platform's leaderboard is the source instead).
    view->StatusLabel = AddUiLabel(Make("StatusLabel", {136, 200, 0}, canvas), "", {220, 44}, 34,
                                   eng::ui::TextAlign::Center, pal::kGold, true);
    view->StatusDetail = AddUiLabel(Make("StatusDetail", {136, 158, 0}, canvas), "", {240, 36}, 19,
                                    eng::ui::TextAlign::Center, pal::kCream);

    eng::GameObject* platformButtons = Make("GameCenterButtons", {0, 0, 0}, canvas);
    UiButton("LeaderboardButton", {136, 300, 0}, &platformButtons->transform(), "ButtonPlatform",
             "Leaderboard", {208, 64}, ref, &HighScoresView::OnGameCenterPressed);
    UiButton("AchievementsButton", {136, 222, 0}, &platformButtons->transform(), "ButtonPlatform",
             "Achievements", {208, 64}, ref, &HighScoresView::OnRankPressed);

    eng::GameObject* frame = Make("Frame", {638, 384, 0}, canvas);
    frame->AddComponent<eng::ui::Widget>()->size = {732, 584};
    eng::GameObject* contents = Make("FrameContents", {0, 0, 0}, canvas);
    AddImage(Make("FramePanel", {638, 384, 0}, &contents->transform()), "Panel", {732, 584}, 24);
    eng::GameObject* rowTemplate = RowTemplate(&contents->transform());
    UiButton("LocalButton", {364, 50, 0}, &contents->transform(), "ButtonLocal", "Local", {176, 66},
             ref, &HighScores::OnLocalPressed);
    UiButton("GlobalButton", {552, 50, 0}, &contents->transform(), "ButtonGlobal", "Global",
             {176, 66}, ref, &HighScores::OnGlobalPressed);
    UiButton("NextButton", {914, 50, 0}, &contents->transform(), "ButtonNext", "Next", {176, 66},
             ref, &HighScoresView::OnNextPressed);
    // Menu goes and comes with the table: while a new best waits for its name, leaving
    // would drop it (the hand-over is already reset) and the personal best with it. Done
    // with no name typed still enters the game.
    UiButton("MenuButton", {126, 722, 0}, &contents->transform(), "ButtonMenu", "", {200, 55}, ref,
             &HighScoresView::OnButtonMenu)
        ->AddComponent<KeyButton>();

    view->OnMenuPressedScene = "MenuScene";
    view->RowTemplate = rowTemplate;
    view->Frame = frame;
    view->FrameContents = contents;
    view->GameCenterButtons = platformButtons;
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
