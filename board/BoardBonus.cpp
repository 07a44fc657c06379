// The 22 bonus squares: where they lie, and what a word covering one earns.
#include "board/Board.h"
#include "board/Bonus.h"
#include "platform/scene.h"

// Fills the Bonus field of grid cells from a fixed table, and later turns the value of a found
// word into the extra points of a square it covers. That field is the only link between the two
// halves: the lookup reads it through the word's own cell pointers, so a word scored before the
// squares are placed earns nothing here.
void Board::PlaceBonuses() {
    struct Square {
        int x, y;
        const char* resource;
    };
    static constexpr Square kSquares[] = {
        {0, 0, "X2"},      {7, 0, "X2"},      {14, 0, "X2"},     {0, 7, "X2"},
        {7, 7, "X2"},      {14, 7, "X2"},     {0, 14, "X3"},     {7, 14, "X3"},
        {14, 14, "X3"},    {0, 21, "X4"},     {4, 21, "X4"},     {10, 21, "X4"},
        {14, 21, "X4"},    {4, 28, "P1000"},  {7, 26, "P1000"},  {10, 28, "P1000"},
        {0, 30, "P10000"}, {5, 30, "P10000"}, {9, 30, "P10000"}, {14, 30, "P10000"},
        {5, 18, "P1000"},  {9, 18, "P1000"},
    };
    for (const Square& s : kSquares) PlaceBonus(s.x, s.y, s.resource);
}

void Board::PlaceBonus(int x, int y, std::string_view bonusresource) {
    LetterStruct* cell = CellAt(x, y);
    if (!cell) return;
    eng::GameObject* square =
        eng::Resources::Instantiate(bonusresource,
                                    {static_cast<float>(CellLeft(x) + HalfCellX),
                                     static_cast<float>(CellBottom(y) + HalfCellY), 200},
                                    eng::Quat::Identity());
    if (!square) return;
    cell->Bonus = square;
    squares_.push_back({x, y, std::string(bonusresource)});
    if (LockedLettersObj) square->transform().SetParent(&LockedLettersObj->transform(), true);
    square->transform().localScale = {1, 1, 1};
}

int Board::FindBonus(int idx) {
    if (idx < 0 || idx >= MaxPlacedWords) return 0;
    const WordStruct& w = PlacedWords[static_cast<std::size_t>(idx)];
    const int oldvalue = w.Value;
    for (const LetterStruct* c : w.Letters) {
        if (!c->Bonus) continue;
        const auto* square = c->Bonus->GetComponent<::Bonus>();
        if (!square) return 0;
        const int result = square->AddBonus(oldvalue);
        eng::Resources::Instantiate(
            square->GetHitResource(),
            {static_cast<float>(CellLeft(c->X) + HalfCellX),
             static_cast<float>(CellBottom(c->Y) + HalfCellY) + MovingOffset.y, -5},
            eng::Quat::Identity());
        return result;
    }
    return 0;
}
