// The turn state machine: one game from the opening word to game over.
#include "board/Board.h"

#include <algorithm>

#include "board/BonusPanel.h"
#include "board/Dict.h"
#include "board/GameOver.h"
#include "board/Lives.h"
#include "board/Pause.h"
#include "board/Score.h"
#include "board/Spark.h"
#include "glue/D.h"
#include "glue/GameRecord.h"
#include "glue/Gen.h"
#include "platform/material.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "prefs/SavedGame.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

namespace {
// Handed to the Gen::Slide calls below; SlideControls moves at its own 160 units per second.
constexpr float kSlideSpeed = 550;
}

void Board::OnFrame() {
    // The engine runs an object's first per-frame step in its creation frame; the
    // first game waits for the frame after, so the dictionary and the panels of the
    // same scene have all had their own first frame by then.
    if (firstFrame_) {
        firstFrame_ = false;
        return;
    }
    ProcessInputs();
    // The screen stays awake while a game is being played (not paused, not over).
    eng::Screen::KeepAwake(state != State::IDLE && state < State::GAMEOVERINIT &&
                           eng::Time::timeScale() > 0);
    const std::int64_t now = eng::Time::ticks();
    switch (state) {
        case State::IDLE:
            break;
        case State::NEWWORD:
            ++turn_;
            InitNewWord();
            KeepTurnStart();
            gotorphens = false;
            state = State::NEWWORDWAIT;
            break;
        case State::NEWWORDWAIT: {
            const bool controlsAway = SlideControls();
            const bool scoreAway = Gen::Slide(ScoreDisplay.get(), OffScreenX, kSlideSpeed);
            if (controlsAway && scoreAway && NewWordWait()) {
                state = State::PLAYERPLACE;
                TurnDealt();
            }
            break;
        }
        case State::PLAYERPLACE: {
            const Spark* fuse = Fuse();
            if (fuse && fuse->GetBombTime() <= 0) {
                state = State::GAMEOVERINIT;
                break;
            }
            FollowFuse();
            break;
        }
        case State::SLIDEONSCORE:
            Gen::Slide(ScoreDisplay.get(), OnScreenX, kSlideSpeed);
            if (Gen::Slide(WinDisplay.get(), View.winOnX, kSlideSpeed)) {
                state = State::HIGHLIGHTWORDSPAUSE;
                Timer1 = now + eng::Time::SecondsToTicks(0.5);
            }
            break;
        case State::HIGHLIGHTWORDSPAUSE:
            if (now >= Timer1) state = State::HIGHLIGHTWORDS;
            break;
        case State::HIGHLIGHTWORDS:
            if (HighlightWords()) {
                if (OrphenAnalysis()) gotorphens = true;
                state = State::PAYFULLWORDBONUS;
            }
            break;
        case State::HIGHLIGHTORPHENS:
            if (HighlightOrphens())
                state = Lives::LivesGet() > 0 ? State::NEWWORD : State::GAMEOVERINIT;
            break;
        case State::PAYFULLWORDBONUS:
            // Nothing to pay, or the panel is in and has paid it all.
            if (BonusPanel::BonusGet() <= 0 ||
                (Gen::Slide(BonusDisplay.get(), View.bonusOnX, kSlideSpeed) && BonusTransfer())) {
                state = State::TRANSFERWIN;
            }
            break;
        case State::TRANSFERWIN:
            if (WinTransfer()) state = State::SLIDEOFFSCORE;
            break;
        case State::SLIDEOFFSCORE: {
            Gen::Slide(BonusDisplay.get(), OffScreenX, kSlideSpeed);
            Gen::Slide(ScoreDisplay.get(), OffScreenX, kSlideSpeed);
            if (Gen::Slide(WinDisplay.get(), OffScreenX, kSlideSpeed))
                state = gotorphens ? State::HIGHLIGHTORPHENS : State::NEWWORD;
            break;
        }
        case State::GAMEOVERINIT:
            // The game has ended: nothing of it is left to continue.
            kept_.reset();
            saved_game::Drop();
            GameRecord::EndGame(Score::Getscore(), GridRows());
            ShowTurnControls(false);
            ExplodeGrid();
            ControlsDir = Direction::ON;
            ControlsTarget.y = View.controlsOnY;
            GameOverObj = eng::Resources::Instantiate("GameOver");
            if (GameOverObj) GameOverObj->transform().SetPosition(View.gameOverAt);
            if (WordframeLine) WordframeLine->SetActive(false);
            {
                // The score stays in view through the whole wait, the new best's too. A
                // game played back from its recording is someone else's: it is no best of
                // this player's, and it is not entered in the tables.
                const bool best = !GameRecord::playingBack() &&
                                  Score::Getscore() > VaultStore::GetInt(vault_key::kHighest, 0);
                if (GameOver* g = GameOverObj ? GameOverObj->GetComponent<GameOver>() : nullptr)
                    g->Show(Score::Getscore(), best);
                if (best) {
                    VaultStore::SetInt(vault_key::kCurrentScore, Score::Getscore());
                    VaultStore::Save();
                    state = State::LOADHIGHSCORESWAIT;
                } else {
                    state = State::GAMEOVER;
                }
            }
            Timer1 = now + eng::Time::SecondsToTicks(4);
            break;
        case State::GAMEOVER:
            if (now > Timer1) {
                D::logx("GAMEOVER");
                state = State::SLIDEONCONTROLS;
            }
            break;
        case State::STARTNEWGAME:
            if (continuing_) {
                RestoreGame(*continuing_);
                continuing_.reset();
                break;
            }
            StartNewGame();
            state = State::NEWWORD;
            break;
        case State::LOADHIGHSCORESWAIT:
            StartRoutine(LoadSceneHighScore("HighScoresScene"));
            state = State::IDLE;
            break;
        case State::SLIDEONCONTROLS:
            Gen::Slide(ScoreDisplay.get(), OnScreenX, kSlideSpeed);
            SlideControls();
            break;
    }
    LightOkButton();
}

void Board::LightOkButton() {
    eng::GameObject* ok = ButtonOK.get();
    auto* quad = ok ? ok->GetComponent<eng::Quad>() : nullptr;
    if (!quad) return;
    // Dimmed while a press would do nothing: the deal still being revealed, the turn
    // being scored.
    quad->color = state == State::PLAYERPLACE ? OffColour : kOkDimmed;
}

std::vector<std::string> Board::GridRows() const {
    std::vector<std::string> rows;
    rows.reserve(BoardYS);
    for (int y = BoardYS - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < BoardXS; ++x) {
            const LetterStruct* c = CellAt(x, y);
            row += (!c || c->Ch == ' ') ? '.' : c->Ch;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void Board::OnDestroyed() {
    // Gone before its end (the menu, the window closed): the game is kept to continue.
    KeepGame();
    eng::Application::RemoveSuspendHandler(suspendHandler_);
    GameRecord::AbandonGame();
    eng::Screen::KeepAwake(false);
}

// Tiles are gathered from the grid, the dealt letters and blown_, since a game can end with some
// in each. Only blown_ is emptied here; the other Tile references are not reset by this method.
void Board::DestroyOldTiles() {
    ReturnSelection(false);
    for (auto& row : Contents)
        for (auto& cell : row)
            if (cell && cell->Tile) eng::Destroy(cell->Tile.get());
    for (auto& rec : PlacedLetters)
        if (rec && rec->Tile) eng::Destroy(rec->Tile.get());
    for (auto& tile : blown_)
        if (tile) eng::Destroy(tile.get());
    blown_.clear();
}

void Board::StartNewGame() {
    LayGame(nullptr);
}

void Board::LayGame(const SavedGame* from) {
    if (GameOverObj) eng::Destroy(GameOverObj.get());
    GameOverObj.reset();
    for (auto& row : Contents)
        for (auto& cell : row)
            if (cell && cell->Bonus) eng::Destroy(cell->Bonus.get());
    // However the last game ended (a second Replay while the first was still dealing),
    // none of its tiles stays behind.
    DestroyOldTiles();
    gesture_ = Gesture::None;
    Clear();
    MoveGroupsTo({0, 0, 0});
    if (from) {
        for (std::size_t k = 0; k < from->grid.size(); ++k) {
            const int y = BoardYS - 1 - static_cast<int>(k);
            const std::string& row = from->grid[k];
            for (std::size_t x = 0; x < row.size(); ++x)
                if (row[x] != '.') PlaceWord(y, static_cast<int>(x), row.substr(x, 1));
        }
    } else {
        PlaceWordCentered(2, Dict::FindAndMarkWord(5, 13));
    }
    WinAnalInit(true);
    disty = 0;
    ControlsTarget.y = View.controlsOffY;
    distAlly = Capbottom;
    MovingOffset.y = Capbottom;
    if (from) {
        MovingOffset.y = std::clamp(from->scroll, Captop, Capbottom);
        distAlly = MovingOffset.y;
    }
    easing_ = false;
    ControlsDir = Direction::OFF;
    squares_.clear();
    if (from) {
        for (const SavedGame::Square& sq : from->squares) PlaceBonus(sq.x, sq.y, sq.resource);
    } else {
        PlaceBonuses();
    }
    MoveGroupsTo(MovingOffset);
    ShowTurnControls(true);
    Lives::LivesSetMaximum();
    if (from) Lives::LivesAdj(from->lives - Lives::LivesGet());
    Score::Setscore(from ? from->score : 0);
    VaultStore::SetInt(vault_key::kCurrentScore, 0);
    VaultStore::Save();
    kept_.reset();
    turn_ = from ? from->turn : 0;
}

void Board::ShowTurnControls(bool shown) {
    if (eng::GameObject* ok = ButtonOK.get()) ok->SetActive(shown);
    if (Pause* pause = PauseControl.get()) pause->SetAvailable(shown);
    for (const auto& part : {ScrollTrack, ScrollThumb})
        if (eng::GameObject* o = part.get()) o->SetActive(shown);
    // Showing does not bring hidden squares back.
    if (shown) return;
    // The squares that are left would peek out between the game-over controls; the next
    // game lays new ones.
    for (auto& row : Contents)
        for (auto& cell : row)
            if (cell && cell->Bonus) cell->Bonus->SetActive(false);
}

// Returns true once the controls rest on the target, or when there are none, so NEWWORDWAIT is not
// held up.
bool Board::SlideControls() {
    eng::GameObject* controls = Controls.get();
    if (!controls) return true;
    eng::Vec3 p = controls->transform().position();
    const float t = ControlsTarget.y;
    const bool off = ControlsDir == Direction::OFF;
    if ((off && p.y > t) || (!off && p.y < t)) {
        const float step = 160 * eng::Time::deltaTime();
        p.y += off ? -step : step;
        controls->transform().SetPosition(p);
        return false;
    }
    // A step may overshoot, and the next call corrects it: sliding off to -80 from -78 with a step
    // of 3.2 gives -81.2 and false, then this line sets -80 and the call returns true.
    p.y = t;
    controls->transform().SetPosition(p);
    return true;
}

// The name is taken by value so that the coroutine keeps its own copy across the wait; a reference
// could dangle by the time Load runs.
eng::Routine Board::LoadSceneHighScore(std::string scene) {
    co_await eng::WaitSeconds(5);
    eng::Scenes::Load(scene);
}
