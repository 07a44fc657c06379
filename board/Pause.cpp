#include "board/Pause.h"

#include "glue/Gen.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/time.h"

eng::Rect PauseButtonImage::PixelRect() const {
    // Gen's metrics are filled in at start-up; before that the live screen serves.
    const float screenH =
        Gen::Screen_YS > 0 ? Gen::Screen_YS : static_cast<float>(eng::Screen::height());
    const float w = guiRect.width * Gen::RatioX;
    const float h = guiRect.height * Gen::RatioY;
    // Flips y from top-down to bottom-up. With both ratios 1 and a 768-pixel screen, a rectangle
    // at y 20 with height 50 has its bottom edge at 70, so its lower-left corner is at 768 - 70 =
    // 698.
    return {guiRect.x * Gen::RatioX, screenH - guiRect.yMax() * Gen::RatioY, w, h};
}

bool PauseButtonImage::HitTest(eng::Vec2 screenPoint) const {
    if (!enabled) return false;
    return PixelRect().Contains(screenPoint);
}

void Pause::OnFirstFrame() {
    eng::Time::SetTimeScale(1);
    eng::AudioOut::SetMasterVolume(1);
    if (PauseBed) {
        // A source of its own: the overlay's plays the pause sound.
        eng::GameObject* bed = eng::CreateGameObject("PauseBed", &transform());
        auto* source = bed->AddComponent<eng::AudioSource>();
        source->clip = PauseBed;
        source->loop = true;
        source->ignoreMasterVolume = true;
        bed_ = source;
    }
    state = PauseState::IN_PAUSEOFF;
    FadeColor = {0.5f, 0.5f, 0.5f, 0};
    overlay_ = gameObject().GetComponent<eng::Quad>();
    if (eng::GameObject* shown = PausedDisplay.get()) {
        std::vector<eng::Quad*> quads;
        std::vector<eng::TextLabel*> labels;
        shown->GetComponentsInChildren(quads);
        shown->GetComponentsInChildren(labels);
        for (eng::Quad* q : quads) {
            fadeQuads_.emplace_back(q);
            fadeQuadColours_.push_back(q->color);
        }
        for (eng::TextLabel* l : labels) {
            fadeLabels_.emplace_back(l);
            fadeLabelColours_.push_back(l->color);
        }
    }
    ShowFade();
}

void Pause::ShowFade() {
    if (eng::Quad* q = overlay_.get()) q->color = FadeColor;
    const float a = FadeColor.a;
    for (std::size_t i = 0; i < fadeQuads_.size(); ++i)
        if (eng::Quad* q = fadeQuads_[i].get()) {
            q->color = fadeQuadColours_[i];
            q->color.a *= a;
        }
    for (std::size_t i = 0; i < fadeLabels_.size(); ++i)
        if (eng::TextLabel* l = fadeLabels_[i].get()) {
            l->color = fadeLabelColours_[i];
            l->color.a *= a;
        }
    if (eng::GameObject* shown = PausedDisplay.get())
        if (shown->activeSelf() != (a > 0)) shown->SetActive(a > 0);
    HideBoard(a > 0 || Paused());
}

void Pause::HideBoard(bool hide) {
    for (const auto& ref : HiddenWhilePaused)
        if (eng::GameObject* o = ref.get(); o && o->activeSelf() == hide) o->SetActive(!hide);
}

void Pause::SetAvailable(bool available) {
    PauseButton.enabled = available;
    if (eng::GameObject* picture = ButtonPicture.get()) picture->SetActive(available);
    // Skips the states that are already off or on the way there, so a finished pause does not run
    // its fade-out again.
    if (!available && state != PauseState::IN_PAUSEOFF && state != PauseState::IN_IDLE &&
        state != PauseState::IN_PAUSEOFFINIT && state != PauseState::IN_PAUSEOFFDEBOUNCE)
        Resume();
}

bool Pause::EscapePressed() const {
    return PauseButton.enabled && eng::Input::GetKeyDown(eng::Key::Escape);
}

void Pause::StartPause() {
    if (auto* src = gameObject().GetComponent<eng::AudioSource>()) {
        src->volume = Gen::SFX_Volume;
        src->Play();
    }
    state = PauseState::IN_PAUSEONINIT;
    HideBoard(true);
}

void Pause::Resume() {
    eng::Time::SetTimeScale(1);
    Hush(false);
    state = PauseState::IN_PAUSEOFFINIT;
}

void Pause::Hush(bool hushed) {
    eng::AudioOut::SetMasterVolume(hushed ? 0 : 1);
    eng::AudioSource* bed = bed_.get();
    if (!bed) return;
    if (!hushed) {
        bed->Stop();
        return;
    }
    // The music volume as it stands now: the player may have changed it since.
    bed->volume = Gen::MUS_Volume;
    bed->Play();
}

bool Pause::PressedAloneOnButton() const {
    // A press that begins on the button with exactly the first pointer down: a finger
    // dragged across the button, or a second finger anywhere, does not pause.
    return Gen::presseddown[0] && Gen::down == 1 && PauseButton.HitTest(Gen::cursor[0]);
}

bool Pause::Paused() const {
    // IN_PAUSEOFFINIT is not excluded, so the result stays true until the fade-out has finished.
    return state != PauseState::IN_PAUSEOFF && state != PauseState::IN_IDLE &&
           state != PauseState::IN_PAUSEOFFDEBOUNCE;
}

void Pause::OnDestroyed() {
    // The time scale, the master volume and the cursor belong to the whole process: a
    // pause that ends with its scene (a button's scene load finishing during the fade)
    // must not leave the next scene frozen and silent.
    eng::Time::SetTimeScale(1);
    eng::AudioOut::SetMasterVolume(1);
    eng::Application::SetCursorVisible(true);
}

void Pause::OnFrame() {
    switch (state) {
        case PauseState::IN_IDLE:
            break;

        case PauseState::IN_PAUSEOFF:
            if (PressedAloneOnButton() || EscapePressed()) StartPause();
            break;

        case PauseState::IN_PAUSEONINIT:
            if (EscapePressed()) {
                // Taken back before the game froze: the overlay fades out from here.
                Resume();
                break;
            }
            FadeColor.a += eng::Time::deltaTime();
            if (FadeColor.a >= 1) {
                FadeColor.a = 1;
                Hush(true);
                eng::Time::SetTimeScale(0);
                eng::Application::SetCursorVisible(true);
                state = PauseState::IN_PAUSEDEBOUNCE;
            }
            ShowFade();
            break;

        case PauseState::IN_PAUSEDEBOUNCE:
            if (EscapePressed())
                Resume();
            else if (Gen::down == 0)
                state = PauseState::IN_PAUSE;
            break;

        case PauseState::IN_PAUSE:
            if (PressedAloneOnButton() || EscapePressed()) Resume();
            break;

        case PauseState::IN_PAUSEOFFINIT:
            if (FadeColor.a > 0) {
                FadeColor.a -= eng::Time::deltaTime() * 10;
            } else {
                FadeColor.a = 0;
                // A mouse player needs the cursor to play on.
                eng::Application::SetCursorVisible(true);
                state = PauseState::IN_PAUSEOFFDEBOUNCE;
            }
            ShowFade();
            break;

        case PauseState::IN_PAUSEOFFDEBOUNCE:
            if (EscapePressed())
                StartPause();
            else if (Gen::down == 0)
                state = PauseState::IN_PAUSEOFF;
            break;
    }
}

std::string_view EnumName(Pause::PauseState s) {
    switch (s) {
        case Pause::PauseState::IN_IDLE:
            return "IN_IDLE";
        case Pause::PauseState::IN_PAUSEONINIT:
            return "IN_PAUSEONINIT";
        case Pause::PauseState::IN_PAUSE:
            return "IN_PAUSE";
        case Pause::PauseState::IN_PAUSEDEBOUNCE:
            return "IN_PAUSEDEBOUNCE";
        case Pause::PauseState::IN_PAUSEOFFINIT:
            return "IN_PAUSEOFFINIT";
        case Pause::PauseState::IN_PAUSEOFF:
            return "IN_PAUSEOFF";
        case Pause::PauseState::IN_PAUSEOFFDEBOUNCE:
            return "IN_PAUSEOFFDEBOUNCE";
    }
    // Reached for a value outside the enumeration, such as one made by a cast.
    return "?";
}
