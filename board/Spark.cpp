#include "board/Spark.h"

#include <algorithm>
#include <array>

#include "board/SparkPath.h"
#include "glue/Format.h"
#include "platform/camera.h"
#include "platform/time.h"

void Spark::OnFirstFrame() {
    dist = 0;
    BombTime = 90;
    labelText_.reserve(16);
}

void Spark::OnFrame() {
    if (!running) return;

    if (dist < 1) {
        dist = std::min(1.0f, dist + eng::Time::deltaTime() / BombTime);
        // The path is built on its own first frame; until then (or without a path in
        // the scene) the countdown still runs and the spark stays where it is.
        if (eng::Line* path = SparkPath::line.get()) {
            const eng::Vec3 p = path->GetPoint01(dist);
            const eng::Camera* cam = eng::Camera::main();
            const float camY = cam ? cam->gameObject().transform().position().y : 0.0f;
            transform().SetPosition({p.x, p.y + camY, p.z});
        }
    }

    count = BombTime - BombTime * dist;
    if (eng::TextLabel* label = CountDownText.get()) {
        labelText_.clear();
        const std::array<FormatArg, 1> args{FormatArg(std::max(0.0f, count))};
        FormatTo(labelText_, "{0:00.00}", args);
        label->text = labelText_;
        label->Commit();
    }
}
