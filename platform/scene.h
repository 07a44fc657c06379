// Scenes and resources by name.
//
// A scene is a builder that creates the scene's objects; loading one destroys every
// object not kept across loads, ends all routines and then runs the builder. Names
// match case-insensitively. Resources ("prefabs") are factories registered by path that
// make an object and its components.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"

namespace eng {

class Engine;

namespace Scenes {
using Builder = std::function<void()>;

void Register(std::string_view name, Builder builder);
bool Exists(std::string_view name);

// The load takes place at the end of this frame.
void Load(std::string_view name);

// Progress of an asynchronous load; it is done once the new scene stands.
class AsyncLoad {
  public:
    AsyncLoad() : state_(std::make_shared<bool>(false)) {}
    bool isDone() const { return *state_; }

  private:
    friend class eng::Engine;
    std::shared_ptr<bool> state_;
};
// The load takes place at the end of the next frame; the current scene runs on until then.
AsyncLoad LoadAsync(std::string_view name);

// The name the active scene was registered under.
const std::string& activeName();

// Runs before every scene's builder, once the new scene's name is active (the shared
// services reset what a scene declares about itself there). One hook; a new one
// replaces the last, an empty one removes it.
void SetBuildHook(std::function<void()> hook);
}  // namespace Scenes

namespace Resources {
// Makes the object at the given world position and rotation. The factory sets up the
// object's parts; its own stored position, if any, is what Instantiate(path) uses.
using Factory = std::function<GameObject*()>;

void Register(std::string_view path, Factory factory);
bool Exists(std::string_view path);

// The object as the factory placed it, or null (with one warning) for an unknown path.
GameObject* Instantiate(std::string_view path);
GameObject* Instantiate(std::string_view path, Vec3 position, Quat rotation);
}  // namespace Resources

}  // namespace eng
