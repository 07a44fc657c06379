#include "highscores/HighScores.h"
#include "highscores/PostQueue.h"
#include "highscores/PostSender.h"

#include <cmath>
#include <utility>

#include "glue/D.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "glue/ScoreService.h"
#include "glyphery/build_config.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

std::string_view EnumName(HighScores::State s) {
    switch (s) {
        case HighScores::State::IDLE:
            return "IDLE";
        case HighScores::State::SHOWKEYBOARD:
            return "SHOWKEYBOARD";
        case HighScores::State::SHOWINGKEYBOARD:
            return "SHOWINGKEYBOARD";
    }
    return "?";
}

std::string_view EnumName(HighScores::Server s) {
    switch (s) {
        case HighScores::Server::NONE:
            return "NONE";
        case HighScores::Server::GAMECENTRE:
            return "GAMECENTRE";
        case HighScores::Server::OURSERVER:
            return "OURSERVER";
        case HighScores::Server::MISSING:
            return "MISSING";
    }
    return "?";
}

namespace {

// The keyboard: a row of digits and the three letter rows of a QWERTY layout, then
// space, delete, done and the end marker.
constexpr char kKeyNames[] = "0123456789qwertyuiopasdfghjklzxcvbnm";

}  // namespace

HighScores::HighScores() {
    for (int i = 0; i < 36; ++i) {
        key_struct& k = keys[static_cast<std::size_t>(i)];
        const char c = kKeyNames[i];
        k.Index = i;
        k.name_txt = std::string("Key ") + c;
        k.character = static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    keys[36] = {36, {}, "Key space", u' ', {}};
    keys[37] = {36, {}, "Key del", u' ', {}};
    keys[38] = {36, {}, "Key done", u' ', {}};
    keys[39] = {99, {}, "xxx", u'x', {}};

    const std::string& base = ScoreService::BaseUrl();
    PostScoreUrl = base + "/game_images/Glyphery/PHP/postScore.php?";
    GetHighscoreUrl = base + "/game_images/Glyphery/PHP/getHighscore.php";
    ReplaysUrl = base + "/replays";
    secretKey = glyphery::build::kScoreSecret;
}

namespace {

eng::Vec3 Lerp(eng::Vec3 a, eng::Vec3 b, float t) {
    return a + (b - a) * t;
}

// Normalised linear interpolation along the shorter way round.
eng::Quat Nlerp(eng::Quat a, eng::Quat b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative describe the same rotation. Flipping b when the dot product is
    // negative puts both on the same side, so the blend does not take the long way.
    const float sign = dot < 0 ? -1.0f : 1.0f;
    eng::Quat q{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t,
                a.z + (b.z * sign - a.z) * t, a.w + (b.w * sign - a.w) * t};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // After the flip, two unit quaternions cannot cancel out; only input that is no rotation, such
    // as all zeros, gets here, and returning b avoids a division by zero.
    if (len <= 0) return b;
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

}  // namespace

// ---- start sequence ------------------------------------------------------------------

void HighScores::StartScreen() {
    state = State::IDLE;
    First::SetKey();

    currentscore = VaultStore::GetInt(vault_key::kCurrentScore, 0);
    currentscore2 = VaultStore::GetInt(vault_key::kCurrentScore2, 0);
    // The store was just read from its file: when both are 0 already, saving would write
    // the same table again (six synced files) for nothing.
    if (currentscore != 0 || currentscore2 != 0) {
        VaultStore::SetInt(vault_key::kCurrentScore, 0);
        VaultStore::SetInt(vault_key::kCurrentScore2, 0);
        VaultStore::Save();
    }

    Player.UserName.clear();
    Player.SetScore(currentscore);
    Player.SetScore2(currentscore2);
    Ghighlightidx = Lhighlightidx = Gpage = page = Lpage = 0;
    ShowingLocal = false;

    keyboard = eng::Find("keyboard");
    if (eng::GameObject* kb = keyboard.get()) {
        ScaleKeyboard(*kb);
        KBDownPosition = {0, -1.5f, 1};
        KBDownRotation = eng::Quat::Euler(0, -180, 0);
        KBUpPosition = kb->transform().position();
        KBUpRotation = kb->transform().rotation();
        kb->transform().SetPosition(KBDownPosition);
        kb->transform().SetRotation(KBDownRotation);
    }

    audiosource = gameObject().GetComponent<eng::AudioSource>();
    if (eng::AudioSource* a = audiosource.get()) a->volume = Gen::SFX_Volume;
    SetPleaseWait(true);
    SetGameCentre(false);
    LoadLocalScores();

    ServerWanted = eng::Application::isEditor() ? EditorUseServer : DefaultUseServer;
    ServerFound = Server::NONE;
    D::logx("ServerWanted: {0}", ServerWanted);

    // Scores not sent on an earlier visit go now.
    seenConfirmations_ = PostSender::confirmations();
    seenRevision_ = PostQueue::revision();
    seenSending_ = PostSender::Sending();
    seenUnreachable_ = PostSender::Unreachable();
    if (ServerWanted != Server::GAMECENTRE) PostSender::Kick();

    switch (ServerWanted) {
        case Server::OURSERVER:
            StartRoutine(GetScoreFromServer());
            if (currentscore < 1) {
                ShowScores(true);
                state = State::IDLE;
            } else {
                ShowScores(false);
                state = State::SHOWKEYBOARD;
            }
            break;
        case Server::GAMECENTRE:
            state = State::IDLE;
            StartRoutine(AuthenticateRoutine());
            break;
        case Server::NONE:
            state = currentscore > 0 ? State::SHOWKEYBOARD : State::IDLE;
            SetPleaseWait(false);
            break;
        case Server::MISSING:
            break;
    }
}

void HighScores::KeyboardMoved(eng::Vec3 upPosition, eng::Quat upRotation) {
    eng::GameObject* kb = keyboard.get();
    if (!kb) {
        if (eng::GameObject* laidOut = eng::Find("keyboard")) {
            laidOut->transform().SetPosition(upPosition);
            laidOut->transform().SetRotation(upRotation);
        }
        return;
    }
    ScaleKeyboard(*kb);
    KBUpPosition = upPosition;
    KBUpRotation = upRotation;
    if (state != State::SHOWINGKEYBOARD) return;
    // The slide's ends are always away and in view; only the end in view moved.
    TargetPos = KBUpPosition;
    TargetRot = KBUpRotation;
    kb->transform().SetRotation(Nlerp(StartRot, TargetRot, TimePassed));
    kb->transform().SetPosition(Lerp(StartPos, TargetPos, TimePassed));
}

void HighScores::ScaleKeyboard(eng::GameObject& kb) {
    if (const eng::Camera* cam = eng::Camera::main()) {
        const float s = 2 * std::tan(cam->fieldOfView / 2 * 0.017453292f) * cam->aspect() / 1.45f;
        kb.transform().localScale = {s, s, s};
    }
}

// ---- per frame -----------------------------------------------------------------------

void HighScores::WatchPosts() {
    if (ServerFound == Server::GAMECENTRE) return;
    if (const std::uint64_t n = PostSender::confirmations(); n != seenConfirmations_) {
        seenConfirmations_ = n;
        if (!playerConfirmed_ && !playerForm_.empty()) {
            const auto& posts = PostQueue::Posts();
            const bool queued = std::any_of(posts.begin(), posts.end(), [&](const QueuedPost& p) {
                return p.form == playerForm_;
            });
            if (!queued) {
                // Confirmed: it ranks in the world table now, until the table the
                // service sends next says where exactly.
                playerConfirmed_ = true;
                Highscores_struct entry = Player;
                entry.UserName = sentName_;
                if (const int i = InsertInto(GScores, entry); i >= 0) {
                    Ghighlightidx = i;
                    Gpage = i / std::max(1, NumRows);
                    if (!ShowingLocal) page = Gpage;
                }
            }
        }
        StartRoutine(GetScoreFromServer());
    }
    const bool sending = PostSender::Sending();
    const bool unreachable = PostSender::Unreachable();
    if (const std::uint64_t r = PostQueue::revision(); r != seenRevision_) {
        seenRevision_ = r;
        UpdateScores();
    } else if (sending == seenSending_ && unreachable == seenUnreachable_) {
        return;
    }
    seenSending_ = sending;
    seenUnreachable_ = unreachable;
    ShowStatus();
}

void HighScores::OnFrame() {
    WatchPosts();
    switch (state) {
        case State::IDLE:
            break;
        case State::SHOWKEYBOARD:
            PlayClip(Sfx_keyboardon);
            StartPos = KBDownPosition;
            StartRot = KBDownRotation;
            TargetPos = KBUpPosition;
            TargetRot = KBUpRotation;
            TimePassed = 0;
            Dir = KeyboardAnimSpeed;
            state = State::SHOWINGKEYBOARD;
            break;
        case State::SHOWINGKEYBOARD: {
            TimePassed = std::clamp(TimePassed + Dir * eng::Time::deltaTime(), 0.0f, 1.0f);
            if (eng::GameObject* kb = keyboard.get()) {
                kb->transform().SetRotation(Nlerp(StartRot, TargetRot, TimePassed));
                kb->transform().SetPosition(Lerp(StartPos, TargetPos, TimePassed));
            }
            if (Dir < 0 && TimePassed == 0) {
                state = State::IDLE;
                ShowScores(true);
            }
            if (doneKeyPressed_) break;
            TypeFromKeyboard();
            if (doneKeyPressed_ || eng::Input::touchCount() < 1) break;
            const eng::Touch t = eng::Input::GetTouch(0);
            if (t.phase != eng::TouchPhase::Began) break;
            const eng::Camera* cam = eng::Camera::main();
            if (!cam) break;
            eng::RaycastHit hit;
            if (eng::Physics::Raycast(cam->ScreenPointToRay(t.position), hit, 50)) do_keyhit(hit);
            break;
        }
    }
}

void HighScores::PlayClip(const eng::AudioClipRef& clip) {
    if (eng::AudioSource* a = audiosource.get(); a && clip) a->PlayOneShot(clip);
}

void HighScores::do_keyhit(const eng::RaycastHit& hit) {
    PlayClip(Sfx_keyclick);
    eng::GameObject* object = hit.gameObject();
    if (!object) return;
    const key_struct* key = nullptr;
    for (const key_struct& k : keys) {
        if (k.Index == 99) break;
        if (k.name_txt == object->name) {
            key = &k;
            break;
        }
    }
    if (!key) return;
    // Reaches the HighScoreKey behaviour, which compares the message name with the same text. It
    // is sent before the key takes effect, so Done and delete dip as well.
    object->BroadcastMessage("HitKey", hit.normal);

    if (object->name == "Key done") {
        PlayClip(Sfx_keyboardoff);
        // TimePassed is left alone, so a keyboard that is still rising turns back from where it
        // is.
        Dir = 0 - KeyboardAnimSpeed;
        doneKeyPressed_ = true;
        AddHighScore(Player);
        return;
    }
    if (object->name == "Key del") {
        if (!Player.UserName.empty()) {
            // Whole characters: a name from another keyboard may hold more than ASCII.
            std::size_t cut = Player.UserName.size() - 1;
            // In UTF-8, every byte of a character after its first has the top bits 10. For the
            // bytes 41 C3 89, cut starts at 2, steps back over 89 to C3 at 1, and "A" remains.
            while (cut > 0 && (static_cast<unsigned char>(Player.UserName[cut]) & 0xC0) == 0x80)
                --cut;
            Player.UserName.resize(cut);
            SetKeyboardNameLabel(Player.UserName);
        }
        return;
    }
    // The limit counts bytes. Each key adds one, since the table holds only ASCII characters, and
    // the narrowing cast relies on that too.
    if (Player.UserName.size() < static_cast<std::size_t>(MAXNAME)) {
        Player.UserName += static_cast<char>(key->character);
        SetKeyboardNameLabel(Player.UserName);
    }
}

void HighScores::PressKeyObject(std::string_view name) {
    eng::GameObject* kb = keyboard.get();
    eng::Transform* key = kb ? kb->transform().Find(name) : nullptr;
    auto* box = key ? key->gameObject().GetComponent<eng::BoxCollider>() : nullptr;
    if (!box) return;
    // As a tap straight down on the key's top would hit it.
    eng::RaycastHit hit;
    hit.collider = box;
    hit.point = key->position();
    hit.normal = {0, 1, 0};
    do_keyhit(hit);
}

void HighScores::TypeFromKeyboard() {
    // Only while the keyboard comes in or rests in view; sliding away it takes no keys.
    if (Dir <= 0) return;
    for (const char c : eng::Input::typed()) {
        if (doneKeyPressed_) return;
        // A byte of a longer UTF-8 character is no character of its own: it presses no key.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) continue;
        for (const key_struct& k : keys) {
            if (k.Index == 99) break;
            if (k.name_txt != "Key del" && k.name_txt != "Key done" && k.character == byte) {
                PressKeyObject(k.name_txt);
                break;
            }
        }
    }
    if (eng::Input::GetKeyDown(eng::Key::Backspace)) PressKeyObject("Key del");
    if (eng::Input::GetKeyDown(eng::Key::Enter)) PressKeyObject("Key done");
}

// ---- leaving and switching -----------------------------------------------------------

eng::Routine HighScores::LoadScene(std::string scene, float delay) {
    PlayClip(SFX_PressedMenu);
    // The coroutine resumes after its caller has returned, so scene is held by value; a reference
    // could outlive its string during the wait.
    co_await eng::WaitSeconds(delay);
    eng::Scenes::Load(scene);
}

void HighScores::OnGlobalPressed() {
    ShowingLocal = false;
    if (eng::GameObject* earth = EarthObject.get()) earth->SetActive(true);
    // Each list remembers its own page, and page holds the one on display. It has to be switched
    // before UpdateScores is called.
    page = Gpage;
    UpdateScores();
}

void HighScores::OnLocalPressed() {
    ShowingLocal = true;
    if (eng::GameObject* earth = EarthObject.get()) earth->SetActive(false);
    page = Lpage;
    UpdateScores();
}

// ---- display hooks: the view draws ---------------------------------------------------

void HighScores::SetPleaseWait(bool) {}
void HighScores::SetGameCentre(bool) {}
void HighScores::UpdateScores() {}
void HighScores::SetKeyboardNameLabel(const std::string&) {}
void HighScores::ShowScores(bool) {}
void HighScores::ShowStatus() {}
