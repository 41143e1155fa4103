#include "engine/assets/VertexFrames.h"

#include <cmath>

namespace kb {
namespace {

// `v` scaled to unit length, or zero when it has no direction. Dividing by the largest component first keeps
// the squared length of very large (or very small) finite vectors from overflowing to infinity or to zero.
Vector3 unitOrZero(const Vector3& v) {
    const float m = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    if (!(m > 0.0f) || !std::isfinite(m)) return Vector3::zero();
    const Vector3 s = v / m;
    return s / std::sqrt(s.sqrMagnitude());
}

// Any unit vector at right angles to the unit vector `n`.
Vector3 perpendicular(const Vector3& n) {
    const Vector3 axis = std::fabs(n.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::cross(n, axis).normalized();
}

// The angle at corner `a` of the triangle (a, b, c), 0 when an edge has no length.
float cornerAngle(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 u = unitOrZero(b - a), v = unitOrZero(c - a);
    if (u.sqrMagnitude() == 0.0f || v.sqrMagnitude() == 0.0f) return 0.0f;
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, Vector3::dot(u, v))));
}

}  // namespace

Vector3 unitLength(const Vector3& v) {
    const float d = v.sqrMagnitude() - 1.0f;
    return d > -1e-6f && d < 1e-6f ? v : unitOrZero(v);
}

std::vector<Vector3> unitNormals(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                 const std::vector<int>& triangles) {
    const std::size_t n = positions.size();
    std::vector<Vector3> out(n);
    bool missing = normals.size() != n;
    for (std::size_t i = 0; i < n && normals.size() == n; ++i) {
        out[i] = normals[i].isFinite() ? unitLength(normals[i]) : Vector3::zero();
        missing |= out[i].sqrMagnitude() == 0.0f;
    }
    if (!missing) return out;
    // The cross product's length is twice the triangle's area: summing it weights by area.
    std::vector<Vector3> faces(n);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const Vector3 face = Vector3::cross(positions[b] - positions[a], positions[c] - positions[a]);
        for (const int k : {a, b, c}) faces[static_cast<std::size_t>(k)] += face;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (out[i].sqrMagnitude() != 0.0f) continue;
        const Vector3 face = unitOrZero(faces[i]);
        out[i] = face.sqrMagnitude() != 0.0f ? face : Vector3::up();
    }
    return out;
}

bool tangentsValid(const std::vector<Vector4>& tangents, const std::vector<Vector3>& normals) {
    if (tangents.size() != normals.size() || tangents.empty()) return false;
    for (std::size_t i = 0; i < tangents.size(); ++i) {
        const Vector4& t = tangents[i];
        const Vector3 xyz = t.xyz();
        if (!xyz.isFinite() || (t.w != 1.0f && t.w != -1.0f)) return false;
        if (std::fabs(xyz.magnitude() - 1.0f) > 1e-3f) return false;
        if (std::fabs(Vector3::dot(xyz, normals[i].normalized())) > 0.995f) return false;
    }
    return true;
}

std::vector<Vector4> computeTangents(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                     const std::vector<Vector2>& uv, const std::vector<int>& triangles) {
    const std::size_t n = positions.size();
    std::vector<Vector3> du(n), dv(n);  // summed position gradients along u and along v
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int k[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const Vector3 e1 = positions[k[1]] - positions[k[0]], e2 = positions[k[2]] - positions[k[0]];
        const Vector2 s1 = uv[k[1]] - uv[k[0]], s2 = uv[k[2]] - uv[k[0]];
        const float det = s1.x * s2.y - s2.x * s1.y;
        if (std::fabs(det) < 1e-12f || !std::isfinite(det)) continue;  // no uv area: no gradient
        const Vector3 gu = (e1 * s2.y - e2 * s1.y) / det, gv = (e2 * s1.x - e1 * s2.x) / det;
        if (!gu.isFinite() || !gv.isFinite()) continue;
        for (int c = 0; c < 3; ++c) {
            const float w = cornerAngle(positions[k[c]], positions[k[(c + 1) % 3]], positions[k[(c + 2) % 3]]);
            du[static_cast<std::size_t>(k[c])] += unitOrZero(gu) * w;
            dv[static_cast<std::size_t>(k[c])] += unitOrZero(gv) * w;
        }
    }
    std::vector<Vector4> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& nrm = normals[i];
        Vector3 t = unitOrZero(Vector3::projectOnPlane(du[i], nrm));
        if (t.sqrMagnitude() == 0.0f) t = perpendicular(nrm);
        const float w = Vector3::dot(Vector3::cross(nrm, t), dv[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vector4(t, w);
    }
    return out;
}

}  // namespace kb
