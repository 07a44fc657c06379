/*
 * Turns a square's kind into points and a label through its row in the Bonuses table. AddBonus and
 * GetHitResource both rely on Row for the range check, and answer 0 or an empty path when it finds
 * none.
 */
#include "board/Bonus.h"

#include "glue/D.h"

const Bonus::BonusStruct* Bonus::Row() const {
    // A negative kind becomes a huge index, so the single comparison below rejects it too.
    const auto idx = static_cast<std::size_t>(BonusGiven);
    if (idx >= Bonuses.size()) {
        D::logx("Bonus: unknown bonus kind {0}", static_cast<std::int32_t>(BonusGiven));
        return nullptr;
    }
    return &Bonuses[idx];
}

std::int32_t Bonus::AddBonus(std::int32_t oldvalue) const {
    const BonusStruct* r = Row();
    if (!r) return 0;
    // X3 on a 30-point word gives 30 * 3 - 30 = 60, making 90 with the word itself.
    if (r->Adjust == AjustType::MULTIPLYWORD) return oldvalue * r->Value - oldvalue;
    return r->Value;
}

std::string_view Bonus::GetHitResource() const {
    const BonusStruct* r = Row();
    return r ? r->HitResource : std::string_view{};
}

std::string_view EnumName(Bonus::BonusType t) {
    switch (t) {
        case Bonus::BonusType::X2:
            return "X2";
        case Bonus::BonusType::X3:
            return "X3";
        case Bonus::BonusType::X4:
            return "X4";
        case Bonus::BonusType::P1K:
            return "P1K";
        case Bonus::BonusType::P10K:
            return "P10K";
    }
    return "?";
}

std::string_view EnumName(Bonus::AjustType t) {
    switch (t) {
        case Bonus::AjustType::ADD:
            return "ADD";
        case Bonus::AjustType::MULTIPLYWORD:
            return "MULTIPLYWORD";
    }
    return "?";
}
