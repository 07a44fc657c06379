// The desktop backend's drawing, on SDL's offscreen video driver: pictures made ready
// before a screen shows them reach the card without changing a pixel of the frame, and a
// scene is first shown whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/gl/GlRenderer.h"
#include "platform/material.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/desktop/Offscreen.h"

namespace {

eng::TextureRef Plain(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto t = std::make_shared<eng::Texture>();
    t->width = width;
    t->height = height;
    for (int i = 0; i < width * height; ++i) t->rgba.insert(t->rgba.end(), {r, g, b, 255});
    t->keepPixels = false;
    return t;
}

class SdlDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!desktoptest::OpenOffscreen(backend, 256, 192, &error))
            GTEST_SKIP() << "no offscreen GL ES 3 window here: " << error;
        backend.UseTouchScript({});
        engine = std::make_unique<eng::Engine>(backend);
        eng::GameObject* cam = engine->Create("Camera", nullptr);
        cam->AddComponent<eng::Camera>()->orthographicSize = 96;
        eng::GameObject* o = engine->Create("Quad", nullptr);
        o->transform().localPosition = {0, 0, 10};
        quad = o->AddComponent<eng::Quad>();
        quad->material = eng::MakeMaterial("shown", shown);
    }
    void TearDown() override { engine.reset(); }

    std::vector<std::uint8_t> Frame() {
        EXPECT_TRUE(backend.Step(*engine));
        std::vector<std::uint8_t> rgba;
        backend.renderer()->ReadPixels(256, 192, rgba);
        return rgba;
    }
    // The centre pixel, where the quad stands.
    static std::vector<std::uint8_t> Centre(const std::vector<std::uint8_t>& rgba) {
        const std::size_t at = (std::size_t{96} * 256 + 128) * 4;
        return {rgba.begin() + static_cast<std::ptrdiff_t>(at),
                rgba.begin() + static_cast<std::ptrdiff_t>(at + 4)};
    }

    eng::sdl::SdlBackend backend;
    std::unique_ptr<eng::Engine> engine;
    eng::Quad* quad = nullptr;
    const eng::TextureRef shown = Plain(8, 8, 200, 40, 40);
};

TEST_F(SdlDraw, PreparedPicturesAreUploadedUnseenAndThenDrawn) {
    const std::vector<std::uint8_t> before = Frame();
    const std::size_t held = backend.renderer()->textureBytes();

    constexpr std::size_t kPreparedBytes = std::size_t{16 * 16 + 24 * 10} * 4;
    // Pictures of two sizes, one drawn repeated (the driver's code differs by both).
    const eng::TextureRef next = Plain(16, 16, 30, 160, 60);
    const eng::TextureRef odd = Plain(24, 10, 30, 30, 180);
    eng::TextureRef gone = Plain(4, 4, 1, 2, 3);
    for (const eng::TextureRef& t : {next, gone, eng::TextureRef{}}) eng::PrepareToDraw(t);
    eng::PrepareToDraw(odd, true);
    gone.reset();  // dropped before the frame: nothing of it is uploaded

    EXPECT_EQ(Frame(), before) << "a prepared picture showed";
    EXPECT_EQ(backend.renderer()->textureBytes(), held + kPreparedBytes);
    EXPECT_TRUE(next->rgba.empty()) << "pixels the card holds are let go as on a draw";

    // The screen that shows it draws what was uploaded, and uploads nothing more.
    quad->material = eng::MakeMaterial("next", next);
    EXPECT_EQ(Centre(Frame()), (std::vector<std::uint8_t>{30, 160, 60, 255}));
    EXPECT_EQ(backend.renderer()->textureBytes(), held + kPreparedBytes);
}

// A scene of one green quad; the next one again when `again` is set.
bool g_again = false;
void BuildGreen() {
    eng::GameObject* cam = eng::CreateGameObject("Camera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 96;
    eng::GameObject* o = eng::CreateGameObject("Green");
    o->transform().localPosition = {0, 0, 10};
    o->AddComponent<eng::Quad>()->material = eng::MakeMaterial("green", Plain(8, 8, 30, 160, 60));
    if (g_again) eng::Scenes::Load("DrawGreen");
}

TEST_F(SdlDraw, TheFrameThatBuildsAScenePassesUnshownToItsFirstWholeOne) {
    eng::Scenes::Register("DrawGreen", BuildGreen);
    Frame();
    const auto shown = backend.lastShown();

    eng::Scenes::Load("DrawGreen");  // built at the end of the next frame
    Frame();
    EXPECT_EQ(backend.lastShown(), shown) << "a scene's frame before its first step showed";
    EXPECT_EQ(Centre(Frame()), (std::vector<std::uint8_t>{30, 160, 60, 255}));
    EXPECT_GT(backend.lastShown(), shown);

    // A screenshot asked for such a frame draws it, as it always did.
    const std::filesystem::path shot =
        std::filesystem::temp_directory_path() / ("sdl-draw-" + std::to_string(getpid()) + ".png");
    backend.AddScreenshot(engine->frameCount() + 1, shot.string());
    eng::Scenes::Load("DrawGreen");
    Frame();
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove(shot);

    // A scene that loads another in every frame still shows every other frame.
    g_again = true;
    eng::Scenes::Load("DrawGreen");
    int shownFrames = 0;
    for (int i = 0; i < 6; ++i) {
        const auto before = backend.lastShown();
        Frame();
        shownFrames += backend.lastShown() != before;
    }
    g_again = false;
    EXPECT_EQ(shownFrames, 3);
}

}  // namespace
