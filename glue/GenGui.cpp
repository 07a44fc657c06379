// Gen's drawing helpers: reference-to-pixel scaling, the highlight frame and the
// background plane.
#include <algorithm>
#include <string>

#include "glue/Gen.h"
#include "glue/MyTexture2D.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/renderer.h"

eng::Ref<eng::Line> Gen::HighlightFrame;
std::vector<eng::Vec3> Gen::HighlightFramePoints;

// Position and size both scale, so edges that touch in reference units still touch in pixels: at
// ratio 2, x 100 and width 50 become 200 and 100. A second call on the same rect scales it again.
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
    // The GUI's y grows downwards, the scene's upwards; depth 150 keeps the frame in
    // front of the background planes at 200 and 300.
    const float top = NVR - r.y;
    // A button at y 100 with height 50 gets top 668 and bottom 618.
    const float bottom = NVR - r.y - r.height;
    constexpr float kDepth = 150;
    HighlightFramePoints.clear();
    HighlightFramePoints.push_back({r.x, top, kDepth});
    HighlightFramePoints.push_back({r.x, bottom, kDepth});
    HighlightFramePoints.push_back({r.x + r.width, bottom, kDepth});
    HighlightFramePoints.push_back({r.x + r.width, top, kDepth});
    // The first corner is repeated as the fifth point, which closes the outline of the continuous
    // line.
    HighlightFramePoints.push_back({r.x, top, kDepth});

    eng::Line* line = eng::Lines::Make("HighlightFrame", HighlightFramePoints, HighlightFrameMat,
                                       29, eng::LineType::Continuous, eng::LineJoins::Weld);
    // HighlightFrame still refers to the earlier line after a failure, although
    // HighlightFramePoints already holds the new corners.
    if (!line) return;
    line->material = HighlightFrameMat;
    line->textureScale = 50;
    line->SetActive(true);
    line->Draw3D();
    HighlightFrame = line;
}

// Builds a grid of n by n cells between corners that the main camera projects into the world. Null
// is returned only when the object cannot be created; without a camera the caller gets an object
// with an empty mesh.
eng::GameObject* Gen::CreateBackgroundPlane(std::string_view name, eng::Transform* parent,
                                            float depth, const eng::MaterialRef& mat,
                                            int segments) {
    eng::GameObject* go = eng::CreateGameObject(std::string(name), parent);
    if (!go) return nullptr;
    // The vertices below are computed as world positions but stored as the mesh's own, so the
    // object has to stand at the world origin.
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
    const float w = camera->pixelWidth(), h = camera->pixelHeight();
    // Three corners are enough for an upright rectangle: c0 is the bottom left, c1 the top left
    // and c3 the bottom right.
    const eng::Vec3 c0 = camera->ScreenToWorldPoint({0, 0, depth});
    const eng::Vec3 c1 = camera->ScreenToWorldPoint({0, h, depth});
    const eng::Vec3 c3 = camera->ScreenToWorldPoint({w, 0, depth});
    const float fn = static_cast<float>(n);

    mesh->vertices.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
    mesh->uv.reserve(mesh->vertices.capacity());
    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            const float fc = static_cast<float>(c), fr = static_cast<float>(r);
            // Vertices go row by row from the bottom, n + 1 to a row. x depends only on the
            // column, y only on the row, and z is depth itself, which fits an unrotated camera at
            // z 0 looking along positive z.
            mesh->vertices.push_back(
                {c0.x + (c3.x - c0.x) / fn * fc, c0.y + (c1.y - c0.y) / fn * fr, depth});
            mesh->uv.push_back({fc / fn, fr / fn});
        }
    }
    mesh->triangles.reserve(static_cast<std::size_t>(6 * n * n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // v is the cell's lower left vertex and v + n + 1 the one above it. With n = 1 the
            // indices are 0, 2, 1 and 2, 3, 1; both triangles wind the same way, so they face the
            // same side.
            const int v = r * (n + 1) + c;
            mesh->triangles.insert(mesh->triangles.end(),
                                   {v, v + n + 1, v + 1, v + n + 1, v + n + 2, v + 1});
        }
    }
    mesh->RecalculateNormals();
    renderer->mesh = mesh;
    // The renderer shares this mesh instead of taking it over, so bounds computed after the
    // assignment reach it too.
    mesh->RecalculateBounds();
    renderer->material = mat;
    return go;
}
