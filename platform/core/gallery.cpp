#include "platform/gallery.h"

#include <algorithm>
#include <cmath>

#include "platform/gui.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/time.h"

namespace eng {
namespace {

struct Pointer {
    float x = 0;
    bool down = false;  // went down this frame
    bool held = false;
};

Pointer ReadPointer() {
    Pointer p;
    // A touch takes precedence over the mouse. One reported as Ended or Cancelled gives held =
    // false, which is what makes OnFrame finish the drag.
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        p.x = t.position.x;
        p.down = t.phase == TouchPhase::Began;
        p.held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
    } else {
        p.x = Input::mousePosition().x;
        p.down = Input::GetMouseButtonDown(0);
        p.held = Input::GetMouseButton(0);
    }
    return p;
}

float EaseOutCubic(float t) {
    const float u = 1 - t;
    // Starts fast and slows to a stop: t = 0.5 already gives 1 - 0.125 = 0.875.
    return 1 - u * u * u;
}

}  // namespace

void SwipeGallery::OnCreate() {
    const bool unsized =
        pageRect.x == 0 && pageRect.y == 0 && pageRect.width == 0 && pageRect.height == 0;
    if (unsized && !pages.empty() && pages[0]) {
        const auto w = static_cast<float>(pages[0]->width);
        const auto h = static_cast<float>(pages[0]->height);
        // An all-zero rectangle takes the size of the first page, centred on position: a 400 by
        // 300 texture gives {-200, -150, 400, 300}.
        pageRect = {-w / 2, -h / 2, w, h};
    }
    createdWidth_ = screenWidth_ = Screen::width();
    createdHeight_ = screenHeight_ = Screen::height();
    // Turns an offset from the screen's centre into a screen position. It adds to the field, so
    // running it twice would shift the gallery twice.
    position.x += static_cast<float>(screenWidth_) / 2;
    position.y += static_cast<float>(screenHeight_) / 2;
    createdRect_ = pageRect;
    createdPosition_ = position;
    position_ = 0;
}

void SwipeGallery::FollowScreen() {
    const int w = Screen::width(), h = Screen::height();
    if ((w == screenWidth_ && h == screenHeight_) || createdWidth_ <= 0 || createdHeight_ <= 0)
        return;
    // Scaled from the layout made at creation, so many changes of size add no drift.
    const float sx = static_cast<float>(w) / static_cast<float>(createdWidth_);
    const float sy = static_cast<float>(h) / static_cast<float>(createdHeight_);
    // StepWidth() reads pageRect, so the drag start is turned into page widths before the
    // rectangle changes and back into pixels after. At width 400 a start of 200 is 0.5, and at
    // width 600 it becomes 300, so the page does not jump under the finger.
    const float dragX = dragStartX_ / StepWidth();
    pageRect = {createdRect_.x * sx, createdRect_.y * sy, createdRect_.width * sx,
                createdRect_.height * sy};
    position = {createdPosition_.x * sx, createdPosition_.y * sy, createdPosition_.z};
    dragStartX_ = dragX * StepWidth();
    screenWidth_ = w;
    screenHeight_ = h;
}

int SwipeGallery::page() const {
    return std::clamp(static_cast<int>(std::lround(position_)), 0, lastPage());
}

Rect SwipeGallery::centredRect() const {
    return {position.x + pageRect.x, position.y + pageRect.y, pageRect.width, pageRect.height};
}

void SwipeGallery::SetLayout(Rect newPageRect, Vec3 fromCentre) {
    const float dragPages = dragStartX_ / StepWidth();
    createdWidth_ = screenWidth_ = Screen::width();
    createdHeight_ = screenHeight_ = Screen::height();
    pageRect = newPageRect;
    position = {fromCentre.x + static_cast<float>(screenWidth_) / 2,
                fromCentre.y + static_cast<float>(screenHeight_) / 2, fromCentre.z};
    createdRect_ = pageRect;
    createdPosition_ = position;
    dragStartX_ = dragPages * StepWidth();
}

float SwipeGallery::StepWidth() const {
    // The fallback of 1 keeps divisions by the step valid when the rectangle has no width.
    return pageRect.width > 0 ? pageRect.width : 1;
}

void SwipeGallery::JumpTo(int target) {
    position_ = static_cast<float>(std::clamp(target, 0, lastPage()));
    // Both flags must be cleared, or the next OnFrame would overwrite the new position.
    dragging_ = settling_ = false;
}

void SwipeGallery::Settle(float target) {
    settling_ = true;
    settleFrom_ = position_;
    settleTo_ = target;
    settleTime_ = 0;
}

void SwipeGallery::OnFrame() {
    FollowScreen();
    const float last = static_cast<float>(lastPage());
    const Pointer p = ReadPointer();
    if (p.down) {
        dragging_ = true;
        // A press also catches the gallery in mid-settle, so dragStartPage_ may be fractional.
        settling_ = false;
        dragStartX_ = p.x;
        dragStartPage_ = position_;
    } else if (dragging_ && p.held) {
        // Dragging left brings the next page in from the right.
        position_ = std::clamp(dragStartPage_ - (p.x - dragStartX_) / StepWidth(), 0.0f, last);
    } else if (dragging_) {
        dragging_ = false;
        // Whole pages dragged count in full, and the rest turns one more page only beyond
        // turnFraction. With 0.25, a drag from page 0 to 2.3 gives whole 2 and part 0.3, so it
        // settles on 3; a drag to 2.2 settles on 2.
        const float from = std::round(dragStartPage_);
        const float moved = position_ - from;
        const float whole = std::trunc(moved);
        const float part = moved - whole;
        float target = from + whole;
        if (std::abs(part) > turnFraction) target += part > 0 ? 1.0f : -1.0f;
        Settle(std::clamp(target, 0.0f, last));
    }
    if (settling_) {
        // Real frame time: the pager eases at the same pace whatever the game clock does.
        settleTime_ += Time::unscaledDeltaTime();
        const float t = settleSeconds > 0 ? std::min(settleTime_ / settleSeconds, 1.0f) : 1.0f;
        position_ = settleFrom_ + (settleTo_ - settleFrom_) * EaseOutCubic(t);
        if (t >= 1) {
            // Assigned exactly, since the eased sum may miss by a rounding error and OnGui would
            // then still draw a faint neighbour.
            position_ = settleTo_;
            settling_ = false;
        }
    }
}

void SwipeGallery::OnGui() {
    if (pages.empty() || Gui::currentEventType() != GuiEventType::Repaint) return;
    FollowScreen();
    const Mat4 savedMatrix = Gui::matrix();
    Gui::SetMatrix(Mat4::Identity());

    const int base = page();
    const float f = position_ - static_cast<float>(base);  // -0.5 .. 0.5
    const float w = StepWidth();
    Rect r = centredRect();
    // At position 1.25 and width 400, page 1 moves 100 left with alpha 0.75, and page 2 is drawn
    // 300 to the right of centre with alpha 0.25.
    r.x -= f * w;
    Gui::SetColor({1, 1, 1, 1 - std::abs(f)});
    Gui::DrawTexture(r, pages[static_cast<std::size_t>(base)]);
    const int toward = f > 0 ? base + 1 : base - 1;
    if (f != 0 && toward >= 0 && toward <= lastPage()) {
        r.x += (f > 0 ? 1.0f : -1.0f) * w;
        Gui::SetColor({1, 1, 1, std::abs(f)});
        Gui::DrawTexture(r, pages[static_cast<std::size_t>(toward)]);
    }

    Gui::SetColor({1, 1, 1, 1});
    Gui::SetMatrix(savedMatrix);
}

}  // namespace eng
