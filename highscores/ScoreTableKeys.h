// The plain preference store's keys of the two high-score tables: "<rank><suffix>", the
// rank 0 to HighScores::MAXENTRIES - 1, one suffix for a row's score and one for its name.
// Written and read by highscores/HighScoresTables.cpp (and the local best's row by the
// page's probe).
#pragma once

struct ScoreTableKeys {
    const char* score;
    const char* name;
};

inline constexpr ScoreTableKeys kLocalTableKeys{"LScore", "LScoreName"};
inline constexpr ScoreTableKeys kGlobalTableKeys{"GScore", "GScoreName"};
