// The options screen, one layout a screen shape:
//   classic  the 1024 x 768 space: a panel with the heading and the captions, the
//            music and effects sliders on its rows, Menu (framed) and Games under it;
//   wide     the same panel grown until its sliders are a thumb high, the buttons
//            under it;
//   tall     a taller panel with each caption over its slider, the sliders across the
//            width, the buttons side by side under it;
// in each, where the device vibrates, the vibration switch's row between the panel and
// the buttons.
#include <algorithm>
#include <memory>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/Palette.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "platform/gui.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "screens/OptionsScene.h"
#include "screens/ReferenceCamera.h"

namespace content {
namespace {

// The skin at a scale of the classic one: thumbs as wide as the sliders are high, the
// values' labels in proportion.
eng::GuiSkinRef OptionsSkin(float k) {
    auto s = std::make_shared<eng::GuiSkin>();
    eng::GuiStyle track;
    track.background = Picture("slider-track");
    eng::GuiStyle music;
    music.background = Picture("slider-thumb-music");
    music.fixedWidth = 62 * k;
    eng::GuiStyle sound = music;
    sound.background = Picture("slider-thumb-sound");
    s->label.fontSize = 34 * k;
    s->label.centred = true;
    s->label.textColor = palette::kGold;
    s->customStyles = {
        {"musicSlider", track}, {"musicSliderThumb", music}, {"soundSliderThumb", sound}};
    return s;
}

const eng::GuiSkinRef& ClassicSkin() {
    static const eng::GuiSkinRef skin = OptionsSkin(1);
    return skin;
}

// The classic panel and its rows, in panel units.
constexpr eng::Rect kPanel{112, 130, 800, 330};
constexpr float kSliderX = 240, kMusicY = 150, kEffectsY = 214, kSliderW = 448, kSliderH = 62;
constexpr float kButtonW = 320, kButtonH = 88;

// The vibration switch's row (where the device vibrates): its caption and the switch,
// at (x, y), the caption k times the classic size, the switch switchH high (the classic
// 48; a thumb high off the classic space) and two and a half times as wide.
bool HasVibration() {
    return eng::Haptics::available();
}
float VibrationRowHeight(float k, float switchH) {
    return switchH + 4 * k;
}
void VibrationRow(OptionsScene& o, float x, float y, float k, float switchH) {
    o.VibrationCaption = {x, y, 200 * k, VibrationRowHeight(k, switchH)};
    o.VibrationSwitch.gRect = {x + 240 * k, y + 2 * k, switchH * 2.5f, switchH};
}

void Classic(OptionsScene& o) {
    o.customskin = ClassicSkin();
    o.FreeImage.tex = Picture("options-panel");
    o.Position = {572 + Gen::ClassicBox.x, 20 + Gen::ClassicBox.y};
    o.FreeImage.gRect = InClassicBox(kPanel);
    o.MusicSlider = o.EffectsSlider = o.MusicValue = o.EffectsValue = {};
    const eng::Rect row = InClassicBox({132, 470, 0, 0});
    VibrationRow(o, row.x, row.y, 1, 48);
    Place(o.ButtonMenu, o.ButtonMenuPressed, InClassicBox({172, 560, kButtonW, kButtonH}));
    Place(o.ButtonMore, o.ButtonMorePressed, InClassicBox({532, 560, kButtonW, kButtonH}));
}

// Two buttons side by side, centred on cx, their top at y.
void ButtonRow(OptionsScene& o, float cx, float y, float w, float gap) {
    const float h = w * kButtonH / kButtonW;
    Place(o.ButtonMenu, o.ButtonMenuPressed, {cx - gap / 2 - w, y, w, h});
    Place(o.ButtonMore, o.ButtonMorePressed, {cx + gap / 2, y, w, h});
}

void Wide(OptionsScene& o) {
    const eng::Rect box = SafeBox(24);
    // Sliders 90 units high are 46 px on a phone held sideways. The vibration row (its
    // switch as high) goes before the buttons where the width allows, else between the
    // panel and the buttons, the sliders and the buttons giving up a little height.
    const bool vibration = HasVibration();
    constexpr float kSwitchH = 90, kGap = 40;
    const float rowK = 1.42f;
    const float switchRow = 240 * rowK + kSwitchH * 2.5f + 8 + 88;  // caption, switch, On
    const bool across = vibration && switchRow + 2 * kGap + 2 * 320 <= box.width;
    const float grow = vibration && !across ? 1.42f : 1.45f;
    const float buttons = vibration ? 320 : 440;
    const float buttonH = buttons * kButtonH / kButtonW;
    float k = std::min(grow, box.width / kPanel.width);
    float s = 1;
    const float rowH = VibrationRowHeight(rowK, kSwitchH);
    const std::vector<float> tops =
        !vibration ? Stack(box.y, box.height, {kPanel.height * k, buttonH}, 30, &s)
        : across   ? Stack(box.y, box.height, {kPanel.height * k, std::max(rowH, buttonH)}, 30, &s)
                   : Stack(box.y, box.height, {kPanel.height * k, rowH, buttonH}, 30, &s);
    k *= s;
    const float cx = box.x + box.width / 2;
    const eng::Rect panel{cx - kPanel.width * k / 2, tops[0], kPanel.width * k, kPanel.height * k};
    o.customskin = OptionsSkin(k);
    o.FreeImage.tex = Picture("options-panel");
    o.FreeImage.gRect = panel;
    o.MusicSlider = {panel.x + kSliderX * k, panel.y + kMusicY * k, kSliderW * k, kSliderH * k};
    o.EffectsSlider = {panel.x + kSliderX * k, panel.y + kEffectsY * k, kSliderW * k, kSliderH * k};
    o.MusicValue = {o.MusicSlider.xMax() + 8 * k, o.MusicSlider.y, 88 * k, o.MusicSlider.height};
    o.EffectsValue = {o.EffectsSlider.xMax() + 8 * k, o.EffectsSlider.y, 88 * k,
                      o.EffectsSlider.height};
    if (across) {
        // [Vibration  switch  On]  [Menu] [Games], centred as one row.
        const float width = (switchRow + 2 * kGap + 2 * buttons) * s;
        const float left = cx - width / 2, top = tops[1];
        const float h = std::max(rowH, buttonH) * s;
        VibrationRow(o, left, top + (h - rowH * s) / 2, rowK * s, kSwitchH * s);
        ButtonRow(o, left + (switchRow + kGap) * s + buttons * s + kGap * s / 2,
                  top + (h - buttonH * s) / 2, buttons * s, kGap * s);
    } else {
        if (vibration) VibrationRow(o, panel.x + 20 * k, tops[1], rowK * s, kSwitchH * s);
        ButtonRow(o, cx, tops.back(), buttons * s, kGap * s);
    }
}

// The tall panel (see the art): captions over the sliders, in panel units.
constexpr float kTallW = 940, kTallH = 800;
// The track keeps its picture's proportions (448 x 62).
constexpr float kTallSliderX = 44, kTallSliderW = 852, kTallSliderH = 118;
constexpr float kTallMusicY = 396, kTallEffectsY = 628, kTallValueDy = -88;

void Tall(OptionsScene& o) {
    const eng::Rect box = SafeBox(32);
    constexpr float kButtons = 450, kGap = 40;
    const float buttonH = kButtons * kButtonH / kButtonW;
    float k = std::min(1.f, box.width / kTallW);
    float s = 1;
    // The row in the proportions of the tall panel's captions.
    const float rowK = kTallSliderH / kSliderH;
    // The switch as high as the sliders: 118 units are 45 px on a phone held upright.
    const float switchH = kTallSliderH * k;
    const bool vibration = HasVibration();
    const std::vector<float> tops =
        vibration ? Stack(box.y, box.height,
                          {kTallH * k, VibrationRowHeight(rowK * k, switchH), buttonH}, 40, &s)
                  : Stack(box.y, box.height, {kTallH * k, buttonH}, 40, &s);
    k *= s;
    const float cx = box.x + box.width / 2;
    const eng::Rect panel{cx - kTallW * k / 2, tops[0], kTallW * k, kTallH * k};
    o.customskin = OptionsSkin(k * kTallSliderH / kSliderH);
    o.FreeImage.tex = Picture("options-panel-tall");
    o.FreeImage.gRect = panel;
    auto slider = [&](float y) {
        return eng::Rect{panel.x + kTallSliderX * k, panel.y + y * k, kTallSliderW * k,
                         kTallSliderH * k};
    };
    o.MusicSlider = slider(kTallMusicY);
    o.EffectsSlider = slider(kTallEffectsY);
    auto value = [&](const eng::Rect& r) {
        return eng::Rect{r.xMax() - 180 * k, r.y + kTallValueDy * k, 180 * k, 80 * k};
    };
    o.MusicValue = value(o.MusicSlider);
    o.EffectsValue = value(o.EffectsSlider);
    if (vibration) VibrationRow(o, panel.x + kTallSliderX * k, tops[1], rowK * k, switchH * s);
    ButtonRow(o, cx, tops.back(), kButtons * s * std::min(1.f, box.width / 940), kGap * s);
}

void LayOut(OptionsScene& o) {
    if (Gen::shape == ScreenShape::WIDE)
        Wide(o);
    else if (Gen::shape == ScreenShape::TALL)
        Tall(o);
    else
        Classic(o);
}

}  // namespace

void RegisterOptionsScene() {
    eng::Scenes::Register("OptionsScene", [] {
        Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
        eng::AudioSource* music = MakeMenuBackdrop("OptionsMusic");

        eng::GameObject* root = eng::CreateGameObject("OptionsRoot");
        root->AddComponent<eng::AudioSource>();
        auto* options = root->AddComponent<OptionsScene>();
        options->BackgroundMaterial = MenuBackdrop();
        options->SFX_Play = Sound("click");
        options->Music = music;
        options->FreeImage = MyTexture2D({}, Picture("options-panel"), {1, 1, 1, 1}, true);
        options->ButtonMenu = MyTexture2D({}, Picture("button-menu"), {1, 1, 1, 1}, true);
        options->VibrationSwitch = MyTexture2D({}, Picture("slider-track"), {1, 1, 1, 1}, true);
        options->VibrationKnob = Picture("slider-thumb-sound");
        options->ButtonMenuPressed =
            MyTexture2D({}, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);
        options->ButtonMore = MyTexture2D({}, Picture("button-more"), {1, 1, 1, 1}, true);
        options->ButtonMorePressed =
            MyTexture2D({}, Picture("button-more-pressed"), {1, 1, 1, 1}, false);

        const eng::Ref<OptionsScene> ref = options;
        Relayout(root, [ref] {
            OptionsScene* o = ref.get();
            if (!o) return;
            const bool moved = o->ButtonMenu.gRect.width > 0;
            LayOut(*o);
            if (moved) Rehighlight(o->ButtonMenu);
        });
    });
}

}  // namespace content
