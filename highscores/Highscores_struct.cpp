/*
 * Sets each score together with its text: 1234 becomes "00001234", and longer numbers keep their
 * digits.
 */
#include "highscores/Highscores_struct.h"

#include "glue/Format.h"

void Highscores_struct::SetScore(std::int32_t value) {
    Score = value;
    ScoreTxt = Format("{0:00000000}", value);
}

void Highscores_struct::SetScore2(std::int32_t value) {
    Score2 = value;
    ScoreTxt2 = Format("{0:00000000}", value);
}
