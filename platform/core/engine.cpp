#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/log.h"

namespace eng {
namespace detail {
void RecordFrame(const Engine& engine);
}
namespace {

// Engines nest like a stack: each remembers the one before it and puts it back when destroyed, so
// they must go in reverse order of creation.
Engine* g_current = nullptr;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct SceneEntry {
    std::string name;  // as registered
    Scenes::Builder builder;
};

// Keyed by the lowered name, so scene lookups ignore ASCII case; resource paths below are matched
// exactly.
std::map<std::string, SceneEntry>& SceneRegistry() {
    static std::map<std::string, SceneEntry> registry;
    return registry;
}

std::function<void()>& BuildHook() {
    static std::function<void()> hook;
    return hook;
}

// std::less<> lets a string_view be looked up without building a string.
std::map<std::string, Resources::Factory, std::less<>>& ResourceRegistry() {
    static std::map<std::string, Resources::Factory, std::less<>> registry;
    return registry;
}

bool ByOrder(const Behaviour* a, const Behaviour* b) {
    return a->ExecutionOrder() < b->ExecutionOrder();
}

}  // namespace

Engine::Engine(Backend& backend) : backend_(backend), previous_(g_current) {
    g_current = this;
}

Engine::~Engine() {
    // Tear the scene down as a load would, so behaviours see their destruction step.
    routines_.clear();
    for (auto& o : objects_)
        if (!o->transform().parent()) MarkDestroyed(*o);
    // Runs while g_current still points here, so destruction steps can reach the engine.
    DestroyPending();
    g_current = previous_;
}

Engine* Engine::current() {
    return g_current;
}

bool Engine::Start(std::string_view firstScene) {
    auto it = SceneRegistry().find(Lower(firstScene));
    if (it == SceneRegistry().end()) {
        LogConsole::Warning("no scene named \"" + std::string(firstScene) + "\"");
        return false;
    }
    // Builds at once, unlike RequestLoad, which waits for the end of a frame.
    BuildScene(it->second.name);
    return true;
}

void Engine::SetTargetFrameRate(int fps) {
    targetFrameRate_ = fps;
    backend_.SetTargetFrameRate(fps);
}

void Engine::SetCursorVisible(bool v) {
    cursorVisible_ = v;
    backend_.SetCursorVisible(v);
}

void Engine::SetPointerHand(bool hand) {
    if (hand == pointerHand_) return;
    pointerHand_ = hand;
    backend_.SetPointerHand(hand);
}

void Engine::SetMasterVolume(float v) {
    masterVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend_.SetMasterVolume(masterVolume_);
}

// ---- objects -------------------------------------------------------------------------

GameObject* Engine::Create(std::string name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
    GameObject* o = objects_.back().get();
    if (parent) o->transform().SetParent(parent, false);
    return o;
}

void Engine::ComponentAttached(GameObject& object, Component& component) {
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b) return;
    // Inactive behaviours are queued too, since MergeIncoming is the only way into behaviours_.
    // Their creation step comes later, through ObjectActivated.
    incoming_.push_back(b);
    if (!object.activeInHierarchy()) return;  // created when first activated
    if (constructionDepth_ > 0)
        awaitingCreation_.push_back(b);
    else
        RunCreation(*b);
}

void Engine::RunCreation(Behaviour& b) {
    // A behaviour can be queued twice, by being attached and then activated during one build. The
    // flag is set before OnCreate so that a nested activation does not run it again.
    if (b.created_ || b.gameObject().destroyed()) return;
    b.created_ = true;
    b.OnCreate();
}

void Engine::EndConstruction() {
    // Nested builds only count down: a resource made inside a scene builder takes the depth from 2
    // to 1 and leaves its creation steps to the scene.
    if (--constructionDepth_ > 0) return;
    // Creation steps may make more objects; they join the end of the list.
    for (std::size_t i = 0; i < awaitingCreation_.size(); ++i) {
        // Indexed, because OnCreate may change this list. A resource instantiated there runs the
        // rest of the list itself and clears it, which ends this loop.
        Behaviour* b = awaitingCreation_[i];
        if (b) RunCreation(*b);
    }
    awaitingCreation_.clear();
}

void Engine::ObjectActivated(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (auto& c : object.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (constructionDepth_ > 0)
                awaitingCreation_.push_back(b);
            else
                RunCreation(*b);
        }
    // Children switched off themselves return at the first check, with everything below them.
    for (Transform* child : object.transform().children()) ObjectActivated(child->gameObject());
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroyed()) return;
    if (delaySeconds > 0) {
        delayed_.push_back(
            {Ref<GameObject>(object),
             gameTicks_ + std::llround(static_cast<double>(delaySeconds) * kTicksPerSecond)});
        return;
    }
    MarkDestroyed(*object);
}

void Engine::MarkDestroyed(GameObject& object) {
    // Also ends the recursion early: a marked object has had its children marked with it.
    if (object.destroyed_) return;
    object.destroyed_ = true;
    anyDestroyed_ = true;
    for (Transform* child : object.transform().children()) MarkDestroyed(child->gameObject());
}

void Engine::Destroy(Component* component) {
    if (!component) return;
    // A duplicate entry would make DestroyPending touch the component again after freeing it.
    if (std::find(componentsToDestroy_.begin(), componentsToDestroy_.end(), component) ==
        componentsToDestroy_.end())
        componentsToDestroy_.push_back(component);
    anyDestroyed_ = true;
}

void Engine::KeepAcrossLoads(GameObject* object) {
    if (!object) return;
    Transform* t = &object->transform();
    while (t->parent()) t = t->parent();
    // The flag goes on the root because SwapScene looks only at roots; the whole tree is kept.
    t->gameObject().keepAcrossLoads_ = true;
}

GameObject* Engine::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Engine::DestroyPending() {
    if (!anyDestroyed_) return;
    // Lowered before the destruction steps, so a Destroy called from one of them raises it again.
    anyDestroyed_ = false;

    auto gone = [this](const Behaviour* b) {
        if (!b) return false;
        if (b->gameObject().destroyed()) return true;
        return std::find(componentsToDestroy_.begin(), componentsToDestroy_.end(),
                         static_cast<const Component*>(b)) != componentsToDestroy_.end();
    };
    // Pointers to dying behaviours must leave these lists before their memory goes.
    // awaitingCreation_ is only nulled, which keeps its indices steady.
    for (auto* list : {&behaviours_, &incoming_, &awaitingCreation_})
        for (auto& b : *list)
            if (gone(b)) b = nullptr;
    std::erase(behaviours_, nullptr);
    std::erase(incoming_, nullptr);

    // Single components first.
    std::vector<Component*> components;
    // Swapped out so that an OnDestroyed asking for more components to go does not grow the list
    // being walked.
    components.swap(componentsToDestroy_);
    for (Component* c : components) {
        GameObject& owner = c->gameObject();
        if (owner.destroyed()) continue;  // goes with its object below
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b) {
            StopRoutines(b);
            // OnDestroyed is owed only to behaviours whose OnCreate ran.
            if (b->created_) b->OnDestroyed();
        }
        std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
    }

    // Destruction steps of all dying behaviours, then the objects themselves.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                StopRoutines(b);
                if (b->created_) {
                    b->created_ = false;
                    b->OnDestroyed();
                }
            }
    }
    // Freeing waits until the loop above is through, so a destruction step can still use other
    // dying objects. Only a surviving parent needs its child list mended.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* parent = o->transform().parent();
        if (parent && !parent->gameObject().destroyed())
            std::erase(parent->children_, &o->transform());
    }
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

// ---- routines ------------------------------------------------------------------------

void Engine::AddRoutine(Behaviour* owner, Routine routine) {
    if (routine.done()) return;
    // The life token lets RunRoutines notice that the owner is gone without touching the owner;
    // the frame number delays the first resume.
    routines_.push_back({owner, owner ? owner->life() : std::weak_ptr<LifeToken>{},
                         std::move(routine), frameCount_});
}

void Engine::StopRoutines(const Behaviour* owner) {
    // Emptied in place rather than erased, so RunRoutines can keep its index; its last step sweeps
    // out the empty entries.
    for (auto& r : routines_)
        if (r.owner == owner) r.routine = Routine{};
}

std::size_t Engine::routineCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const auto& r) { return !r.routine.done(); }));
}

void Engine::RunRoutines() {
    const double now = time();
    // Fixed up front: routines started during this pass are not visited until the next frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& r = routines_[i];
        if (r.routine.done()) continue;
        // The token is tested first because an expired one means owner no longer points to
        // anything. A routine without an owner skips both tests.
        if (r.owner && (r.ownerLife.expired() || r.owner->gameObject().destroyed())) {
            r.routine = Routine{};
            continue;
        }
        // A routine started in frame 10 is resumed in frame 11 at the earliest.
        if (r.startedFrame == frameCount_ || !r.routine.Due(now)) continue;
        // Resuming may start routines, which can move the entries: index again after.
        routines_[i].routine.Resume();
    }
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.routine.done(); });
}

// ---- scenes --------------------------------------------------------------------------

void Engine::RequestLoad(std::string_view name, bool async, const Scenes::AsyncLoad* progress) {
    auto it = SceneRegistry().find(Lower(name));
    if (it == SceneRegistry().end()) {
        LogConsole::Warning("no scene named \"" + std::string(name) + "\"; load ignored");
        return;
    }
    // A later request replaces an earlier one, but the progress handles of both are kept and are
    // all set when the swap happens.
    pendingScene_ = it->second.name;
    // A plain load swaps at the end of the running frame. An async one requested in frame 5 counts
    // down from 1 there and swaps in frame 6.
    pendingDelay_ = async ? 1 : 0;
    if (progress) pendingProgress_.push_back(progress->state_);
}

void Engine::SwapScene() {
    if (pendingDelay_ < 0) return;
    if (pendingDelay_ > 0) {
        --pendingDelay_;
        return;
    }
    pendingDelay_ = -1;
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();

    routines_.clear();
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->keepAcrossLoads_) MarkDestroyed(*o);
    DestroyPending();
    BuildScene(name);
    sceneBuiltFrame_ = frameCount_;
    for (auto& p : pendingProgress_) *p = true;
    pendingProgress_.clear();
}

void Engine::BuildScene(const std::string& name) {
    activeScene_ = name;
    auto it = SceneRegistry().find(Lower(name));
    if (it == SceneRegistry().end()) return;
    BeginConstruction();
    if (BuildHook()) BuildHook()();
    it->second.builder();
    EndConstruction();
}

// ---- the frame -----------------------------------------------------------------------

void Engine::MergeIncoming() {
    // First-frame steps may attach more behaviours, so this repeats until none are left.
    while (!incoming_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(incoming_);
        for (Behaviour* b : batch) {
            // upper_bound places a newcomer after its equals, keeping the order of attachment: a 0
            // added to orders 0, 0, 5 goes third.
            auto pos = std::upper_bound(behaviours_.begin(), behaviours_.end(), b, ByOrder);
            behaviours_.insert(pos, b);
        }
        // First-frame steps, in creation order; what they create joins this frame too.
        for (Behaviour* b : batch) {
            // A behaviour passed over here keeps started_ false, and ForEachLive gives it its
            // first frame once it is active.
            if (b->started_ || b->gameObject().destroyed() || !b->created_) continue;
            if (!b->isActiveAndEnabled()) continue;
            b->started_ = true;
            b->OnFirstFrame();
        }
    }
}

template <class Step>
void Engine::ForEachLive(std::uint8_t stepBit, Step step) {
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        // A started behaviour without code of its own for this step has nothing to do.
        if (b && b->started_ && !(b->steps_ & stepBit)) continue;
        if (!b || b->gameObject().destroyed() || !b->created_) continue;
        if (!b->isActiveAndEnabled()) continue;
        if (!b->started_) {
            // Enabled or activated since it was made: its first frame is now.
            b->started_ = true;
            b->OnFirstFrame();
            if (b->gameObject().destroyed() || !b->isActiveAndEnabled()) continue;
        }
        step(*b);
    }
}

void Engine::Iterate(double unscaledSeconds) {
    carriedTicks_ += std::max(0.0, unscaledSeconds) * kTicksPerSecond;
    const std::int64_t steps = std::llround(carriedTicks_ / kFrameTimeQuantum);
    const std::int64_t ticks = std::max<std::int64_t>(0, steps) * kFrameTimeQuantum;
    carriedTicks_ -= static_cast<double>(ticks);
    IterateTicks(ticks);
}

void Engine::IterateTicks(std::int64_t unscaledTicks) {
    ++frameCount_;
    unscaledDeltaTicks_ = std::max<std::int64_t>(0, unscaledTicks);
    detail::RecordFrame(*this);
    deltaTicks_ = std::llround(static_cast<double>(unscaledDeltaTicks_) * timeScale_);
    gameTicks_ += deltaTicks_;

    MergeIncoming();
    ForEachLive(Behaviour::kFrame, [](Behaviour& b) { b.OnFrame(); });
    RunRoutines();
    ForEachLive(Behaviour::kLateFrame, [](Behaviour& b) { b.OnLateFrame(); });
    RunGuiPass();

    // Delayed destruction that has come due.
    const std::int64_t now = gameTicks_;
    for (auto& d : delayed_)
        if (d.due <= now && d.object) MarkDestroyed(*d.object);
    std::erase_if(delayed_, [now](const DelayedDestroy& d) { return d.due <= now || !d.object; });

    DestroyPending();
    SwapScene();
}

void Engine::RunGuiPass() {
    for (GuiEventType e : {GuiEventType::Layout, GuiEventType::Repaint}) {
        guiEvent_ = e;
        detail::GuiBeginPass(e);
        ForEachLive(Behaviour::kGui, [](Behaviour& b) { b.OnGui(); });
        detail::GuiEndPass();
    }
    guiEvent_ = GuiEventType::None;
}

// ---- registries ----------------------------------------------------------------------

void Scenes::Register(std::string_view name, Builder builder) {
    // Registering a name again replaces the earlier builder. The entry keeps the spelling given
    // here, which activeName reports.
    SceneRegistry()[Lower(name)] = {std::string(name), std::move(builder)};
}

bool Scenes::Exists(std::string_view name) {
    return SceneRegistry().count(Lower(name)) != 0;
}

void Scenes::Load(std::string_view name) {
    if (auto* e = Engine::current()) e->RequestLoad(name, false, nullptr);
}

Scenes::AsyncLoad Scenes::LoadAsync(std::string_view name) {
    AsyncLoad progress;
    // With an unknown scene or no engine the handle is not stored, so no swap will ever complete
    // it.
    if (auto* e = Engine::current()) e->RequestLoad(name, true, &progress);
    return progress;
}

const std::string& Scenes::activeName() {
    static const std::string none;
    auto* e = Engine::current();
    return e ? e->activeScene() : none;
}

void Scenes::SetBuildHook(std::function<void()> hook) {
    BuildHook() = std::move(hook);
}

void Resources::Register(std::string_view path, Factory factory) {
    ResourceRegistry()[std::string(path)] = std::move(factory);
}

bool Resources::Exists(std::string_view path) {
    return ResourceRegistry().count(path) != 0;
}

namespace {

// Runs the factory inside construction, so the object's creation steps see it placed.
GameObject* Make(std::string_view path, const Vec3* position, const Quat* rotation) {
    auto* e = Engine::current();
    auto it = ResourceRegistry().find(path);
    if (!e || it == ResourceRegistry().end()) {
        LogConsole::Warning("no resource at \"" + std::string(path) + "\"");
        return nullptr;
    }
    e->BeginConstruction();
    GameObject* o = it->second();
    if (o && position) o->transform().SetPosition(*position);
    if (o && rotation) o->transform().SetRotation(*rotation);
    // Reached even when the factory returns null, since each BeginConstruction needs its match or
    // later creation steps would stay queued.
    e->EndConstruction();
    return o;
}

}  // namespace

GameObject* Resources::Instantiate(std::string_view path) {
    return Make(path, nullptr, nullptr);
}

GameObject* Resources::Instantiate(std::string_view path, Vec3 position, Quat rotation) {
    return Make(path, &position, &rotation);
}

}  // namespace eng
