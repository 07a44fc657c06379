// The menu scene, laid out in the 1024 x 768 reference space: the title across the top,
// the four buttons in a centred column under it (Play first, with the highlight frame),
// and the banner in the strip along the bottom.
#include <string>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "glue/SceneHelpers.h"
#include "glyphery/build_config.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "screens/MenuScene.h"
#include "screens/ReferenceCamera.h"
#include "screens/pushinfo.h"

namespace content {
namespace {

constexpr float kButtonW = 320;
constexpr float kButtonH = 88;
constexpr float kButtonX = (Gen::NHR - kButtonW) / 2;
constexpr float kFirstButtonY = 232;
constexpr float kButtonStep = kButtonH + 16;

void Pair(MyTexture2D& normal, MyTexture2D& pressed, const char* picture, int row) {
    const eng::Rect r{kButtonX, kFirstButtonY + kButtonStep * static_cast<float>(row), kButtonW,
                      kButtonH};
    normal = MyTexture2D(r, Picture(picture), {1, 1, 1, 1}, true);
    pressed = MyTexture2D(r, Picture(std::string(picture) + "-pressed"), {1, 1, 1, 1}, false);
}

}  // namespace

void RegisterMenuScene() {
    eng::Scenes::Register("MenuScene", [] {
        MakeReferenceCamera();

        eng::GameObject* music = eng::CreateGameObject("MenuMusic");
        auto* background = music->AddComponent<Background>();
        background->SFXBackgound = Sound("music");
        background->BackBackgroundMaterial = PictureMaterial("menu-background");

        eng::GameObject* root = eng::CreateGameObject("MenuRoot");
        root->AddComponent<eng::AudioSource>();
        auto* menu = root->AddComponent<MenuScene>();
        menu->SFX_Play = Sound("click");
        static const eng::GuiSkinRef skin = std::make_shared<eng::GuiSkin>();
        menu->customskin = skin;
        menu->BackgroundMaterial = PictureMaterial("menu-background");
        menu->FreeImage = MyTexture2D({192, 28, 640, 188}, Picture("title"), {1, 1, 1, 1}, true);
        Pair(menu->ButtonPlay, menu->ButtonPlayPressed, "button-play", 0);
        Pair(menu->ButtonScores, menu->ButtonScoresPressed, "button-scores", 1);
        Pair(menu->ButtonOptions, menu->ButtonOptionsPressed, "button-options", 2);
        Pair(menu->ButtonInfo, menu->ButtonInfoPressed, "button-info", 3);

        // The banner in the strip under the buttons; its wobble stays clear of them.
        eng::GameObject* banner = eng::CreateGameObject("Banner");
        banner->AddComponent<eng::AudioSource>()->clip = Sound("wobble");
        auto* info = banner->AddComponent<pushinfo>();
        info->PushInfoTex = MyTexture2D({312, 662, 400, 84}, Picture("banner"), {1, 1, 1, 1}, true);
        info->infotexAND = glyphery::build::kBannerUrl;
    });
}

}  // namespace content
