// Game time, frame time, the time scale, real time and the frame-rate target.
#pragma once

#include <cstdint>
#include <functional>

namespace eng::Time {

// Seconds of game time since the engine started; stands still while the scale is 0.
float time();
double timeAsDouble();
// Game seconds of the current frame (0 while the time scale is 0).
float deltaTime();
// Unscaled seconds of the current frame.
float unscaledDeltaTime();
// Game time as a whole number of the clock's ticks: deadlines kept in ticks fall on
// exact frames, where sums of seconds in floating point drift.
std::int64_t ticks();
// Seconds as ticks of the game clock, rounded to the nearest tick.
std::int64_t SecondsToTicks(double seconds);
float timeScale();
void SetTimeScale(float scale);
// Real seconds since start, for what must run while the game is paused.
float realtimeSinceStartup();
std::int64_t frameCount();

}  // namespace eng::Time

namespace eng::Application {

void SetTargetFrameRate(int framesPerSecond);
int targetFrameRate();
// The game is never hosted in an editor here; the diagnostic log checks it.
constexpr bool isEditor() {
    return false;
}
// Asks the backend to end the frame loop after this frame.
void Quit();
bool quitRequested();
// Shows or hides the system's mouse cursor.
void SetCursorVisible(bool visible);
bool cursorVisible();
// The mouse pointer as a hand, over something that can be pressed, or as the arrow.
void SetPointerHand(bool hand);
bool pointerHand();
// The render quality level (0 is the lowest); the renderer may read it to trim effects.
int qualityLevel();
void SetQualityLevel(int level);
// The app may end without another frame or any warning (the page hidden or going away,
// another tab taking the saves over): each handler keeps at once what must survive.
// AddSuspendHandler returns the id RemoveSuspendHandler takes.
int AddSuspendHandler(std::function<void()> handler);
void RemoveSuspendHandler(int id);
// The backends call it when that moment comes.
void NotifySuspending();

}  // namespace eng::Application
