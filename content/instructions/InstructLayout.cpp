// The instructions screen: six pages in a swipe gallery filling the upper part of the
// reference space, and the Menu button (framed) under them.
#include <string>

#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/ScreenLayoutKit.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "platform/gallery.h"
#include "platform/scene.h"
#include "screens/Instruct1.h"

namespace content {

void RegisterInstructScene() {
    eng::Scenes::Register("InstructScene", [] {
        MakeMenuBackdrop("InstructMusic");

        eng::GameObject* root = eng::CreateGameObject("InstructRoot");
        root->AddComponent<eng::AudioSource>();
        auto* screen = root->AddComponent<Instruct1>();
        screen->BackgroundMaterial = PictureMaterial("menu-background");
        screen->SFX_Play = Sound("click");
        const eng::Rect menu{352, 660, 320, 88};
        screen->ButtonMenu = MyTexture2D(menu, Picture("button-menu"), {1, 1, 1, 1}, true);
        screen->ButtonMenuPressed =
            MyTexture2D(menu, Picture("button-menu-pressed"), {1, 1, 1, 1}, false);

        auto* gallery = eng::CreateGameObject("Gallery")->AddComponent<eng::SwipeGallery>();
        for (int i = 1; i <= 6; ++i)
            gallery->pages.push_back(Picture("instructions-" + std::to_string(i)));
        // Pages 960 x 600 units with their centre 64 units above the screen's.
        gallery->pageRect = {-480, -300, 960, 600};
        gallery->position = {0, -64, 0};
        Gen::ScaleRect(gallery->pageRect);
        Gen::ScaleVector3(gallery->position);
    });
}

}  // namespace content
