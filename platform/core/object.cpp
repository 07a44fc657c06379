/*
 * Implements the scene tree: transforms hold local values and work out world values by walking up
 * their parents, game objects own components and pass messages down the tree, and behaviours start
 * routines. Work that needs the whole scene, such as creating, destroying and finding objects, is
 * forwarded to the current engine. Without an engine those calls do nothing, and creation and
 * lookup return null.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace eng {

// ---- Transform -----------------------------------------------------------------------

Mat4 Transform::localToWorld() const {
    // Nothing is cached: each call multiplies up the whole chain of parents, so a deep tree costs
    // more per query.
    const Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quat world) {
    // Undoes the parent's rotation on the left, because rotation() puts the parent's factor there.
    localRotation = parent_ ? parent_->rotation().Inverse() * world : world;
}

// Multiplies scales axis by axis and ignores rotation, so under a turned parent with uneven scale
// it only approximates the real stretch.
Vec3 Transform::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale) : localScale;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values must be read before parent_ changes, as afterwards they would be computed
    // through the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // Without this the local values stay as they were, and the object moves along into the new
    // parent's space.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 2 under a parent scale of 4 becomes 0.5 locally. An axis the parent
        // flattens to zero can't be divided out and takes the world scale as it is.
        localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                      ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                      ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
}

// Looks at direct children only, and skips those already marked destroyed.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->owner_.name == childName && !c->owner_.destroyed()) return c;
    return nullptr;
}

// ---- GameObject ----------------------------------------------------------------------

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // The engine is told only about switching on; switching off just changes the flag.
    if (active)
        if (auto* e = Engine::current()) e->ObjectActivated(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    // Taken before the move empties the pointer. The owner is set and the component is in the list
    // before the engine hears of it, so the engine can already use both.
    Component& c = *component;
    components_.push_back(std::move(component));
    if (auto* e = Engine::current()) e->ComponentAttached(*this, c);
}

// Reaches Behaviour components even when their enabled flag is off; only the object's own state is
// checked.
void GameObject::SendMessage(std::string_view message, const MessageArg& arg) {
    if (destroyed_ || !activeInHierarchy()) return;
    // By index: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) b->OnMessage(message, arg);
}

void GameObject::BroadcastMessage(std::string_view message, const MessageArg& arg) {
    // The object itself comes first, then each child's whole subtree in turn.
    SendMessage(message, arg);
    const auto children = transform_.children();  // receivers may re-parent
    for (Transform* child : children) child->gameObject().BroadcastMessage(message, arg);
}

// ---- Behaviour -----------------------------------------------------------------------

bool Behaviour::isActiveAndEnabled() const {
    return enabled && gameObject().activeInHierarchy();
}

void Behaviour::StartRoutine(Routine routine) {
    if (auto* e = Engine::current()) e->AddRoutine(this, std::move(routine));
}

void Behaviour::StopAllRoutines() {
    if (auto* e = Engine::current()) e->StopRoutines(this);
}

// ---- free functions ------------------------------------------------------------------

GameObject* CreateGameObject(std::string name, Transform* parent) {
    auto* e = Engine::current();
    if (!e) {
        LogConsole::Error("CreateGameObject called without a running engine");
        return nullptr;
    }
    return e->Create(std::move(name), parent);
}

void Destroy(GameObject* object, float delaySeconds) {
    if (auto* e = Engine::current()) e->Destroy(object, delaySeconds);
}

void Destroy(Component* component) {
    if (auto* e = Engine::current()) e->Destroy(component);
}

void KeepAcrossLoads(GameObject* object) {
    if (auto* e = Engine::current()) e->KeepAcrossLoads(object);
}

GameObject* Find(std::string_view name) {
    auto* e = Engine::current();
    return e ? e->Find(name) : nullptr;
}

}  // namespace eng
