// Gen's drawing helpers: reference-to-pixel scaling, the highlight frame and the
// background plane.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "glue/Gen.h"
#include "glue/MyTexture2D.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/lines.h"
#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/time.h"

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

namespace {

// A button as drawn in one frame: who it is and where it stands (GUI units).
struct DrawnButton {
    const void* id;
    eng::Rect rect;
};

// The buttons drawn this frame and the last one (reading order), the screen's default,
// the one the keyboard moved the highlight to (null: the default), where the frame now
// stands, and whether Enter or Space presses the highlighted button this frame.
std::vector<DrawnButton> drawnButtons;
std::vector<DrawnButton> lastButtons;
const void* defaultButton = nullptr;
const void* keyFocus = nullptr;
std::optional<eng::Rect> framed;
bool keyPress = false;

constexpr float kFrameWidth = 29;
constexpr float kFrameTexture = 50;
// In a scene seen through a perspective camera the frame lies this far in front of it:
// before the backdrop and the globe, behind the canvas that holds the buttons.
constexpr float kPerspectiveDepth = 1.2f;

void FramePoints(const eng::Rect& r) {
    // The GUI's y grows downwards, the scene's upwards (the reference camera shows the
    // reference space in scene units); depth 150 keeps the frame in front of the
    // background planes at 200 and 300.
    const float top = Gen::RefH - r.y;
    const float bottom = Gen::RefH - r.y - r.height;
    constexpr float kDepth = 150;
    auto& points = Gen::HighlightFramePoints;
    points.clear();
    points.push_back({r.x, top, kDepth});
    points.push_back({r.x, bottom, kDepth});
    points.push_back({r.x + r.width, bottom, kDepth});
    points.push_back({r.x + r.width, top, kDepth});
    points.push_back({r.x, top, kDepth});
}

// The frame's points are in reference units; under a perspective camera its object maps
// them onto a plane in front of the camera, where they cover the same pixels.
void FitFrameToCamera(eng::Line& line) {
    eng::Transform& t = line.transform();
    const eng::Camera* camera = eng::Camera::main();
    if (camera && camera->orthographic && Gen::RefH > 0) {
        // A camera that shows another space than the reference one (the game's, zoomed
        // and moved over its board): the frame is scaled and moved onto what it shows.
        const eng::Vec3 low = camera->ScreenToWorldPoint({0, 0, 0});
        const eng::Vec3 high =
            camera->ScreenToWorldPoint({0, static_cast<float>(camera->pixelHeight()), 0});
        const float unit = (high.y - low.y) / Gen::RefH;
        if (std::abs(unit - 1) > 1e-3f || std::abs(low.x) > 0.5f || std::abs(low.y) > 0.5f) {
            t.localPosition = {low.x, low.y, 0};
            t.localScale = {unit, unit, 1};
            line.width = kFrameWidth * unit;
            line.textureScale = kFrameTexture * unit;
            return;
        }
    }
    if (!camera || camera->orthographic || Gen::RefH <= 0) {
        t.localPosition = {0, 0, 0};
        t.localScale = {1, 1, 1};
        line.width = kFrameWidth;
        line.textureScale = kFrameTexture;
        return;
    }
    const eng::Vec3 low = camera->ScreenToWorldPoint({0, 0, kPerspectiveDepth});
    const eng::Vec3 high = camera->ScreenToWorldPoint(
        {0, static_cast<float>(camera->pixelHeight()), kPerspectiveDepth});
    const float unit = (high.y - low.y) / Gen::RefH;
    t.localScale = {unit, unit, unit};
    t.localPosition = {low.x, low.y, kPerspectiveDepth - 150 * unit};
    line.width = kFrameWidth * unit;
    line.textureScale = kFrameTexture * unit;
}

bool SameRect(const eng::Rect& a, const eng::Rect& b) {
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f &&
           std::abs(a.width - b.width) < 0.5f && std::abs(a.height - b.height) < 0.5f;
}

const void* Highlighted() {
    return keyFocus ? keyFocus : defaultButton;
}

// Puts the frame around that rectangle, making one when the screen has none.
void AimFrame(const eng::Rect& r) {
    framed = r;
    FramePoints(r);
    eng::Line* line = Gen::HighlightFrame.get();
    if (!line) {
        line = eng::Lines::Make("HighlightFrame", Gen::HighlightFramePoints, Gen::HighlightFrameMat,
                                kFrameWidth, eng::LineType::Continuous, eng::LineJoins::Weld);
        if (!line) return;
        line->material = Gen::HighlightFrameMat;
        Gen::HighlightFrame = line;
    }
    line->SetActive(true);
    line->points = Gen::HighlightFramePoints;
    FitFrameToCamera(*line);
    line->Draw3D();
}

eng::Vec2 MouseGui() {
    const eng::Vec2 m = eng::Input::mousePosition();
    const float screenHeight = static_cast<float>(eng::Screen::height());
    return {m.x / Gen::RatioX, (screenHeight - m.y) / Gen::RatioY};
}

}  // namespace

void Gen::ServiceButtons() {
    lastButtons.swap(drawnButtons);
    drawnButtons.clear();
    std::stable_sort(lastButtons.begin(), lastButtons.end(),
                     [](const DrawnButton& p, const DrawnButton& q) {
                         const eng::Rect &a = p.rect, &b = q.rect;
                         return a.y + a.height / 2 < b.y || (a.y < b.y + b.height / 2 && a.x < b.x);
                     });
    bool overButton = false;
    for (const DrawnButton& b : lastButtons) overButton = overButton || MouseOver(b.rect);
    eng::Application::SetPointerHand(overButton);

    keyPress = false;
    if (lastButtons.empty()) return;
    const int n = static_cast<int>(lastButtons.size());
    int at = -1;
    if (const void* h = Highlighted())
        for (int i = 0; i < n && at < 0; ++i)
            if (lastButtons[static_cast<std::size_t>(i)].id == h) at = i;
    const bool next = eng::Input::GetKeyDown(eng::Key::Tab) ||
                      eng::Input::GetKeyDown(eng::Key::Right) ||
                      eng::Input::GetKeyDown(eng::Key::Down);
    const bool prev =
        eng::Input::GetKeyDown(eng::Key::Left) || eng::Input::GetKeyDown(eng::Key::Up);
    if (next != prev) {
        at = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
        keyFocus = lastButtons[static_cast<std::size_t>(at)].id;
    }
    // The highlighted button moved (a new layout) or the keyboard chose another.
    if (at >= 0) {
        const eng::Rect& r = lastButtons[static_cast<std::size_t>(at)].rect;
        if (!framed || !SameRect(*framed, r)) AimFrame(r);
    }
    keyPress = eng::Input::GetKeyDown(eng::Key::Enter) || eng::Input::GetKeyDown(eng::Key::Space);
}

bool Gen::MouseOver(const eng::Rect& guiRect) {
    return eng::Input::mouseOver() && guiRect.Contains(MouseGui());
}

bool Gen::NoteButton(const void* button, const eng::Rect& guiRect) {
    drawnButtons.push_back({button, guiRect});
    if (!keyPress || !button || button != Highlighted()) return false;
    keyPress = false;
    return true;
}

const void* Gen::KeyFocus() {
    return keyFocus;
}

std::vector<eng::Rect> Gen::ShownButtons() {
    std::vector<eng::Rect> out;
    out.reserve(lastButtons.size());
    for (const DrawnButton& b : lastButtons) out.push_back(b.rect);
    return out;
}

void Gen::ForgetButtons() {
    drawnButtons.clear();
    lastButtons.clear();
    defaultButton = nullptr;
    keyFocus = nullptr;
    framed.reset();
    keyPress = false;
}

void Gen::DropHighlight() {
    keyFocus = nullptr;
    framed.reset();
    if (eng::Line* line = HighlightFrame.get()) line->SetActive(false);
}

void Gen::HighlightButton(const MyTexture2D& button) {
    // A new default starts the keyboard from it; the same one again is a new layout of
    // the same screen, where the keyboard's choice stays (the frame finds it once it is
    // drawn).
    if (&button != defaultButton) keyFocus = nullptr;
    defaultButton = &button;
    if (keyFocus) {
        framed.reset();
    } else {
        FramePoints(button.gRect);
        framed = button.gRect;
    }

    eng::Line* line =
        eng::Lines::Make("HighlightFrame", HighlightFramePoints, HighlightFrameMat, kFrameWidth,
                         eng::LineType::Continuous, eng::LineJoins::Weld);
    if (!line) return;
    line->material = HighlightFrameMat;
    FitFrameToCamera(*line);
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
    const auto side = static_cast<std::size_t>(n) + 1;
    mesh.vertices.reserve(side * side);
    mesh.uv.reserve(mesh.vertices.capacity());
    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            const float fc = static_cast<float>(c), fr = static_cast<float>(r);
            mesh.vertices.push_back(
                {c0.x + (c3.x - c0.x) / fn * fc, c0.y + (c1.y - c0.y) / fn * fr, depth});
            mesh.uv.push_back({u0 + uSpan * fc / fn, v0 + vSpan * fr / fn});
        }
    }
    mesh.triangles.reserve(6 * (side - 1) * (side - 1));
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
