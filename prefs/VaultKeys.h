// The keys of the sealed store (VaultStore): the figures a player could otherwise set by
// hand. Each is named here only; the text is what the store's file holds.
#pragma once

namespace vault_key {

// The score of the game just ended, when it beat kHighest, for the high-score screen to
// enter in the tables. Written by the board at game over (board/BoardTurn.cpp) and by the
// high-score test scene (highscores/ScoreTestScene.cpp); cleared to 0 when a game starts
// or ends without one (board/BoardTurn.cpp, board/BoardInput.cpp), when the menu opens
// the tables (screens/MenuScene.cpp) and once the high-score screen has taken it
// (highscores/HighScores.cpp). Read by highscores/HighScores.cpp and the page's probe.
inline constexpr char kCurrentScore[] = "CurrentScore";
// The figure entered beside kCurrentScore: written by the high-score test scene, cleared
// and read with kCurrentScore by highscores/HighScores.cpp.
inline constexpr char kCurrentScore2[] = "CurrentScore2";
// The player's best score: raised by the high-score tables (highscores/HighScoresTables.cpp);
// read by the board at game over (board/BoardTurn.cpp), for the best shown beside the
// running score (board/Score.cpp) and by the page's probe.
inline constexpr char kHighest[] = "Highest";

}  // namespace vault_key
