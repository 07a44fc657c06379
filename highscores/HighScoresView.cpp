/*
 * Draws one page of the local or global table into a column of rows cloned once from a template,
 * and turns button presses into page changes, platform screens or a scene change. OnCreate has to
 * build the rows before OnFirstFrame starts the screen, because the display hooks write into them.
 * RowItems and RowItemsItem run in parallel: the same slot holds a row's object and its view. The
 * hooks keep no copy of the scores; UpdateScores reads the page, table and highlight from the
 * controller at each call. Widgets are checked before use, so a layout may lack some.
 */
#include "highscores/HighScoresView.h"

#include <string>

#include "platform/leaderboard.h"
#include "platform/ui.h"

void HighScoresView::OnCreate() {
    // One row fewer than fit: a height of 594 with rows of 54 gives 11 - 1 = 10.
    if (AutoCalculateNumRows && Frame && RowHeight > 0)
        if (auto* w = Frame->GetComponent<eng::ui::Widget>())
            NumRows = static_cast<int>(w->localHeight() / RowHeight) - 1;

    // A negative count would turn into a huge size in the unsigned conversion.
    const std::size_t rows = static_cast<std::size_t>(std::max(NumRows, 0));
    RowItems.assign(rows, {});
    RowItemsItem.assign(rows, {});

    if (eng::GameObject* name = eng::Find("PlayerName"))
        name_textmesh = name->GetComponentInChildren<eng::TextLabel>();
    SetKeyboardNameLabel(Player.UserName);

    if (eng::GameObject* row = RowTemplate.get()) {
        const eng::Vec3 at = row->transform().localPosition;
        // The template only serves as a pattern and stays hidden; each copy is switched on after
        // it is placed.
        row->SetActive(false);
        if (auto* w = row->GetComponent<eng::ui::Widget>()) w->enabled = false;
        eng::Transform* parent = FrameContents ? &FrameContents->transform() : nullptr;
        for (std::size_t j = 0; j < rows; ++j) {
            eng::GameObject* copy = eng::ui::Clone(*row, parent);
            // The remaining slots stay empty, and UpdateScores skips them.
            if (!copy) break;
            // Rows run downwards: with the template at y 100 and a height of 54, row 2 stands at
            // -8.
            copy->transform().localPosition = {at.x, at.y - static_cast<float>(j) * RowHeight,
                                               at.z};
            copy->transform().localScale = {1, 1, 1};
            copy->name = "Row" + std::to_string(j);
            if (auto* w = copy->GetComponent<eng::ui::Widget>()) w->enabled = true;
            RowItems[j] = copy;
            RowItemsItem[j] = copy->GetComponent<ScoreRowView>();
            copy->SetActive(true);
        }
    }

    // The platform buttons stay hidden until DidLoadProfiles shows them after a sign-in.
    SetGameCentre(false);
    if (eng::GameObject* earth = EarthObject.get()) earth->SetActive(true);
}

void HighScoresView::OnFirstFrame() {
    StartScreen();
}

// The waiting text borrows the first row, so ending the wait means redrawing the page over it.
void HighScoresView::SetPleaseWait(bool state) {
    if (!state) {
        UpdateScores();
        return;
    }
    if (RowItemsItem.empty()) return;
    ScoreRowView* row = RowItemsItem.front().get();
    if (!row) return;
    if (eng::ui::Label* name = row->NameLabel.get()) name->SetText("Loading, Please Wait...");
    row->SetData(kHighlightColour, "HighlightPleaseWait");
}

void HighScoresView::SetGameCentre(bool state) {
    if (eng::GameObject* g = GameCenterButtons.get()) g->SetActive(state);
}

void HighScoresView::UpdateScores() {
    if (eng::ui::Label* title = TableTitle.get())
        title->SetText(ShowingLocal ? LocalTitle : GlobalTitle);
    if (NumRows < 1) return;
    const int first = NumRows * page;
    const auto& table = ShowingLocal ? LScores : GScores;
    const int highlight = ShowingLocal ? Lhighlightidx : Ghighlightidx;
    for (int j = 0; j < NumRows && j < static_cast<int>(RowItems.size()); ++j) {
        eng::GameObject* object = RowItems[static_cast<std::size_t>(j)].get();
        ScoreRowView* row = RowItemsItem[static_cast<std::size_t>(j)].get();
        if (!object || !row) continue;
        const int index = first + j;
        // The last page may reach past the table: with 12 rows, page 8 starts at 96, so its first
        // four rows are filled and the others hidden.
        if (index >= MAXENTRIES || index < 0) {
            object->SetActive(false);
            continue;
        }
        // An earlier page may have hidden this row.
        object->SetActive(true);
        const Highscores_struct& e = table[static_cast<std::size_t>(index)];
        if (eng::ui::Label* l = row->PositionLabel.get()) l->SetText(std::to_string(index + 1));
        if (eng::ui::Label* l = row->NameLabel.get()) l->SetText(e.UserName);
        if (eng::ui::Label* l = row->ScoreLabel.get()) l->SetText(e.ScoreTxt);
        // Compares table indexes, not row numbers, so the highlight shows only on the page that
        // holds the entry.
        if (index == highlight)
            row->SetData(kHighlightColour, "HighlightHighest");
        else
            row->SetData(ShowingLocal ? kLocalColour : kGlobalColour, "ScoreBox");
    }
}

void HighScoresView::SetKeyboardNameLabel(const std::string& str) {
    if (eng::TextLabel* label = name_textmesh.get()) {
        label->text = str;
        label->Commit();
    }
}

void HighScoresView::ShowScores(bool show) {
    if (eng::GameObject* contents = FrameContents.get()) contents->SetActive(show);
}

void HighScoresView::OnButtonMenu() {
    // One press leaves; a second one during the wait would only start a second load.
    if (leaving_) return;
    leaving_ = true;
    StartRoutine(LoadScene(OnMenuPressedScene, 1.5f));
}

void HighScoresView::OnNextPressed() {
    // Ten pages, 0 to 9, then back to the first; with 10 rows they cover all 100 entries.
    page = page < 9 ? page + 1 : 0;
    UpdateScores();
}

void HighScoresView::OnGameCenterPressed() {
    // ServerFound holds this value only after a successful sign-in, so the press does nothing
    // otherwise.
    if (ServerFound == Server::GAMECENTRE) eng::Leaderboards::Current().ShowLeaderboard();
}

void HighScoresView::OnRankPressed() {
    if (ServerFound == Server::GAMECENTRE) eng::Leaderboards::Current().ShowAchievements();
}

void HighScoresView::DelayedFrame() {
    if (eng::GameObject* contents = FrameContents.get()) contents->SetActive(true);
}
