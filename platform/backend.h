// What a backend provides to the engine. Game code never includes this; backends, the
// app and the test harness do.
#pragma once

#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/material.h"
#include "platform/screen.h"

namespace eng {

class Backend {
  public:
    virtual ~Backend() = default;

    virtual std::string_view name() const = 0;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual ScreenOrientation orientation() const = 0;
    virtual void SetResolution(int width, int height, bool fullScreen) = 0;
    // The whole display; a backend that never boxes the picture has nothing else.
    virtual int displayWidth() const { return screenWidth(); }
    virtual int displayHeight() const { return screenHeight(); }
    virtual ScreenFit fit() const { return fit_; }
    virtual void SetFit(ScreenFit fit) { fit_ = fit; }
    virtual ScreenInsets safeArea() const { return {}; }
    // Screen::RequestFullScreen and Screen::KeepAwake (called as often as the game
    // likes: act on a change); nothing where the platform has no such thing.
    virtual void RequestFullScreen() {}
    virtual void KeepScreenOn(bool) {}
    // Haptics: whether the device can vibrate, and a vibration of that many ms.
    virtual bool CanVibrate() const { return false; }
    virtual void Vibrate(int) {}

    // The input of the frame being run.
    virtual const InputFrame& input() const = 0;

    virtual double realtimeSinceStartup() const = 0;

    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // The pointer as a hand (over something that can be pressed) or as the arrow.
    virtual void SetPointerHand(bool hand) { (void)hand; }
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    // Pictures a coming screen shows, to be made ready for drawing before it does; a
    // backend that draws nothing ignores them.
    virtual void PrepareTexture(const TextureRef& texture, bool repeated) {
        (void)texture;
        (void)repeated;
    }

    // Hands a checked http: or https: address to the system's browser; false (logged)
    // when it could not. A backend without a browser says so and opens nothing.
    virtual bool OpenURL(const std::string& url);

  protected:
    ScreenFit fit_ = ScreenFit::Classic;
};

}  // namespace eng
