// The instructions screen, one layout a screen shape:
//   classic  the 1024 x 768 space: six pages in a swipe gallery filling the upper part,
//            and the Menu button (framed) under them;
//   wide     the pages as high as the screen allows, the Menu button beside them;
//   tall     the pages across the width, with their small lines painted larger, and
//            the Menu button under them.
#include <algorithm>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "content/instructions/InstructArt.h"
#include "content/kit/Art.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "platform/gallery.h"
#include "platform/scene.h"
#include "screens/Instruct1.h"

namespace content {
namespace {

constexpr float kPageW = 960, kPageH = 600, kButtonW = 320, kButtonH = 88;
constexpr int kPages = 6;

struct Places {
    eng::Rect page, menu;
    bool tallPages = false;
};

Places Classic() {
    // Pages 960 x 600 units with their centre 64 units above the screen's.
    return {InClassicBox({32, 20, kPageW, kPageH}), InClassicBox({352, 660, kButtonW, kButtonH})};
}

Places Wide() {
    const eng::Rect box = SafeBox(24);
    // Menu 330 units wide is 46 px high on a phone held sideways.
    constexpr float kMenuW = 330, kGap = 40;
    const float menuH = kMenuW * kButtonH / kButtonW;
    const float k = std::min({1.25f, box.height / kPageH, (box.width - kMenuW - kGap) / kPageW});
    const float w = kPageW * k, h = kPageH * k;
    const float x = box.x + (box.width - kMenuW - kGap - w) / 2;
    Places p;
    p.page = {x, box.y + (box.height - h) / 2, w, h};
    p.menu = {p.page.xMax() + kGap, box.y + (box.height - menuH) / 2, kMenuW, menuH};
    return p;
}

Places Tall() {
    const eng::Rect box = SafeBox(32);
    const float w = std::min(box.width, kPageW), h = w * kInstructTallPageH / kPageW;
    const float menuW = std::min(box.width, 600.f), menuH = menuW * kButtonH / kButtonW;
    float s = 1;
    const std::vector<float> tops = Stack(box.y, box.height, {h, menuH}, 60, &s);
    const float cx = box.x + box.width / 2;
    Places p;
    p.page = Centred({cx, tops[0] + h * s / 2}, w * s, h * s);
    p.menu = Centred({cx, tops[1] + menuH * s / 2}, menuW * s, menuH * s);
    p.tallPages = true;
    return p;
}

void LayOut(Instruct1& screen, eng::SwipeGallery& gallery, bool created) {
    const Places p = Gen::shape == ScreenShape::WIDE   ? Wide()
                     : Gen::shape == ScreenShape::TALL ? Tall()
                                                       : Classic();
    Place(screen.ButtonMenu, screen.ButtonMenuPressed, p.menu);
    gallery.pages.clear();
    for (int i = 1; i <= kPages; ++i)
        gallery.pages.push_back(
            Picture((p.tallPages ? "instructions-tall-" : "instructions-") + std::to_string(i)));
    // The gallery takes screen pixels from the screen's centre.
    eng::Rect rect{-p.page.width / 2, -p.page.height / 2, p.page.width, p.page.height};
    eng::Vec3 at{p.page.x + p.page.width / 2 - Gen::RefW / 2,
                 p.page.y + p.page.height / 2 - Gen::RefH / 2, 0};
    Gen::ScaleRect(rect);
    Gen::ScaleVector3(at);
    if (created) {
        gallery.SetLayout(rect, at);
    } else {
        gallery.pageRect = rect;
        gallery.position = at;
    }
}

}  // namespace

void RegisterInstructScene() {
    eng::Scenes::Register("InstructScene", [] {
        Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
        MakeMenuBackdrop("InstructMusic");

        eng::GameObject* root = eng::CreateGameObject("InstructRoot");
        root->AddComponent<eng::AudioSource>();
        auto* screen = root->AddComponent<Instruct1>();
        screen->BackgroundMaterial = MenuBackdrop();
        screen->SFX_Play = Sound("click");
        screen->ButtonMenu = MyTexture2D({}, Picture("button-menu"), {1, 1, 1, 1}, true);
        screen->ButtonMenuPressed =
            MyTexture2D({}, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);

        auto* gallery = eng::CreateGameObject("Gallery")->AddComponent<eng::SwipeGallery>();
        const eng::Ref<Instruct1> screenRef = screen;
        const eng::Ref<eng::SwipeGallery> galleryRef = gallery;
        Relayout(root, [screenRef, galleryRef, first = true]() mutable {
            Instruct1* s = screenRef.get();
            eng::SwipeGallery* g = galleryRef.get();
            if (!s || !g) return;
            const bool moved = !first;
            LayOut(*s, *g, moved);
            first = false;
            if (moved) Rehighlight(s->ButtonMenu);
        });
    });
}

}  // namespace content
