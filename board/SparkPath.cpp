/*
 * Collects the positions of the markers Path00 to Path05, in that order, and makes one line of
 * them for Spark to sample. The line is parented to the main camera's object when there is one.
 */
#include "board/SparkPath.h"

#include <string>

#include "glue/D.h"
#include "platform/camera.h"

eng::Ref<eng::Line> SparkPath::line;

void SparkPath::OnFirstFrame() {
    std::string name = "Path00";
    for (int i = 0; i <= 5; ++i) {
        // Replaces just the last character, which works for the single digits 0 to 5.
        name.back() = static_cast<char>('0' + i);
        eng::GameObject* marker = eng::Find(name);
        if (!marker) {
            // A missing marker shortens the path rather than ending the fuse.
            D::logx("SparkPath: no marker {0}", name);
            continue;
        }
        points.push_back(marker->transform().position());
    }

    eng::Line* made = eng::Lines::Make("Spline", points, nullptr, 1, eng::LineType::Continuous);
    line = made;
    if (!made) return;

    if (eng::Camera* cam = eng::Camera::main())
        made->gameObject().transform().SetParent(&cam->gameObject().transform());
    else
        D::logx("SparkPath: no main camera to carry the path");
}
