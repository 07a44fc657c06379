// The game kept across closing: what the board keeps of a turn, and a kept turn
// restored in a fresh game scene.
//
// A turn is kept as soon as it is dealt (the grid, squares, score and lives as the turn
// found them, the letters dealt and the random source's state after the deal), and
// again at OK with the letters placed. Restored, the deal is the same and nothing is
// drawn again; a turn whose OK was pressed is scored again from the same placement, so
// neither quitting nor a crash lets a player redraw a deal or redo a turn.
#include <algorithm>
#include <string>
#include <utility>

#include "board/Board.h"
#include "board/Lives.h"
#include "board/Score.h"
#include "board/Spark.h"
#include "glue/D.h"
#include "glue/GameRecord.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "prefs/SavedGame.h"

static_assert(SavedGame::kColumns == Board::BoardXS && SavedGame::kRows == Board::BoardYS);
static_assert(SavedGame::kMaxDealt == Board::MaxPlacedLetters);
static_assert(SavedGame::kMaxLives == Lives::MAXLIVES);

namespace {
// While placing, the kept turn's fuse is written again after this many seconds of it
// have burnt: a crash gives back at most that much.
constexpr float kFuseWriteSeconds = 5;
// A kept fuse always has a moment left (OK pressed in the frame it burnt out).
constexpr float kLeastFuse = 1.0f / 60;
}  // namespace

std::optional<SavedGame> Board::CurrentSave() const {
    if (!kept_) return std::nullopt;
    SavedGame save = *kept_;
    if (!save.pressedOk) save.fuseLeft = std::max(fuseLeft_, kLeastFuse);
    return save;
}

void Board::KeepGame() const {
    // A recording played back is nobody's game to continue.
    if (GameRecord::playingBack()) return;
    auto save = CurrentSave();
    if (!save) return;
    // The recording so far goes with it, ending in the frame the game part was taken in.
    save->recording = GameRecord::SaveState();
    saved_game::Write(*save);
}

std::string Board::ResumeFromOwnSave() {
    eng::GameObject* o = eng::Find("Board");
    const Board* board = o ? o->GetComponent<Board>() : nullptr;
    auto save = board ? board->CurrentSave() : std::nullopt;
    if (!save) return {};
    std::string part = save->GamePart();
    saved_game::ContinueWith(std::move(*save));
    return part;
}

void Board::KeepTurnStart() {
    SavedGame save;
    save.rules = GameRecord::kRulesVersion;
    save.turn = turn_;
    save.grid.reserve(BoardYS);
    for (int y = BoardYS - 1; y >= 0; --y) {
        std::string row(BoardXS, '.');
        for (int x = 0; x < BoardXS; ++x)
            if (const LetterStruct* c = CellAt(x, y); c && c->Locked && c->Ch != ' ')
                row[static_cast<std::size_t>(x)] = c->Ch;
        save.grid.push_back(std::move(row));
    }
    save.squares = squares_;
    save.score = Score::Getscore();
    save.lives = Lives::LivesGet();
    save.dealt = NewWord;
    save.random = eng::Random::GetState();
    // The whole fuse: it starts burning once the deal has been revealed.
    save.fuseLeft = SavedGame::kFuseSeconds;
    save.scroll = MovingOffset.y;
    kept_ = std::move(save);
    fuseLeft_ = kept_->fuseLeft;
    KeepGame();
}

void Board::TurnDealt() {
    const Spark* fuse = Fuse();
    fuseLeft_ = fuse ? fuse->TimeLeft() : SavedGame::kFuseSeconds;
    fuseWritten_ = fuseLeft_;
    if (std::exchange(restoreOk_, false) && kept_) {
        // The kept placement goes back where it was and OK is pressed for the player.
        for (const SavedGame::Placed& p : kept_->placed) {
            LetterStruct* rec = PlacedLetters[static_cast<std::size_t>(p.slot)].get();
            const LetterStruct* cell = CellAt(p.x, p.y);
            if (rec && rec->Tile && cell && cell->Ch == ' ') PutInCell(*rec->Tile, p.x, p.y);
        }
        PressButton("ButtonOK");
    }
}

void Board::KeepOkPress() {
    if (!kept_) return;
    kept_->pressedOk = true;
    kept_->fuseLeft = std::max(fuseLeft_, kLeastFuse);
    kept_->placed.clear();
    const int length =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int i = 0; i < length; ++i) {
        const LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(i)];
        const LetterStruct* cell = CellAt(rec.X, rec.Y);
        if (rec.Tile && cell && cell->Tile == rec.Tile) kept_->placed.push_back({i, rec.X, rec.Y});
    }
    KeepGame();
}

void Board::FollowFuse() {
    if (!kept_ || kept_->pressedOk) return;
    const Spark* fuse = Fuse();
    if (!fuse) return;
    fuseLeft_ = fuse->TimeLeft();
    if (fuseLeft_ > 0 && fuseWritten_ - fuseLeft_ >= kFuseWriteSeconds) {
        fuseWritten_ = fuseLeft_;
        KeepGame();
    }
}

void Board::RestoreGame(const SavedGame& save) {
    LayGame(&save);
    // The source as it stood after the deal: what is drawn from here on is what would
    // have been drawn had the player stayed.
    eng::Random::SetState(save.random);
    WinAnalInit(false);
    NewWord = save.dealt;
    DealWord();
    // The deal was seen already: no second reveal, which the fuse would not count.
    const int length =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int i = 0; i < length; ++i) {
        LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(i)];
        rec.TmpCh = rec.Ch;
        if (auto* sprite = rec.Tile ? rec.Tile->GetComponent<eng::Sprite>() : nullptr) {
            const char face[2] = {rec.Ch, 0};
            sprite->SetSprite(SpriteCollectionData, face);
        }
    }
    lockedidx = 0;
    // Nor do the game-over controls a fresh scene starts with slide away in view.
    if (eng::GameObject* controls = Controls.get()) {
        eng::Vec3 p = controls->transform().position();
        p.y = View.controlsOffY;
        controls->transform().SetPosition(p);
    }
    gotorphens = false;
    kept_ = save;
    kept_->recording.clear();
    fuseLeft_ = save.fuseLeft;
    resumeFuse_ = save.fuseLeft;
    // The reveal shows the fuse it will resume with, not a full one.
    if (Spark* fuse = Fuse()) fuse->ShowTimeLeft(save.fuseLeft);
    restoreOk_ = save.pressedOk;
    state = State::NEWWORDWAIT;
    D::logx("Continued game: turn {0}, score {1}, lives {2}", save.turn, save.score, save.lives);
}
