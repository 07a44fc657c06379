// One entry of a high-score table: a plain value, copied on assignment. The score texts
// follow the numbers because every change of a score goes through SetScore/SetScore2.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math.h"
#include "platform/object.h"

struct Highscores_struct {
    std::string UserName;
    std::int32_t Score = 0;
    std::int32_t Score2 = 0;
    std::string ScoreTxt;
    std::string ScoreTxt2;

    // The value, and its text padded with leading zeros to at least eight digits.
    void SetScore(std::int32_t value);
    void SetScore2(std::int32_t value);
};

// One key of the on-screen keyboard: the name of the key's object in the scene and the
// character it types.
struct key_struct {
    std::int32_t Index = 0;
    eng::Ref<eng::GameObject> game_object;  // never filled: keys are found by name
    std::string name_txt;
    char16_t character = u' ';
    eng::Vec3 Startpos{};
};
