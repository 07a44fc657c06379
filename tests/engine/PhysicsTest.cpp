// Rays from the main camera through screen points, and ray casts against box colliders.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera.h"
#include "platform/physics.h"
#include "tests/harness/Harness.h"

namespace {

// Absolute, and fitted to coordinates of some hundreds: between 512 and 1024 neighbouring floats
// lie about 0.00006 apart, so this allows for a few rounding steps.
constexpr float kTol = 1e-3f;

void ExpectNear(eng::Vec3 actual, eng::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

// On the default 1024 x 768 screen an orthographic camera of half-height 384 centred on
// (512, 384) maps each screen pixel to the world point with the same x and y.
class CameraRays : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::GameObject* go = eng::CreateGameObject("Main Camera");
        // CastFrom reaches the camera through Camera::main(), which finds it by this tag.
        go->tag = "MainCamera";
        go->transform().localPosition = {512, 384, 0};
        camera = go->AddComponent<eng::Camera>();
    }

    // The position is the centre and the size is the full extent before scaling, so a box at x =
    // 100 with size 64 spans 68 to 132. It stays at the origin of the engine's own defaults in
    // nothing else: only position, layer and size are set.
    eng::BoxCollider* Box(const char* name, eng::Vec3 at, eng::Vec3 size, int layer = 0) {
        eng::GameObject* go = eng::CreateGameObject(name);
        go->transform().localPosition = at;
        go->layer = layer;
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->size = size;
        return box;
    }

    // Bit n of the mask stands for layer n. The default distance is far beyond any box used here,
    // so it sets no limit in practice.
    bool CastFrom(eng::Vec2 screen, eng::RaycastHit& hit, float maxDistance = 1e9f,
                  std::uint32_t mask = eng::Physics::kAllLayers) {
        return eng::Physics::Raycast(eng::Camera::main()->ScreenPointToRay(screen), hit,
                                     maxDistance, mask);
    }

    harness::Harness h;
    eng::Camera* camera = nullptr;
};

TEST_F(CameraRays, MainCameraIsTheTaggedOne) {
    EXPECT_EQ(eng::Camera::main(), camera);
    // An inactive camera no longer counts, even though it keeps its tag; the answer is then null.
    camera->gameObject().SetActive(false);
    EXPECT_EQ(eng::Camera::main(), nullptr);
}

TEST_F(CameraRays, OrthographicRayStartsAtTheScreenPointOnTheNearPlane) {
    const eng::Ray ray = camera->ScreenPointToRay({100, 200});
    ExpectNear(ray.origin, {100, 200, camera->nearClipPlane});
    ExpectNear(ray.direction, {0, 0, 1});
    // The view is 384 * 1024 / 768 = 512 to each side and 384 up and down, so screen (0, 0) falls
    // on world x = 512 - 512 and y = 384 - 384.
    const eng::Ray corner = camera->ScreenPointToRay({0, 0});
    ExpectNear(corner.origin, {0, 0, camera->nearClipPlane});
}

TEST_F(CameraRays, PerspectiveRayThroughTheCentreLooksStraightAhead) {
    camera->orthographic = false;
    camera->transform().localPosition = {0, 0, 0};
    ExpectNear(camera->ScreenPointToRay({512, 384}).direction, {0, 0, 1});
    // The top edge of the view lies half the field of view above the axis.
    const eng::Vec3 top = camera->ScreenPointToRay({512, 768}).direction;
    // Dividing by z gives the tangent of the angle whatever the length of the direction. Half the
    // field of view is 30 degrees, so the ratio is about 0.577.
    EXPECT_NEAR(top.y / top.z, std::tan(30 * eng::kDeg2Rad), kTol);
    EXPECT_NEAR(top.x, 0, kTol);
}

TEST_F(CameraRays, RaycastHitsTheBoxUnderThePointWithItsFaceNormal) {
    // Spans 45 to 55 in z, so the ray meets it at z = 45. The ray starts on the near plane and not
    // at the camera, which is why the distance is 45 less nearClipPlane. The off-centre point
    // shows that the hit lies on the ray, not at the middle of the box.
    eng::BoxCollider* box = Box("tile", {100, 200, 50}, {64, 64, 10});
    eng::RaycastHit hit;
    ASSERT_TRUE(CastFrom({110, 190}, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.gameObject()->name, "tile");
    ExpectNear(hit.point, {110, 190, 45});
    EXPECT_NEAR(hit.distance, 45 - camera->nearClipPlane, kTol);
    ExpectNear(hit.normal, {0, 0, -1});

    EXPECT_FALSE(CastFrom({140, 200}, hit));  // just past the right edge (132)
}

TEST_F(CameraRays, RaycastGivesTheNearestOfSeveralBoxes) {
    // Made first, so a cast that stopped at the first box it met in creation order would return
    // this one. The front faces are at z = 85 and 35.
    Box("far", {300, 300, 90}, {50, 50, 10});
    eng::BoxCollider* near = Box("near", {300, 300, 40}, {50, 50, 10});
    eng::RaycastHit hit;
    ASSERT_TRUE(CastFrom({300, 300}, hit));
    EXPECT_EQ(hit.collider, near);
}

TEST_F(CameraRays, RaycastSkipsLayersOutsideTheMask) {
    Box("front", {300, 300, 40}, {50, 50, 10}, 9);
    eng::BoxCollider* back = Box("back", {300, 300, 90}, {50, 50, 10}, 3);
    eng::RaycastHit hit;
    // All layers but 9, so the front box is passed over and the one behind it is found. The next
    // mask holds neither box's layer, and the last holds the front one's only.
    ASSERT_TRUE(CastFrom({300, 300}, hit, 1e9f, ~(1u << 9)));
    EXPECT_EQ(hit.collider, back);
    EXPECT_FALSE(CastFrom({300, 300}, hit, 1e9f, 1u << 5));
    ASSERT_TRUE(CastFrom({300, 300}, hit, 1e9f, 1u << 9));
    EXPECT_EQ(hit.gameObject()->name, "front");
}

TEST_F(CameraRays, RaycastStopsAtTheMaximumDistance) {
    Box("box", {300, 300, 50}, {50, 50, 10});  // front face 44.7 from the ray's start
    eng::RaycastHit hit;
    // The limit counts from the ray's start on the near plane: 40 falls short of the 44.7 to the
    // face, 45 just reaches it.
    EXPECT_FALSE(CastFrom({300, 300}, hit, 40));
    EXPECT_TRUE(CastFrom({300, 300}, hit, 45));
}

TEST_F(CameraRays, RaycastIgnoresInactiveObjectsAndDisabledColliders) {
    eng::BoxCollider* hidden = Box("hidden", {300, 300, 40}, {50, 50, 10});
    eng::BoxCollider* off = Box("off", {300, 300, 60}, {50, 50, 10});
    eng::BoxCollider* back = Box("back", {300, 300, 90}, {50, 50, 10});
    // Two separate ways to take a box out of the cast: its object made inactive, or only the
    // collider disabled. Both boxes stand in front of the expected one, at z = 35 and 55 against
    // 85, so either would win if it still counted.
    hidden->gameObject().SetActive(false);
    off->enabled = false;
    eng::RaycastHit hit;
    ASSERT_TRUE(CastFrom({300, 300}, hit));
    EXPECT_EQ(hit.collider, back);
}

TEST_F(CameraRays, RaycastFollowsTheBoxTransform) {
    // Scaled and turned a quarter about y: the face towards the camera still faces -z.
    eng::BoxCollider* box = Box("turned", {500, 400, 100}, {10, 4, 2});
    box->transform().localScale = {2, 2, 2};
    box->transform().localRotation = eng::Quat::Euler(0, 90, 0);
    eng::RaycastHit hit;
    ASSERT_TRUE(CastFrom({500, 400}, hit));
    // Local x (10 units, scaled 20) now lies along z: the front face is at z = 90.
    ExpectNear(hit.point, {500, 400, 90});
    ExpectNear(hit.normal, {0, 0, -1});
    // Without the turn the box would span x 490 to 510 and be hit here, so the miss shows that the
    // rotation is applied to the extents.
    EXPECT_FALSE(CastFrom({504, 400}, hit));  // local z is 2 (scaled 4) wide: x 498..502
}

TEST_F(CameraRays, RaycastNormalFacesWhereTheRayCameFrom) {
    // Half a side is 1, so each ray travels the length of its origin less 1: 200 gives 199, 50
    // gives 49 and 9 gives 8. These rays go to Physics directly and need no camera.
    Box("box", {0, 0, 0}, {2, 2, 2});
    struct Case {
        eng::Vec3 origin, direction, normal;
    };
    const Case cases[] = {
        {{200, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
        {{-200, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
        {{0, 50, 0}, {0, -1, 0}, {0, 1, 0}},
        {{0, 0, -9}, {0, 0, 1}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        eng::RaycastHit hit;
        ASSERT_TRUE(eng::Physics::Raycast({c.origin, c.direction}, hit));
        ExpectNear(hit.normal, c.normal);
        EXPECT_NEAR(hit.distance, eng::Vec3{c.origin}.Length() - 1, kTol);
    }
}

TEST_F(CameraRays, DestroyedBoxIsNotHit) {
    eng::BoxCollider* box = Box("gone", {300, 300, 50}, {50, 50, 10});
    eng::Destroy(&box->gameObject());
    eng::RaycastHit hit;
    // No Step has run since Destroy, so a destroyed box must drop out of ray casts at once and not
    // at the end of the next frame.
    EXPECT_FALSE(CastFrom({300, 300}, hit));
}

}  // namespace
