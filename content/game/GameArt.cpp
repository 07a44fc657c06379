// The game scene's pictures around the board: its buttons, the scroll indicator, the
// panels, the hearts of the lives counter and the effects of a turn and of game over.
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "content/game/GameArt.h"

namespace content {
namespace {

using namespace kit;

Canvas OkButton() {
    float faceCy = 0;
    Canvas c = CandyButton(112, 64, kGreenCandy, false, faceCy);
    Caption(c, "OK", 36 * kScale, static_cast<float>(c.Width()) / 2.f, faceCy, pal::kWhite,
            Shade(pal::kGreenDeep, 0.3f), 2.5f * kScale);
    return c;
}

// The round button at the top left: pause bars while playing, a play arrow ringed in
// gold while paused, in the same place, so the way back is where the player left.
Canvas RoundButton(bool resume) {
    const float size = 56 * kScale, u = kScale, mid = size / 2;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const Box all = c.All();
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 27 * u); },
        resume ? pal::kGold : WithAlpha(pal::kNightDeep, 0.65f));
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 25 * u); },
        pal::kSkyDeep);
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid - 2 * u, 23 * u); },
        VerticalGradient(Shade(pal::kSky, -0.2f), pal::kSky, 5 * u, 48 * u));
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, 14 * u, 14 * u, 5 * u, 5 * u);
        },
        WithAlpha(pal::kWhite, 0.3f), 2 * u);
    if (resume) {
        DrawIcon(c, Icon::Play, mid + 1.5f * u, mid, 16 * u, Shade(pal::kSkyDeep, 0.3f));
        DrawIcon(c, Icon::Play, mid + 1.5f * u, mid - 1 * u, 16 * u, pal::kWhite);
        return c;
    }
    for (float bx : {mid - 7 * u, mid + 7 * u}) {
        c.Fill(
            all,
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, bx, mid - 1 * u, 3.5f * u, 11 * u, 2 * u);
            },
            Shade(pal::kSkyDeep, 0.3f));
        c.Fill(
            all,
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, bx, mid - 2 * u, 3.5f * u, 11 * u, 2 * u);
            },
            pal::kWhite);
    }
    return c;
}

// The scroll indicator: a dark groove the height of the strip, and a gold pill with
// three grip ridges that says it can be dragged.
constexpr float kScrollWidth = 12;
constexpr float kScrollTrackLength = 632;
constexpr float kScrollThumbLength = 225;

// A pill the strip's width and `lengthUnits` long, filled with `fill` (a colour or a shade).
template <typename Paint>
Canvas ScrollPill(float lengthUnits, Paint&& fill) {
    const float u = kScale, w = kScrollWidth * u, h = lengthUnits * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    c.Fill(
        c.All(),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, w / 2, h / 2, w / 2 - u, h / 2 - u, w / 2 - u);
        },
        std::forward<Paint>(fill));
    return c;
}

Canvas ScrollTrack() {
    return ScrollPill(kScrollTrackLength, WithAlpha(pal::kNightHigh, 0.85f));
}

Canvas ScrollThumb() {
    const float u = kScale, w = kScrollWidth * u, h = kScrollThumbLength * u;
    Canvas c = ScrollPill(kScrollThumbLength, VerticalGradient(pal::kGold, pal::kGoldDeep, 0, h));
    for (float dy : {-6.f, 0.f, 6.f})
        c.Fill(
            c.All(),
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, w / 2, h / 2 + dy * u, w / 2 - 3 * u, 1 * u,
                                           1 * u);
            },
            Shade(pal::kGoldDeep, 0.35f));
    return c;
}

Canvas Panel() {
    return Plate(224, 88, pal::kPanelTop, pal::kPanelBottom, pal::kPanelEdge, 3, 18, 5);
}

Canvas GameOverPlate() {
    // Nearly the whole width: the caption over it is wide. Plain gradients lose nothing
    // at their own size, and this is one of the largest pictures.
    return Plate(560, 160, Shade(pal::kRed, -0.1f), pal::kRedDeep, pal::kGold, 5, 32, 2, 1);
}

// ---- effects -------------------------------------------------------------------------

Canvas Heart(float size, Color colour, Color deep, bool outline) {
    Canvas c(static_cast<int>(size), static_cast<int>(size * 0.9f));
    const float u = size / 40;
    const float cx = size / 2, tip = static_cast<float>(c.Height()) - 2.5f * u,
                height = static_cast<float>(c.Height()) - 5 * u;
    const Box all = c.All();
    if (outline)
        c.Fill(
            all,
            [&](float x, float y) { return paint::HeartSdf(x, y, cx, tip, height) - 1.5f * u; },
            Shade(deep, 0.35f));
    c.Fill(
        all, [&](float x, float y) { return paint::HeartSdf(x, y, cx, tip, height); },
        VerticalGradient(Shade(colour, -0.15f), deep, tip - height, tip));
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::CircleSdf(x, y, cx - 8 * u, tip - height * 0.72f, 4 * u);
        },
        WithAlpha(pal::kWhite, 0.6f), 2 * u);
    return c;
}

Canvas LivesHeart() {
    Canvas heart = Heart(40 * kScale, pal::kRed, pal::kRedDeep, true);
    return heart;
}

Canvas HeartBreak() {
    const float size = 96 * kScale;
    Canvas heart = Heart(size * 0.78f, pal::kRed, pal::kRedDeep, true);
    const float hw = static_cast<float>(heart.Width());
    // A zigzag crack down the middle, from the notch to the tip.
    auto crackX = [&](float y) {
        const float t = y / static_cast<float>(heart.Height());
        const float zig = std::fmod(t * 5, 1.0f);
        return hw / 2 + (zig < 0.5f ? zig : 1 - zig) * hw * 0.18f - hw * 0.045f;
    };
    Canvas left = heart, right = heart;
    left.Mask([&](float x, float y) { return x - crackX(y) + 1.5f; });
    right.Mask([&](float x, float y) { return crackX(y) - x + 1.5f; });
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const float mid = size / 2;
    c.Draw(left, mid - 7 * kScale, mid + 2 * kScale, -0.22f);
    c.Draw(right, mid + 7 * kScale, mid + 2 * kScale, 0.22f);
    return c;
}

Canvas Spark() {
    const float size = 40 * kScale, mid = size / 2, u = kScale;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const Box all = c.All();
    // A warm glow fading out to the picture's edge.
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 19 * u); },
        [&](float x, float y) {
            const float t = std::clamp(paint::Len(x - mid, y - mid) / (19 * u), 0.f, 1.f);
            return WithAlpha(Mix(pal::kGold, pal::kOrange, t), (1 - t) * (1 - t) * 0.95f);
        });
    c.Fill(
        all, [&](float x, float y) { return paint::StarSdf(x, y, mid, mid, 4, 2.5f * u, 18 * u); },
        WithAlpha(Mix(pal::kGold, pal::kWhite, 0.5f), 0.95f), 1.5f * u);
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::StarSdf(x, y, mid, mid, 4, 1.5f * u, 10 * u, 0.785f);
        },
        WithAlpha(pal::kWhite, 0.9f), 1.2f * u);
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 4.5f * u); },
        pal::kWhite, 2 * u);
    return c;
}

// The bang at game over: layered jagged bursts with soft edges, transparent outside.
// Painted at half size: it is all soft edges, and the largest picture of the set.
Canvas Explosion() {
    const float size = 256, mid = size / 2;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    struct Layer {
        float radius, jag, soft;
        float spikes;
        Color colour;
        float turn;
    };
    const Layer layers[] = {
        {100, 23, 14, 13, WithAlpha(pal::kRed, 0.75f), 0.1f},
        {82, 20, 10, 11, WithAlpha(pal::kOrange, 0.9f), 0.35f},
        {59, 15, 8, 9, pal::kGold, 0.0f},
        {31, 7, 11, 7, Mix(pal::kGold, pal::kWhite, 0.7f), 0.2f},
    };
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - mid,
                        dy = static_cast<float>(y) + 0.5f - mid;
            const float dist = paint::Len(dx, dy);
            if (dist > mid) continue;
            const float angle = std::atan2(dy, dx);
            // Nothing may reach the picture's edge: everything fades out towards it.
            const float rim = std::clamp((mid - 4 - dist) / 8, 0.f, 1.f);
            for (const Layer& l : layers) {
                const float a = angle + l.turn;
                // Spikes of uneven length from two interfering waves.
                const float wave = 0.5f + 0.5f * std::cos(a * l.spikes);
                const float vary = 0.75f + 0.25f * std::sin(a * 3 + l.turn * 7);
                const float edge = l.radius - l.jag + l.jag * 2 * wave * wave * wave * vary;
                const float cover = std::clamp(0.5f - (dist - edge) / l.soft, 0.f, 1.f);
                c.Blend(x, y, l.colour, cover * rim);
            }
        }
    // Embers thrown out around the burst.
    std::uint32_t seed = 0x9E3779B9u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 22; ++i) {
        const float a = next() * 2 * std::numbers::pi_v<float>;
        const float r = 75 + next() * 40;
        const float ex = mid + std::cos(a) * r, ey = mid + std::sin(a) * r;
        const float er = 2 + next() * 3.5f;
        const Color ember = WithAlpha(Mix(pal::kGold, pal::kOrange, next()), 0.9f);
        c.Fill(
            Around(ex, ey, er, er, 3),
            [&](float x, float y) { return paint::CircleSdf(x, y, ex, ey, er); }, ember, 1.5f);
    }
    return c;
}

// The pause's veil. The pause tints it with its own fade colour (mid grey), so it is
// painted twice as light as the deep night it dims the board to.
Canvas Overlay() {
    Canvas c(4, 4);
    c.Fill(
        c.All(), [](float, float) { return -1.f; }, WithAlpha(pal::Hex(0x3A4488), 0.72f));
    return c;
}

const NamedPicture kPictures[] = {
    {"panel", Panel},
    {"button-ok", OkButton},
    {"spark", Spark},
    {"button-pause", [] { return RoundButton(false); }},
    {"button-resume", [] { return RoundButton(true); }},
    {"scroll-track", ScrollTrack},
    {"scroll-thumb", ScrollThumb},
    {"overlay", Overlay},
    {"heartbreak", HeartBreak},
    {"explosion", Explosion},
    {"gameover", GameOverPlate},
    {"lives-heart", LivesHeart},
};

}  // namespace

const PictureSet kGamePictures{kPictures};

}  // namespace content
