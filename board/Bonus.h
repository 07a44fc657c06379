// A bonus square on the grid, and the table of what each kind pays.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/object.h"

class Bonus final : public eng::Behaviour {
  public:
    enum class BonusType : std::int32_t { X2 = 0, X3 = 1, X4 = 2, P1K = 3, P10K = 4 };
    enum class AjustType : std::int32_t { ADD = 0, MULTIPLYWORD = 1 };

    struct BonusStruct {
        std::int32_t Value = 0;
        AjustType Adjust = AjustType::ADD;
        std::string_view HitResource;  // resource path of the floating label
    };

    // Indexed by BonusType.
    static constexpr std::array<BonusStruct, 5> Bonuses{{
        {2, AjustType::MULTIPLYWORD, "MultiplierX2"},
        {3, AjustType::MULTIPLYWORD, "MultiplierX3"},
        {4, AjustType::MULTIPLYWORD, "MultiplierX4"},
        {1000, AjustType::ADD, "Multiplier1000"},
        {10000, AjustType::ADD, "Multiplier10000"},
    }};

    BonusType BonusGiven = BonusType::X2;

    // The points this square adds on top of a word worth oldvalue: a multiplier pays
    // the extra multiples of the word, an adding square its fixed amount.
    std::int32_t AddBonus(std::int32_t oldvalue) const;
    // The floating label to show when this square pays; "" for an unknown kind.
    std::string_view GetHitResource() const;

  private:
    const BonusStruct* Row() const;
};

std::string_view EnumName(Bonus::BonusType t);
std::string_view EnumName(Bonus::AjustType t);
