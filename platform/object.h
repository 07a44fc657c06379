// The scene's object model: game objects with a transform, components and behaviours.
//
// The engine owns every object. Game code holds Ref<T> handles, which read as none
// once the object (or component) has been destroyed, never owning pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace eng {

class GameObject;
class Transform;
class Routine;

// Shared by an object and the handles to it; the handles see it expire.
struct LifeToken {};

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<LifeToken>& life() const { return life_; }

  private:
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// A weak handle to an engine object. Compares equal to nullptr once destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->life();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    // Two handles are the same when they name the same live object (or both none).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> life_;
};

// The argument of a named message.
using MessageArg = std::variant<std::monostate, int, float, std::string, GameObject*, Vec3>;

class Component : public Object {
  public:
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

  private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
};

// A component with steps the engine calls: creation (when the object is made), first
// frame (before its first per-frame step), per frame, end of frame and the GUI pass.
class Behaviour : public Component {
  public:
    bool enabled = true;

    virtual void OnCreate() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnGui() {}
    virtual void OnDestroyed() {}
    virtual void OnMessage(std::string_view name, const MessageArg& arg) {
        (void)name;
        (void)arg;
    }

    // Lower values run first within each step; equal values run in creation order.
    virtual int ExecutionOrder() const { return 0; }

    bool isActiveAndEnabled() const;

    // The per-frame steps a behaviour class has its own code for (bits of kFrame,
    // kLateFrame, kGui): the engine passes a started behaviour by in the other steps.
    // AddComponent sets them from the class; a behaviour attached otherwise has all.
    enum Step : std::uint8_t { kFrame = 1, kLateFrame = 2, kGui = 4 };
    template <class T>
    static constexpr std::uint8_t StepsOf() {
        using Plain = void (Behaviour::*)();
        std::uint8_t steps = 0;
        if constexpr (!std::is_same_v<decltype(&T::OnFrame), Plain>) steps |= kFrame;
        if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), Plain>) steps |= kLateFrame;
        if constexpr (!std::is_same_v<decltype(&T::OnGui), Plain>) steps |= kGui;
        return steps;
    }

    // Starts a routine owned by this behaviour. Its first step has already run when the
    // routine object was made; the engine resumes it when its wait is over.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

  private:
    friend class Engine;
    friend class GameObject;
    bool created_ = false;
    bool started_ = false;
    std::uint8_t steps_ = kFrame | kLateFrame | kGui;
};

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 lossyScale() const;

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return localToWorld().MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return worldToLocal().MultiplyPoint(world); }

    Transform* parent() const { return parent_; }
    // With worldPositionStays the object keeps its place in the world; otherwise it keeps
    // its local values under the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(std::string_view childName) const;

  private:
    friend class Engine;
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

class GameObject final : public Object {
  public:
    std::string name;
    int layer = 0;
    std::string tag;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        if constexpr (std::is_base_of_v<Behaviour, T>) raw->steps_ = Behaviour::StepsOf<T>();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Named messages: to this object's behaviours, or to it and all its descendants.
    void SendMessage(std::string_view message, const MessageArg& arg = {});
    void BroadcastMessage(std::string_view message, const MessageArg& arg = {});

    bool destroyed() const { return destroyed_; }

  private:
    friend class Engine;
    explicit GameObject(std::string objectName) : name(std::move(objectName)) {}
    void Attach(std::unique_ptr<Component> component);

    Transform transform_{*this};
    bool active_ = true;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const {
    return owner_->transform();
}

// Scene object operations.
GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
// Destroys the object (and its children) at the end of the frame, or after the delay
// in seconds of game time.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
// Keeps the object's root, and everything under it, across scene loads.
void KeepAcrossLoads(GameObject* object);
// The first active object with that name, or null.
GameObject* Find(std::string_view name);

}  // namespace eng
