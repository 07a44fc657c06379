// The keys of the kept game's file (prefs/SavedGame.h, "SavedGame.sealed"), each named
// here only: written and read by prefs/SavedGame.cpp alone, which the board
// (board/BoardSave.cpp) and the menu (screens/MenuScene.cpp) go through.
#pragma once

namespace saved_game_key {

// The whole file: the game, the folder it belongs to, and its recording so far.
inline constexpr char kGame[] = "game";
inline constexpr char kFolder[] = "folder";
inline constexpr char kRecording[] = "recording";
// The game: what decides its outcome, and nothing else.
inline constexpr char kRules[] = "rules";
inline constexpr char kTurn[] = "turn";
inline constexpr char kGrid[] = "grid";
inline constexpr char kSquares[] = "squares";
inline constexpr char kScore[] = "score";
inline constexpr char kLives[] = "lives";
inline constexpr char kDealt[] = "dealt";
inline constexpr char kRandom[] = "random";
inline constexpr char kFuse[] = "fuse";
inline constexpr char kScroll[] = "scroll";
inline constexpr char kPressedOk[] = "ok";
inline constexpr char kPlaced[] = "placed";
// A bonus square's or a placed letter's place, a placed letter's slot in the frame, a
// square's kind.
inline constexpr char kX[] = "x";
inline constexpr char kY[] = "y";
inline constexpr char kSlot[] = "slot";
inline constexpr char kResource[] = "kind";

}  // namespace saved_game_key
