// The plain preference store's keys of the two high-score tables: "<rank><suffix>", the
// rank 0 to HighScores::MAXENTRIES - 1. Written and read by highscores/HighScoresTables.cpp
// (and the local best's name and score by the page's probe).
#pragma once

namespace score_table_key {

inline constexpr char kLocalScore[] = "LScore";
inline constexpr char kLocalName[] = "LScoreName";
inline constexpr char kGlobalScore[] = "GScore";
inline constexpr char kGlobalName[] = "GScoreName";

}  // namespace score_table_key
