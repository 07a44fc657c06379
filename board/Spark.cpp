#include "board/Spark.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "board/SparkPath.h"
#include "glue/Format.h"
#include "glue/Gen.h"
#include "platform/camera.h"
#include "platform/time.h"

void Spark::OnFirstFrame() {
    dist = 0;
    BombTime = 90;
    labelText_.reserve(16);
    if (const eng::TextLabel* label = CountDownText.get()) {
        labelColour_ = label->color;
        labelScale_ = label->gameObject().transform().localScale;
    }
}

void Spark::Play(const eng::AudioClipRef& clip) {
    if (!clip) return;
    if (auto* src = gameObject().GetComponent<eng::AudioSource>()) {
        src->volume = Gen::SFX_Volume;
        src->PlayOneShot(clip);
    }
}

void Spark::Warn(bool on, float pulse) {
    if (!on) burntOut_ = false;
    if (on == warning_ && !on) return;
    warning_ = on;
    eng::TextLabel* label = CountDownText.get();
    if (!label) return;
    label->color = on ? WarnColour : labelColour_;
    const float s = on ? 1 + PulseScale * pulse : 1;
    label->gameObject().transform().localScale = {labelScale_.x * s, labelScale_.y * s,
                                                  labelScale_.z};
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

    const float before = count;
    count = BombTime - BombTime * dist;
    if (count <= 0) {
        if (!burntOut_) {
            burntOut_ = true;
            Play(BurnOutSound);
        }
        Warn(true, 0);
    } else if (count <= WarnSeconds) {
        // A tick as each whole second goes (10, 9, ... 1 left), the pulse fading over it.
        const int whole = static_cast<int>(std::ceil(count));
        if (!warning_ || whole != lastWhole_) {
            if (warning_ || before > count) Play(TickSound);
            lastWhole_ = whole;
        }
        const float intoSecond = static_cast<float>(whole) - count;  // 0 at the tick
        Warn(true, std::max(0.0f, 1 - intoSecond * 2.5f));
    } else if (warning_) {
        Warn(false, 0);
    }
    ShowCount();
}

void Spark::ShowCount() {
    if (eng::TextLabel* label = CountDownText.get()) {
        labelText_.clear();
        const std::array<FormatArg, 1> args{FormatArg(std::max(0.0f, count))};
        FormatTo(labelText_, "{0:00.00}", args);
        label->text = labelText_;
        label->Commit();
    }
}

void Spark::ShowTimeLeft(float secondsLeft) {
    count = std::clamp(secondsLeft, 0.0f, BombTime);
    ShowCount();
}
