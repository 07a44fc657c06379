#include "content/kit/ScreenLayoutKit.h"

#include <algorithm>
#include <utility>

#include "content/kit/Art.h"
#include "content/kit/Sounds.h"
#include "glue/Gen.h"
#include "glue/ScreenLayout.h"
#include "platform/camera.h"
#include "platform/lines.h"
#include "platform/renderer.h"
#include "screens/ReferenceCamera.h"

namespace content {

eng::AudioSource* MakeMenuBackdrop(const char* name) {
    MakeReferenceCamera();
    eng::GameObject* music = eng::CreateGameObject(name);
    auto* source = music->AddComponent<eng::AudioSource>();
    auto* background = music->AddComponent<Background>();
    background->SFXBackgound = Sound("music");
    background->BackBackgroundMaterial = MenuBackdrop();
    return source;
}

eng::MaterialRef MenuBackdrop() {
    switch (Gen::shape) {
        case ScreenShape::WIDE:
            return PictureMaterial("menu-background-wide");
        case ScreenShape::TALL:
            return PictureMaterial("menu-background-tall");
        case ScreenShape::CLASSIC:
            break;
    }
    return PictureMaterial("menu-background");
}

namespace {

// The scene's backdrop planes (the screen's own and the music's) take the night sky
// painted for the new shape; they refit themselves to the view after this.
void RefitBackdrops() {
    for (const char* name : {"Background", "BackgroundPlane"}) {
        eng::GameObject* plane = eng::Find(name);
        auto* r = plane ? plane->GetComponent<eng::MeshRenderer>() : nullptr;
        const eng::Texture* t = r && r->material ? r->material->mainTexture.get() : nullptr;
        if (t && t->name.starts_with("menu-background")) r->material = MenuBackdrop();
    }
}

}  // namespace

void FitSceneCamera() {
    if (eng::GameObject* camera = eng::Find("Main Camera")) {
        auto* c = camera->GetComponent<eng::Camera>();
        if (c && c->orthographic)
            FitReferenceCamera(camera);
        else if (c)
            c->aspectOverride = Gen::RefW / Gen::RefH;
    }
}

void Relayout(eng::GameObject* owner, std::function<void()> layOut) {
    auto all = [layOut = std::move(layOut)] {
        FitSceneCamera();
        RefitBackdrops();
        if (layOut) layOut();
    };
    all();
    owner->AddComponent<ScreenLayout>()->LayOut = std::move(all);
}

eng::Rect InClassicBox(eng::Rect r) {
    r.x += Gen::ClassicBox.x;
    r.y += Gen::ClassicBox.y;
    return r;
}

eng::Rect SafeBox(float margin) {
    const eng::Rect s = Gen::SafeRect();
    return {s.x + margin, s.y + margin, std::max(0.f, s.width - 2 * margin),
            std::max(0.f, s.height - 2 * margin)};
}

eng::Rect Centred(eng::Vec2 c, float w, float h) {
    return {c.x - w / 2, c.y - h / 2, w, h};
}

std::vector<float> Stack(float top, float room, std::initializer_list<float> heights, float minGap,
                         float* scale) {
    float sum = 0;
    for (float h : heights) sum += h;
    const float gaps = static_cast<float>(heights.size() + 1);
    const float inner = static_cast<float>(heights.size() > 0 ? heights.size() - 1 : 0);
    float k = 1;
    if (sum + inner * minGap > room && sum > 0) k = std::max(0.f, (room - inner * minGap) / sum);
    if (scale) *scale = k;
    const float gap = k < 1 ? minGap : (room - sum) / gaps;
    std::vector<float> tops;
    tops.reserve(heights.size());
    float y = top + (k < 1 ? 0 : gap);
    for (float h : heights) {
        tops.push_back(y);
        y += h * k + gap;
    }
    return tops;
}

void Rehighlight(const MyTexture2D& button) {
    if (eng::Line* old = Gen::HighlightFrame.get()) eng::Destroy(&old->gameObject());
    Gen::HighlightButton(button);
}

}  // namespace content
