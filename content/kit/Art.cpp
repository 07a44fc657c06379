// The picture table: every picture by name, painted on first use by the screen whose
// set holds it, and the pictures several screens show (the night sky behind the menu's
// screens and the button back to the menu).
#include "content/kit/Art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "content/game/GameArt.h"
#include "content/highscores/HighScoresArt.h"
#include "content/instructions/InstructArt.h"
#include "content/kit/ArtKit.h"
#include "content/kit/Kept.h"
#include "content/menu/MenuArt.h"
#include "content/moregames/AdvertArt.h"
#include "content/options/OptionsArt.h"
#include "content/start/StartArt.h"
#include "platform/log.h"

namespace content {
namespace {

using namespace kit;

// Painted at half the reference size and stretched: a soft backdrop loses nothing, and
// this would otherwise be the largest picture of the set. The night over a space of
// `unitsW` x `unitsH` (the classic 1024 x 768, or the widest and tallest shapes' spaces,
// which the screens cut down evenly to theirs): the glow behind the title, the tiles
// drifting around its edges, the twinkles as thick as on the classic one.
Canvas MenuBackground(float unitsW = 1024, float unitsH = 768) {
    constexpr float k = 0.5f;
    const int w = static_cast<int>(unitsW * k), h = static_cast<int>(unitsH * k);
    const float sx = unitsW / 1024, sy = unitsH / 768;
    Canvas c(w, h);
    // The night gradient with a soft glow behind the title, in one pass.
    c.Fill(
        c.All(), [](float, float) { return -1.f; },
        [&](float x, float y) {
            const Color sky = Mix(pal::kNightHigh, pal::kNightDeep, y / static_cast<float>(h));
            const float g = std::clamp(
                1 - paint::Len(x - unitsW / 2 * k, (y - 150 * k) * 1.6f) / (420 * k), 0.f, 1.f);
            return Mix(sky, pal::kPurple, 0.3f * g * g);
        });
    // Faint tiles drifting around the edges, out of the buttons' way.
    struct Drift {
        float x, y, scale, turn;
        char letter;
    };
    static constexpr Drift kDrift[] = {
        {90, 120, 1.1f, -0.3f, 'W'},   {200, 330, 0.8f, 0.2f, 'O'},  {80, 520, 1.3f, 0.15f, 'R'},
        {210, 690, 0.9f, -0.25f, 'D'}, {930, 110, 1.0f, 0.28f, 'P'}, {820, 300, 0.7f, -0.12f, 'L'},
        {950, 470, 1.2f, -0.2f, 'A'},  {830, 660, 0.9f, 0.3f, 'Y'},  {40, 330, 0.6f, 0.4f, 'S'},
        {990, 280, 0.6f, -0.4f, 'K'},
    };
    std::size_t i = 0;
    for (const Drift& d : kDrift) {
        const Candy& candy = kRainbow[i++ % kRainbow.size()];
        const Canvas t =
            CandyTile(candy.colour, candy.deep, std::string_view(&d.letter, 1), 96 * k * d.scale);
        c.Draw(t, d.x * sx * k, d.y * sy * k, d.turn, 1, {1, 1, 1, 0.16f});
    }
    // Twinkles.
    std::uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const int twinkles = static_cast<int>(60 * sx * sy);
    for (int s = 0; s < twinkles; ++s) {
        const float x = next() * static_cast<float>(w), y = next() * static_cast<float>(h);
        const float r = (1 + next() * 2.2f) * k * 1.4f, a = 0.25f + next() * 0.5f;
        if (r > 2.6f * k * 1.4f)
            c.Fill(
                Around(x, y, r * 3, r * 3),
                [&](float px, float py) { return paint::StarSdf(px, py, x, y, 4, 0.6f, r * 3); },
                WithAlpha(pal::kCream, a));
        else
            c.Fill(
                Around(x, y, r, r),
                [&](float px, float py) { return paint::CircleSdf(px, py, x, y, r); },
                WithAlpha(pal::kCream, a));
    }
    return c;
}

Canvas BackToMenuButton(bool pressed) {
    return MenuButton("Menu", kTealCandy, Icon::Home, pressed);
}

const NamedPicture kShared[] = {
    {"menu-background", [] { return MenuBackground(); }},
    {"menu-background-wide", [] { return MenuBackground(1792, 768); }},
    {"menu-background-tall", [] { return MenuBackground(1024, 2389); }},
    {"button-menu", [] { return BackToMenuButton(false); }},
    {"button-menu-pressed", [] { return BackToMenuButton(true); }},
};

const PictureSet kSharedPictures{kShared};

const PictureSet* const kSets[] = {
    &kBoardPictures,    &kGamePictures,   &kMenuPictures,  &kSharedPictures,     &kOptionsPictures,
    &kInstructPictures, &kAdvertPictures, &kStartPictures, &kHighScoresPictures,
};

// Paints the named picture; false for a name the game has no picture of.
bool Paint(std::string_view name, Canvas& out) {
    for (const PictureSet* set : kSets) {
        for (const NamedPicture& n : set->named)
            if (n.name == name) {
                out = n.make();
                return true;
            }
        if (set->paint && set->paint(name, out)) return true;
    }
    return false;
}

// A kept picture: its width and height, then its pixels.
bool FromKept(std::string_view name, eng::Texture& t) {
    auto bytes = Kept("pic", name);
    if (!bytes || bytes->size() < 8) return false;
    std::uint32_t size[2];
    std::memcpy(size, bytes->data(), sizeof size);
    if (size[0] > 8192 || size[1] > 8192 || bytes->size() - 8 != std::size_t{size[0]} * size[1] * 4)
        return false;
    t.width = static_cast<int>(size[0]);
    t.height = static_cast<int>(size[1]);
    t.rgba.assign(bytes->begin() + 8, bytes->end());
    return true;
}

void ToKept(std::string_view name, const eng::Texture& t) {
    std::vector<std::uint8_t> bytes(8 + t.rgba.size());
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(t.width),
                                   static_cast<std::uint32_t>(t.height)};
    std::memcpy(bytes.data(), size, sizeof size);
    std::memcpy(bytes.data() + 8, t.rgba.data(), t.rgba.size());
    Keep("pic", name, bytes);
}

std::map<std::string, eng::TextureRef, std::less<>>& Pictures() {
    static std::map<std::string, eng::TextureRef, std::less<>> cache;
    return cache;
}

// A picture made on demand gets its pixels here: read back as kept, or painted (and kept)
// when nothing kept holds.
void Refill(eng::Texture& t) {
    eng::Texture made;
    if (!FromKept(t.name, made)) {
        Canvas canvas;
        if (!Paint(t.name, canvas)) return;
        canvas.WriteTo(made);
        ToKept(t.name, made);
    }
    t.width = made.width;
    t.height = made.height;
    t.rgba = std::move(made.rgba);
}

}  // namespace

Canvas kit::PictureCanvas(std::string_view name) {
    Canvas c;
    Paint(name, c);
    return c;
}

eng::TextureRef Picture(std::string_view name) {
    auto& cache = Pictures();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = std::make_shared<eng::Texture>();
    t->name = std::string(name);
    t->keepPixels = false;  // the pictures never change: the graphics card's copy is enough
    if (FromKept(name, *t)) return cache.emplace(std::string(name), std::move(t)).first->second;
    Canvas canvas;
    if (Paint(name, canvas)) {
        canvas.WriteTo(*t);
        ToKept(name, *t);
    } else
        eng::LogConsole::Warning("no picture is made for the name \"" + std::string(name) + "\"");
    return cache.emplace(std::string(name), std::move(t)).first->second;
}

eng::TextureRef PictureOnDemand(std::string_view name) {
    // Without a folder to read them back from, the pixels stay from the start.
    if (!Keeping()) return Picture(name);
    auto& cache = Pictures();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = std::make_shared<eng::Texture>();
    t->name = std::string(name);
    t->keepPixels = false;
    if (const auto head = KeptHead("pic", name, 8)) {
        std::uint32_t size[2];
        std::memcpy(size, head->data(), sizeof size);
        t->width = static_cast<int>(std::min<std::uint32_t>(size[0], 8192));
        t->height = static_cast<int>(std::min<std::uint32_t>(size[1], 8192));
    } else {
        // Nothing kept yet: painted now for its size and kept, then read back when drawn.
        Canvas canvas;
        if (!Paint(name, canvas)) return Picture(name);
        canvas.WriteTo(*t);
        ToKept(name, *t);
        t->rgba.clear();
        t->rgba.shrink_to_fit();
    }
    t->fill = Refill;
    return cache.emplace(std::string(name), std::move(t)).first->second;
}

eng::MaterialRef PictureMaterial(std::string_view name) {
    return eng::MakeMaterial(std::string(name), Picture(name));
}

std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (const PictureSet* set : kSets) {
        for (const NamedPicture& n : set->named) names.emplace_back(n.name);
        if (set->names) set->names(names);
    }
    return names;
}

eng::Texture PaintPicture(std::string_view name) {
    eng::Texture t;
    t.name = std::string(name);
    Canvas canvas;
    if (Paint(name, canvas)) canvas.WriteTo(t);
    return t;
}

}  // namespace content
