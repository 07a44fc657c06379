#include "platform/headless/SceneReport.h"

#include <cmath>
#include <cstdio>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/lines.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace eng::headless {
namespace {

// Rounds to hundredths before printing so that a small negative such as -0.004, which rounds to
// -0, can be caught and written as 0 rather than "-0". Otherwise a value wavering around zero
// would change the text.
void Number(std::string& out, double v) {
    char buf[32];
    const double rounded = std::round(v * 100) / 100;
    std::snprintf(buf, sizeof buf, "%.2f", rounded == 0 ? 0.0 : rounded);
    std::string s(buf);
    // 12.50 -> 12.5, 3.00 -> 3
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The decimal point stops the loop above, so 100.00 is cut to "100." and then to 100, not to
    // 1.
    if (!s.empty() && s.back() == '.') s.pop_back();
    out += s;
}

void Point(std::string& out, Vec3 p) {
    Number(out, p.x);
    out += ' ';
    Number(out, p.y);
    out += ' ';
    Number(out, p.z);
}

void Colour(std::string& out, Color c) {
    out += " colour ";
    Number(out, c.r);
    out += ' ';
    Number(out, c.g);
    out += ' ';
    Number(out, c.b);
    out += ' ';
    Number(out, c.a);
}

// Each replaced character becomes one space, so a name or text with a line break still stays on
// one report line: a;b is written as "a b".
void Quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text)
        out += (ch == '\n' || ch == ';' || ch == '[' || ch == ']') ? ' ' : ch;
    out += '"';
}

// The screen rectangle (pixels, origin bottom-left, y up) of a size x size rectangle
// drawn at the object with that pivot, as the main camera shows it.
bool ScreenRect(const Camera& camera, const Transform& t, Vec2 size, Vec2 pivot, Rect& out) {
    const Mat4 m = t.localToWorld();
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const Vec2 c : {Vec2{x0, y0}, Vec2{x0 + size.x, y0}, Vec2{x0, y0 + size.y},
                         Vec2{x0 + size.x, y0 + size.y}}) {
        const Vec3 p = camera.WorldToScreenPoint(m.MultiplyPoint({c.x, c.y, 0}));
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
    }
    out = {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};
    return true;
}

// The screen rectangle a label's lines take: as wide as its widest line in the game's
// face, a line's height for each line, placed by its anchor. False without the face.
bool LabelBox(const Camera& camera, const Transform& t, const TextLabel& label, Rect& out) {
    const std::shared_ptr<Font> font = Font::Default();
    const std::string& text = label.shownText();
    if (!font || text.empty()) return false;
    float width = 0;
    int lines = 0;
    for (std::size_t start = 0; start <= text.size(); ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        width = std::max(width, font->MeasureText(std::string_view(text).substr(start, end - start),
                                                  label.size));
        start = end + 1;
    }
    // The anchors run lower, middle, upper, each left, centre, right.
    const int anchor = static_cast<int>(label.anchor);
    const int row = anchor / 3, column = anchor % 3;
    const Vec2 pivot{static_cast<float>(column) / 2, static_cast<float>(row) / 2};
    return ScreenRect(camera, t, {width, label.size * static_cast<float>(lines)}, pivot, out);
}

void ScreenLine(std::string& out, const char* kind, std::string_view name, const Rect& r) {
    out += "screen ";
    out += kind;
    out += ' ';
    Quoted(out, name);
    out += ' ';
    Number(out, r.x);
    out += ' ';
    Number(out, r.y);
    out += ' ';
    Number(out, r.width);
    out += ' ';
    Number(out, r.height);
}

}  // namespace

std::string SceneReport(const Engine& engine) {
    std::string out;
    out += "frame " + std::to_string(engine.frameCount()) + "\n";
    out += "scene " + engine.activeScene() + "\n";
    out += "timescale ";
    Number(out, engine.timeScale());
    out += "\nvolume ";
    Number(out, engine.masterVolume());
    out += engine.cursorVisible() ? "\ncursor shown" : "\ncursor hidden";
    out += engine.pointerHand() ? " hand\n" : "\n";

    for (const auto& object : engine.objects()) {
        const GameObject& o = *object;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        for (const auto& component : o.components()) {
            const auto* renderer = dynamic_cast<const Renderer*>(component.get());
            if (!renderer || !renderer->visible()) continue;
            const Vec3 at = o.transform().position();
            // Widgets by their place on the canvas (reference units, y up).
            if (const auto* widget = dynamic_cast<const ui::Widget*>(renderer)) {
                const Rect r = widget->CanvasRect();
                const Vec3 centre{r.x + r.width / 2, r.y + r.height / 2, 0};
                if (const auto* label = dynamic_cast<const ui::Label*>(widget)) {
                    out += "uilabel ";
                    Quoted(out, o.name);
                    out += ' ';
                    Quoted(out, label->shownText());
                } else if (const auto* image = dynamic_cast<const ui::Image*>(widget)) {
                    out += "uiimage ";
                    Quoted(out, o.name);
                    out += " sprite ";
                    if (image->atlas) out += image->atlas->name + "/";
                    out += image->spriteName();
                } else {
                    continue;
                }
                out += " at ";
                Point(out, centre);
                Colour(out, widget->color);
                out += '\n';
                continue;
            }
            if (const auto* sprite = dynamic_cast<const Sprite*>(renderer)) {
                out += "sprite ";
                Quoted(out, o.name);
                out += " face ";
                if (sprite->collection) out += sprite->collection->name + "/";
                out += sprite->faceName();
                out += " at ";
                Point(out, at);
                Colour(out, sprite->color);
            } else if (const auto* label = dynamic_cast<const TextLabel*>(renderer)) {
                out += "label ";
                Quoted(out, o.name);
                out += ' ';
                Quoted(out, label->shownText());
                out += " at ";
                Point(out, at);
            } else if (const auto* quad = dynamic_cast<const Quad*>(renderer)) {
                out += "quad ";
                Quoted(out, o.name);
                out += " at ";
                Point(out, at);
                Colour(out, quad->color);
            } else if (const auto* line = dynamic_cast<const Line*>(renderer)) {
                if (!line->drawn()) continue;
                out += "line ";
                Quoted(out, o.name);
                out += " points";
                const Mat4 toWorld = o.transform().localToWorld();
                for (std::size_t i = 0; i < line->points.size(); ++i) {
                    out += i ? ", " : " ";
                    Point(out, toWorld.MultiplyPoint(line->points[i]));
                }
            } else {
                continue;
            }
            out += '\n';
            // Where it lands on the screen, for a test to measure what the player sees.
            const Camera* camera = Camera::main();
            if (!camera) continue;
            Rect r;
            if (const auto* sprite = dynamic_cast<const Sprite*>(renderer)) {
                if (const SpriteFace* face = sprite->face();
                    face && ScreenRect(*camera, o.transform(), face->size, face->pivot, r)) {
                    ScreenLine(out, "sprite", o.name, r);
                    if (face->textSize > 0 && face->size.y > 0) {
                        // The face's smallest text as drawn (a line's height, pixels).
                        out += " text ";
                        Number(out, face->textSize * r.height / face->size.y);
                    }
                    out += '\n';
                }
            } else if (const auto* quad = dynamic_cast<const Quad*>(renderer)) {
                if (ScreenRect(*camera, o.transform(), quad->size, quad->pivot, r)) {
                    ScreenLine(out, "quad", o.name, r);
                    out += '\n';
                }
            } else if (const auto* line = dynamic_cast<const Line*>(renderer)) {
                // The box around the stroke's middle line.
                const Mat4 toWorld = o.transform().localToWorld();
                float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
                for (const Vec3& p : line->points) {
                    const Vec3 s = camera->WorldToScreenPoint(toWorld.MultiplyPoint(p));
                    lo[0] = std::min(lo[0], s.x);
                    lo[1] = std::min(lo[1], s.y);
                    hi[0] = std::max(hi[0], s.x);
                    hi[1] = std::max(hi[1], s.y);
                }
                if (!line->points.empty()) {
                    ScreenLine(out, "line", o.name, {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]});
                    out += '\n';
                }
            } else if (const auto* label = dynamic_cast<const TextLabel*>(renderer)) {
                // The anchor point and the face's size as drawn (a line's height).
                if (ScreenRect(*camera, o.transform(), {0, label->size}, {0, 0.5f}, r)) {
                    out += "screen label ";
                    Quoted(out, o.name);
                    out += ' ';
                    Number(out, r.x);
                    out += ' ';
                    Number(out, r.y + r.height / 2);
                    out += " font ";
                    Number(out, r.height);
                    Rect box;
                    if (LabelBox(*camera, o.transform(), *label, box)) {
                        out += " box ";
                        Number(out, box.x);
                        out += ' ';
                        Number(out, box.y);
                        out += ' ';
                        Number(out, box.width);
                        out += ' ';
                        Number(out, box.height);
                    }
                    out += '\n';
                }
            }
        }
    }
    // The buttons of the last GUI pass, by name, in screen pixels as above.
    const float screenHeight = static_cast<float>(Screen::height());
    for (const GuiButton& b : Gui::buttons()) {
        const Rect& r = b.rect;
        ScreenLine(out, "button", b.name, {r.x, screenHeight - r.y - r.height, r.width, r.height});
        out += '\n';
    }
    return out;
}

}  // namespace eng::headless
