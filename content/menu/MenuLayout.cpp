// The menu scene, one layout a screen shape:
//   classic  the 1024 x 768 space: the title across the top, the buttons in a
//            centred column under it (Continue above Play while a game is kept, with
//            the highlight frame; else Play first, with it), the banner
//            in the strip along the bottom;
//   wide     the title with the banner under it on the left, the buttons in a column on
//            the right;
//   tall     the title at the top, the buttons large in the middle, the banner at the
//            bottom.
// In wide and tall the pictures keep their proportions and the free room is shared
// out evenly; everything stays inside the safe area.
#include <array>
#include <string>
#include <string_view>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "glue/SceneHelpers.h"
#include "glyphery/build_config.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "screens/MenuScene.h"
#include "screens/ReferenceCamera.h"
#include "screens/pushinfo.h"

namespace content {
namespace {

// The pictures' own proportions (width over height).
constexpr float kTitleAspect = 640.f / 188;
constexpr float kButtonAspect = 320.f / 88;
constexpr float kBannerAspect = 400.f / 84;

// The column's buttons from the top: Continue (while a game is kept) above Play, then
// Scores, Options and Info.
struct MenuPlaces {
    eng::Rect title, banner;
    std::size_t count = 4;
    std::array<eng::Rect, 5> buttons;
    eng::Rect continueButton() const { return count == 5 ? buttons[0] : eng::Rect{}; }
    const eng::Rect& button(std::size_t i) const { return buttons[i + count - 4]; }
};

MenuPlaces Classic(std::size_t count) {
    MenuPlaces p;
    p.count = count;
    p.title = InClassicBox({192, 28, 640, 188});
    // Five fit the same room as four, a little smaller.
    const float w = count == 5 ? 272 : 320, h = w / kButtonAspect;
    const float gap = count == 5 ? 12 : 16;
    const float x = 512 - w / 2;
    for (std::size_t i = 0; i < count; ++i)
        p.buttons[i] = InClassicBox({x, 232 + (h + gap) * static_cast<float>(i), w, h});
    p.banner = InClassicBox({312, 662, 400, 84});
    return p;
}

// A column of the buttons of that width, its top at y, centred on x.
void ButtonColumn(MenuPlaces& p, float cx, float y, float width, float gap) {
    const float h = width / kButtonAspect;
    for (std::size_t i = 0; i < p.count; ++i)
        p.buttons[i] = {cx - width / 2, y + (h + gap) * static_cast<float>(i), width, h};
}

MenuPlaces Wide(std::size_t count) {
    const eng::Rect box = SafeBox(24);
    // Buttons 440 units wide are 61 px high on a phone held sideways.
    constexpr float kButtonW = 440, kGap = 26;
    const auto n = static_cast<float>(count);
    const float column = n * (kButtonW / kButtonAspect) + (n - 1) * kGap;
    float k = 1;
    if (column > box.height) k = box.height / column;
    MenuPlaces p;
    p.count = count;
    const float right = box.xMax() - box.width * 0.27f;
    ButtonColumn(p, right, box.y + (box.height - column * k) / 2, kButtonW * k, kGap * k);
    // The title and the banner share the room left of the buttons.
    const float left = box.x, room = p.buttons[0].x - 40 - left;
    const float titleW = std::min(room, 720.f), bannerW = std::min(room, 540.f);
    const float cx = left + room / 2;
    float s = 1;
    const std::vector<float> tops =
        Stack(box.y, box.height, {titleW / kTitleAspect, bannerW / kBannerAspect}, 30, &s);
    p.title = {cx - titleW * s / 2, tops[0], titleW * s, titleW * s / kTitleAspect};
    p.banner = {cx - bannerW * s / 2, tops[1], bannerW * s, bannerW * s / kBannerAspect};
    return p;
}

MenuPlaces Tall(std::size_t count) {
    const eng::Rect box = SafeBox(32);
    // Buttons 600 units wide are 62 px high on a phone held upright; the banner's small
    // line stays above 11 px.
    const float titleW = std::min(box.width, 900.f);
    const float buttonW = std::min(box.width, 600.f), bannerW = std::min(box.width, 760.f);
    constexpr float kGap = 40;
    const float buttonH = buttonW / kButtonAspect;
    const auto n = static_cast<float>(count);
    const float column = n * buttonH + (n - 1) * kGap;
    float k = 1;
    const std::vector<float> tops =
        Stack(box.y, box.height, {titleW / kTitleAspect, column, bannerW / kBannerAspect}, 40, &k);
    MenuPlaces p;
    p.count = count;
    const float cx = box.x + box.width / 2;
    p.title = Centred({cx, tops[0] + titleW * k / kTitleAspect / 2}, titleW * k,
                      titleW * k / kTitleAspect);
    ButtonColumn(p, cx, tops[1], buttonW * k, kGap * k);
    p.banner = Centred({cx, tops[2] + bannerW * k / kBannerAspect / 2}, bannerW * k,
                       bannerW * k / kBannerAspect);
    return p;
}

void LayOut(MenuScene& menu, pushinfo* banner) {
    const std::size_t count = menu.canContinue() ? 5 : 4;
    const MenuPlaces p = Gen::shape == ScreenShape::WIDE   ? Wide(count)
                         : Gen::shape == ScreenShape::TALL ? Tall(count)
                                                           : Classic(count);
    menu.FreeImage.gRect = p.title;
    Place(menu.ButtonContinue, menu.ButtonContinuePressed, p.continueButton());
    Place(menu.ButtonPlay, menu.ButtonPlayPressed, p.button(0));
    Place(menu.ButtonScores, menu.ButtonScoresPressed, p.button(1));
    Place(menu.ButtonOptions, menu.ButtonOptionsPressed, p.button(2));
    Place(menu.ButtonInfo, menu.ButtonInfoPressed, p.button(3));
    if (banner) banner->PushInfoTex.gRect = p.banner;
}

void Pair(MyTexture2D& normal, MyTexture2D& pressed, const char* picture, const char* name) {
    normal = MyTexture2D({}, Picture(picture), {1, 1, 1, 1}, true);
    normal.name = name;
    pressed = MyTexture2D({}, Picture(std::string(picture) + "-pressed"), {1, 1, 1, 1}, false);
}

constexpr const char* kButtons[] = {"button-play", "button-continue", "button-scores",
                                    "button-options", "button-info"};

}  // namespace

void PrepareMenuScene() {
    for (const char* name : {"music", "click", "wobble"}) Sound(name);
    // What the menu's first frames show goes on the card now as well. A pressed face and
    // the continue button wait for their first draw: many starts never show them.
    if (const eng::MaterialRef backdrop = MenuBackdrop()) eng::PrepareToDraw(backdrop->mainTexture);
    if (First::instance) eng::PrepareToDraw(First::instance->HighlightTexture, true);
    for (const char* name : {"title", "banner"}) eng::PrepareToDraw(Picture(name));
    for (const std::string_view name : kButtons) {
        const eng::TextureRef normal = Picture(name);
        if (name != "button-continue") eng::PrepareToDraw(normal);
        Picture(std::string(name) + "-pressed");
    }
}

void RegisterMenuScene() {
    eng::Scenes::Register("MenuScene", [] {
        Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
        MakeReferenceCamera();

        eng::GameObject* music = eng::CreateGameObject("MenuMusic");
        auto* background = music->AddComponent<Background>();
        background->SFXBackgound = Sound("music");
        background->BackBackgroundMaterial = MenuBackdrop();

        eng::GameObject* root = eng::CreateGameObject("MenuRoot");
        root->AddComponent<eng::AudioSource>();
        auto* menu = root->AddComponent<MenuScene>();
        menu->SFX_Play = Sound("click");
        static const eng::GuiSkinRef skin = std::make_shared<eng::GuiSkin>();
        menu->customskin = skin;
        menu->BackgroundMaterial = MenuBackdrop();
        menu->FreeImage = MyTexture2D({}, Picture("title"), {1, 1, 1, 1}, true);
        Pair(menu->ButtonPlay, menu->ButtonPlayPressed, "button-play", "Play");
        Pair(menu->ButtonContinue, menu->ButtonContinuePressed, "button-continue", "Continue");
        Pair(menu->ButtonScores, menu->ButtonScoresPressed, "button-scores", "Scores");
        Pair(menu->ButtonOptions, menu->ButtonOptionsPressed, "button-options", "Options");
        Pair(menu->ButtonInfo, menu->ButtonInfoPressed, "button-info", "Info");

        // The banner in its own strip; its wobble stays clear of the buttons.
        eng::GameObject* bannerObj = eng::CreateGameObject("Banner");
        bannerObj->AddComponent<eng::AudioSource>()->clip = Sound("wobble");
        auto* info = bannerObj->AddComponent<pushinfo>();
        info->PushInfoTex = MyTexture2D({}, Picture("banner"), {1, 1, 1, 1}, true);
        info->infotexAND = glyphery::build::kBannerUrl;

        const eng::Ref<MenuScene> menuRef = menu;
        const eng::Ref<pushinfo> bannerRef = info;
        Relayout(root, [menuRef, bannerRef] {
            MenuScene* m = menuRef.get();
            if (!m) return;
            const bool moved = m->ButtonPlay.gRect.width > 0;
            LayOut(*m, bannerRef.get());
            // The highlight frame is made by the menu when it starts; later layouts move it.
            if (moved) Rehighlight(m->canContinue() ? m->ButtonContinue : m->ButtonPlay);
        });
    });
}

}  // namespace content
