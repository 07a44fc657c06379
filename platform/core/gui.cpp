#include "platform/gui.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/log.h"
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
    std::vector<GuiButton> buttonsBuilding;
    std::vector<GuiButton> buttonsLast;
    int sliderDrag = -1;   // the slider being dragged, by its order in the pass
    float sliderGrab = 0;  // thumb's left edge less the pointer's x when grabbed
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
    // Matrix, colour and depth are taken as they stand at the call, so later setters affect only
    // later commands.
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
    // Pointer y grows upwards and GUI y downwards: on a screen 600 high, y = 500 becomes 100.
    const Vec3 screen{p.x, static_cast<float>(Screen::height()) - p.y, 0};
    // The inverse matrix brings the pointer into the space of the rectangles that widgets are
    // given, so hit tests hold under scaling or rotation.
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
    // Read from right to left: the pivot moves to the origin, the turn is applied, and the pivot
    // moves back.
    const Mat4 rot = Mat4::Translate({pivot.x, pivot.y, 0}) *
                     Mat4::TRS({}, Quat::AngleAxis(angle, {0, 0, 1}), {1, 1, 1}) *
                     Mat4::Translate({-pivot.x, -pivot.y, 0});
    // The rotation goes on the left and so acts after the current matrix. The pivot is thus a
    // point in that matrix's output space, not in the widgets' own coordinates.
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
    const GuiSkin& skin = *G().skin;
    return HorizontalSlider(r, value, left, right, skin.sliderTrack, skin.sliderThumb);
}

float Gui::HorizontalSlider(const Rect& r, float value, float left, float right,
                            const GuiStyle& track, const GuiStyle& thumbStyle) {
    GuiState& g = G();
    // Counted in every event, even when nothing is drawn, to keep the numbering equal across
    // passes.
    const int index = g.sliderIndex++;
    // left may be the larger end, for a slider that runs backwards, but std::clamp needs its
    // bounds in order.
    const float lo = std::min(left, right), hi = std::max(left, right);
    float v = std::clamp(value, lo, hi);
    // Without a fixed width the thumb is as wide as the slider is high. The cap at r.width keeps
    // travel from going negative.
    const float thumbW =
        std::min(thumbStyle.fixedWidth > 0 ? thumbStyle.fixedWidth : r.height, r.width);
    const float travel = r.width - thumbW;
    // Equal ends would divide by zero, so the thumb then rests at the left.
    const float f0 = right != left ? (v - left) / (right - left) : 0;
    const float thumbX = r.x + travel * f0;

    Vec2 p;
    bool down = false, held = false;
    PointerInGui(p, down, held);
    // The grab and the release are decided once a frame, in the layout event, so both
    // events of the frame see the same drag.
    if (g.event == GuiEventType::Layout) {
        if (g.sliderDrag == index && !held) g.sliderDrag = -1;
        // A new press ends a drag left over from a slider no longer drawn.
        if (down && index == 0) g.sliderDrag = -1;
        // Requiring no current drag means that, where sliders overlap, the first one called takes
        // the press.
        if (down && g.sliderDrag < 0 && r.Contains(p)) {
            g.sliderDrag = index;
            const bool onThumb = p.x >= thumbX && p.x < thumbX + thumbW;
            // A thumb at x = 100 pressed at 105 stores -5, so it keeps its place under the
            // pointer. A press on the bare track stores minus half the thumb's width, which
            // centres the thumb on the pointer.
            g.sliderGrab = onThumb ? thumbX - p.x : -thumbW / 2;
        }
    }
    if (g.sliderDrag == index && held && travel > 0 && right != left) {
        // With r.x = 0, travel 200, pointer 105 and grab -5, f is 0.5, so a range of 0 to 10 gives
        // 5.
        const float f = std::clamp((p.x + g.sliderGrab - r.x) / travel, 0.0f, 1.0f);
        v = left + (right - left) * f;
    }
    Emit(GuiDrawCommand::Kind::Box, r, track.background, {}, track);
    // Worked out again because a drag may have changed v, so the thumb is drawn at the value
    // returned.
    const float f = right != left ? (v - left) / (right - left) : 0;
    const Rect thumb{r.x + travel * f, r.y, thumbW, r.height};
    Emit(GuiDrawCommand::Kind::Box, thumb, thumbStyle.background, {}, thumbStyle);
    return v;
}

const GuiStyle& GuiSkin::GetStyle(std::string_view name) const {
    for (const Named& n : customStyles)
        if (n.name == name) return n.style;
    // Shared by all skins, so a missing name is warned about once and not in every pass.
    static std::vector<std::string> warned;
    if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
        warned.emplace_back(name);
        LogConsole::Warning("GUI skin has no style \"" + std::string(name) +
                            "\"; the box style stands in");
    }
    return box;
}

const std::vector<GuiDrawCommand>& Gui::drawList() {
    // The reference stays valid, but its contents are replaced when the next Repaint pass ends.
    return G().last;
}

void Gui::NoteButton(std::string_view name, const Rect& r) {
    GuiState& g = G();
    if (g.event != GuiEventType::Repaint) return;
    const Vec3 a = g.matrix.MultiplyPoint({r.x, r.y, 0});
    const Vec3 b = g.matrix.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    g.buttonsBuilding.push_back(
        {std::string(name), {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0}});
}

const std::vector<GuiButton>& Gui::buttons() {
    return G().buttonsLast;
}

void detail::GuiBeginPass(GuiEventType event) {
    GuiState& g = G();
    g.event = event;
    g.matrix = Mat4::Identity();
    g.color = Color{};
    g.depth = 0;
    g.sliderIndex = 0;
    if (event == GuiEventType::Repaint) {
        g.building.clear();
        g.buttonsBuilding.clear();
    }
}

void detail::GuiEndPass() {
    GuiState& g = G();
    if (g.event == GuiEventType::Repaint) {
        g.last.swap(g.building);
        g.buttonsLast.swap(g.buttonsBuilding);
    }
    g.event = GuiEventType::None;
}

}  // namespace eng
