// The first scene: the start-up object with the highlight frame's material and texture,
// and the sender of unsent scores beside it.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "content/Content.h"
#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "content/kit/Palette.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "highscores/PostSender.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace content {
namespace {

eng::ui::Label* Line(eng::Transform* canvas, const char* name, std::string_view text, float y,
                     float size, eng::Color colour, bool bold) {
    eng::GameObject* o = eng::CreateGameObject(name);
    o->transform().SetParent(canvas);
    o->transform().localPosition = {Gen::NHR / 2, y, 0};
    auto* label = o->AddComponent<eng::ui::Label>();
    label->size = {900, size * 1.6f};
    label->fontSize = size;
    label->color = colour;
    label->bold = bold;
    label->SetText(text);
    return label;
}

void BuildAlreadyRunning() {
    eng::GameObject* cameraObj = eng::CreateGameObject("Main Camera");
    cameraObj->transform().localPosition = {Gen::NHR / 2, Gen::NVR / 2, 0};
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographicSize = Gen::NVR / 2;
    camera->aspectOverride = Gen::NHR / Gen::NVR;
    camera->backgroundColor = palette::kNight;
    eng::GameObject* canvasObj = eng::CreateGameObject("Canvas");
    canvasObj->AddComponent<eng::ui::Canvas>()->referenceSize = {Gen::NHR, Gen::NVR};
    eng::Transform* canvas = &canvasObj->transform();
    Line(canvas, "Heading", "Glyphery is already running", 440, 48, palette::kGold, true);
    Line(canvas, "Explanation",
         "Another copy uses the same saves. Close this window and play in that one.", 360, 24,
         palette::kCream, false);
}

}  // namespace

void RegisterStartScene() {
    eng::Scenes::Register(kAlreadyRunningScene, BuildAlreadyRunning);
    eng::Scenes::Register(kFirstScene, [] {
        Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
        eng::GameObject* go = eng::CreateGameObject("First");
        auto* first = go->AddComponent<First>();
        eng::TextureRef texture = Picture("highlight-stripes");
        first->HighlightTexture = texture;
        first->HighlightMaterial = eng::MakeMaterial("HighlightFrame", texture);
        // The menu's pictures and sounds are made in the wait, not after it.
        First::whileWaiting = [] {
            // Scene names are matched without regard to case, as loading them is.
            const std::string_view next = First::startScene, menu = "menuscene";
            if (std::equal(next.begin(), next.end(), menu.begin(), menu.end(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                }))
                PrepareMenuScene();
        };
        // Kept with the start-up object: unsent scores go out from any screen.
        go->AddComponent<PostSender>();
    });
}

}  // namespace content
