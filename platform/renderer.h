// What draws an object: a renderer component shown or hidden, on a render layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/material.h"
#include "platform/object.h"

namespace eng {

class Renderer : public Component {
  public:
    // Shown only while enabled and its object is active.
    bool enabled = true;
    // Cameras draw the layers in their culling mask.
    int renderLayer = 0;
    // Among objects at the same depth, higher orders draw later (in front).
    int sortingOrder = 0;
    // World units added to this renderer's distance in the back-to-front order: a base
    // plate drawn behind the parts standing on it.
    float depthBias = 0;
    MaterialRef material;

    bool visible() const {
        return enabled && gameObject().activeInHierarchy() && !gameObject().destroyed();
    }
};

// Triangles with texture coordinates, drawn with the renderer's material.
struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<int> triangles;  // three vertex indices a triangle
    std::vector<Vec3> normals;
    Vec3 boundsMin{};
    Vec3 boundsMax{};
    std::uint32_t version = 0;  // incremented by every Recalculate, so renderers re-upload

    void RecalculateNormals();
    void RecalculateBounds();
};
using MeshRef = std::shared_ptr<Mesh>;

class MeshRenderer final : public Renderer {
  public:
    MeshRef mesh;
    Color color{};
    // Shaded by the scene's one fixed light (from the upper left, in front) through the
    // mesh's normals.
    bool lit = false;
    // Triangles facing away from the camera are not drawn: a closed convex mesh then
    // needs no depth buffer to draw its near side over its far side.
    bool backFaceCulling = false;
};

// A flat textured rectangle in the object's x-y plane.
class Quad final : public Renderer {
  public:
    Vec2 size{64, 64};
    Vec2 pivot{0.5f, 0.5f};  // fraction of the size at the object's origin
    Color color{};
};

}  // namespace eng
