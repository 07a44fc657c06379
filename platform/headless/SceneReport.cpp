/*
 * Walks the engine's objects and their components in the order the engine holds them and appends
 * one text line for each visible renderer of a kind it knows, after a few lines of global state.
 * The helpers all append to the same string, so the order of calls is the order of the text. None
 * of them ends a line; the report does that itself. The engine is only read, through const
 * references.
 */
#include "platform/headless/SceneReport.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/lines.h"
#include "platform/renderer.h"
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

}  // namespace

std::string SceneReport(const Engine& engine) {
    std::string out;
    out += "frame " + std::to_string(engine.frameCount()) + "\n";
    out += "scene " + engine.activeScene() + "\n";
    out += "timescale ";
    Number(out, engine.timeScale());
    out += "\nvolume ";
    Number(out, engine.masterVolume());
    // Number adds no line break, so the text that follows one has to begin with it.
    out += engine.cursorVisible() ? "\ncursor shown\n" : "\ncursor hidden\n";

    for (const auto& object : engine.objects()) {
        const GameObject& o = *object;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        for (const auto& component : o.components()) {
            const auto* renderer = dynamic_cast<const Renderer*>(component.get());
            if (!renderer || !renderer->visible()) continue;
            const Vec3 at = o.transform().position();
            // Widgets by their place on the canvas (reference units, y up).
            if (const auto* widget = dynamic_cast<const ui::Widget*>(renderer)) {
                // The centre of the rectangle is reported, not its corner: x 100 with width 50
                // gives 125.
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
                    // Leaves before anything is appended, so a widget of another kind adds no
                    // partial or blank line.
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
                // Has to come before the first append, or a line that is not drawn would leave a
                // broken entry in the report.
                if (!line->drawn()) continue;
                out += "line ";
                Quoted(out, o.name);
                out += " points";
                // The points are local to the object, so each goes through its matrix; two of them
                // read "points 0 0 0, 1 0 0".
                const Mat4 toWorld = o.transform().localToWorld();
                for (std::size_t i = 0; i < line->points.size(); ++i) {
                    out += i ? ", " : " ";
                    Point(out, toWorld.MultiplyPoint(line->points[i]));
                }
            } else {
                continue;
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace eng::headless
