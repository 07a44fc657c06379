// The game scene's controller: the letter grid, the dealt word, the words found when a
// turn is scored, the objects that show them, and the turn state machine.
//
// Row 0 is the bottom row; column 0 the left column. Cells are 64 units square with the
// grid's lower-left corner at (32, 32) from the board offset MovingOffset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/lines.h"
#include "platform/material.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/sprites.h"
#include "prefs/SavedGame.h"

class Pause;
class Spark;

class Board final : public eng::Behaviour {
  public:
    static constexpr int BoardXS = 15;
    static constexpr int BoardYS = 31;
    static constexpr int BLOCKXS = 64;
    static constexpr int BLOCKYS = 64;
    static constexpr int BORDER = 32;
    // A cell's lower-left corner in board units (the board's own offset MovingOffset not
    // included); a tile is placed by it, a bonus square by the cell's middle.
    static constexpr int CellLeft(int column) { return BORDER + BLOCKXS * column; }
    static constexpr int CellBottom(int row) { return BORDER + BLOCKYS * row; }
    // Half a cell: from a cell's corner to its middle.
    static constexpr int HalfCellX = BLOCKXS / 2;
    static constexpr int HalfCellY = BLOCKYS / 2;
    static constexpr int MaxPlacedLetters = 16;
    static constexpr int MaxPlacedWords = 16;
    static constexpr int VericalLineCount = 16;
    static constexpr int HorizontalLineCount = 32;

    enum class State {
        IDLE = 0,
        NEWWORD = 1,
        NEWWORDWAIT = 2,
        PLAYERPLACE = 3,
        SLIDEONSCORE = 4,
        HIGHLIGHTWORDSPAUSE = 5,
        HIGHLIGHTWORDS = 6,
        HIGHLIGHTORPHENS = 7,
        PAYFULLWORDBONUS = 8,
        TRANSFERWIN = 9,
        SLIDEOFFSCORE = 10,
        GAMEOVERINIT = 11,
        GAMEOVER = 12,
        STARTNEWGAME = 13,
        LOADHIGHSCORESWAIT = 14,
        SLIDEONCONTROLS = 15,
    };
    enum class Direction { ON = 0, OFF = 1 };

    // A grid cell, or a dealt letter.
    class LetterStruct {
      public:
        bool Locked = false;
        int X = 0;
        int Y = 0;
        char Ch = ' ';
        char TmpCh = '@';
        bool Orphen = false;
        eng::Ref<eng::GameObject> Tile;
        eng::Ref<eng::GameObject> Bonus;
    };

    // A word found this turn: its cells in reading order, its text and its value.
    struct WordStruct {
        std::vector<LetterStruct*> Letters;
        std::string Word;
        int Value = 0;
    };

    // Where the board lies on the screen and how big its pieces are drawn, for the
    // screen's shape: the scene's layout sets it (SetView) and the board keeps to it.
    // World units are the grid's (64 a cell); y up. The defaults are the classic layout.
    struct BoardView {
        // The world point at the screen's bottom-left corner, and reference units per
        // world unit: a pointer at P screen pixels is at origin + P / (ratio * zoom).
        eng::Vec2 origin{0, 0};
        float zoom = 1;
        // The world rectangle (y up) in which the board is in view: a letter dropped
        // there can be seen and touched again (the HUD areas aside).
        eng::Rect area{0, 0, 1024, 768};
        // Right of this world x a touch that begins on no letter scrolls the board.
        float stripX = 900;
        // The word frame: the x its middle lies on, the y of its bottom, and the size of
        // a dealt tile in it, in cells.
        float frameMidX = 512;
        float wordframeY = 672;
        float dealtScale = 1;
        // How far above the finger a dragged letter's middle is drawn (world units); the
        // letter drops into the cell under its middle.
        float lift = 0;
        float capTop = -1390;
        float capBottom = 0;
        // The sliding score panels' x when shown and when away, and the game-over
        // controls' y when out and when away.
        float panelOnX = 896;  // the score panel's; the words' and the bonus's below
        float winOnX = 896;
        float bonusOnX = 896;
        float panelOffX = 1152;
        float controlsOnY = 80;
        float controlsOffY = -80;
        // Where the game-over display and the explosion appear.
        eng::Vec3 gameOverAt{512, 420, 10};
        eng::Vec3 explosionAt{512, 200, -20};
    };

    Board();

    // ---- state ------------------------------------------------------------------------
    State state = State::IDLE;
    std::array<std::array<std::unique_ptr<LetterStruct>, BoardXS>, BoardYS>
        Contents;  // [row][column]
    std::array<std::unique_ptr<LetterStruct>, MaxPlacedLetters> PlacedLetters;
    std::array<WordStruct, MaxPlacedWords> PlacedWords;
    int PlacedWordCount = 0;
    int PlacedWordIdx = 0;
    std::int64_t PlacedWordFTime = 0;  // game clock ticks (eng::Time::ticks)
    float PlacedWordFCnt = 0;
    bool PlacedWordFTog = false;
    bool PlacedWordSFX = false;
    eng::Color OnColour{0, 1, 0, 1};
    eng::Color OffColour{1, 1, 1, 1};
    // OK while a press would do nothing.
    static constexpr eng::Color kOkDimmed{0.55f, 0.55f, 0.6f, 0.6f};
    // A neutral sand for a letter placed this turn: green is for a word that locked.
    eng::Color PlacedColour{1, 0.85f, 0.62f, 1};
    eng::Color BadColour{1, 0, 0, 1};
    std::array<int, 27> Pointlist{};
    std::string NewWord;
    int lockedidx = 0;
    int ToPlaceCount = 0;
    eng::Vec3 MovingOffset{};
    float Capbottom = 0;
    float Captop = 0;
    float distAlly = 0;
    float disty = 0;
    eng::Vec2 StartFinger{};
    eng::Vec2 EndFinger{};
    eng::Ref<eng::GameObject> SelectedObj;
    eng::Vec3 StartPos{};
    int StartPosX = 0;
    int StartPosY = 0;
    eng::Ref<eng::GameObject> StartposTile;
    char StartposCh = ' ';
    eng::Ref<eng::Line> OutsideLine;
    std::vector<eng::Vec3> OutsidePoints;
    eng::Ref<eng::Line> VerticalLines;
    std::vector<eng::Vec3> VerticalPoints;
    eng::Ref<eng::Line> HorizontalLines;
    std::vector<eng::Vec3> HorizontalPoints;
    eng::Ref<eng::Line> WordframeLine;
    std::vector<eng::Vec3> WordframePoints;
    float WordframeY = 0;
    float OffScreenX = 0;
    float OnScreenX = 0;
    eng::Vec3 ControlsTarget{};
    Direction ControlsDir = Direction::ON;
    std::int64_t Timer1 = 0;  // game clock ticks (eng::Time::ticks)
    bool gotorphens = false;
    eng::Ref<eng::GameObject> GameOverObj;

    // ---- set by the scene author -------------------------------------------------------
    eng::Ref<eng::GameObject> StaticObject;
    eng::Ref<eng::GameObject> GridObject;
    eng::Ref<eng::GameObject> LockedLettersObject;
    eng::Ref<eng::GameObject> LockedLettersObj;
    eng::Ref<eng::GameObject> ButtonOK;
    eng::Ref<eng::GameObject> Controls;
    eng::Ref<eng::GameObject> ScoreDisplay;
    eng::Ref<eng::GameObject> WinDisplay;
    eng::Ref<eng::GameObject> BonusDisplay;
    // The pause control: the board takes no touch while the game is paused.
    eng::Ref<Pause> PauseControl;
    // The scroll indicator in the strip: a track, and a thumb that spans the part of the
    // board in view. Both are Quads in reference units; the board sizes and moves the
    // thumb.
    eng::Ref<eng::GameObject> ScrollTrack;
    eng::Ref<eng::GameObject> ScrollThumb;
    // Screen areas of the HUD (reference units, y up) where no letter may be dropped;
    // the word frame counts as well while it is shown.
    std::vector<eng::Rect> HudAreas;
    BoardView View;
    // The cell a dragged letter would drop into is marked by this object (a Quad of one
    // cell, world units), shown only while a letter is in the hand over a free cell.
    eng::Ref<eng::GameObject> DropMarker;
    eng::SpriteCollectionRef SpriteCollectionData;
    eng::MaterialRef OutsideMaterial;
    eng::MaterialRef VerticalMaterial;
    eng::MaterialRef HorizontalMaterial;
    eng::AudioClipRef SFXPickup;
    eng::AudioClipRef SFXPutdown;
    eng::AudioClipRef SFXShuffle;
    eng::AudioClipRef SFXLocked;
    std::vector<eng::AudioClipRef> SFXWin;
    eng::AudioClipRef SFXLose;
    eng::AudioClipRef SFXBang;
    eng::AudioClipRef SFXScoreOn;
    eng::AudioClipRef SFXTxfer;
    eng::AudioClipRef SFXScoreDone;
    eng::AudioClipRef SFX_Play;

    // Takes a new view, also in the middle of a turn: the letters in the frame move to
    // their places in the new frame, a letter in the hand stays in it, and the scroll
    // position is kept within the new limits.
    void SetView(const BoardView& view);
    // A pointer position (screen pixels, y up) as a world point of the board's scene.
    eng::Vec2 ScreenToWorld(eng::Vec2 P) const;
    // Where dealt letter i of a word of this length lies in the frame (its lower-left
    // corner), and its scale there.
    eng::Vec3 FrameSlot(int i, int length) const;

    // ---- steps -------------------------------------------------------------------------
    void OnFirstFrame() override;
    // The letters on the grid, top row first, '.' for an empty cell.
    std::vector<std::string> GridRows() const;
    void OnFrame() override;
    void OnDestroyed() override;

    // ---- grid and tiles ----------------------------------------------------------------
    void Clear();
    void BoardSize(int& xs, int& ys) const;
    void PlaceWord(int y, int x, std::string_view word);
    void PlaceWordCentered(int y, std::string_view word);
    void WinAnalInit(bool startup);
    void ResetWordsFound(bool startup);
    void InitNewWord();
    std::string RandomizeWord(std::string_view word) const;
    bool NewWordWait();
    void DebugAll(std::string_view where) const;
    void DebugGrid() const;

    // ---- scoring ------------------------------------------------------------------------
    void WinAnalysis();
    void ScanWordsDown();
    void ScanWordsAcross();
    bool HighlightWords();
    void LightWord(int idx, eng::Color colour);
    // The word's points rise from where it lies as it flashes, besides the panels.
    void ShowWordPoints(int idx);
    static constexpr eng::Color kWordPointsColour{1, 0.86f, 0.3f, 1};

    // ---- input --------------------------------------------------------------------------
    void ProcessInputs();
    eng::Routine LoadScene(std::string scene);

    // ---- turns --------------------------------------------------------------------------
    void StartNewGame();
    bool SlideControls();
    eng::Routine LoadSceneHighScore(std::string scene);

    // ---- orphans and transfers -----------------------------------------------------------
    bool OrphenAnalysis();
    bool HighlightOrphens();
    bool BonusTransfer();
    bool WinTransfer();
    void ExplodeGrid();

    // ---- the game kept across closing (board/BoardSave.cpp) -----------------------------
    // The game as it would be kept now, from the board's own memory (none at game over
    // or before the first deal): the turn's start, the fuse as it stands, and the
    // placement once OK was pressed.
    std::optional<SavedGame> CurrentSave() const;
    // Writes CurrentSave() to the data folder (nothing when there is none).
    void KeepGame() const;
    // Continue: the kept turn in this freshly built scene, in place of a new game. Its
    // deal is revealed again and the fuse resumes where it stood; a turn whose OK was
    // pressed has its letters placed again and OK pressed for the player.
    void RestoreGame(const SavedGame& save);
    // A replay's side of Continue, at the recording's resume mark: the board of the
    // scene hands its own CurrentSave() to the next game scene, as the player's file
    // was, and returns its game part ("" when there is none).
    static std::string ResumeFromOwnSave();

    // ---- bonus squares -----------------------------------------------------------------
    void PlaceBonuses();
    void PlaceBonus(int x, int y, std::string_view bonusresource);
    int FindBonus(int idx);

    // The fuse under the OK button, or null.
    Spark* Fuse() const;
    // The cell of a grid position, or null outside the grid.
    LetterStruct* CellAt(int column, int row) const;
    // The cell whose Tile is this tile, or null (a tile in the frame, in the hand, or
    // on its way out).
    LetterStruct* CellHolding(const eng::GameObject* tile) const;
    // The record of this turn's dealt letter shown by this tile, or null.
    LetterStruct* DealtRecordOf(const eng::GameObject* tile) const;
    // True when a letter may be dropped into the cell: it exists, holds nothing, lies
    // wholly on screen and is clear of the HUD.
    bool CellFree(int column, int row) const;

  private:
    // What the touch in progress is, from its press to its release. Scroll drags the
    // board as a finger drags a page; Thumb drags the scroll thumb, which the pointer
    // carries as a scroll bar's thumb.
    enum class Gesture { None, Drag, Scroll, Thumb, Button, Ignored };

    void Play(const eng::AudioClipRef& clip);
    bool InStrip(eng::Vec2 screenPoint) const;
    void PickUp(eng::GameObject& tile);
    void Drop(eng::GameObject& tile, eng::Vec2 screenPoint);
    // A dealt letter put into a free cell of the grid, as a drop there puts it.
    void PutInCell(eng::GameObject& tile, int col, int row);
    // The letter in the hand goes back to where it was picked up.
    void ReturnSelection(bool withSound);
    // The world point lies on the word frame (its band included) while it is shown.
    bool OverFrame(eng::Vec2 worldPoint) const;
    // A dealt letter of this turn goes back to its slot in the frame.
    void ReturnToFrame(LetterStruct& rec, int slot, eng::GameObject& tile);
    // Every letter of this turn still movable goes back to the frame.
    void RecallTurnLetters();
    // A tap that ends on the frame; the second within a moment recalls the turn.
    void NoteFrameTap(eng::Vec2 screenPoint);
    void PressButton(std::string_view name);
    void RecordWord(int count, LetterStruct* const* cells, std::string_view text);
    template <class Read>
    void ScanLine(Read read, int length);
    void MoveGroupsTo(eng::Vec3 offset);
    // The wheel and the keys set where the board is headed; it eases there.
    void ScrollBy(float units);
    void EaseScroll();
    // Starts a gesture that scrolls from where the board is now.
    void BeginScroll(Gesture kind, bool stripOnly);
    void FollowScroll(eng::Vec2 P);
    // The point lies on the scroll thumb (a little beyond it, for a finger).
    bool OnScrollThumb(eng::Vec2 screenPoint) const;
    // The point lies over a cell of the grid.
    bool OverGrid(eng::Vec2 screenPoint) const;
    // The thumb over the rows in view; brighter while the player drags the strip.
    void PlaceScrollThumb();
    void LightScrollThumb(bool scrolling);
    // The frame line around a word of this length, and the dealt letters still in it.
    void PlaceWordframe(int length);
    void PlaceFrameLetters();
    // The letter in the hand at the finger: above it by the view's lift, shrunk to a
    // cell's size over the board; the cell it would take is marked.
    void HoldAt(eng::GameObject& tile, eng::Vec2 P);
    // The cell under the middle of a letter held at P.
    void DropCell(eng::Vec2 P, int& col, int& row) const;
    void MarkDropCell(const eng::GameObject* tile);
    // The turn's controls (OK with its fuse, the pause, the scroll indicator) and the
    // bonus squares show while a game is played and give way to the game-over display.
    void ShowTurnControls(bool shown);
    // OK lit while it can be pressed, dimmed while it cannot.
    void LightOkButton();
    // Escape, Space and Enter: the keyboard's way to the pause, OK and Menu.
    void ProcessKeys();
    // The game-over controls as the menus' buttons: lit under the mouse, framed and
    // pressed by the keyboard; once they are no longer offered, plain again.
    void OfferControls(bool offered);
    void GiveExplosion(eng::GameObject& tile);
    // A new deal: the turn is kept as it starts, so a close during the reveal or after
    // brings back this deal.
    void KeepTurnStart();
    // The deal's reveal has ended: the fuse burns, and a restored placement is scored.
    void TurnDealt();
    // At OK: the letters placed this turn join the kept turn, which is written.
    void KeepOkPress();
    // While placing: the fuse's time left follows into the kept turn, written every
    // few seconds of fuse so that a crash gives back little of it.
    void FollowFuse();
    // The deal of a word already chosen: the frame, its tiles and the reveal.
    void DealWord();
    // Destroys every tile the last game left: on the grid, in the frame, in the hand and
    // those blown away at its end.
    void DestroyOldTiles();
    // A fresh grid for a game: a new one, or the kept one (its letters, squares, score,
    // lives and scroll position).
    void LayGame(const SavedGame* from);

    eng::AudioSource* audio_ = nullptr;
    bool liftedFromGrid_ = false;   // the selected tile's cell contents were taken with it
    bool leaving_ = false;          // a button has started loading another scene
    bool controlsOffered_ = false;  // the game-over controls answer the mouse and keys
    Gesture gesture_ = Gesture::None;
    bool stripOnly_ = false;    // the scroll began in the strip and follows only there
    bool tapOnLocked_ = false;  // the touch began on a locked letter and has not moved
    float scrollTarget_ = 0;    // where the wheel or the keys send the board
    bool easing_ = false;
    std::int64_t lastFrameTap_ = -1;                // game clock ticks of the last tap on the frame
    std::vector<eng::Ref<eng::GameObject>> blown_;  // tiles of the explosion, still flying
    bool firstFrame_ = false;  // the creation frame: the first game starts on the next one
    bool started_ = false;     // the first frame has run
    std::string scratch_;      // word text during a scan
    std::array<LetterStruct*, BoardYS> run_{};  // cells of the run during a scan
    std::optional<SavedGame> kept_;             // this turn's, from its deal to game over
    std::optional<SavedGame> continuing_;       // the kept game Continue asked for
    std::optional<float> resumeFuse_;           // the reveal ends with this much fuse left
    bool restoreOk_ = false;                    // the reveal ends with the kept placement scored
    float fuseLeft_ = 0;
    float fuseWritten_ = 0;  // the fuse's time left when last written
    int turn_ = 0;
    std::vector<SavedGame::Square> squares_;  // the bonus squares this game laid
    // Not the engine's: the board keeps the game when it goes, whatever the scene.
    int suspendHandler_ = 0;
};

std::string_view EnumName(Board::State s);
std::string_view EnumName(Board::Direction d);
