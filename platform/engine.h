// The engine: owns the objects of the scene, the clock and the routines, and runs one
// frame per Iterate call. A backend (or the test harness) drives it; game code reaches
// it only through the headers of each kind (object.h, scene.h, time.h, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace eng {

class Engine {
  public:
    // Fine enough for any frame rate a display runs at, and exact for 1/60 s steps, so a
    // fixed-step run adds up to exact game times (30 frames are exactly 0.5 s).
    static constexpr std::int64_t kTicksPerSecond = 7'200'000;
    // A frame given in seconds lasts a whole number of these: 1/1200 s, finer than any
    // display's frame and whole for 1/60 s steps. A display's uneven frame times then
    // vary in few steps, which keeps a game's recording small; what rounding leaves
    // over is carried to the next frame, so the game clock never drifts from the real.
    static constexpr std::int64_t kFrameTimeQuantum = kTicksPerSecond / 1200;

    explicit Engine(Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();
    Backend& backend() const { return backend_; }

    // Builds the named scene at once, before the first frame. False for an unknown name.
    bool Start(std::string_view firstScene);

    // Runs one frame that lasted the given real seconds. The order: first-frame steps of
    // new behaviours, per-frame steps (by execution order), routines that are due,
    // end-of-frame steps, the GUI pass (layout, then repaint), destruction of what was
    // destroyed, a pending scene load.
    void Iterate(double unscaledSeconds);
    // The same for a frame given in clock ticks, as a recording holds it.
    void IterateTicks(std::int64_t unscaledTicks);

    // Clock.
    double time() const { return static_cast<double>(gameTicks_) / kTicksPerSecond; }
    std::int64_t gameTicks() const { return gameTicks_; }
    double deltaTime() const { return static_cast<double>(deltaTicks_) / kTicksPerSecond; }
    std::int64_t unscaledDeltaTicks() const { return unscaledDeltaTicks_; }
    double unscaledDeltaTime() const {
        return static_cast<double>(unscaledDeltaTicks_) / kTicksPerSecond;
    }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    std::int64_t frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps);
    GuiEventType guiEvent() const { return guiEvent_; }

    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    bool cursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool v);
    bool pointerHand() const { return pointerHand_; }
    void SetPointerHand(bool hand);
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float v);

    // Objects.
    GameObject* Create(std::string name, Transform* parent);
    void Destroy(GameObject* object, float delaySeconds);
    void Destroy(Component* component);
    void KeepAcrossLoads(GameObject* object);
    GameObject* Find(std::string_view name) const;
    // Live objects in creation order (destroyed ones are skipped by the callers' tests).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Behaviours made while construction is open get their creation step when it closes,
    // after the builder has set their fields. Scene builders and resource factories run
    // inside one.
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();

    // Routines.
    void AddRoutine(Behaviour* owner, Routine routine);
    void StopRoutines(const Behaviour* owner);
    std::size_t routineCount() const;

    // Scenes.
    void RequestLoad(std::string_view name, bool async, const Scenes::AsyncLoad* progress);
    const std::string& activeScene() const { return activeScene_; }
    // The frame at whose end a load built the scene now showing (-1: the first scene, or
    // none yet). Such a scene has run no step of its own when that frame is drawn.
    std::int64_t sceneBuiltFrame() const { return sceneBuiltFrame_; }

    // Called by the object model.
    void ComponentAttached(GameObject& object, Component& component);
    void ObjectActivated(GameObject& object);

  private:
    struct RoutineEntry {
        Behaviour* owner;
        std::weak_ptr<LifeToken> ownerLife;
        Routine routine;
        // The frame it was started in: it waits at least until the next one, even when
        // started in a per-frame step, before this frame's routines run.
        std::int64_t startedFrame;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        std::int64_t due;  // game clock ticks: the same frame whatever the clock read before
    };

    void MergeIncoming();
    void RunCreation(Behaviour& b);
    void RunRoutines();
    void RunGuiPass();
    void DestroyPending();
    void DestroyNow(GameObject& object);
    void MarkDestroyed(GameObject& object);
    void SwapScene();
    void BuildScene(const std::string& name);
    template <class Step>
    void ForEachLive(std::uint8_t stepBit, Step step);

    Backend& backend_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;        // by execution order, then creation
    std::vector<Behaviour*> incoming_;          // created, not yet in a frame
    std::vector<Behaviour*> awaitingCreation_;  // made inside construction
    std::vector<RoutineEntry> routines_;
    std::vector<DelayedDestroy> delayed_;
    std::vector<Component*> componentsToDestroy_;
    bool anyDestroyed_ = false;
    int constructionDepth_ = 0;

    std::int64_t gameTicks_ = 0;
    std::int64_t deltaTicks_ = 0;
    std::int64_t unscaledDeltaTicks_ = 0;
    double carriedTicks_ = 0;  // of real frame time not yet given to a frame
    float timeScale_ = 1;
    std::int64_t frameCount_ = 0;
    int targetFrameRate_ = -1;
    GuiEventType guiEvent_ = GuiEventType::None;
    bool quit_ = false;
    bool cursorVisible_ = true;
    bool pointerHand_ = false;
    float masterVolume_ = 1;

    std::string activeScene_;
    std::string pendingScene_;
    int pendingDelay_ = -1;  // frames to wait before the swap; -1 when none is pending
    std::int64_t sceneBuiltFrame_ = -1;
    std::vector<std::shared_ptr<bool>> pendingProgress_;

    Engine* previous_ = nullptr;
};

}  // namespace eng
