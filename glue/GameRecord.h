// The record of the game being played: the recording that proves its score and the
// words it found. The board starts it in a game scene's first frame and ends it at game
// over; the high-score screen's post carries the finished recording.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recording.h"

namespace GameRecord {

// The game's rules version, carried by every recording. Bump it with any change that
// could make an old recording play out differently: scoring, dealing or the opening
// word, the fuse, the turn's timing and slides, the board's input or layout in the
// game scene, the word list or the exclusions, the random source, the engine's clock
// or frame order. The score service verifies only the versions its game program has.
inline constexpr std::uint16_t kRulesVersion = 1;
// The word lists these rules were made with (SHA-256 of assets/dictionary.txt and
// assets/deal-exclusions.txt): a test holds the files to them, so a new list comes with
// a new rules version.
inline constexpr char kRulesDictionary[] =
    "4aea1ca524976927fe849e4f28470eae69414c38ca3de66fd4166773a24d6a18";
inline constexpr char kRulesExclusions[] =
    "1a4d7e23883e6b7a63f1a689dbc77222a03b7e50eeaa157810ca93930b485c70";

struct Word {
    std::string text;
    int value = 0;
};

struct Game {
    bool over = false;  // reached game over
    int score = 0;
    std::int64_t frames = 0;
    std::vector<Word> words;
    std::vector<std::string> grid;        // at game over, top row first; '.' for an empty cell
    std::vector<std::uint8_t> recording;  // the file; empty for a game played back
};

// A game scene's first frame: takes a fresh seed for the game (or the one of the
// recording being played back), seeds the random source with it and starts recording.
void StartGame();
void WordScored(std::string_view text, int value);
// Game over: stops the recording and keeps the game as the last one finished.
void EndGame(int score, std::vector<std::string> grid);
// The game scene went away before its game ended: nothing of it is kept.
void AbandonGame();

// The game in progress, or the last one finished.
const Game& current();

// The last finished game's recording as the post's field carries it (base64url),
// when that game made this score; empty otherwise.
std::string ReplayFieldFor(int score);

// A saved game's part of the recording: the recording so far, as a file (a few KB),
// for the save to keep beside the game. Empty when nothing is being recorded.
std::vector<std::uint8_t> SaveState();
// Continue, in the frame the saved game is taken up (instead of StartGame): the
// recording goes on from the saved one, and this frame carries the resume mark with
// the digest of `gamePart`, the save's game part the board goes on from, and where
// the pointers rest. False, recording nothing for this game (its post then carries no
// replay), when the saved recording cannot be read or is of other rules. Playing back,
// it takes the pointers the mark carried and records nothing.
bool ResumeGame(std::span<const std::uint8_t> saved, std::string_view gamePart);
// What the resume mark carries of a save's game part.
std::array<std::uint8_t, 32> ResumeDigest(std::string_view gamePart);

// The replay's side of a continued game: before a frame with a resume mark is played,
// ResumeHere calls the handler, which puts the game as Continue would take it up from
// the board's own save and returns that save's game part ("" for none); the digest
// must be the mark's. Then it asks for a fresh game scene, which stands after one more
// frame (the caller runs it with no input and no time) and takes the marked frame.
// False, with the reason, when the recording's continued game is not its own.
void SetResumeHandler(std::string (*handler)());
bool ResumeHere(const eng::RecordedFrame& marked, std::string* why);

// Playing a recording back: the next StartGame takes its seed and pointers instead of
// fresh ones, and records nothing.
void PlayBack(const eng::RecordingHeader& header);
bool playingBack();

// The first game's seed; each later game's follows from the one before. Unset, every
// game's seed is drawn from the random source.
void SeedGames(std::uint64_t firstSeed);

// Every finished game's recording is also written to this file (empty: none).
void SetRecordFile(std::string path);

// Back to a fresh process's state (tests).
void Reset();

}  // namespace GameRecord
