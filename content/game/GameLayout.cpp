// The game scene and the resources it instantiates, laid out in the 1024 x 768 reference
// space: the grid fills the screen's width, the dealt word's frame sits on row 10, the
// OK button with its fuse on the top right, the panels slide in over the right-hand
// strip, the game-over controls rise from below.
#include <string>

#include "board/Board.h"
#include "board/Bonus.h"
#include "board/BonusPanel.h"
#include "board/BonusValue.h"
#include "board/Dict.h"
#include "board/DictionaryAsset.h"
#include "board/GameOver.h"
#include "board/Letter.h"
#include "board/Lives.h"
#include "board/Pause.h"
#include "board/Score.h"
#include "board/Spark.h"
#include "board/SparkPath.h"
#include "board/WinPanel.h"
#include "content/Scenes.h"
#include "content/game/Effects.h"
#include "content/game/GameArt.h"
#include "content/game/GamePlacement.h"
#include "content/kit/Art.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "glue/SceneHelpers.h"
#include "glue/ScreenLayout.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/text.h"

namespace content {
namespace {

constexpr int kTileLayer = 9;
constexpr eng::Vec2 kOkCentre{824, 704};
constexpr eng::Vec2 kOkSize{112, 64};

eng::GameObject* Make(const char* name, eng::Vec3 position, eng::Transform* parent = nullptr) {
    eng::GameObject* o = eng::CreateGameObject(name, parent);
    o->transform().SetPosition(position);
    return o;
}

eng::Quad* AddQuad(eng::GameObject* o, std::string_view picture, eng::Vec2 size,
                   eng::Color color = {}, eng::Vec2 pivot = {0.5f, 0.5f}) {
    auto* q = o->AddComponent<eng::Quad>();
    // Many of the scene's pictures show only now and then (the panels, the pause and
    // game-over controls), so each is read only while it shows.
    q->material = eng::MakeMaterial(std::string(picture), PictureOnDemand(picture));
    q->size = size;
    q->color = color;
    q->pivot = pivot;
    return q;
}

eng::TextLabel* AddLabel(eng::GameObject* o, std::string_view text, float size,
                         eng::TextAnchor anchor = eng::TextAnchor::MiddleCenter) {
    auto* t = o->AddComponent<eng::TextLabel>();
    t->text = std::string(text);
    t->size = size;
    t->anchor = anchor;
    t->Commit();
    return t;
}

void AddButtonCollider(eng::GameObject* o, eng::Vec2 size) {
    auto* box = o->AddComponent<eng::BoxCollider>();
    box->size = {size.x, size.y, 20};
}

eng::GameObject* Tile(std::string_view face, eng::SpriteCollectionRef look) {
    eng::GameObject* o = eng::CreateGameObject(std::string(face));
    o->layer = kTileLayer;
    auto* sprite = o->AddComponent<eng::Sprite>();
    sprite->collection = std::move(look);
    sprite->faceId = std::max(0, sprite->collection->IndexOf(face));
    auto* box = o->AddComponent<eng::BoxCollider>();
    box->center = {32, 32, 0};
    box->size = {64, 64, 20};
    return o;
}

void RegisterPrefabs() {
    eng::Resources::Register("Letters/LetterSP", [] {
        eng::GameObject* o = Tile("@", DealtTiles());
        o->AddComponent<Letter>();
        return o;
    });
    for (char ch = 'A'; ch <= 'Z'; ++ch) {
        const std::string face(1, ch);
        eng::Resources::Register("Letters/Letter" + face,
                                 [face] { return Tile(face, LockedTiles()); });
    }

    struct Square {
        const char* resource;
        Bonus::BonusType kind;
        const char* label;  // its picture shows the payout
    };
    static constexpr Square kSquares[] = {
        {"X2", Bonus::BonusType::X2, "MultiplierX2"},
        {"X3", Bonus::BonusType::X3, "MultiplierX3"},
        {"X4", Bonus::BonusType::X4, "MultiplierX4"},
        {"P1000", Bonus::BonusType::P1K, "Multiplier1000"},
        {"P10000", Bonus::BonusType::P10K, "Multiplier10000"},
    };
    for (const Square& s : kSquares) {
        eng::Resources::Register(s.resource, [s] {
            eng::GameObject* o = eng::CreateGameObject(s.resource);
            auto* sprite = o->AddComponent<eng::Sprite>();
            auto faces = std::make_shared<eng::SpriteCollection>();
            faces->name = "bonus";
            faces->faces.push_back(
                {s.resource, Picture(std::string("bonus-") + s.resource), {64, 64}, {0.5f, 0.5f}});
            sprite->collection = faces;
            o->AddComponent<Bonus>()->BonusGiven = s.kind;
            return o;
        });
        eng::Resources::Register(s.label, [s] {
            eng::GameObject* o = eng::CreateGameObject(s.label);
            auto* sprite = o->AddComponent<eng::Sprite>();
            auto faces = std::make_shared<eng::SpriteCollection>();
            faces->name = "bonus-labels";
            faces->faces.push_back(
                {s.label, Picture(std::string("label-") + s.label), {128, 48}, {0.5f, 0.5f}});
            sprite->collection = faces;
            o->AddComponent<eng::AudioSource>();
            auto* value = o->AddComponent<BonusValue>();
            value->SFX = Sound("scoreon");
            value->ValueSprite = o;
            return o;
        });
    }

    eng::Resources::Register("HeartBreak", [] {
        eng::GameObject* o = eng::CreateGameObject("HeartBreak");
        AddQuad(o, "heartbreak", {96, 96});
        o->AddComponent<SelfDestruct>()->seconds = 0.6f;
        return o;
    });
    eng::Resources::Register("Explosion", [] {
        eng::GameObject* o = Make("Explosion", {512, 200, -20});
        AddQuad(o, "explosion", {512, 512});
        o->AddComponent<SelfDestruct>()->seconds = 1.2f;
        return o;
    });
    eng::Resources::Register("GameOver", [] {
        eng::GameObject* o = Make("GameOver", {512, 420, 10});
        AddQuad(o, "gameover", {560, 160});
        AddLabel(o, "GAME OVER", 84);
        auto* over = o->AddComponent<GameOver>();
        // The final score under the title, and the news of a new best under that.
        over->ScoreLabel = AddLabel(Make("FinalScore", {512, 305, 9}, &o->transform()), "", 48);
        over->BestLabel = AddLabel(Make("NewBest", {512, 250, 9}, &o->transform()), "", 44);
        over->BestLabel->color = {1.0f, 0.78f, 0.24f, 1};
        return o;
    });
}

// A scoring panel, and the stand-in the board slides for it (PanelFace).
eng::GameObject* Panel(const char* name, float y, std::string_view caption, eng::Transform* camera,
                       eng::TextLabel*& value, eng::GameObject*& slide) {
    eng::GameObject* panel = Make(name, {1152, y, 20}, camera);
    AddQuad(panel, "panel", {224, 88});
    AddLabel(Make("Caption", {1152, y + 22, 19}, &panel->transform()), caption, 22);
    value = AddLabel(Make("Value", {1152, y - 12, 19}, &panel->transform()), "0", 40);
    slide = Make((std::string(name) + "Slide").c_str(), {1152, y, 20});
    panel->AddComponent<PanelFace>()->slide = slide;
    return panel;
}

// The running score and the best so far in the classic layout: two lines in the top
// right corner, between OK and the screen's edge, over the countdown.
eng::GameObject* ScoreCorner(eng::Transform* camera) {
    eng::GameObject* corner = Make("ScoreCorner", {0, 0, 30}, camera);
    struct Line {
        const char* caption;
        float y;
    };
    for (const Line l : {Line{"SCORE", 752}, Line{"BEST", 729}}) {
        eng::TextLabel* caption = AddLabel(Make("Caption", {884, l.y, 30}, &corner->transform()),
                                           l.caption, 14, eng::TextAnchor::MiddleLeft);
        caption->color = {1.0f, 0.78f, 0.24f, 1};
        eng::GameObject* value = Make("Value", {1008, l.y, 30}, &corner->transform());
        eng::TextLabel* label = AddLabel(value, "0", 20, eng::TextAnchor::MiddleRight);
        if (l.y > 740)
            value->AddComponent<ScorePanel>()->SpriteDisplay = label;
        else
            value->AddComponent<BestPanel>()->SpriteDisplay = label;
    }
    return corner;
}

// The running score and the best so far, for the HUD of the tall and wide layouts.
eng::GameObject* ScoreHud(eng::Transform* camera) {
    eng::GameObject* hud = Make("ScoreHud", {-2000, -2000, 20}, camera);
    AddQuad(hud, "panel", {440, 130});
    const eng::Vec3 at = hud->transform().position();
    struct Column {
        const char* caption;
        float dx;
    };
    for (const Column c : {Column{"SCORE", -110}, Column{"BEST", 110}}) {
        AddLabel(Make("Caption", {at.x + c.dx, at.y + 32, 19}, &hud->transform()), c.caption, 32);
        eng::GameObject* value = Make("Value", {at.x + c.dx, at.y - 16, 19}, &hud->transform());
        eng::TextLabel* label = AddLabel(value, "0", 48);
        if (c.dx < 0)
            value->AddComponent<ScorePanel>()->SpriteDisplay = label;
        else
            value->AddComponent<BestPanel>()->SpriteDisplay = label;
    }
    return hud;
}

void BuildGameScene() {
    // Laid out for every shape: PlaceGame (GamePlacement.cpp) moves what is made here
    // in the classic places for the shape in force.
    Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
    GameParts parts;

    // Camera: the reference space exactly, over the whole screen.
    // At z -30 the camera sees the effects the board puts in front of everything (the
    // bonus labels at z -5, heart breaks at -10, the explosion at -20), and its picking
    // ray, 200 units long, still reaches the tiles on the grid at z 160.
    eng::GameObject* cameraObj = Make("Main Camera", {512, 384, -30});
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 384;
    camera->aspectOverride = 1024.0f / 768.0f;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 1000;
    camera->backgroundColor = {0.13f, 0.17f, 0.32f, 1};
    eng::Transform* cam = &cameraObj->transform();
    parts.camera = cameraObj;

    // The game's own calm loop. Its backdrop plane is clear, so the board keeps the
    // camera's colour behind it and the plane costs no pixels.
    auto* music = Make("GameMusic", {0, 0, 0})->AddComponent<Background>();
    music->SFXBackgound = Sound("game-music");
    music->BackBackgroundMaterial =
        eng::MakeMaterial("game-backdrop", {}, {0.13f, 0.17f, 0.32f, 0});

    eng::GameObject* staticObject = Make("StaticObject", {0, 0, 0});
    eng::GameObject* grid = Make("GridObject", {0, 0, 0});
    eng::GameObject* locked = Make("LockedLettersObject", {0, 0, 0});
    eng::GameObject* lockedObj = Make("LockedLettersObj", {0, 0, 0}, &locked->transform());

    eng::GameObject* dictObj = Make("Dict", {0, 0, 0});
    auto* dict = dictObj->AddComponent<Dict>();
    dict->DictFile = SharedDictionaryText();
    dict->ExcludeFile = SharedDealExclusionsText();

    eng::GameObject* scoreHolder = Make("Score", {0, 0, 0});
    scoreHolder->AddComponent<Score>();

    eng::TextLabel* scoreValue = nullptr;
    eng::TextLabel* winValue = nullptr;
    eng::TextLabel* bonusValue = nullptr;
    eng::GameObject *scoreSlide = nullptr, *winSlide = nullptr, *bonusSlide = nullptr;
    eng::GameObject* scoreDisplay =
        Panel("ScoreDisplay", 610, "SCORE", cam, scoreValue, scoreSlide);
    eng::GameObject* winDisplay = Panel("WinDisplay", 500, "WORDS", cam, winValue, winSlide);
    eng::GameObject* bonusDisplay =
        Panel("BonusDisplay", 390, "BONUS", cam, bonusValue, bonusSlide);
    scoreDisplay->AddComponent<ScorePanel>()->SpriteDisplay = scoreValue;
    winDisplay->AddComponent<WinPanel>()->SpriteDisplay = winValue;
    bonusDisplay->AddComponent<BonusPanel>()->SpriteDisplay = bonusValue;
    parts.panels = {scoreDisplay, winDisplay, bonusDisplay};
    parts.slides = {scoreSlide, winSlide, bonusSlide};
    parts.hud = ScoreHud(cam);
    parts.corner = ScoreCorner(cam);

    eng::GameObject* livesObj = Make("Lives", {150, 748, 20}, cam);
    AddQuad(livesObj, "lives-heart", {40, 36}, {}, {0.5f, 0.5f});
    auto* lives = livesObj->AddComponent<Lives>();
    eng::GameObject* livesValue = Make("LivesValue", {196, 748, 19}, cam);
    lives->LivesDisplay = AddLabel(livesValue, "20", 32, eng::TextAnchor::MiddleLeft);
    parts.lives = livesObj;
    parts.livesValue = livesValue;

    // The OK button, with its fuse burning along the top towards it. It keeps clear of
    // the scroll strip (x > 900), so a scroll that starts at the top never presses it;
    // the countdown sits in the strip, where a label catches no touch.
    eng::GameObject* ok = Make("ButtonOK", {kOkCentre.x, kOkCentre.y, 50});
    // Dimmed from the scene's first picture: no deal is out to score yet.
    AddQuad(ok, "button-ok", {kOkSize.x, kOkSize.y}, Board::kOkDimmed);
    AddButtonCollider(ok, kOkSize);
    eng::GameObject* sparkObj = Make("Spark", {250, 748, 40}, &ok->transform());
    AddQuad(sparkObj, "spark", {40, 40});
    auto* spark = sparkObj->AddComponent<Spark>();
    eng::GameObject* countDown = Make("CountDown", {960, 704, 45}, &ok->transform());
    spark->CountDownText = AddLabel(countDown, "90.00", 26);
    spark->TickSound = Sound("tick");
    spark->BurnOutSound = Sound("fuseout");
    sparkObj->AddComponent<eng::AudioSource>();
    parts.ok = ok;
    parts.spark = sparkObj;
    parts.countDown = countDown;
    // Path points in camera space: the spark adds the camera's y (384).
    static constexpr eng::Vec3 kPath[6] = {{250, 364, 40}, {400, 364, 40}, {550, 364, 40},
                                           {700, 364, 40}, {750, 364, 40}, {776, 344, 40}};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Path0" + std::to_string(i);
        parts.path[static_cast<std::size_t>(i)] = Make(name.c_str(), kPath[i]);
    }
    Make("SparkPath", {0, 0, 0})->AddComponent<SparkPath>();

    // Game-over controls, resting below the screen.
    eng::GameObject* controls = Make("Controls", {512, -80, 40});
    struct ButtonDef {
        const char* name;
        float x;
        const char* text;
    };
    parts.controls = controls;
    std::size_t buttonIndex = 0;
    for (const ButtonDef& b :
         {ButtonDef{"Replay", 292, "Replay"}, ButtonDef{"Scores", 512, "Scores"},
          ButtonDef{"Menu", 732, "Menu"}}) {
        eng::GameObject* button = Make(b.name, {b.x, -80, 40}, &controls->transform());
        parts.controlButtons[buttonIndex++] = button;
        AddQuad(button, std::string("button-") + b.name, {192, 72});
        AddLabel(Make("Label", {b.x, -80, 39}, &button->transform()), b.text, 34);
        AddButtonCollider(button, {192, 72});
    }

    // Pause: the button at the top left, the overlay over everything. The button's
    // collider takes the board's picking ray, so a press on it never lifts a letter
    // lying under it. While paused the veil dims the board, the word says so, and the
    // resume button stands over the pause button; both are nearer still than the veil.
    eng::GameObject* pauseButton = Make("PauseButton", {36, 732, 30});
    AddQuad(pauseButton, "button-pause", {56, 56});
    AddButtonCollider(pauseButton, {56, 56});
    // In front of the effects too (the explosion at z -20 is the nearest), so a heart
    // break or a bonus label frozen by the pause does not hang over the sheet.
    eng::GameObject* overlay = Make("PauseOverlay", {512, 384, -25});
    AddQuad(overlay, "overlay", {1024, 768}, {0.5f, 0.5f, 0.5f, 0});
    overlay->AddComponent<eng::AudioSource>()->clip = Sound("pause");
    eng::GameObject* paused = Make("PausedDisplay", {512, 384, -27});
    eng::GameObject* resume = Make("ResumeButton", {36, 732, -27}, &paused->transform());
    AddQuad(resume, "button-resume", {56, 56});
    eng::GameObject* pausedWord = Make("PausedWord", {512, 420, -27}, &paused->transform());
    eng::TextLabel* word = AddLabel(pausedWord, "Paused", 96);
    word->bold = true;
    word->color = {1.0f, 0.78f, 0.24f, 1};
    eng::GameObject* pausedHint = Make("PausedHint", {512, 336, -27}, &paused->transform());
    AddLabel(pausedHint, "Tap the play button or press Esc to go on", 30);
    auto* pause = overlay->AddComponent<Pause>();
    pause->PauseBed = Sound("pause-bed");
    pause->PauseButton.guiRect = {8, 8, 56, 56};
    pause->ButtonPicture = pauseButton;
    pause->PausedDisplay = paused;
    pause->HiddenWhilePaused = {staticObject, lockedObj};
    parts.pauseButton = pauseButton;
    parts.overlay = overlay;
    parts.paused = paused;
    parts.resume = resume;
    parts.pausedWord = pausedWord;
    parts.pausedHint = pausedHint;
    parts.pause = pause;

    // The scroll indicator, in the strip between the grid's right edge and the frame.
    eng::GameObject* track = Make("ScrollTrack", {1004, 356, 150});
    AddQuad(track, "scroll-track", {12, 632});
    eng::GameObject* thumb = Make("ScrollThumb", {1004, 356, 149});
    AddQuad(thumb, "scroll-thumb", {12, 225}, {1, 1, 1, 0.85f});
    parts.track = track;
    parts.thumb = thumb;

    // Bands of backdrop where the board runs on under the HUD: in front of the board and
    // its letters, behind the word frame, the HUD and a letter in the hand.
    for (std::size_t i = 0; i < parts.bands.size(); ++i) {
        eng::GameObject* band = Make(i == 0 ? "HudBand" : "RackBand", {512, -2000, 155});
        AddQuad(band, "overlay", {1, 1})->material =
            eng::MakeMaterial("hud-band", {}, {0.13f, 0.17f, 0.32f, 1});
        parts.bands[i] = band;
    }

    // The cell a dragged letter would drop into, marked under the letter.
    eng::GameObject* marker = Make("DropMarker", {0, 0, 165});
    AddQuad(marker, "overlay", {64, 64}, {1.0f, 0.78f, 0.24f, 0.45f}, {0, 0});
    marker->SetActive(false);

    eng::GameObject* boardObj = Make("Board", {0, 0, 0});
    boardObj->AddComponent<eng::AudioSource>();
    auto* board = boardObj->AddComponent<Board>();
    board->StaticObject = staticObject;
    board->GridObject = grid;
    board->LockedLettersObject = locked;
    board->LockedLettersObj = lockedObj;
    board->ButtonOK = ok;
    board->Controls = controls;
    board->ScoreDisplay = scoreSlide;
    board->WinDisplay = winSlide;
    board->BonusDisplay = bonusSlide;
    board->PauseControl = pause;
    board->ScrollTrack = track;
    board->ScrollThumb = thumb;
    board->DropMarker = marker;
    parts.board = board;
    // The HUD along the top (y up): pause, lives, the fuse's path, OK, the countdown.
    board->HudAreas = {
        {8, 704, 56, 56},
        {128, 728, 120, 40},
        {230, 708, 566, 60},
        {kOkCentre.x - kOkSize.x / 2, kOkCentre.y - kOkSize.y / 2, kOkSize.x, kOkSize.y},
        {912, 688, 96, 32}};
    board->SpriteCollectionData = DealtTiles();
    board->OutsideMaterial = eng::MakeMaterial("grid-frame", {}, {1.0f, 0.78f, 0.24f, 1});
    board->VerticalMaterial = eng::MakeMaterial("grid-lines", {}, {0.29f, 0.33f, 0.56f, 1});
    board->HorizontalMaterial = eng::MakeMaterial("grid-lines", {}, {0.29f, 0.33f, 0.56f, 1});
    board->SFXPickup = Sound("pickup");
    board->SFXPutdown = Sound("putdown");
    board->SFXShuffle = Sound("shuffle");
    board->SFXLocked = Sound("locked");
    board->SFXWin = {Sound("win1"), Sound("win2"), Sound("win3")};
    board->SFXLose = Sound("lose");
    board->SFXBang = Sound("bang");
    board->SFXScoreOn = Sound("scoreon");
    board->SFXTxfer = Sound("txfer");
    board->SFXScoreDone = Sound("scoredone");
    board->SFX_Play = Sound("click");

    // Before the board in every frame, so a turned screen is laid out before it steps.
    PlaceGame(parts);
    Make("Layout", {0, 0, 0})->AddComponent<ScreenLayout>()->LayOut = [parts]() mutable {
        PlaceGame(parts);
    };
}

}  // namespace

void RegisterGameScene() {
    RegisterPrefabs();
    eng::Scenes::Register("GameScene", BuildGameScene);
}

}  // namespace content
