// Gen's drawing helpers: reference-to-pixel scaling, the highlight frame and the
// background plane.
#include <algorithm>
#include <cstdint>
#include <string>

#include "glue/Gen.h"
#include "glue/MyTexture2D.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/renderer.h"

eng::Ref<eng::Line> Gen::HighlightFrame;
std::vector<eng::Vec3> Gen::HighlightFramePoints;

void Gen::ScaleRect(eng::Rect& rc) {
    rc.x *= RatioX;
    rc.width *= RatioX;
    rc.y *= RatioY;
    rc.height *= RatioY;
}

void Gen::ScaleVector3(eng::Vec3& v) {
    v.x *= RatioX;
    v.y *= RatioY;
    v.z *= RatioY;
}

void Gen::HighlightButton(const MyTexture2D& button) {
    const eng::Rect& r = button.gRect;
    // The GUI's y grows downwards, the scene's upwards (the reference camera shows the
    // reference space in scene units); depth 150 keeps the frame in front of the
    // background planes at 200 and 300.
    const float top = RefH - r.y;
    const float bottom = RefH - r.y - r.height;
    constexpr float kDepth = 150;
    HighlightFramePoints.clear();
    HighlightFramePoints.push_back({r.x, top, kDepth});
    HighlightFramePoints.push_back({r.x, bottom, kDepth});
    HighlightFramePoints.push_back({r.x + r.width, bottom, kDepth});
    HighlightFramePoints.push_back({r.x + r.width, top, kDepth});
    HighlightFramePoints.push_back({r.x, top, kDepth});

    eng::Line* line = eng::Lines::Make("HighlightFrame", HighlightFramePoints, HighlightFrameMat,
                                       29, eng::LineType::Continuous, eng::LineJoins::Weld);
    if (!line) return;
    line->material = HighlightFrameMat;
    line->textureScale = 50;
    line->SetActive(true);
    line->Draw3D();
    HighlightFrame = line;
}

namespace {

// Fills the mesh with a grid of n x n cells covering the main camera's view at that
// depth. On a reference space other than the classic one the picture keeps its own
// shape: it covers the view and is cut down evenly on the longer axis, never stretched.
void FillView(eng::Mesh& mesh, float depth, int n, const eng::MaterialRef& mat,
              const eng::Camera& camera) {
    const float w = camera.pixelWidth(), h = camera.pixelHeight();
    const eng::Vec3 c0 = camera.ScreenToWorldPoint({0, 0, depth});
    const eng::Vec3 c1 = camera.ScreenToWorldPoint({0, h, depth});
    const eng::Vec3 c3 = camera.ScreenToWorldPoint({w, 0, depth});
    const float fn = static_cast<float>(n);

    float u0 = 0, uSpan = 1, v0 = 0, vSpan = 1;
    const eng::Texture* tex = mat && mat->mainTexture ? mat->mainTexture.get() : nullptr;
    const bool classic = Gen::RefW == Gen::NHR && Gen::RefH == Gen::NVR;
    if (!classic && tex && tex->width > 0 && tex->height > 0 && c1.y != c0.y) {
        const float view = (c3.x - c0.x) / (c1.y - c0.y);
        const float picture = static_cast<float>(tex->width) / static_cast<float>(tex->height);
        if (view > picture) {
            vSpan = picture / view;
            v0 = (1 - vSpan) / 2;
        } else {
            uSpan = view / picture;
            u0 = (1 - uSpan) / 2;
        }
    }

    mesh.vertices.clear();
    mesh.uv.clear();
    mesh.triangles.clear();
    mesh.vertices.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
    mesh.uv.reserve(mesh.vertices.capacity());
    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            const float fc = static_cast<float>(c), fr = static_cast<float>(r);
            mesh.vertices.push_back(
                {c0.x + (c3.x - c0.x) / fn * fc, c0.y + (c1.y - c0.y) / fn * fr, depth});
            mesh.uv.push_back({u0 + uSpan * fc / fn, v0 + vSpan * fr / fn});
        }
    }
    mesh.triangles.reserve(static_cast<std::size_t>(6 * n * n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int v = r * (n + 1) + c;
            mesh.triangles.insert(mesh.triangles.end(),
                                  {v, v + n + 1, v + 1, v + n + 1, v + n + 2, v + 1});
        }
    }
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

// Keeps a background plane filling the view when the screen changes shape or size.
class FollowView final : public eng::Behaviour {
  public:
    float depth = 0;
    int segments = 1;

    void OnCreate() override { seen_ = Gen::LayoutSerial; }
    void OnFrame() override {
        if (!Gen::LayoutChanged(seen_)) return;
        auto* renderer = gameObject().GetComponent<eng::MeshRenderer>();
        const eng::Camera* camera = eng::Camera::main();
        if (!renderer || !renderer->mesh || !camera) return;
        FillView(*renderer->mesh, depth, segments, renderer->material, *camera);
    }
    int ExecutionOrder() const override { return -90; }

  private:
    std::uint32_t seen_ = 0;
};

}  // namespace

eng::GameObject* Gen::CreateBackgroundPlane(std::string_view name, eng::Transform* parent,
                                            float depth, const eng::MaterialRef& mat,
                                            int segments) {
    eng::GameObject* go = eng::CreateGameObject(std::string(name), parent);
    if (!go) return nullptr;
    go->transform().SetPosition({0, 0, 0});
    auto* renderer = go->AddComponent<eng::MeshRenderer>();
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->name = std::string(name);

    const eng::Camera* camera = eng::Camera::main();
    if (!camera) {
        eng::LogConsole::Warning("CreateBackgroundPlane: no main camera; the plane stays empty");
        renderer->mesh = std::move(mesh);
        renderer->material = mat;
        return go;
    }
    // A zero count would divide by zero below; one cell is what every caller asks for.
    const int n = std::max(1, segments);
    FillView(*mesh, depth, n, mat, *camera);
    renderer->mesh = mesh;
    renderer->material = mat;
    auto* follow = go->AddComponent<FollowView>();
    follow->depth = depth;
    follow->segments = n;
    return go;
}
