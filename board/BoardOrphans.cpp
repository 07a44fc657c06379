// Orphans, the point transfers between the counters, and the explosion at game over.
#include <functional>

#include "board/Board.h"
#include "board/BonusPanel.h"
#include "board/Lives.h"
#include "board/Score.h"
#include "board/WinPanel.h"
#include "glue/Gen.h"
#include "glue/Vibration.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/time.h"

bool Board::OrphenAnalysis() {
    bool any = false;
    const int length =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int i = 0; i < length; ++i) {
        LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(i)];
        // A letter left off the board is an orphan, and so is an unlocked one on it:
        // its cell keeps the letter until the tile breaks (HighlightOrphens), so the grid
        // never holds a tile whose cell says it is empty.
        if (rec.X != -1 && rec.Locked) continue;
        rec.Orphen = true;
        PlacedWordIdx = i;
        any = true;
    }
    if (any) {
        PlacedWordFTime = eng::Time::ticks();
        PlacedWordFCnt = 4;
        PlacedWordFTog = false;
        PlacedWordSFX = true;
        return true;
    }
    // A deal without letters (a word list with nothing to deal) earns nothing.
    if (length == 0) return false;
    BonusPanel::BonusAdj(1000);
    if (BonusDisplay) Gen::SlideInit(BonusDisplay.get(), OffScreenX);
    Play(SFXScoreOn);
    return false;
}

bool Board::HighlightOrphens() {
    if (PlacedWordIdx < 0) return true;
    const std::int64_t now = eng::Time::ticks();
    LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(PlacedWordIdx)];
    if (PlacedWordSFX) {
        Play(SFXLose);
        Vibration::Buzz(Vibration::kOrphanMs);
        PlacedWordSFX = false;
    }
    if (now >= PlacedWordFTime) {
        if (rec.Tile)
            if (auto* sprite = rec.Tile->GetComponent<eng::Sprite>())
                sprite->color = PlacedWordFTog ? OffColour : BadColour;
        PlacedWordFTog = !PlacedWordFTog;
        PlacedWordFTime = now + eng::Time::SecondsToTicks(0.1);
        PlacedWordFCnt -= 1;
    }
    if (PlacedWordFCnt <= 0) {
        if (LetterStruct* cell = CellAt(rec.X, rec.Y); cell && cell->Tile == rec.Tile) {
            cell->Ch = ' ';
            cell->Tile.reset();
        }
        if (eng::GameObject* tile = rec.Tile.get()) {
            const eng::Vec3 p = tile->transform().position();
            eng::Resources::Instantiate("HeartBreak", {p.x + HalfCellX, p.y + HalfCellY, -10},
                                        eng::Quat::Identity());
            eng::Destroy(tile);
        }
        int next = PlacedWordIdx - 1;
        while (next >= 0 && !PlacedLetters[static_cast<std::size_t>(next)]->Orphen) --next;
        PlacedWordIdx = next;
        PlacedWordSFX = true;
        PlacedWordFTog = false;
        PlacedWordFTime = now;
        PlacedWordFCnt = 4;
        Lives::LivesAdj(-1);
    }
    return false;
}

namespace {

// One counted step of points from one counter into the next.
template <class Get, class Take, class Give>
bool Transfer(std::int64_t& timer, Get get, Take take, Give give,
              const std::function<void(bool)>& sound) {
    const std::int64_t now = eng::Time::ticks();
    if (now < timer) return false;
    const int v = get();
    if (v <= 0) return true;
    // Larger totals drain in larger steps: 230 goes down by 50 once, by 20 seven times to 40, then
    // by 10 four times to 0.
    const int step = v >= 200 ? 50 : v >= 50 ? 20 : 10;
    const int left = take(-step);
    give(step);
    sound(false);
    if (left <= 0) {
        // Emptying the counter still returns false. The one-second wait lets the final sound and
        // totals stand, and the first call after it finds nothing left and reports completion.
        timer = now + eng::Time::SecondsToTicks(1);
        sound(true);
    } else {
        timer = now + eng::Time::SecondsToTicks(0.07);
    }
    return false;
}

}  // namespace

// Runs before WinTransfer in the chain, since the points it moves land in the counter which that
// one empties.
bool Board::BonusTransfer() {
    return Transfer(
        Timer1, [] { return BonusPanel::BonusGet(); },
        [](int a) { return BonusPanel::BonusAdj(a); }, [](int a) { WinPanel::WinAdj(a); },
        [this](bool done) { Play(done ? SFXScoreDone : SFXTxfer); });
}

bool Board::WinTransfer() {
    return Transfer(
        Timer1, [] { return WinPanel::WinGet(); }, [](int a) { return WinPanel::WinAdj(a); },
        [](int a) { Score::ScoreAdj(a); },
        [this](bool done) { Play(done ? SFXScoreDone : SFXTxfer); });
}

void Board::GiveExplosion(eng::GameObject& tile) {
    auto* body = tile.GetComponent<eng::Rigidbody>();
    if (!body) body = tile.AddComponent<eng::Rigidbody>();
    // The body also marks the tile as already blown, which ExplodeGrid checks before pushing one.
    body->AddExplosionForce(50000, {512, 0, 0}, 0, 0);
    body->constraints = eng::kFreezePositionZ | eng::kFreezeRotationX;
    eng::Destroy(&tile, 3);
    blown_.emplace_back(&tile);
}

void Board::ExplodeGrid() {
    for (int y = 0; y < BoardYS; ++y)
        for (int x = 0; x < BoardXS; ++x) {
            LetterStruct* cell = CellAt(x, y);
            if (!cell) continue;
            // Every tile lying on the grid goes, and the grid is left empty: what flies
            // is no longer on the board.
            if (cell->Tile && !cell->Tile->GetComponent<eng::Rigidbody>())
                GiveExplosion(*cell->Tile);
            cell->Ch = ' ';
            cell->Tile.reset();
            cell->Locked = false;
        }
    for (auto& rec : PlacedLetters) {
        if (!rec || !rec->Tile) continue;
        eng::GameObject& tile = *rec->Tile;
        if (!tile.GetComponent<eng::Rigidbody>()) GiveExplosion(tile);
    }
    if (WordframeLine) WordframeLine->SetActive(false);
    Play(SFXBang);
    if (eng::GameObject* bang = eng::Resources::Instantiate("Explosion"))
        bang->transform().SetPosition(View.explosionAt);
}
