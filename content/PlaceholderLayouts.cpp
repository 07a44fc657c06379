// Screens whose own work is still to come: each stands as its backdrop, a caption and a
// Menu button, so the flow between the screens works end to end.
#include <string>

#include "content/Art.h"
#include "content/Scenes.h"
#include "content/Sounds.h"
#include "glue/Gen.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "screens/PlaceholderScreen.h"
#include "screens/ReferenceCamera.h"

namespace content {

namespace {

// Large centred captions in the menu's light text colour.
eng::GuiSkinRef CaptionSkin() {
    static const eng::GuiSkinRef skin = [] {
        auto s = std::make_shared<eng::GuiSkin>();
        s->label.fontSize = 64;
        s->label.centred = true;
        s->label.textColor = {1, 0.97f, 0.9f, 1};
        return s;
    }();
    return skin;
}

}  // namespace

void RegisterPlaceholderScenes() {
    struct Screen {
        const char* scene;
        const char* caption;
    };
    static constexpr Screen kScreens[] = {
        {"HighScoresScene", "High scores"},
    };
    for (const Screen& s : kScreens) {
        eng::Scenes::Register(s.scene, [s] {
            MakeReferenceCamera();
            eng::GameObject* root = eng::CreateGameObject(std::string(s.scene) + "Root");
            auto* screen = root->AddComponent<PlaceholderScreen>();
            screen->Caption = s.caption;
            screen->customskin = CaptionSkin();
            screen->SFX_Play = Sound("click");
            screen->BackgroundMaterial = PictureMaterial("menu-background");
            const eng::Rect menuRect{(Gen::NHR - 320) / 2, 560, 320, 88};
            screen->ButtonMenu = MyTexture2D(menuRect, Picture("button-menu"), {1, 1, 1, 1}, true);
            screen->ButtonMenuPressed =
                MyTexture2D(menuRect, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);
        });
    }
}

}  // namespace content
