// Word scanning and scoring: which runs are new words, their values, and the flashing
// that presents them one by one.
#include "board/Board.h"
#include "board/BonusPanel.h"
#include "board/Dict.h"
#include "board/WinPanel.h"
#include "board/WordPoints.h"
#include "glue/GameRecord.h"
#include "glue/Gen.h"
#include "glue/Vibration.h"
#include "platform/random.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/time.h"

// A line (a column read top to bottom, or a row read left to right) is scanned from its
// start: the first candidate run that is too short or touches no locked letter ends the
// line; one the dictionary rejects is skipped.
template <class Read>
void Board::ScanLine(Read read, int length) {
    // An accepted run has its letters locked by RecordWord, so the rest of it is passed over here;
    // a rejected run is met again from each of its other unlocked letters.
    for (int i = 0; i < length; ++i) {
        const LetterStruct* cell = read(i);
        if (cell->Ch == ' ' || cell->Locked) continue;
        // The run starts after the nearest blank before the new letter, so locked letters ahead of
        // it count: with CAT locked and a new S at index 3, start walks back to 0 and the run
        // reads CATS.
        int start = i;
        while (start > 0 && read(start - 1)->Ch != ' ') --start;
        int count = 0;
        bool anyLocked = false;
        scratch_.clear();
        for (int k = start; k < length && read(k)->Ch != ' '; ++k) {
            LetterStruct* c = read(k);
            run_[static_cast<std::size_t>(count++)] = c;
            scratch_ += c->Ch;
            anyLocked = anyLocked || c->Locked;
        }
        if (count < 3 || !anyLocked) return;
        if (!Dict::FindWord(scratch_)) continue;
        RecordWord(count, run_.data(), scratch_);
    }
}

void Board::RecordWord(int count, LetterStruct* const* cells, std::string_view text) {
    if (PlacedWordCount >= MaxPlacedWords) return;  // a turn cannot find more than 14
    WordStruct& w = PlacedWords[static_cast<std::size_t>(PlacedWordCount)];
    w.Letters.clear();
    w.Value = 0;
    const int dealt =
        std::min(static_cast<int>(NewWord.size()), static_cast<int>(MaxPlacedLetters));
    for (int k = 0; k < count; ++k) {
        LetterStruct* c = cells[k];
        c->Locked = true;
        const int idx = c->Ch - 'A';
        w.Value += (idx >= 0 && idx < 26) ? Pointlist[static_cast<std::size_t>(idx)] : 0;
        w.Letters.push_back(c);
        // The dealt record of the same letter is locked too. Records are matched by tile, not by
        // character, so two equal letters are not confused, and a record without a tile never
        // matches.
        for (int d = 0; d < dealt; ++d) {
            LetterStruct& rec = *PlacedLetters[static_cast<std::size_t>(d)];
            if (rec.Tile && rec.Tile == c->Tile) {
                rec.Locked = true;
                break;
            }
        }
    }
    w.Word.assign(text);
    ++PlacedWordCount;
}

void Board::ScanWordsDown() {
    for (int x = 0; x < BoardXS; ++x)
        ScanLine([this, x](int k) { return CellAt(x, BoardYS - 1 - k); }, BoardYS);
}

void Board::ScanWordsAcross() {
    for (int y = 0; y < BoardYS; ++y) ScanLine([this, y](int k) { return CellAt(k, y); }, BoardXS);
}

void Board::WinAnalysis() {
    ResetWordsFound(false);
    ScanWordsDown();
    ScanWordsAcross();
    for (int i = 0; i < PlacedWordCount && i < MaxPlacedWords; ++i) {
        const WordStruct& w = PlacedWords[static_cast<std::size_t>(i)];
        GameRecord::WordScored(w.Word, w.Value);
    }
    PlacedWordIdx = 0;
    PlacedWordFCnt = 12;
    PlacedWordFTog = false;
    PlacedWordSFX = true;
    PlacedWordFTime = eng::Time::ticks();
    if (ScoreDisplay) Gen::SlideInit(ScoreDisplay.get(), OffScreenX);
    if (WinDisplay) Gen::SlideInit(WinDisplay.get(), OffScreenX);
    Play(SFXScoreOn);
    BonusPanel::BonusSet(0);
}

bool Board::HighlightWords() {
    if (PlacedWordIdx >= PlacedWordCount) return true;
    const std::int64_t now = eng::Time::ticks();
    if (PlacedWordSFX) {
        const int n = std::min(3, static_cast<int>(SFXWin.size()));
        if (n > 0) Play(SFXWin[static_cast<std::size_t>(eng::Random::Range(0, n))]);
        Vibration::Buzz(Vibration::kWordMs);
        PlacedWordSFX = false;
        WinPanel::WinAdj(PlacedWords[static_cast<std::size_t>(PlacedWordIdx)].Value);
        ShowWordPoints(PlacedWordIdx);
        BonusPanel::BonusAdj(FindBonus(PlacedWordIdx));
    }
    if (now >= PlacedWordFTime) {
        LightWord(PlacedWordIdx, PlacedWordFTog ? OffColour : OnColour);
        PlacedWordFTog = !PlacedWordFTog;
        PlacedWordFTime = now + eng::Time::SecondsToTicks(0.1);
        PlacedWordFCnt -= 1;
    }
    if (PlacedWordFCnt <= 0) {
        ++PlacedWordIdx;
        PlacedWordSFX = true;
        PlacedWordFTime = now;
        PlacedWordFCnt = 12;
        PlacedWordFTog = false;
    }
    return false;
}

void Board::ShowWordPoints(int idx) {
    const WordStruct& w = PlacedWords[static_cast<std::size_t>(idx)];
    if (w.Letters.empty() || !LockedLettersObject) return;
    float x = 0, y = 0;
    for (const LetterStruct* c : w.Letters) {
        x += static_cast<float>(BLOCKXS * c->X + BORDER + HalfCellX);
        y += static_cast<float>(BLOCKYS * c->Y + BORDER + HalfCellY);
    }
    const auto n = static_cast<float>(w.Letters.size());
    // In front of the tiles, and scrolling with the board it belongs to.
    eng::GameObject* o = eng::CreateGameObject("WordPoints", &LockedLettersObject->transform());
    o->transform().localPosition = {x / n, y / n + HalfCellY, -4};
    auto* label = o->AddComponent<eng::TextLabel>();
    label->text = "+" + std::to_string(w.Value);
    label->size = 40;
    label->bold = true;
    label->color = kWordPointsColour;
    label->Commit();
    o->AddComponent<WordPoints>();
}

void Board::LightWord(int idx, eng::Color colour) {
    if (idx < 0 || idx >= MaxPlacedWords) return;
    for (LetterStruct* c : PlacedWords[static_cast<std::size_t>(idx)].Letters)
        if (c->Tile)
            if (auto* sprite = c->Tile->GetComponent<eng::Sprite>()) sprite->color = colour;
}
