#include "platform/lines.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Line::Length() const {
    float total = 0;
    const std::size_t step = type == LineType::Discrete ? 2 : 1;
    for (std::size_t i = 0; i + 1 < points.size(); i += step)
        total += (points[i + 1] - points[i]).Length();
    return total;
}

Vec3 Line::GetPoint01(float fraction) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points[0];
    const float target = std::clamp(fraction, 0.0f, 1.0f) * Length();
    float walked = 0;
    const std::size_t step = type == LineType::Discrete ? 2 : 1;
    for (std::size_t i = 0; i + 1 < points.size(); i += step) {
        const Vec3 a = points[i], b = points[i + 1];
        const float seg = (b - a).Length();
        if (walked + seg >= target && seg > 0) return a + (b - a) * ((target - walked) / seg);
        walked += seg;
    }
    return type == LineType::Discrete && points.size() % 2 == 1 ? points[points.size() - 2]
                                                                : points.back();
}

Line* Lines::Make(std::string name, std::vector<Vec3> points, MaterialRef material, float width,
                  LineType type, LineJoins joins) {
    GameObject* go = CreateGameObject(std::move(name));
    if (!go) return nullptr;
    auto* line = go->AddComponent<Line>();
    line->points = std::move(points);
    line->material = std::move(material);
    line->width = width;
    line->type = type;
    line->joins = joins;
    return line;
}

}  // namespace eng
