// The board's pointer handling: pick up, drag and drop dealt letters, scroll the grid in
// the right-hand strip, and the OK, Replay, Scores and Menu buttons.
//
// A touch means one thing from its press to its release: a touch that begins on a
// button is that button's press and nothing else, one that picks up a letter drags it,
// one on the scroll thumb carries the thumb, and one that begins in the strip or on the
// grid (on an empty cell or a locked letter) drags the board as a finger drags a page.
// The wheel, the arrow keys and PageUp/PageDown scroll too, eased a row at a time.
#include <algorithm>
#include <cmath>

#include "board/Board.h"
#include "board/Letter.h"
#include "board/Pause.h"
#include "board/Spark.h"
#include "glue/Gen.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sprites.h"
#include "platform/time.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

namespace {

constexpr int kTileLayer = 9;
constexpr float kPickDistance = 200;
// Far beyond any screen, and small enough that every conversion to a cell index or a
// pixel stays in range whatever the platform reports.
constexpr float kPointerLimit = 1e6f;
// The frame line is drawn this much wider than its points on each side.
constexpr float kFrameHalfWidth = 25;
// A row a wheel notch or an arrow key.
constexpr float kRow = Board::BLOCKYS;
// The share of the way left that an eased scroll covers in a second's sixtieth.
constexpr float kEasePerFrame = 0.25f;
// A touch that moves less than this (reference units) is a tap.
constexpr float kTapSlop = 8;
// Reference units the thumb's touch area reaches beyond its picture on each side.
constexpr float kThumbReach = 24;
// Two taps on the frame this close together bring the turn's letters back.
constexpr double kDoubleTapSeconds = 0.4;
// How much larger a game-over button under the mouse stands, as the menus' buttons do.
constexpr float kLitButton = 1.04f;

eng::Vec2 ClampPointer(eng::Vec2 p) {
    auto clamp = [](float v) {
        return std::isfinite(v) ? std::clamp(v, -kPointerLimit, kPointerLimit) : 0.0f;
    };
    return {clamp(p.x), clamp(p.y)};
}

int CellIndex(float units) {
    return static_cast<int>(std::floor(units / static_cast<float>(Board::BLOCKXS)));
}

bool Overlaps(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

}  // namespace

bool Board::InStrip(eng::Vec2 p) const {
    return ScreenToWorld(p).x > View.stripX;
}

void Board::DropCell(eng::Vec2 P, int& col, int& row) const {
    const eng::Vec2 w = ScreenToWorld(P);
    col = CellIndex(w.x - BORDER);
    row = CellIndex(w.y + View.lift - BORDER - MovingOffset.y);
}

void Board::HoldAt(eng::GameObject& tile, eng::Vec2 P) {
    const eng::Vec2 w = ScreenToWorld(P);
    const float midY = w.y + View.lift;
    float s = 1;
    if (View.dealtScale != 1) {
        // Full size below the board, a cell's size once its middle is over the board.
        const float big = HalfCellY * View.dealtScale;
        const float t = std::clamp((midY - (View.area.y - big)) / (big + HalfCellY), 0.0f, 1.0f);
        s = View.dealtScale + (1 - View.dealtScale) * t;
    }
    tile.transform().localScale = {s, s, 1};
    tile.transform().SetPosition({w.x - HalfCellX * s, midY - HalfCellY * s, 100});
    MarkDropCell(&tile);
}

void Board::MarkDropCell(const eng::GameObject* tile) {
    eng::GameObject* marker = DropMarker.get();
    if (!marker) return;
    int col = 0, row = 0;
    const bool shown = tile && (DropCell(Gen::cursor[0], col, row), CellFree(col, row));
    marker->SetActive(shown);
    if (shown)
        marker->transform().SetPosition({static_cast<float>(CellLeft(col)),
                                         static_cast<float>(CellBottom(row)) + MovingOffset.y,
                                         165});
}

bool Board::CellFree(int column, int row) const {
    const LetterStruct* cell = CellAt(column, row);
    if (!cell || cell->Tile || cell->Ch != ' ') return false;
    // Wholly on screen and clear of every part of the HUD, so a letter dropped here can
    // be seen and touched again.
    const eng::Rect r{static_cast<float>(CellLeft(column)),
                      static_cast<float>(CellBottom(row)) + MovingOffset.y, BLOCKXS, BLOCKYS};
    const eng::Rect& a = View.area;
    if (r.x < a.x || r.y < a.y || r.xMax() > a.xMax() || r.yMax() > a.yMax()) return false;
    for (const eng::Rect& hud : HudAreas)
        if (Overlaps(r, hud)) return false;
    if (WordframeLine && WordframeLine->active() && WordframePoints.size() == 5) {
        const eng::Vec3 lo = WordframePoints[0];
        const eng::Vec3 hi = WordframePoints[2];
        const eng::Rect frame{lo.x - kFrameHalfWidth, lo.y - kFrameHalfWidth,
                              hi.x - lo.x + 2 * kFrameHalfWidth, hi.y - lo.y + 2 * kFrameHalfWidth};
        if (Overlaps(r, frame)) return false;
    }
    return true;
}

Board::LetterStruct* Board::DealtRecordOf(const eng::GameObject* tile) const {
    if (!tile) return nullptr;
    const int length =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int i = 0; i < length; ++i) {
        LetterStruct* rec = PlacedLetters[static_cast<std::size_t>(i)].get();
        if (rec && rec->Tile == tile) return rec;
    }
    return nullptr;
}

Board::LetterStruct* Board::CellHolding(const eng::GameObject* tile) const {
    if (!tile) return nullptr;
    if (const LetterStruct* rec = DealtRecordOf(tile)) {
        LetterStruct* cell = CellAt(rec->X, rec->Y);
        return cell && cell->Tile == tile ? cell : nullptr;
    }
    // Letters of the opening word and of earlier turns lie exactly on their cells.
    const eng::Vec3 p = tile->transform().position();
    const int col = static_cast<int>(std::lround((p.x - BORDER) / static_cast<float>(BLOCKXS)));
    const int row = static_cast<int>(
        std::lround((p.y - MovingOffset.y - BORDER) / static_cast<float>(BLOCKYS)));
    LetterStruct* cell = CellAt(col, row);
    return cell && cell->Tile == tile ? cell : nullptr;
}

void Board::PickUp(eng::GameObject& tile) {
    LetterStruct* rec = DealtRecordOf(&tile);
    if (rec && rec->X == -1) {
        // Still in the word frame, whatever lies in the grid behind it.
        liftedFromGrid_ = false;
        SelectedObj = &tile;
        StartPos = tile.transform().position();
        Play(SFXPickup);
        return;
    }
    LetterStruct* cell = CellHolding(&tile);
    if (!cell) return;  // a letter on its way out (an orphan breaking)
    if (cell->Locked) {
        Play(SFXLocked);
        return;
    }
    liftedFromGrid_ = true;
    SelectedObj = &tile;
    StartPosX = cell->X;
    StartPosY = cell->Y;
    StartposTile = cell->Tile;
    StartPos = tile.transform().position();
    StartposCh = cell->Ch;
    cell->Ch = ' ';
    cell->Tile.reset();
    Play(SFXPickup);
}

void Board::ReturnSelection(bool withSound) {
    eng::GameObject* selected = SelectedObj.get();
    SelectedObj.reset();
    MarkDropCell(nullptr);
    if (!selected) return;
    // A letter from the frame goes back to its place there, which a new layout may have
    // moved while it was in the hand.
    const LetterStruct* rec = DealtRecordOf(selected);
    if (rec && rec->X == -1) {
        const int length = static_cast<int>(NewWord.size());
        int slot = 0;
        for (int k = 0; k < length && k < MaxPlacedLetters; ++k)
            if (PlacedLetters[static_cast<std::size_t>(k)].get() == rec) slot = k;
        selected->transform().SetPosition(FrameSlot(slot, length));
        selected->transform().localScale = {View.dealtScale, View.dealtScale, 1};
    } else {
        selected->transform().SetPosition(StartPos);
        selected->transform().localScale = {1, 1, 1};
    }
    if (LetterStruct* from = CellAt(StartPosX, StartPosY); from && liftedFromGrid_) {
        from->Tile = StartposTile;
        from->Ch = StartposCh;
    }
    liftedFromGrid_ = false;
    if (withSound) Play(SFXLocked);
}

bool Board::OverFrame(eng::Vec2 w) const {
    if (NewWord.empty() || WordframePoints.size() != 5 || !WordframeLine ||
        !WordframeLine->active())
        return false;
    const eng::Vec3 lo = WordframePoints[0];
    const eng::Vec3 hi = WordframePoints[2];
    const float x = w.x, y = w.y;
    return x >= lo.x - kFrameHalfWidth && x < hi.x + kFrameHalfWidth &&
           y >= lo.y - kFrameHalfWidth && y < hi.y + kFrameHalfWidth;
}

void Board::ReturnToFrame(LetterStruct& rec, int slot, eng::GameObject& tile) {
    if (LetterStruct* cell = CellAt(rec.X, rec.Y); cell && cell->Tile == &tile) {
        cell->Ch = ' ';
        cell->Tile.reset();
    }
    rec.X = -1;
    rec.Y = -1;
    if (auto* letter = tile.GetComponent<Letter>(); letter && letter->Moved) {
        letter->Moved = false;
        ++ToPlaceCount;
    }
    if (StaticObject) tile.transform().SetParent(&StaticObject->transform(), true);
    tile.transform().SetPosition(FrameSlot(slot, static_cast<int>(NewWord.size())));
    tile.transform().localScale = {View.dealtScale, View.dealtScale, 1};
    if (auto* sprite = tile.GetComponent<eng::Sprite>()) sprite->color = OffColour;
    if (WordframeLine && ToPlaceCount > 0) WordframeLine->SetActive(true);
}

void Board::RecallTurnLetters() {
    ReturnSelection(false);
    gesture_ = Gesture::None;
    bool any = false;
    const int length =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int i = 0; i < length; ++i) {
        LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(i)];
        eng::GameObject* tile = rec.Tile.get();
        const LetterStruct* cell = tile ? CellHolding(tile) : nullptr;
        if (!tile || rec.X == -1 || !cell || cell->Locked) continue;
        ReturnToFrame(rec, i, *tile);
        any = true;
    }
    if (any) Play(SFXShuffle);
}

void Board::NoteFrameTap(eng::Vec2 P) {
    const eng::Vec2 from = ScreenToWorld(StartFinger), to = ScreenToWorld(P);
    const bool tap = std::abs(to.x - from.x) < kTapSlop && std::abs(to.y - from.y) < kTapSlop;
    if (!tap || state != State::PLAYERPLACE || !OverFrame(to) || !OverFrame(from)) {
        lastFrameTap_ = -1;
        return;
    }
    const std::int64_t now = eng::Time::ticks();
    if (lastFrameTap_ >= 0 && now - lastFrameTap_ <= eng::Time::SecondsToTicks(kDoubleTapSeconds)) {
        lastFrameTap_ = -1;
        RecallTurnLetters();
    } else {
        lastFrameTap_ = now;
    }
}

void Board::PutInCell(eng::GameObject& tile, int col, int row) {
    LetterStruct* cell = CellAt(col, row);
    if (!cell) return;
    if (auto* letter = tile.GetComponent<Letter>(); letter && !letter->Moved) {
        letter->Moved = true;
        if (--ToPlaceCount <= 0) {
            if (WordframeLine) WordframeLine->SetActive(false);
            if (ButtonOK)
                if (auto* r = ButtonOK->GetComponent<eng::Renderer>()) r->enabled = true;
        }
    }
    tile.transform().localScale = {1, 1, 1};
    tile.transform().SetPosition({static_cast<float>(CellLeft(col)),
                                  static_cast<float>(CellBottom(row)) + MovingOffset.y, 160});
    cell->Ch = tile.name.empty() ? ' ' : tile.name[0];
    cell->Tile = &tile;
    if (LockedLettersObj) tile.transform().SetParent(&LockedLettersObj->transform(), true);
    if (LetterStruct* rec = DealtRecordOf(&tile)) {
        rec->X = col;
        rec->Y = row;
    }
    if (auto* sprite = tile.GetComponent<eng::Sprite>()) sprite->color = PlacedColour;
}

void Board::Drop(eng::GameObject& tile, eng::Vec2 P) {
    // Dropped on the word frame: a letter of this turn goes back to its slot.
    // The letter's middle, drawn above the finger, is what the player aims.
    const eng::Vec2 middle = ScreenToWorld(P) + eng::Vec2{0, View.lift};
    if (LetterStruct* rec = DealtRecordOf(&tile); rec && OverFrame(middle)) {
        if (rec->X == -1) {
            ReturnSelection(false);
        } else {
            int slot = 0;
            while (PlacedLetters[static_cast<std::size_t>(slot)].get() != rec) ++slot;
            SelectedObj.reset();
            liftedFromGrid_ = false;
            ReturnToFrame(*rec, slot, tile);
        }
        Play(SFXPutdown);
        return;
    }
    const bool inWindow = P.x >= 0 && P.y >= 0 && P.x < Gen::Screen_XS && P.y < Gen::Screen_YS;
    // The cell under the dragged letter's middle: the one marked while it was held.
    int col = 0, row = 0;
    DropCell(P, col, row);
    if (!inWindow || !CellFree(col, row)) {
        ReturnSelection(true);
        return;
    }
    PutInCell(tile, col, row);
    SelectedObj.reset();
    MarkDropCell(nullptr);
    liftedFromGrid_ = false;
    Play(SFXPutdown);
}

bool Board::OverGrid(eng::Vec2 p) const {
    const eng::Vec2 w = ScreenToWorld(p);
    return CellAt(CellIndex(w.x - BORDER), CellIndex(w.y - BORDER - MovingOffset.y)) != nullptr;
}

bool Board::OnScrollThumb(eng::Vec2 p) const {
    const eng::GameObject* thumb = ScrollThumb.get();
    const auto* q = thumb ? thumb->GetComponent<eng::Quad>() : nullptr;
    if (!q || !thumb->activeInHierarchy()) return false;
    const eng::Vec3 at = thumb->transform().position();
    const eng::Vec2 w = ScreenToWorld(p);
    const float x = w.x, y = w.y;
    // Beside the grid only, so a letter of the last column is never out of reach.
    const float gridRight = static_cast<float>(BORDER + BLOCKXS * BoardXS);
    return x >= std::min(gridRight, at.x - q->size.x / 2) &&
           x <= at.x + q->size.x / 2 + kThumbReach &&
           std::abs(y - at.y) <= q->size.y / 2 + kThumbReach / 2;
}

void Board::BeginScroll(Gesture kind, bool stripOnly) {
    gesture_ = kind;
    stripOnly_ = stripOnly;
    easing_ = false;
    distAlly = MovingOffset.y;
    disty = 0;
    LightScrollThumb(true);
}

void Board::FollowScroll(eng::Vec2 P) {
    // World units, so the board moves exactly with the finger on any screen.
    const eng::Vec2 from = ScreenToWorld(StartFinger), to = ScreenToWorld(P);
    const float moved = to.y - from.y;
    if (std::abs(moved) >= kTapSlop || std::abs(to.x - from.x) >= kTapSlop) tapOnLocked_ = false;
    disty = moved;
    if (gesture_ == Gesture::Thumb) {
        // The thumb runs the track's free length while the board runs its whole range,
        // the other way: the thumb goes up as the board goes down to show higher rows.
        const eng::GameObject* track = ScrollTrack.get();
        const auto* tq = track ? track->GetComponent<eng::Quad>() : nullptr;
        const auto* hq = ScrollThumb ? ScrollThumb->GetComponent<eng::Quad>() : nullptr;
        const float free = tq && hq ? tq->size.y - hq->size.y : 0;
        disty = free > 0 ? -moved * (Capbottom - Captop) / free : 0;
    }
    EndFinger = P;
    MovingOffset.y = disty + distAlly;
    if (MovingOffset.y > Capbottom || MovingOffset.y < Captop) {
        // The gesture starts afresh from the limit, so turning back moves the board at
        // once.
        const float limit = MovingOffset.y > Capbottom ? Capbottom : Captop;
        MovingOffset.y = limit;
        disty = 0;
        distAlly = limit;
        StartFinger.y = P.y;
    }
    MoveGroupsTo(MovingOffset);
}

void Board::ScrollBy(float units) {
    const float from = easing_ ? scrollTarget_ : MovingOffset.y;
    scrollTarget_ = std::clamp(from + units, Captop, Capbottom);
    easing_ = scrollTarget_ != MovingOffset.y;
}

void Board::EaseScroll() {
    if (!easing_) return;
    const float left = scrollTarget_ - MovingOffset.y;
    if (std::abs(left) < 0.5f) {
        MovingOffset.y = scrollTarget_;
        easing_ = false;
    } else {
        MovingOffset.y += left * kEasePerFrame;
    }
    distAlly = MovingOffset.y;
    MoveGroupsTo(MovingOffset);
}

void Board::PressButton(std::string_view name) {
    if (name == "ButtonOK") {
        if (state != State::PLAYERPLACE) return;
        if (Spark* fuse = Fuse()) fuse->StopBombTime();
        KeepOkPress();
        WinAnalysis();
        state = State::SLIDEONSCORE;
        return;
    }
    // The game-over controls act only while they are out for the player to choose.
    if (state != State::SLIDEONCONTROLS || leaving_) return;
    if (name == "Scores") {
        ControlsTarget.y = View.controlsOffY;
        ControlsDir = Direction::OFF;
        state = State::GAMEOVER;
        leaving_ = true;
        VaultStore::SetInt(vault_key::kCurrentScore, 0);
        VaultStore::Save();
        StartRoutine(LoadScene("HighScoresScene"));
    } else if (name == "Replay") {
        // Every game starts in a freshly built scene, where its recording starts: what
        // the last game left behind (panels, slides, the pause) can then never make the
        // new game play out otherwise than its recording does.
        leaving_ = true;
        state = State::IDLE;
        eng::Scenes::Load("GameScene");
    } else if (name == "Menu") {
        leaving_ = true;
        StartRoutine(LoadScene("MenuScene"));
    }
}

void Board::ProcessKeys() {
    if ((eng::Input::GetKeyDown(eng::Key::Space) || eng::Input::GetKeyDown(eng::Key::Enter)) &&
        state == State::PLAYERPLACE) {
        // A letter in the hand goes back first, as if the player had let go of it.
        ReturnSelection(false);
        gesture_ = Gesture::None;
        PressButton("ButtonOK");
    }
    // Backspace takes back the turn's letters, as a double tap on the frame does.
    if (eng::Input::GetKeyDown(eng::Key::Backspace) && state == State::PLAYERPLACE)
        RecallTurnLetters();
    // The arrows a row, the page keys a screen less a row; up shows higher rows.
    if (state == State::PLAYERPLACE && gesture_ != Gesture::Scroll && gesture_ != Gesture::Thumb) {
        const float page = std::floor(View.area.height / kRow - 1) * kRow;
        if (eng::Input::GetKeyDown(eng::Key::Up)) ScrollBy(-kRow);
        if (eng::Input::GetKeyDown(eng::Key::Down)) ScrollBy(kRow);
        if (eng::Input::GetKeyDown(eng::Key::PageUp)) ScrollBy(-page);
        if (eng::Input::GetKeyDown(eng::Key::PageDown)) ScrollBy(page);
    }
    // Escape pauses during play (the pause's own work); once the game-over controls are
    // out it is their Menu button.
    if (eng::Input::GetKeyDown(eng::Key::Escape) && state == State::SLIDEONCONTROLS)
        PressButton("Menu");
}

void Board::OfferControls(bool offered) {
    eng::GameObject* controls = Controls.get();
    const eng::Camera* camera = eng::Camera::main();
    if (!controls || !camera) return;
    if (!offered) {
        if (!controlsOffered_) return;
        controlsOffered_ = false;
        Gen::DropHighlight();
        for (eng::Transform* b : controls->transform().children()) b->localScale = {1, 1, 1};
        return;
    }
    controlsOffered_ = true;
    const auto screenHeight = static_cast<float>(eng::Screen::height());
    for (eng::Transform* b : controls->transform().children()) {
        const auto* box = b->gameObject().GetComponent<eng::BoxCollider>();
        if (!box) continue;
        // Where it stands unlit, in GUI units (y down).
        const float lit = b->localScale.x > 0 ? b->localScale.x : 1;
        const eng::Vec3 scale = b->lossyScale();
        const eng::Vec3 c = b->position();
        const float hw = box->size.x * scale.x / lit / 2, hh = box->size.y * scale.y / lit / 2;
        const eng::Vec3 lo = camera->WorldToScreenPoint({c.x - hw, c.y - hh, c.z});
        const eng::Vec3 hi = camera->WorldToScreenPoint({c.x + hw, c.y + hh, c.z});
        const eng::Rect r{lo.x / Gen::RatioX, (screenHeight - hi.y) / Gen::RatioY,
                          (hi.x - lo.x) / Gen::RatioX, (hi.y - lo.y) / Gen::RatioY};
        const float s = Gen::MouseOver(r) ? kLitButton : 1;
        b->localScale = {s, s, 1};
        if (Gen::NoteButton(b, r)) {
            PressButton(b->gameObject().name);
            return;
        }
    }
}

void Board::ProcessInputs() {
    const eng::Vec2 P = ClampPointer(Gen::cursor[0]);
    const bool pressed = Gen::presseddown[0];
    const bool released = Gen::pressedup[0];
    const bool held = (Gen::down & 1) != 0;

    // Paused, or on the way to another scene: the board takes no touch, and a letter in
    // the hand goes back to where it came from.
    const Pause* pause = PauseControl.get();
    if (leaving_ || (pause && pause->Paused())) {
        OfferControls(false);
        ReturnSelection(false);
        LightScrollThumb(false);
        gesture_ = Gesture::None;
        return;
    }
    ProcessKeys();
    OfferControls(state == State::SLIDEONCONTROLS);
    // The wheel turned away from the player shows higher rows, as a page scrolls up.
    if (const float wheel = eng::Input::wheel(); wheel != 0 && std::isfinite(wheel) &&
                                                 gesture_ != Gesture::Scroll &&
                                                 gesture_ != Gesture::Thumb)
        ScrollBy(-std::clamp(wheel, -50.0f, 50.0f) * kRow);
    EaseScroll();
    // Letters move only while the player places them.
    if (state != State::PLAYERPLACE && SelectedObj) {
        ReturnSelection(false);
        gesture_ = Gesture::None;
    }

    if (pressed) {
        // A press always starts a new gesture: whatever the last one left unfinished (a
        // touch the platform dropped without a release) is settled first.
        ReturnSelection(false);
        gesture_ = Gesture::None;
        StartFinger = P;
        tapOnLocked_ = false;
        eng::RaycastHit hit;
        eng::Camera* camera = eng::Camera::main();
        if (OnScrollThumb(P)) {
            BeginScroll(Gesture::Thumb, false);
        } else if (camera &&
                   eng::Physics::Raycast(camera->ScreenPointToRay(P), hit, kPickDistance)) {
            eng::GameObject* obj = hit.gameObject();
            if (obj->layer == kTileLayer) {
                // A locked letter cannot move: the touch drags the board instead, and a
                // tap on it says it is locked.
                const LetterStruct* cell = CellHolding(obj);
                if (cell && cell->Locked) {
                    tapOnLocked_ = state == State::PLAYERPLACE && !InStrip(P);
                } else if (state == State::PLAYERPLACE) {
                    PickUp(*obj);
                    gesture_ = SelectedObj ? Gesture::Drag : Gesture::Ignored;
                }
            } else {
                gesture_ = Gesture::Button;
                PressButton(obj->name);
            }
        }
        if (gesture_ == Gesture::None && (InStrip(P) || OverGrid(P)))
            BeginScroll(Gesture::Scroll, InStrip(P));
    }

    eng::GameObject* selected = SelectedObj.get();
    if (gesture_ == Gesture::Drag && selected) {
        if (held) HoldAt(*selected, P);
        if (released) {
            Drop(*selected, P);
            gesture_ = Gesture::None;
            NoteFrameTap(P);
        } else if (!held) {
            // The touch ended without a release (cancelled by the system).
            ReturnSelection(false);
            gesture_ = Gesture::None;
        }
        return;
    }
    if (!selected && gesture_ == Gesture::Drag) gesture_ = Gesture::None;  // tile destroyed

    if (gesture_ == Gesture::Scroll || gesture_ == Gesture::Thumb) {
        // A scroll begun in the strip follows only while the finger stays there.
        if (held && (!stripOnly_ || InStrip(P))) FollowScroll(P);
        if (released || !held) {
            if (released && tapOnLocked_) Play(SFXLocked);
            if (released) NoteFrameTap(P);
            tapOnLocked_ = false;
            distAlly = MovingOffset.y;
            disty = 0;
            gesture_ = Gesture::None;
            LightScrollThumb(false);
        }
        return;
    }
    if (released && gesture_ == Gesture::None) NoteFrameTap(P);
    if (released || !held) gesture_ = Gesture::None;
}

eng::Routine Board::LoadScene(std::string scene) {
    if (audio_) audio_->volume = Gen::SFX_Volume;
    Play(SFX_Play);
    co_await eng::WaitSeconds(0.9f);
    eng::Scenes::Load(scene);
}

void Board::MoveGroupsTo(eng::Vec3 offset) {
    if (GridObject) GridObject->transform().SetPosition(offset);
    if (LockedLettersObject) LockedLettersObject->transform().SetPosition(offset);
    PlaceScrollThumb();
}

void Board::PlaceScrollThumb() {
    eng::GameObject* track = ScrollTrack.get();
    eng::GameObject* thumb = ScrollThumb.get();
    if (!track || !thumb) return;
    auto* trackQuad = track->GetComponent<eng::Quad>();
    auto* thumbQuad = thumb->GetComponent<eng::Quad>();
    if (!trackQuad || !thumbQuad) return;
    // The board's whole height is the screen's plus the scroll range; the thumb is the
    // screen's share of the track and stands where the rows in view are.
    const float range = std::max(Capbottom - Captop, 0.0f);
    const float length = trackQuad->size.y;
    const float inView = View.area.height;
    const float shown = length * inView / (inView + range);
    const float along =
        range > 0 ? std::clamp((Capbottom - MovingOffset.y) / range, 0.0f, 1.0f) : 0;
    const eng::Vec3 at = track->transform().position();
    thumbQuad->size.y = shown;
    const float bottom = at.y - length / 2;
    thumb->transform().SetPosition({at.x, bottom + shown / 2 + along * (length - shown), at.z - 1});
}

void Board::LightScrollThumb(bool scrolling) {
    if (eng::GameObject* thumb = ScrollThumb.get())
        if (auto* q = thumb->GetComponent<eng::Quad>()) q->color.a = scrolling ? 1.0f : 0.85f;
}
