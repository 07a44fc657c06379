// The swipe gallery: a row of page pictures the player drags through sideways.
//
// Placed in a scene beside the screen's own behaviour; it reads finger 0 (or the mouse
// when no finger is down) itself and draws in the GUI pass with its own transform:
// screen pixels, origin top-left, y down, whatever GUI matrix the screen set.
//
// Settings, filled in before the gallery's creation step:
//   pages     the pictures in reading order
//   pageRect  a page's rectangle in screen pixels, relative to the gallery's position;
//             all zero sizes it from the first picture, centred on the position
//   position  screen pixels from the screen's centre (added at creation)
//
// One page step is a horizontal drag of one page width; vertical movement is ignored.
// When the screen changes size (a phone turned, a window resized) the page rectangle and
// the position scale with it, as a layout given in proportion to the screen does.
// Lifted, the pager eases to the nearest page in settleSeconds, except that a drag
// that carried it past turnFraction of a page turns to the page it went toward.
#pragma once

#include <vector>

#include "platform/material.h"
#include "platform/math.h"
#include "platform/object.h"

namespace eng {

class SwipeGallery final : public Behaviour {
  public:
    std::vector<TextureRef> pages;
    Rect pageRect{};
    Vec3 position{};
    float settleSeconds = 0.25f;
    float turnFraction = 1.0f / 3.0f;

    void OnCreate() override;
    void OnFrame() override;
    void OnGui() override;

    int pageCount() const { return static_cast<int>(pages.size()); }
    int lastPage() const { return pages.empty() ? 0 : pageCount() - 1; }
    // Where the pager stands, in pages: 2.5 is half-way from page 2 to page 3.
    float pagePosition() const { return position_; }
    // The whole page nearest to the pager.
    int page() const;
    bool dragging() const { return dragging_; }
    bool settling() const { return settling_; }
    // The rectangle a page is drawn in when it stands centred (screen pixels, y down).
    Rect centredRect() const;
    // Puts the pager on a page at once (clamped), ending any drag or settle.
    void JumpTo(int page);
    // A new layout for the screen as it now is (a page rectangle and a position from the
    // screen's centre, as the settings give them): the pager stays on its page, and
    // later changes of the screen's size scale from this layout.
    void SetLayout(Rect newPageRect, Vec3 fromCentre);

  private:
    float StepWidth() const;
    void Settle(float target);
    void FollowScreen();

    float position_ = 0;
    bool dragging_ = false;
    float dragStartX_ = 0;
    float dragStartPage_ = 0;
    bool settling_ = false;
    float settleFrom_ = 0;
    float settleTo_ = 0;
    float settleTime_ = 0;
    // The screen the layout was made for, and the one it now follows.
    int createdWidth_ = 0, createdHeight_ = 0;
    Rect createdRect_{};
    Vec3 createdPosition_{};
    int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace eng
