// The more-games screen, one layout a screen shape:
//   classic  the 1024 x 768 space: the heading over four promoted games in a row and
//            the Menu button under them;
//   wide     the same row, the tiles as large as the height under the heading allows;
//   tall     the tiles two by two under the heading, Menu at the bottom.
// The tiles' pages are build settings.
#include <algorithm>
#include <memory>
#include <string>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "glyphery/build_config.h"
#include "platform/gui.h"
#include "platform/scene.h"
#include "screens/AdvertScene.h"

namespace content {
namespace {

// The pictures' sizes in units at their classic size.
constexpr float kHeadingW = 640, kHeadingH = 110, kTileW = 210, kTileH = 280;
constexpr float kButtonW = 320, kButtonH = 88;

void Classic(AdvertScene& a) {
    a.Background.gRect = InClassicBox({192, 48, kHeadingW, kHeadingH});
    for (std::size_t i = 0; i < a.Adverts.size(); ++i)
        a.Adverts[i].gRect = InClassicBox({44 + 242 * static_cast<float>(i), 200, kTileW, kTileH});
    Place(a.ButtonMenu, a.ButtonMenuPressed, InClassicBox({352, 580, kButtonW, kButtonH}));
}

void Wide(AdvertScene& a) {
    const eng::Rect box = SafeBox(24);
    // Menu 440 units wide is 61 px high on a phone held sideways.
    constexpr float kMenuW = 440, kGap = 30;
    const float menuH = kMenuW * kButtonH / kButtonW;
    // The tiles take what the heading and Menu leave, up to half again their size, with
    // room for their wobble.
    const float room = box.height - kHeadingH - menuH - 4 * kGap;
    const float k =
        std::clamp(std::min(room / kTileH, (box.width - 5 * kGap) / (4 * kTileW)), 0.5f, 1.6f);
    float s = 1;
    const std::vector<float> tops =
        Stack(box.y, box.height, {kHeadingH, kTileH * k, menuH}, kGap, &s);
    const float cx = box.x + box.width / 2;
    a.Background.gRect = Centred({cx, tops[0] + kHeadingH * s / 2}, kHeadingW * s, kHeadingH * s);
    const float w = kTileW * k * s, h = kTileH * k * s, step = w + 2 * kGap * s;
    for (std::size_t i = 0; i < a.Adverts.size(); ++i)
        a.Adverts[i].gRect = {cx + (static_cast<float>(i) - 2) * step + kGap * s, tops[1], w, h};
    Place(a.ButtonMenu, a.ButtonMenuPressed,
          Centred({cx, tops[2] + menuH * s / 2}, kMenuW * s, menuH * s));
}

void Tall(AdvertScene& a) {
    const eng::Rect box = SafeBox(32);
    // The heading's small line stays above 11 px upright; the tiles' small lines too.
    const float headingW = std::min(box.width, 900.f), menuW = std::min(box.width, 600.f);
    const float headingH = headingW * kHeadingH / kHeadingW, menuH = menuW * kButtonH / kButtonW;
    constexpr float kGap = 40;
    const float tileW = std::min((box.width - 3 * kGap) / 2, 2 * kTileW);
    const float tileH = tileW * kTileH / kTileW;
    float s = 1;
    const std::vector<float> tops =
        Stack(box.y, box.height, {headingH, tileH, tileH, menuH}, kGap, &s);
    const float cx = box.x + box.width / 2;
    a.Background.gRect = Centred({cx, tops[0] + headingH * s / 2}, headingW * s, headingH * s);
    for (std::size_t i = 0; i < a.Adverts.size(); ++i) {
        const float x = i % 2 == 0 ? cx - kGap * s / 2 - tileW * s : cx + kGap * s / 2;
        a.Adverts[i].gRect = {x, tops[1 + i / 2], tileW * s, tileH * s};
    }
    Place(a.ButtonMenu, a.ButtonMenuPressed,
          Centred({cx, tops[3] + menuH * s / 2}, menuW * s, menuH * s));
}

void LayOut(AdvertScene& a) {
    if (Gen::shape == ScreenShape::WIDE)
        Wide(a);
    else if (Gen::shape == ScreenShape::TALL)
        Tall(a);
    else
        Classic(a);
}

}  // namespace

void RegisterAdvertScene() {
    eng::Scenes::Register("AdvertScene", [] {
        Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
        MakeMenuBackdrop("AdvertMusic");

        eng::GameObject* root = eng::CreateGameObject("AdvertRoot");
        auto* source = root->AddComponent<eng::AudioSource>();
        source->clip = Sound("wobble");
        source->volume = 0.4f;
        auto* screen = root->AddComponent<AdvertScene>();
        static const eng::GuiSkinRef skin = std::make_shared<eng::GuiSkin>();
        screen->customskin = skin;
        screen->buttonskin = skin;
        screen->SFX_Play = Sound("click");
        screen->Background = MyTexture2D({}, Picture("advert-heading"), {1, 1, 1, 1}, true);
        for (std::size_t i = 0; i < screen->Adverts.size(); ++i) {
            screen->Adverts[i] =
                MyTexture2D({}, Picture("advert-" + std::to_string(i + 1)), {1, 1, 1, 1}, true);
            screen->urls[i] = glyphery::build::kMoreGamesUrls[i];
        }
        screen->ButtonMenu = MyTexture2D({}, Picture("button-menu"), {1, 1, 1, 1}, true);
        screen->ButtonMenuPressed =
            MyTexture2D({}, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);

        const eng::Ref<AdvertScene> ref = screen;
        Relayout(root, [ref] {
            if (AdvertScene* a = ref.get()) LayOut(*a);
        });
    });
}

}  // namespace content
