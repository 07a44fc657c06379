// The board's pointer handling: pick up, drag and drop dealt letters, scroll the grid in
// the right-hand strip, and the OK, Replay, Scores and Menu buttons.
#include <cmath>

#include "board/Board.h"
#include "board/Letter.h"
#include "board/Spark.h"
#include "glue/Gen.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "prefs/VaultStore.h"

namespace {

constexpr int kTileLayer = 9;
constexpr float kPickDistance = 200;

// Truncation toward zero, as the cell tests want (so -0.5 is column 0).
int Truncate(float v) {
    return static_cast<int>(v);
}

}  // namespace

void Board::ProcessInputs() {
    const eng::Vec2 P = Gen::cursor[0];
    const bool pressed = Gen::presseddown[0];
    const bool released = Gen::pressedup[0];
    const bool held = Gen::down > 0;

    if (pressed) {
        StartFinger = P;
        eng::RaycastHit hit;
        eng::Camera* camera = eng::Camera::main();
        if (camera && eng::Physics::Raycast(camera->ScreenPointToRay(P), hit, kPickDistance)) {
            eng::GameObject* obj = hit.gameObject();
            if (obj->layer == kTileLayer) {
                const eng::Vec3 p = obj->transform().position();
                const int col = Truncate((p.x - 32) * 0.015625f);
                const int row = Truncate((p.y - (MovingOffset.y + 32)) * 0.015625f);
                LetterStruct* cell = CellAt(col, row);
                if (!cell) {
                    liftedFromGrid_ = false;
                    SelectedObj = obj;
                    StartPos = p;
                    Play(SFXPickup);
                } else if (cell->Locked) {
                    Play(SFXLocked);
                } else {
                    liftedFromGrid_ = true;
                    SelectedObj = obj;
                    StartPosX = col;
                    StartPosY = row;
                    StartposTile = cell->Tile;
                    StartPos = p;
                    StartposCh = cell->Ch;
                    cell->Ch = ' ';
                    cell->Tile.reset();
                    Play(SFXPickup);
                }
            } else if (obj->name == "Scores") {
                ControlsTarget.y = -80;
                ControlsDir = Direction::OFF;
                state = State::GAMEOVER;
                VaultStore::SetInt("CurrentScore", 0);
                VaultStore::Save();
                StartRoutine(LoadScene("HighScoresScene"));
            } else if (obj->name == "Replay") {
                ControlsTarget.y = -80;
                ControlsDir = Direction::OFF;
                state = State::STARTNEWGAME;
            } else if (obj->name == "ButtonOK") {
                if (state == State::PLAYERPLACE) {
                    if (Spark* fuse = Fuse()) fuse->StopBombTime();
                    WinAnalysis();
                    state = State::SLIDEONSCORE;
                }
            } else if (obj->name == "Menu") {
                StartRoutine(LoadScene("MenuScene"));
            }
        }
    }

    eng::GameObject* selected = SelectedObj.get();
    if (!selected) {
        if (held) {
            if (P.x / Gen::RatioX > 900) {
                disty = P.y - StartFinger.y;
                EndFinger = P;
                MovingOffset.y = disty + distAlly;
                if (MovingOffset.y > Capbottom || MovingOffset.y < Captop) {
                    const float limit = MovingOffset.y > Capbottom ? Capbottom : Captop;
                    MovingOffset.y = limit;
                    disty = 0;
                    distAlly = limit;
                }
                MoveGroupsTo(MovingOffset);
            }
        } else if (released) {
            // The gesture's distance becomes part of the scroll position once; without
            // the reset a later tap anywhere would add it again.
            distAlly += disty;
            disty = 0;
        }
        return;
    }

    if (held)
        selected->transform().SetPosition({P.x / Gen::RatioX - 32, P.y / Gen::RatioY - 32, 100});

    if (!released) return;
    const eng::Vec3 p = selected->transform().position();
    const int col = Truncate(p.x * 0.015625f);
    const int row = Truncate((p.y - MovingOffset.y) * 0.015625f);
    LetterStruct* cell = CellAt(col, row);
    if (cell && !cell->Tile) {
        if (auto* letter = selected->GetComponent<Letter>(); letter && !letter->Moved) {
            letter->Moved = true;
            if (--ToPlaceCount <= 0) {
                if (WordframeLine) WordframeLine->SetActive(false);
                if (ButtonOK)
                    if (auto* r = ButtonOK->GetComponent<eng::Renderer>()) r->enabled = true;
            }
        }
        selected->transform().SetPosition({static_cast<float>(64 * col + 32),
                                           static_cast<float>(64 * row + 32) + MovingOffset.y,
                                           160});
        cell->Ch = selected->name.empty() ? ' ' : selected->name[0];
        cell->Tile = selected;
        if (LockedLettersObj) selected->transform().SetParent(&LockedLettersObj->transform(), true);
        for (auto& rec : PlacedLetters)
            if (rec && rec->Tile == selected) {
                rec->X = col;
                rec->Y = row;
                break;
            }
        if (auto* sprite = selected->GetComponent<eng::Sprite>()) sprite->color = PlacedColour;
        SelectedObj.reset();
        Play(SFXPutdown);
    } else {
        selected->transform().SetPosition(StartPos);
        if (LetterStruct* from = CellAt(StartPosX, StartPosY); from && liftedFromGrid_) {
            from->Tile = StartposTile;
            from->Ch = StartposCh;
        }
        SelectedObj.reset();
        Play(SFXLocked);
    }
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
}
