// The board's creation, its grid and tiles, the deal and its reveal, the dumps.
#include "board/Board.h"
#include "glue/GameRecord.h"

#include <algorithm>
#include <utility>

#include "board/Dict.h"
#include "board/Spark.h"
#include "glue/D.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "platform/random.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/time.h"

namespace {

// Sets up the playfield and deals each new word. OnFirstFrame draws the grid, prepares the hidden
// word frame and leaves the state at STARTNEWGAME. Clear creates the cell records, and PlaceWord
// skips a cell that has none, so clearing comes before placing. InitNewWord scrambles a word and
// lays out its tiles; NewWordWait is then called until it returns true, turning each tile's face
// step by step to its letter.
constexpr std::array<int, 27> kLetterValues = {
    20, 50, 50,  50, 20, 100, 50, 100, 20,  100, 100, 50,  50, 50,
    20, 50, 200, 50, 50, 50,  20, 100, 100, 100, 100, 200, 0,
};

}  // namespace

// The state's number is the index, so the names must stay in the order of the enum. A number past
// the end reads as "IDLE".
std::string_view EnumName(Board::State s) {
    static constexpr std::string_view kNames[] = {
        "IDLE",
        "NEWWORD",
        "NEWWORDWAIT",
        "PLAYERPLACE",
        "SLIDEONSCORE",
        "HIGHLIGHTWORDSPAUSE",
        "HIGHLIGHTWORDS",
        "HIGHLIGHTORPHENS",
        "PAYFULLWORDBONUS",
        "TRANSFERWIN",
        "SLIDEOFFSCORE",
        "GAMEOVERINIT",
        "GAMEOVER",
        "STARTNEWGAME",
        "LOADHIGHSCORESWAIT",
        "SLIDEONCONTROLS",
    };
    const auto i = static_cast<std::size_t>(s);
    return i < std::size(kNames) ? kNames[i] : "IDLE";
}

std::string_view EnumName(Board::Direction d) {
    return d == Board::Direction::ON ? "ON" : "OFF";
}

Board::Board() : Pointlist(kLetterValues) {
    // The lists a turn fills are sized once here, so turns do not allocate.
    for (WordStruct& w : PlacedWords) {
        w.Letters.reserve(BoardYS);
        w.Word.reserve(BoardYS);
    }
    scratch_.reserve(BoardYS);
    blown_.reserve(BoardXS * BoardYS + MaxPlacedLetters);
    OutsidePoints.reserve(5);
    VerticalPoints.reserve(static_cast<std::size_t>(VericalLineCount) * 2);
    HorizontalPoints.reserve(static_cast<std::size_t>(HorizontalLineCount) * 2);
    WordframePoints.reserve(5);
}

void Board::OnFirstFrame() {
    // The game's recording starts here, before anything of the game draws a random
    // number, so that playing it back from a freshly built scene gives the same game.
    // A continued game's recording goes on from the one kept with it, marked where it
    // was taken up, so that a replay takes it up there from its own save; kept without
    // one (or under other rules), it is not recorded and its score goes unproven.
    continuing_ = saved_game::TakeContinue();
    GameRecord::SetResumeHandler(&Board::ResumeFromOwnSave);
    if (continuing_)
        GameRecord::ResumeGame(continuing_->recording, continuing_->GamePart());
    else
        GameRecord::StartGame();
    suspendHandler_ = eng::Application::AddSuspendHandler([this] { KeepGame(); });
    audio_ = gameObject().GetComponent<eng::AudioSource>();
    if (!audio_) audio_ = gameObject().AddComponent<eng::AudioSource>();

    First::SetKey();
    WordframeY = View.wordframeY;
    Capbottom = View.capBottom;
    distAlly = MovingOffset.y;
    Captop = View.capTop;

    eng::Transform* grid = GridObject ? &GridObject->transform() : nullptr;

    OutsidePoints = {{4, 4, 200}, {4, 2048, 200}, {1020, 2048, 200}, {1020, 4, 200}, {4, 4, 200}};
    OutsideLine = eng::Lines::Make("Outside", OutsidePoints, OutsideMaterial, 8,
                                   eng::LineType::Continuous, eng::LineJoins::Weld);
    OutsideLine->renderLayer = 10;
    OutsideLine->Draw3D();
    if (eng::GameObject* o = eng::Find("Outside")) o->transform().SetParent(grid);

    VerticalPoints.clear();
    for (int x = CellLeft(0); x <= CellLeft(BoardXS); x += BLOCKXS) {
        VerticalPoints.push_back({static_cast<float>(x), CellBottom(0), 200});
        VerticalPoints.push_back({static_cast<float>(x), CellBottom(BoardYS), 200});
    }
    VerticalLines =
        eng::Lines::Make("Vertical", VerticalPoints, VerticalMaterial, 2, eng::LineType::Discrete);
    VerticalLines->renderLayer = 10;
    VerticalLines->Draw3D();
    if (eng::GameObject* o = eng::Find("Vertical")) o->transform().SetParent(grid);

    HorizontalPoints.clear();
    for (int y = CellBottom(0); y <= CellBottom(BoardYS); y += BLOCKYS) {
        HorizontalPoints.push_back({CellLeft(0), static_cast<float>(y), 200});
        HorizontalPoints.push_back({CellLeft(BoardXS), static_cast<float>(y), 200});
    }
    HorizontalLines = eng::Lines::Make("Horizontal", HorizontalPoints, HorizontalMaterial, 2,
                                       eng::LineType::Discrete);
    HorizontalLines->renderLayer = 10;
    HorizontalLines->Draw3D();
    if (eng::GameObject* o = eng::Find("Horizontal")) o->transform().SetParent(grid);

    WordframePoints.assign(5, eng::Vec3{0, 0, 100});
    WordframeLine = eng::Lines::Make("WordFrame", WordframePoints, Gen::HighlightFrameMat, 32,
                                     eng::LineType::Continuous, eng::LineJoins::Weld);
    WordframeLine->textureScale = 10;
    WordframeLine->renderLayer = 10;
    WordframeLine->SetActive(false);
    if (eng::GameObject* o = eng::Find("WordFrame"))
        o->transform().SetParent(StaticObject ? &StaticObject->transform() : nullptr);

    audio_->volume = Gen::SFX_Volume;
    Gen::Init();

    OffScreenX = View.panelOffX;
    OnScreenX = View.panelOnX;
    for (const auto& panel : {ScoreDisplay, WinDisplay, BonusDisplay})
        if (panel) Gen::SlideInit(panel.get(), OffScreenX);

    state = State::STARTNEWGAME;
    firstFrame_ = true;
    started_ = true;
}

// Silent when the clip is unset, or before OnFirstFrame has found the audio source.
void Board::Play(const eng::AudioClipRef& clip) {
    if (audio_ && clip) audio_->PlayOneShot(clip);
}

// Null when there is no button or no Spark under it, so callers must check.
Spark* Board::Fuse() const {
    return ButtonOK ? ButtonOK->GetComponentInChildren<Spark>() : nullptr;
}

// Takes the column first, though Contents is indexed by row first. Null means either outside the
// grid or a cell Clear has not created yet.
Board::LetterStruct* Board::CellAt(int column, int row) const {
    if (column < 0 || column >= BoardXS || row < 0 || row >= BoardYS) return nullptr;
    return Contents[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
}

// Records are created on the first call and reused later, so plain pointers to cells, such as
// those in a word's Letters, stay valid across a clear.
void Board::Clear() {
    for (int y = 0; y < BoardYS; ++y)
        for (int x = 0; x < BoardXS; ++x) {
            auto& slot = Contents[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (!slot) slot = std::make_unique<LetterStruct>();
            LetterStruct& c = *slot;
            c.Ch = ' ';
            c.Locked = false;
            c.Orphen = false;
            c.Tile.reset();
            c.TmpCh = '@';
            c.X = x;
            c.Y = y;
            c.Bonus.reset();
        }
}

void Board::BoardSize(int& xs, int& ys) const {
    xs = BoardXS;
    ys = BoardYS;
}

void Board::PlaceWord(int y, int x, std::string_view word) {
    char path[] = "Letters/Letter?";
    for (std::size_t i = 0; i < word.size(); ++i) {
        const int col = x + static_cast<int>(i);
        LetterStruct* cell = CellAt(col, y);
        if (!cell) continue;  // a word too long for the row keeps to the grid
        path[sizeof path - 2] = word[i];
        eng::GameObject* tile = eng::Resources::Instantiate(
            path, {static_cast<float>(CellLeft(col)), static_cast<float>(CellBottom(y)), 160},
            eng::Quat::Identity());
        if (!tile) continue;
        if (LockedLettersObj) tile->transform().SetParent(&LockedLettersObj->transform(), true);
        cell->Tile = tile;
        cell->Ch = word[i];
        cell->Locked = true;
    }
}

// Column 7 is the middle of 15. Five letters start at 7 - 2 = 5 and fill columns 5 to 9; four fill
// 5 to 8, half a cell left of centre.
void Board::PlaceWordCentered(int y, std::string_view word) {
    PlaceWord(y, 7 - static_cast<int>(word.size()) / 2, word);
}

// At startup the records are replaced, which invalidates pointers to the old ones; the word lists
// that may hold such pointers are emptied right after. An X and Y of -1 mean not on the board.
// Locked and TmpCh are left alone here, and InitNewWord sets them for the letters it deals.
void Board::WinAnalInit(bool startup) {
    for (auto& slot : PlacedLetters) {
        if (startup || !slot) slot = std::make_unique<LetterStruct>();
        slot->Ch = ' ';
        slot->Orphen = false;
        slot->Tile.reset();
        slot->X = -1;
        slot->Y = -1;
    }
    ResetWordsFound(startup);
}

void Board::ResetWordsFound(bool startup) {
    for (WordStruct& w : PlacedWords) {
        if (startup) {
            w.Letters = {};
            w.Letters.reserve(BoardYS);
        } else {
            // clear() keeps the list's capacity, so resetting between turns does not allocate.
            w.Letters.clear();
        }
        w.Word.clear();
        w.Value = 0;
    }
    PlacedWordCount = 0;
}

void Board::InitNewWord() {
    WinAnalInit(false);
    NewWord = RandomizeWord(Dict::FindAndMarkWord(3, 7));
    DealWord();
}

void Board::DealWord() {
    const int length = static_cast<int>(NewWord.size());
    if (WordframeLine) {
        PlaceWordframe(length);
        WordframeLine->width = 50;
        WordframeLine->SetActive(true);
    }
    ToPlaceCount = length;
    if (ButtonOK)
        if (auto* r = ButtonOK->GetComponent<eng::Renderer>()) r->enabled = true;

    for (int i = 0; i < length && i < MaxPlacedLetters; ++i) {
        LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(i)];
        rec.Ch = NewWord[static_cast<std::size_t>(i)];
        rec.Locked = false;
        eng::GameObject* tile = eng::Resources::Instantiate(
            "Letters/LetterSP", FrameSlot(i, length), eng::Quat::Identity());
        rec.Tile = tile;
        if (tile) {
            tile->transform().localScale = {View.dealtScale, View.dealtScale, 1};
            if (StaticObject) tile->transform().SetParent(&StaticObject->transform(), true);
            tile->name.assign(1, rec.Ch);
        }
        rec.TmpCh = '@';
    }
    lockedidx = -1;
}

eng::Vec3 Board::FrameSlot(int i, int length) const {
    const float step = BLOCKXS * View.dealtScale;
    // The frame's middle letter on the middle (as the opening word's centring has it:
    // an even word lies half a letter to the left).
    const int lettersLeftOfMiddle = length / 2;
    const float x0 = View.frameMidX - step / 2 - step * static_cast<float>(lettersLeftOfMiddle);
    return {x0 + step * static_cast<float>(i), WordframeY, 100};
}

void Board::PlaceWordframe(int length) {
    if (!WordframeLine) return;
    const eng::Vec3 lo = FrameSlot(0, length);
    const float x0 = lo.x, y0 = lo.y;
    const float x1 = x0 + BLOCKXS * View.dealtScale * static_cast<float>(length);
    const float y1 = y0 + BLOCKYS * View.dealtScale;
    WordframeLine->points = {
        {x0, y0, 150}, {x1, y0, 150}, {x1, y1, 150}, {x0, y1, 150}, {x0, y0, 150}};
    WordframePoints = WordframeLine->points;
    WordframeLine->Draw3D();
}

void Board::PlaceFrameLetters() {
    const int length =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int i = 0; i < length; ++i) {
        LetterStruct* rec = PlacedLetters[static_cast<std::size_t>(i)].get();
        eng::GameObject* tile = rec ? rec->Tile.get() : nullptr;
        if (!tile || rec->X != -1 || tile == SelectedObj.get()) continue;
        tile->transform().SetPosition(FrameSlot(i, length));
        tile->transform().localScale = {View.dealtScale, View.dealtScale, 1};
    }
}

void Board::SetView(const BoardView& view) {
    const float oldOff = OffScreenX;
    View = view;
    if (!started_) return;  // the first frame sets everything up from the view
    WordframeY = View.wordframeY;
    Capbottom = View.capBottom;
    Captop = View.capTop;
    OffScreenX = View.panelOffX;
    OnScreenX = View.panelOnX;
    // The scroll position stays where it was as far as the new limits allow.
    MovingOffset.y = std::clamp(MovingOffset.y, Captop, Capbottom);
    distAlly = MovingOffset.y;
    disty = 0;
    MoveGroupsTo(MovingOffset);
    if (WordframeLine && WordframeLine->active()) PlaceWordframe(static_cast<int>(NewWord.size()));
    PlaceFrameLetters();
    // Panels that were away stay away from the new screen; the others are shown in
    // their new place (a slide in progress ends there).
    const std::pair<eng::GameObject*, float> panels[] = {{ScoreDisplay.get(), OnScreenX},
                                                         {WinDisplay.get(), View.winOnX},
                                                         {BonusDisplay.get(), View.bonusOnX}};
    for (const auto& [panel, onX] : panels)
        if (panel)
            Gen::SlideInit(panel, panel->transform().position().x == oldOff ? OffScreenX : onX);
    if (eng::GameObject* controls = Controls.get()) {
        eng::Vec3 p = controls->transform().position();
        p.y = ControlsDir == Direction::OFF ? View.controlsOffY : View.controlsOnY;
        if (ControlsTarget.y > 0) ControlsTarget.y = View.controlsOnY;
        controls->transform().SetPosition(p);
    }
}

eng::Vec2 Board::ScreenToWorld(eng::Vec2 P) const {
    return {P.x / Gen::RatioX / View.zoom + View.origin.x,
            P.y / Gen::RatioY / View.zoom + View.origin.y};
}

// Swaps two random positions of a copy 20 times. The letters stay the same, and nothing stops the
// result from being the original word.
std::string Board::RandomizeWord(std::string_view word) const {
    std::string w(word);
    const int n = static_cast<int>(w.size());
    for (int i = 0; i < 20; ++i) {
        const int a = eng::Random::Range(0, n - 1);
        const int b = eng::Random::Range(0, n - 1);
        std::swap(w[static_cast<std::size_t>(a)], w[static_cast<std::size_t>(b)]);
    }
    return w;
}

bool Board::NewWordWait() {
    const int length = static_cast<int>(NewWord.size());
    for (int i = 0; i < length && i < MaxPlacedLetters; ++i) {
        LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(i)];
        if (rec.TmpCh != rec.Ch) {
            ++rec.TmpCh;
            if (rec.Tile)
                if (auto* sprite = rec.Tile->GetComponent<eng::Sprite>()) {
                    const char face[2] = {rec.TmpCh, 0};
                    sprite->SetSprite(SpriteCollectionData, face);
                }
            return false;
        }
        if (lockedidx & (1 << i)) {
            Play(SFXShuffle);
            lockedidx &= ~(1 << i);
        }
    }
    if (Spark* fuse = Fuse()) {
        if (resumeFuse_)
            fuse->ResumeBombTime(*resumeFuse_);
        else
            fuse->ResetBombTime();
    }
    resumeFuse_.reset();
    return true;
}

// Letter records not created yet are skipped, and only the first PlacedWordCount words are listed,
// as later entries are not in use.
void Board::DebugAll(std::string_view where) const {
    D::logx("***** {0}", where);
    for (int i = 0; i < MaxPlacedLetters; ++i) {
        const LetterStruct* r = PlacedLetters[static_cast<std::size_t>(i)].get();
        if (!r) continue;
        const char ch[2] = {r->Ch, 0};
        D::logx("Letter {0} {1} {2} {3} {4}", i, ch, r->Orphen, r->X, r->Y);
    }
    std::string letters;
    for (int i = 0; i < PlacedWordCount; ++i) {
        const WordStruct& w = PlacedWords[static_cast<std::size_t>(i)];
        D::logx("Word {0} {1}", i, w.Word);
        letters.clear();
        for (const LetterStruct* c : w.Letters) {
            letters += c->Ch;
            letters += ' ';
        }
        D::logx("Letters in word {0}", letters);
    }
}

void Board::DebugGrid() const {
    std::string row;
    // Prints from row 15 down to row 0; rows above that are left out. An underscore stands for an
    // empty cell or one not created yet.
    for (int y = 15; y >= 0; --y) {
        row.clear();
        for (int x = 0; x < BoardXS; ++x) {
            const LetterStruct* c = CellAt(x, y);
            row += (!c || c->Ch == ' ') ? '_' : c->Ch;
        }
        D::logx(row);
    }
}
