// The options screen in the 1024 x 768 reference space: a panel with the heading and
// the captions, the music and effects sliders on its rows, and Menu and Games buttons
// under it (Menu framed).
#include <memory>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/Palette.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "platform/gui.h"
#include "platform/scene.h"
#include "screens/OptionsScene.h"
#include "screens/ReferenceCamera.h"

namespace content {
namespace {

eng::GuiSkinRef OptionsSkin() {
    static const eng::GuiSkinRef skin = [] {
        auto s = std::make_shared<eng::GuiSkin>();
        eng::GuiStyle track;
        track.background = Picture("slider-track");
        eng::GuiStyle music;
        music.background = Picture("slider-thumb-music");
        music.fixedWidth = 62;
        eng::GuiStyle sound = music;
        sound.background = Picture("slider-thumb-sound");
        s->label.fontSize = 34;
        s->label.centred = true;
        s->label.textColor = palette::kGold;
        s->customStyles = {
            {"musicSlider", track}, {"musicSliderThumb", music}, {"soundSliderThumb", sound}};
        return s;
    }();
    return skin;
}

}  // namespace

eng::AudioSource* MakeMenuBackdrop(const char* name) {
    MakeReferenceCamera();
    eng::GameObject* music = eng::CreateGameObject(name);
    auto* source = music->AddComponent<eng::AudioSource>();
    auto* background = music->AddComponent<Background>();
    background->SFXBackgound = Sound("music");
    background->BackBackgroundMaterial = PictureMaterial("menu-background");
    return source;
}

void RegisterOptionsScene() {
    eng::Scenes::Register("OptionsScene", [] {
        eng::AudioSource* music = MakeMenuBackdrop("OptionsMusic");

        eng::GameObject* root = eng::CreateGameObject("OptionsRoot");
        root->AddComponent<eng::AudioSource>();
        auto* options = root->AddComponent<OptionsScene>();
        options->customskin = OptionsSkin();
        options->BackgroundMaterial = PictureMaterial("menu-background");
        options->SFX_Play = Sound("click");
        options->Music = music;
        // The panel's rows sit under the sliders that Position anchors.
        options->Position = {572, 20};
        options->FreeImage =
            MyTexture2D({112, 130, 800, 330}, Picture("options-panel"), {1, 1, 1, 1}, true);
        const eng::Rect menu{172, 560, 320, 88}, more{532, 560, 320, 88};
        options->ButtonMenu = MyTexture2D(menu, Picture("button-menu"), {1, 1, 1, 1}, true);
        options->ButtonMenuPressed =
            MyTexture2D(menu, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);
        options->ButtonMore = MyTexture2D(more, Picture("button-more"), {1, 1, 1, 1}, true);
        options->ButtonMorePressed =
            MyTexture2D(more, Picture("button-more-pressed"), {1, 1, 1, 1}, false);
    });
}

}  // namespace content
