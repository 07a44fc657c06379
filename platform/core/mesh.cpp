#include "platform/renderer.h"

#include <algorithm>

namespace eng {

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto a = static_cast<std::size_t>(triangles[i]);
        const auto b = static_cast<std::size_t>(triangles[i + 1]);
        const auto c = static_cast<std::size_t>(triangles[i + 2]);
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        const Vec3 n = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = n.Normalized();
    ++version;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = {};
    } else {
        boundsMin = boundsMax = vertices[0];
        for (const Vec3& v : vertices) {
            boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y),
                         std::min(boundsMin.z, v.z)};
            boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y),
                         std::max(boundsMax.z, v.z)};
        }
    }
    ++version;
}

}  // namespace eng
