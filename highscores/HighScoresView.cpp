#include "highscores/HighScoresView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <tuple>

#include "glue/ScoreService.h"
#include "highscores/PostQueue.h"
#include "highscores/PostSender.h"
#include "platform/browser.h"
#include "platform/input.h"
#include "platform/leaderboard.h"
#include "platform/prefs.h"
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
    if (eng::GameObject* o = eng::Find("EnteredScore"))
        if (auto* label = o->GetComponent<eng::TextLabel>()) {
            label->text = currentscore > 0 ? std::to_string(currentscore) : "";
            label->Commit();
        }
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
    ShowStatus();
    if (ShowingLocal || WatchIdAt(watchPicked_) <= 0) watchPicked_ = -1;
    if (eng::GameObject* watch = WatchButton.get()) watch->SetActive(watchPicked_ >= 0);
    if (NumRows < 1) return;
    const int first = NumRows * page;
    const int highlight = ShowingLocal ? Lhighlightidx : Ghighlightidx;
    std::vector<GlobalRow> global;
    if (!ShowingLocal) global = GlobalRows();
    for (int j = 0; j < NumRows && j < static_cast<int>(RowItems.size()); ++j) {
        eng::GameObject* object = RowItems[static_cast<std::size_t>(j)].get();
        ScoreRowView* row = RowItemsItem[static_cast<std::size_t>(j)].get();
        if (!object || !row) continue;
        const int index = first + j;
        if (index >= MAXENTRIES || index < 0) {
            object->SetActive(false);
            continue;
        }
        object->SetActive(true);
        const auto at = static_cast<std::size_t>(index);
        if (!ShowingLocal && at >= global.size()) {
            object->SetActive(false);
            continue;
        }
        const Highscores_struct& e = ShowingLocal ? LScores[at] : global[at].entry;
        const bool pending = !ShowingLocal && global[at].pending;
        // A score the service has not confirmed has no world rank yet.
        int rank = index + 1;
        if (!ShowingLocal)
            rank =
                1 + static_cast<int>(std::count_if(global.begin(), global.begin() + index,
                                                   [](const GlobalRow& r) { return !r.pending; }));
        if (eng::ui::Label* l = row->PositionLabel.get())
            l->SetText(pending ? std::string("-") : std::to_string(rank));
        if (eng::ui::Label* l = row->NameLabel.get())
            l->SetText(pending ? e.UserName + kPendingMark : e.UserName);
        const bool watchable = !ShowingLocal && WatchIdAt(index) > 0;
        if (eng::ui::Label* l = row->ScoreLabel.get())
            l->SetText(watchable ? e.ScoreTxt + kWatchMark : e.ScoreTxt);
        if (watchable && index == watchPicked_)
            row->SetData(kHighlightColour, "HighlightPleaseWait");
        else if (index == highlight)
            row->SetData(kHighlightColour, "HighlightHighest");
        else
            row->SetData(pending        ? kPendingColour
                         : ShowingLocal ? kLocalColour
                                        : kGlobalColour,
                         "ScoreBox");
    }
    LightTableButtons();
}

int HighScoresView::PageCount() const {
    int entries = 0;
    if (ShowingLocal) {
        for (int i = 0; i < MAXENTRIES; ++i)
            if (LScores[static_cast<std::size_t>(i)].Score > 0) entries = i + 1;
    } else {
        const std::vector<GlobalRow> global = GlobalRows();
        for (std::size_t i = 0; i < global.size(); ++i)
            if (global[i].entry.Score > 0) entries = static_cast<int>(i) + 1;
    }
    if (NumRows < 1) return 1;
    return std::clamp((entries + NumRows - 1) / NumRows, 1, kPages);
}

void HighScoresView::LightTableButtons() {
    auto light = [](const eng::Ref<eng::GameObject>& button, bool lit) {
        if (eng::GameObject* o = button.get())
            if (auto* image = o->GetComponent<eng::ui::Image>())
                image->color = lit ? eng::Color{1, 1, 1, 1} : kUnlitButton;
    };
    // The table on show is the selected one; paging is lit only with pages to go to.
    light(LocalButton, ShowingLocal);
    light(GlobalButton, !ShowingLocal);
    const bool pages = PageCount() > 1;
    light(NextButton, pages);
    light(PrevButton, pages);
}

void HighScoresView::SetKeyboardNameLabel(const std::string& str) {
    if (eng::TextLabel* label = name_textmesh.get()) {
        label->text = str;
        label->Commit();
    }
}

void HighScoresView::ShowScores(bool show) {
    if (eng::GameObject* contents = FrameContents.get()) contents->SetActive(show);
    ShowStatus();
}

void HighScoresView::OnButtonMenu() {
    // One press leaves; a second one during the wait would only start a second load.
    if (leaving_) return;
    leaving_ = true;
    StartRoutine(LoadScene(OnMenuPressedScene, 1.5f));
}

void HighScoresView::OnNextPressed() {
    // Only the pages that hold entries, in a ring.
    const int pages = PageCount();
    page = page + 1 < pages ? page + 1 : 0;
    UpdateScores();
}

void HighScoresView::OnPrevPressed() {
    const int pages = PageCount();
    page = page > 0 ? std::min(page, pages) - 1 : pages - 1;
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

void HighScoresView::OnFrame() {
    HighScores::OnFrame();
    // A row of the world table is picked, as an item of a list, by a touch that begins
    // on it; what is done with it is the Watch button's, which is a thumb's size.
    const eng::GameObject* table = FrameContents.get();
    if (ShowingLocal || !table || !table->activeInHierarchy()) return;
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
        const eng::Touch t = eng::Input::GetTouch(i);
        if (t.phase != eng::TouchPhase::Began) continue;
        for (std::size_t j = 0; j < RowItems.size(); ++j) {
            const eng::GameObject* row = RowItems[j].get();
            const auto* w = row ? row->GetComponent<eng::ui::Widget>() : nullptr;
            if (!w || !row->activeInHierarchy() || !w->visible()) continue;
            const eng::Rect r = w->ScreenRect();
            if (t.position.x >= r.x && t.position.x < r.xMax() && t.position.y >= r.y &&
                t.position.y < r.yMax()) {
                OnRowPressed(static_cast<int>(j));
                return;
            }
        }
    }
}

void HighScoresView::OnRowPressed(int place) {
    const int index = NumRows * page + place;
    if (ShowingLocal || WatchIdAt(index) <= 0) return;
    // A second tap on the picked row lets it go.
    watchPicked_ = watchPicked_ == index ? -1 : index;
    UpdateScores();
}

void HighScoresView::OnWatchPressed() {
    const std::string url = ScoreService::WatchUrl(WatchIdAt(watchPicked_));
    if (!url.empty()) eng::Browser::OpenURL(url);
}

void HighScoresView::DelayedFrame() {
    if (eng::GameObject* contents = FrameContents.get()) contents->SetActive(true);
}

namespace {

// "2 Jan 03:20" in the player's time zone, or "" when there is no time.
std::string TableTime(const std::string& stored) {
    std::int64_t seconds = 0;
    try {
        seconds = std::stoll(stored);
    } catch (...) {
        return {};
    }
    if (seconds <= 0) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    // Formatted by hand: strftime would bring the browser build a whole formatter in
    // JavaScript for these three fields (the month's names are the C locale's).
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (local.tm_mon < 0 || local.tm_mon > 11) return {};
    char text[40];
    std::snprintf(text, sizeof text, "%d %s %02d:%02d", local.tm_mday, kMonths[local.tm_mon],
                  local.tm_hour, local.tm_min);
    return text;
}

void SetLabel(const eng::Ref<eng::ui::Label>& label, std::string_view text) {
    if (eng::ui::Label* l = label.get()) l->SetText(text);
}

}  // namespace

void HighScoresView::ShowStatus() {
    // Beside the keyboard only whether the service can be reached and what becomes of
    // the score; the table's own note comes with the table.
    const eng::GameObject* table = FrameContents.get();
    const bool byKeyboard = table && !table->activeSelf();
    const StatusPlace& place = byKeyboard ? StatusByKeyboard : StatusByTable;
    for (auto [label, at, size, font] :
         {std::tuple{StatusLabel.get(), place.line, place.lineSize, place.lineFont},
          std::tuple{StatusDetail.get(), place.detail, place.detailSize, place.detailFont}}) {
        if (!label) continue;
        label->transform().localPosition = {at.x, at.y, 0};
        label->size = size;
        label->fontSize = font;
    }
    const bool offline = ServerFound == Server::MISSING || PostSender::Unreachable();
    if (ShowingLocal || ServerFound == Server::GAMECENTRE || (byKeyboard && !offline)) {
        SetLabel(StatusLabel, "");
        SetLabel(StatusDetail, "");
        return;
    }
    const std::size_t pending = PostQueue::Posts().size();
    SetLabel(StatusLabel, offline ? "Offline" : PostSender::Sending() ? "Sending..." : "");
    std::string detail;
    if (byKeyboard) {
        detail = kOfflineKeyboardDetail;
    } else if (offline) {
        const std::string when = TableTime(eng::Prefs::GetString(kGlobalTimeKey));
        detail = when.empty() ? "No table received yet" : "Table of " + when;
    } else if (pending > 0) {
        detail = std::to_string(pending) + (pending == 1 ? " score" : " scores") + " not yet sent";
    }
    SetLabel(StatusDetail, detail);
}
