// The GL renderer on SDL's offscreen video driver and Mesa's software GL: what it keeps
// of the pictures it draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/gl/GlRenderer.h"
#include "platform/renderer.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/desktop/Offscreen.h"

// SDL and Mesa keep allocations until the process ends; in the sanitizer build they
// would read as leaks of this test.
// The sanitizer runtime looks this name up.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
    return "detect_leaks=0";
}

namespace {

class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!desktoptest::OpenOffscreen(backend, 320, 240, &error))
            GTEST_SKIP() << "no offscreen GL ES 3 window here: " << error;
        backend.UseTouchScript({});
        engine = std::make_unique<eng::Engine>(backend);
        engine->Create("Camera", nullptr)->AddComponent<eng::Camera>();
    }
    void TearDown() override { engine.reset(); }

    eng::GameObject* QuadOf(eng::TextureRef texture, float x) {
        eng::GameObject* o = engine->Create("Quad", nullptr);
        o->transform().localPosition = {x, 0, 10};
        o->AddComponent<eng::Quad>()->material = eng::MakeMaterial("m", std::move(texture));
        return o;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(backend.Step(*engine));
    }
    std::size_t Held() const { return backend.renderer()->textureBytes(); }
    std::vector<std::uint8_t> Pixels() const {
        std::vector<std::uint8_t> rgba;
        backend.renderer()->ReadPixels(320, 240, rgba);
        return rgba;
    }

    eng::sdl::SdlBackend backend;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(Render, APictureOnDemandIsFilledWhenDrawnAndLetGoOnceNotDrawnLately) {
    int fills = 0;
    auto onDemand = std::make_shared<eng::Texture>();
    onDemand->width = onDemand->height = 8;
    onDemand->keepPixels = false;
    onDemand->fill = [&fills](eng::Texture& t) {
        ++fills;
        t.rgba.assign(std::size_t{8} * 8 * 4, 200);
    };
    // A picture with its pixels from the start, for comparison.
    auto plain = std::make_shared<eng::Texture>();
    plain->width = plain->height = 4;
    plain->keepPixels = false;
    plain->rgba.assign(std::size_t{4} * 4 * 4, 90);
    eng::GameObject* drawn = QuadOf(onDemand, -20);
    eng::GameObject* other = QuadOf(plain, 20);
    EXPECT_EQ(fills, 0);

    Steps(1);
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(onDemand->rgba.empty()) << "the GL's copy is enough";
    const std::size_t both = Held();
    const std::vector<std::uint8_t> first = Pixels();
    Steps(10);
    EXPECT_EQ(fills, 1) << "kept while it is drawn";
    EXPECT_EQ(Held(), both);

    drawn->SetActive(false);
    other->SetActive(false);
    Steps(5);
    EXPECT_EQ(Held(), both - std::size_t{8} * 8 * 4) << "only the picture on demand lets go";
    EXPECT_EQ(fills, 1);

    drawn->SetActive(true);
    other->SetActive(true);
    Steps(1);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(Held(), both);
    EXPECT_EQ(Pixels(), first);
}

TEST_F(Render, APictureOnDemandThatFillsNothingDrawsAsNoPicture) {
    auto broken = std::make_shared<eng::Texture>();
    broken->width = broken->height = 8;
    broken->fill = [](eng::Texture&) {};
    QuadOf(broken, 0);
    const std::size_t before = Held();
    Steps(2);
    EXPECT_EQ(Held(), before);
}

}  // namespace
