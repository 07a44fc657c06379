// The scene author's work: every scene's builder and every resource, registered by name.
#pragma once

namespace content {

// The scene the build starts with: it holds the start-up object.
inline constexpr char kFirstScene[] = "StartScene";

// Registers all scenes and resources. Safe to call more than once.
void RegisterAll();

}  // namespace content
