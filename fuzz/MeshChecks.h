/*
 * Each rule goes through check(), which aborts the process on the first breach, so later lines can
 * rely on earlier ones. Two functions examine a single mesh, while checkSameChannel compares one
 * array of two meshes element by element through sameFloats.
 */
#pragma once
// What every mesh a reader returns must hold, and how two meshes compare after a write and a read.
#include <cmath>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Mesh.h"

namespace kb::fuzz {

inline void checkMesh(const Mesh& m) {
    const std::size_t n = m.vertices().size();
    check(n <= static_cast<std::size_t>(Mesh::MaxVertices), "more vertices than a mesh may hold");
    check(m.triangles().size() % 3 == 0, "triangle list not a multiple of 3");
    for (int i : m.triangles()) check(i >= 0 && static_cast<std::size_t>(i) < n, "triangle index out of range");
    // An empty channel is allowed; with 4 vertices, uv may hold 0 or 4 entries, not 3.
    check(m.uv().empty() || m.uv().size() == n, "uv not one per vertex");
    check(m.normals().empty() || m.normals().size() == n, "normals not one per vertex");
    check(m.tangents().empty() || m.tangents().size() == n, "tangents not one per vertex");
    std::string why;
    check(m.hasFiniteValues(&why), "a reader returned a mesh with a non-finite value: " + why);
}

// Normals and tangents as a written file must hold them: unit length, and a tangent's w a handedness of +1 or -1.
inline void checkWrittenFrames(const Mesh& m) {
    // A zero vector misses by 1 and fails; a NaN fails too, since its comparison is false.
    auto unit = [](float x, float y, float z) { return std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0f) < 1e-3f; };
    for (const Vector3& n : m.normals()) check(unit(n.x, n.y, n.z), "a written normal is not of unit length");
    for (const Vector4& t : m.tangents()) {
        check(unit(t.x, t.y, t.z), "a written tangent is not of unit length");
        check(t.w == 1.0f || t.w == -1.0f, "a written tangent has no handedness");
    }
}

template <class V>
bool sameFloats(const V& a, const V& b, float tolerance) {
    // V must consist of floats alone, because it is read as a plain float array.
    const float* x = reinterpret_cast<const float*>(&a);
    const float* y = reinterpret_cast<const float*>(&b);
    // The margin grows with a's value: at tolerance 0.01, 0 may shift by 0.01 and 99 by 1. The
    // negated <= also rejects NaN, which a plain > would let through.
    for (std::size_t i = 0; i < sizeof(V) / sizeof(float); ++i)
        if (!(std::fabs(x[i] - y[i]) <= tolerance * (1.0f + std::fabs(x[i])))) return false;
    return true;
}

template <class V>
void checkSameChannel(const std::vector<V>& a, const std::vector<V>& b, float tolerance, const char* channel) {
    // Sizes come first because the loop indexes b up to a's size.
    check(a.size() == b.size(), std::string(channel) + ": count changed in the round trip");
    for (std::size_t i = 0; i < a.size(); ++i)
        check(sameFloats(a[i], b[i], tolerance),
              std::string(channel) + " " + std::to_string(i) + " changed in the round trip");
}

}  // namespace kb::fuzz
