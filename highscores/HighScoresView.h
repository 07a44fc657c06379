// The high-score screen as the scene holds it: the controller with its display hooks
// drawn by the widget kit. The table is a column of rows cloned from a template row,
// filled with one page of the local or the global table.
#pragma once

#include <string>
#include <vector>

#include "highscores/HighScores.h"
#include "highscores/ScoreRowView.h"
#include "platform/text.h"

class HighScoresView final : public HighScores {
  public:
    std::string OnMenuPressedScene = "MenuScene";
    eng::Ref<eng::GameObject> RowTemplate;
    eng::Ref<eng::GameObject> Frame;
    eng::Ref<eng::GameObject> FrameContents;
    std::vector<eng::Ref<eng::GameObject>> RowItems;
    std::vector<eng::Ref<ScoreRowView>> RowItemsItem;
    eng::Ref<eng::TextLabel> name_textmesh;
    eng::Ref<eng::GameObject> GameCenterButtons;
    // The table and paging buttons: the shown table's is drawn selected, paging lit
    // only while there are pages to go to.
    eng::Ref<eng::GameObject> LocalButton;
    eng::Ref<eng::GameObject> GlobalButton;
    eng::Ref<eng::GameObject> NextButton;
    eng::Ref<eng::GameObject> PrevButton;
    // The screen's title, naming the table shown (the layout may leave it out).
    eng::Ref<eng::ui::Label> TableTitle;
    std::string LocalTitle = "LOCAL HIGH SCORES";
    std::string GlobalTitle = "WORLD HIGH SCORES";
    // Under the world table: "Offline" while the service cannot be reached, and what
    // the table shown is (its time, or the scores still to be sent). Either may be left
    // out by the layout.
    // Watches the game of the world table's row picked (a proven one: a tap on the row
    // picks it, its score marked with kWatchMark); shown only while there is one.
    eng::Ref<eng::GameObject> WatchButton;
    static constexpr char kWatchMark[] = " \u00BB";
    eng::Ref<eng::ui::Label> StatusLabel;
    eng::Ref<eng::ui::Label> StatusDetail;
    // Where the two lines stand (canvas units) and how large: beside the table, and
    // beside the keyboard while a name is typed (there the detail says what becomes of
    // the score). The layout writes both; ShowStatus puts the lines at the one in use.
    struct StatusPlace {
        eng::Vec2 line{136, 200}, lineSize{220, 44}, detail{136, 158}, detailSize{240, 36};
        float lineFont = 34, detailFont = 19;
    };
    StatusPlace StatusByTable, StatusByKeyboard;
    static constexpr char kOfflineKeyboardDetail[] = "Sent when online";
    static constexpr char kPendingMark[] = " (not yet sent)";
    bool AutoCalculateNumRows = false;
    float RowHeight = 54;

    static constexpr eng::Color kHighlightColour{1, 1, 1, 1};
    static constexpr eng::Color kLocalColour{0.8f, 0.8f, 0.8f, 1};
    static constexpr eng::Color kGlobalColour{0.8f, 0.8f, 0, 1};
    static constexpr eng::Color kPendingColour{0.6f, 0.75f, 0.9f, 1};

    // Builds the rows; the start sequence follows in the first frame.
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void SetPleaseWait(bool state) override;
    void SetGameCentre(bool state) override;
    void UpdateScores() override;
    void SetKeyboardNameLabel(const std::string& str) override;
    void ShowScores(bool show) override;
    void ShowStatus() override;

    // Button handlers.
    void OnButtonMenu();
    void OnNextPressed();
    void OnPrevPressed();
    // Pages of the shown table that hold entries (one for an empty table).
    int PageCount() const;
    void OnGameCenterPressed();
    void OnRankPressed();
    // The row shown at that place on the page was tapped; the watch button pressed.
    void OnRowPressed(int place);
    void OnWatchPressed();
    // The world table's index of the row picked for watching, or -1.
    int watchPicked() const { return watchPicked_; }
    void DelayedFrame();

  private:
    static constexpr int kPages = 10;
    static constexpr eng::Color kUnlitButton{0.5f, 0.5f, 0.56f, 1};
    void LightTableButtons();
    bool leaving_ = false;
    int watchPicked_ = -1;
};
