#include "content/menu/MenuArt.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/kit/Sheet.h"

namespace content {
namespace {

using namespace kit;

Canvas Title() {
    const float u = kMenuScale, w = 640 * u, h = 200 * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    constexpr std::string_view kName = "GLYPHERY";
    const float tile = 74 * u, step = 77 * u;
    const float x0 = w / 2 - step * (static_cast<float>(kName.size()) - 1) / 2;
    static constexpr float kTurn[] = {-0.10f, 0.06f, -0.04f, 0.09f, -0.07f, 0.05f, -0.09f, 0.07f};
    static constexpr float kBob[] = {10, -8, 6, -10, 8, -6, 10, -8};
    for (std::size_t i = 0; i < kName.size(); ++i) {
        const Candy& k = kRainbow[i];
        const Canvas t = CandyTile(k.colour, k.deep, kName.substr(i, 1), tile);
        const float cx = x0 + step * static_cast<float>(i);
        const float cy = h * 0.5f + kBob[i] * u;
        // A soft shadow: the tile's outline, turned with it, with a wide edge.
        const float sc = std::cos(kTurn[i]), ss = std::sin(kTurn[i]), sy = cy + 8 * u;
        c.Fill(
            Around(cx, sy, tile * 0.75f, tile * 0.75f),
            [&](float x, float y) {
                const float dx = x - cx, dy = y - sy;
                return paint::RoundRectSdf(sc * dx + ss * dy, -ss * dx + sc * dy, 0, 0,
                                           tile * 0.44f, tile * 0.44f, 10 * u);
            },
            WithAlpha(pal::kNightDeep, 0.5f), 8 * u);
        c.Draw(t, cx, cy, kTurn[i]);
    }
    return c;
}

Canvas Banner() {
    Sheet s(
        Plate(400, 84, Shade(pal::kGold, -0.1f), pal::kGoldDeep, pal::kCream, 3, 22, 4, kMenuScale),
        kMenuScale);
    const Canvas t = CandyTile(pal::kPurple, pal::kPurpleDeep, "W", 56 * s.u);
    s.c.Draw(t, 50 * s.u, 38 * s.u, -0.15f);
    s.Line("More word games", 30, 226, 40, pal::kInk, 0);
    s.Line("from the makers of Glyphery", 19, 226, 64, Shade(pal::kInk, -0.2f), 0);
    return s.c;
}

struct MenuButtonDef {
    std::string_view name, caption;
    Candy candy;
    Icon icon;
};
constexpr std::array<MenuButtonDef, 5> kMenuButtons{{
    {"button-play", "Play", kGreenCandy, Icon::Play},
    {"button-continue", "Continue", kTealCandy, Icon::Play},
    {"button-scores", "Scores", kSkyCandy, Icon::Star},
    {"button-options", "Options", kPurpleCandy, Icon::Gear},
    {"button-info", "Info", kOrangeCandy, Icon::Info},
}};

bool PaintMenuButton(std::string_view name, Canvas& out) {
    for (const MenuButtonDef& m : kMenuButtons) {
        const bool pressed = name.size() == m.name.size() + 8 && name.ends_with("-pressed");
        if (name == m.name || (pressed && name.starts_with(m.name))) {
            out = MenuButton(m.caption, m.candy, m.icon, pressed);
            return true;
        }
    }
    return false;
}

void MenuButtonNames(std::vector<std::string>& names) {
    for (const MenuButtonDef& m : kMenuButtons) {
        names.emplace_back(m.name);
        names.push_back(std::string(m.name) + "-pressed");
    }
}

const NamedPicture kPictures[] = {
    {"title", Title},
    {"banner", Banner},
};

}  // namespace

const PictureSet kMenuPictures{kPictures, PaintMenuButton, MenuButtonNames};

}  // namespace content
