// The more-games screen: the heading over four promoted games in a row and the Menu
// button under them. The tiles' pages are build settings.
#include <memory>
#include <string>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glyphery/build_config.h"
#include "platform/gui.h"
#include "platform/scene.h"
#include "screens/AdvertScene.h"

namespace content {

void RegisterAdvertScene() {
    eng::Scenes::Register("AdvertScene", [] {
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
        screen->Background =
            MyTexture2D({192, 48, 640, 110}, Picture("advert-heading"), {1, 1, 1, 1}, true);
        for (std::size_t i = 0; i < screen->Adverts.size(); ++i) {
            const float x = 44 + 242 * static_cast<float>(i);
            screen->Adverts[i] = MyTexture2D(
                {x, 200, 210, 280}, Picture("advert-" + std::to_string(i + 1)), {1, 1, 1, 1}, true);
            screen->urls[i] = glyphery::build::kMoreGamesUrls[i];
        }
        const eng::Rect menu{352, 580, 320, 88};
        screen->ButtonMenu = MyTexture2D(menu, Picture("button-menu"), {1, 1, 1, 1}, true);
        screen->ButtonMenuPressed =
            MyTexture2D(menu, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);
    });
}

}  // namespace content
