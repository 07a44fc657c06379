// The game in progress, kept sealed in the data folder so that a game survives the
// window closing, the page being hidden or reloaded, or the process being killed; the
// menu offers Continue while one is kept.
//
// The board writes it (board/BoardSave.cpp) when a turn is dealt, when OK is pressed (with the
// letters placed), every few seconds of fuse while placing, and when the game scene goes away or
// the app is suspended; it removes it at game over. The menu (screens/MenuScene.cpp) reads whether
// one is kept, asks for it to be continued, or drops it when Play starts a new game.
//
// Restoring it never gives a better position than staying: it holds the turn's deal and
// the random source's state after it, so quitting redraws nothing, and once OK has been
// pressed it holds the placement, so the turn is scored again as it was.
//
// Main thread only; one copy of the game uses a data folder at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/random.h"

struct SavedGame {
    // What a kept game is checked against; the board holds them to its own figures.
    static constexpr int kColumns = 15;
    static constexpr int kRows = 31;
    static constexpr int kMaxDealt = 16;
    static constexpr int kMaxLives = 20;
    static constexpr float kFuseSeconds = 90;

    struct Square {
        int x = 0;
        int y = 0;
        std::string resource;  // the bonus prefab: "X2", "X3", "X4", "P1000", "P10000"
    };
    struct Placed {
        int slot = 0;  // the dealt letter's place in the frame
        int x = 0;
        int y = 0;
    };

    int rules = 0;                  // the game's rules version it was saved under
    int turn = 0;                   // turns dealt in this game, this one included
    std::vector<std::string> grid;  // the locked letters, top row first, '.' for none
    std::vector<Square> squares;
    int score = 0;
    int lives = 0;
    std::string dealt;  // the letters in the frame, in their order
    eng::Random::SourceState random{};
    float fuseLeft = 0;  // seconds
    float scroll = 0;    // the board's scroll position (MovingOffset.y)
    // Set once OK was pressed: the letters placed, scored again on restore.
    bool pressedOk = false;
    std::vector<Placed> placed;
    // The game's recording so far (GameRecord), opaque here; empty for none.
    std::vector<std::uint8_t> recording;

    // The part that decides the game's outcome, as text: the same bytes wherever the
    // same game is saved (no clock, device or path in it).
    std::string GamePart() const;
};

namespace saved_game {

// The file's name in the data folder and the kind its seal names.
inline constexpr char kFileName[] = "SavedGame.sealed";
inline constexpr char kKind[] = "glyphery game in progress 1";

std::string Path();

// Seals and writes it; a failure is logged and leaves the file that was there.
void Write(const SavedGame& game);
// The kept game, checked whole; none when there is none, or (with a log line
// "Saved game ignored: PATH (WHY)") when it is damaged, sealed on another device or by
// another build, carried from another data folder, of another rules version or not a
// position the game can be in. The file is left as it was.
std::optional<SavedGame> Read();
// The file goes (Play, game over).
void Drop();

// The menu's Continue: the next game scene restores the kept game (read from the file
// then) instead of dealing a new one.
void ContinueNext();
// The same with a game already in hand, unread (a recording's replay restores the game
// it has itself played to the point where the player continued).
void ContinueWith(SavedGame game);
// Taken once, by the next game scene's board: the game to restore, or none (none asked
// for, or the file refused).
std::optional<SavedGame> TakeContinue();

// Text and back, for the file and the tests; false with *why for what is refused.
std::string Encode(const SavedGame& game);
bool Decode(const std::string& text, SavedGame& out, std::string* why);

}  // namespace saved_game
