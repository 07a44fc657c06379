#include "platform/gui.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/screen.h"

namespace eng {
namespace {

struct GuiState {
    GuiEventType event = GuiEventType::None;
    Mat4 matrix;
    Color color;
    int depth = 0;
    GuiSkinRef skin = std::make_shared<GuiSkin>();
    std::vector<GuiDrawCommand> building;
    std::vector<GuiDrawCommand> last;
    int sliderDrag = -1;  // index of the slider being dragged this pass, by call order
    int sliderDragNext = -1;
    int sliderIndex = 0;
};

GuiState& G() {
    static GuiState state;
    return state;
}

void Emit(GuiDrawCommand::Kind kind, const Rect& r, const TextureRef& tex, std::string_view text,
          const GuiStyle& style) {
    GuiState& g = G();
    if (g.event != GuiEventType::Repaint) return;
    GuiDrawCommand c;
    c.kind = kind;
    c.rect = r;
    c.matrix = g.matrix;
    c.color = g.color;
    c.depth = g.depth;
    c.texture = tex;
    c.text.assign(text);
    c.style = style;
    g.building.push_back(std::move(c));
}

// The first pointer in GUI space under the current matrix.
bool PointerInGui(Vec2& out, bool& down, bool& held) {
    Vec2 p{};
    down = held = false;
    if (Input::touchCount() > 0) {
        const Touch t = Input::GetTouch(0);
        p = t.position;
        down = t.phase == TouchPhase::Began;
        held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
    } else {
        p = Input::mousePosition();
        down = Input::GetMouseButtonDown(0);
        held = Input::GetMouseButton(0);
    }
    const Vec3 screen{p.x, static_cast<float>(Screen::height()) - p.y, 0};
    const Vec3 gui = G().matrix.Inverse().MultiplyPoint(screen);
    out = {gui.x, gui.y};
    return true;
}

}  // namespace

GuiEventType Gui::currentEventType() {
    return G().event;
}
Mat4 Gui::matrix() {
    return G().matrix;
}
void Gui::SetMatrix(const Mat4& m) {
    G().matrix = m;
}
void Gui::RotateAroundPivot(float angle, Vec2 pivot) {
    const Mat4 rot = Mat4::Translate({pivot.x, pivot.y, 0}) *
                     Mat4::TRS({}, Quat::AngleAxis(angle, {0, 0, 1}), {1, 1, 1}) *
                     Mat4::Translate({-pivot.x, -pivot.y, 0});
    G().matrix = rot * G().matrix;
}
Color Gui::color() {
    return G().color;
}
void Gui::SetColor(Color c) {
    G().color = c;
}
int Gui::depth() {
    return G().depth;
}
void Gui::SetDepth(int d) {
    G().depth = d;
}
GuiSkinRef Gui::skin() {
    return G().skin;
}
void Gui::SetSkin(GuiSkinRef s) {
    G().skin = s ? std::move(s) : std::make_shared<GuiSkin>();
}

void Gui::DrawTexture(const Rect& r, const TextureRef& texture) {
    Emit(GuiDrawCommand::Kind::Texture, r, texture, {}, {});
}

void Gui::Box(const Rect& r, std::string_view text) {
    const GuiStyle& s = G().skin->box;
    Emit(GuiDrawCommand::Kind::Box, r, s.background, text, s);
}

void Gui::Label(const Rect& r, std::string_view text) {
    const GuiStyle& s = G().skin->label;
    Emit(GuiDrawCommand::Kind::Label, r, s.background, text, s);
}

float Gui::HorizontalSlider(const Rect& r, float value, float left, float right) {
    GuiState& g = G();
    const int index = g.sliderIndex++;
    const float lo = std::min(left, right), hi = std::max(left, right);
    float v = std::clamp(value, lo, hi);
    const GuiStyle& thumbStyle = g.skin->sliderThumb;
    const float thumbW = thumbStyle.fixedWidth > 0 ? thumbStyle.fixedWidth : r.height;

    Vec2 p;
    bool down = false, held = false;
    PointerInGui(p, down, held);
    if (g.event == GuiEventType::Layout) {
        if (down && r.Contains(p)) g.sliderDragNext = index;
        if (!held && g.sliderDrag == index) g.sliderDragNext = -1;
    }
    if (g.sliderDrag == index && held && r.width > thumbW && right != left) {
        const float f = std::clamp((p.x - r.x - thumbW / 2) / (r.width - thumbW), 0.0f, 1.0f);
        v = left + (right - left) * f;
    }
    Emit(GuiDrawCommand::Kind::Box, r, g.skin->sliderTrack.background, {}, g.skin->sliderTrack);
    const float f = right != left ? (v - left) / (right - left) : 0;
    const Rect thumb{r.x + (r.width - thumbW) * f, r.y, thumbW, r.height};
    Emit(GuiDrawCommand::Kind::Box, thumb, thumbStyle.background, {}, thumbStyle);
    return v;
}

const std::vector<GuiDrawCommand>& Gui::drawList() {
    return G().last;
}

void detail::GuiBeginPass(GuiEventType event) {
    GuiState& g = G();
    g.event = event;
    g.matrix = Mat4::Identity();
    g.color = Color{};
    g.depth = 0;
    g.sliderIndex = 0;
    if (event == GuiEventType::Layout) {
        g.sliderDragNext = g.sliderDrag;
    } else if (event == GuiEventType::Repaint) {
        g.sliderDrag = g.sliderDragNext;
        g.building.clear();
    }
}

void detail::GuiEndPass() {
    GuiState& g = G();
    if (g.event == GuiEventType::Repaint) g.last.swap(g.building);
    g.event = GuiEventType::None;
}

}  // namespace eng
