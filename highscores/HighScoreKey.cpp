/*
 * Dips the key when a HitKey message arrives, and OnFrame puts it back once the game clock passes
 * uptime. Both movements start from StartPos, the resting position recorded in the first-frame
 * step.
 */
#include "highscores/HighScoreKey.h"

#include <variant>

#include "platform/time.h"

void HighScoreKey::OnFirstFrame() {
    StartPos = transform().localPosition;
    hit = false;
    uptime = eng::Time::time();
}

void HighScoreKey::OnFrame() {
    if (hit && eng::Time::time() > uptime) transform().localPosition = StartPos;
}

void HighScoreKey::OnMessage(std::string_view name, const eng::MessageArg& arg) {
    if (name != "HitKey") return;
    // A message that carries no vector still dips the key.
    const eng::Vec3* normal = std::get_if<eng::Vec3>(&arg);
    HitKey(normal ? *normal : eng::Vec3{});
}

void HighScoreKey::HitKey(eng::Vec3 normal) {
    (void)normal;  // the dip is always straight down the key
    // Measured from StartPos and not from the current position, so quick repeated taps do not sink
    // the key further; they only move uptime on.
    transform().localPosition = StartPos + eng::Vec3{0, -0.015f, 0};
    hit = true;
    uptime = eng::Time::time() + 0.1f;
}
