/*
 * Generates box, sphere, cylinder and plane meshes centred on the origin, with normals, uv and
 * tangents. Each function validates its parameters, makes a Builder for the exact vertex count,
 * adds vertices, joins them into triangles by index, and ends with finish(), which moves the
 * arrays into a checked Mesh. Vertices are repeated where a normal or uv differs between
 * neighbouring faces, as at box edges and the seam of a sphere.
 */
#include "platform/MeshPrimitives.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kb::primitives {
namespace {

// Grows the vertex channels in step: add() appends one entry to each, so their sizes stay equal,
// as Mesh requires. The count is 64-bit so that callers can compute it without int overflow before
// it is checked.
struct Builder : MeshChannels {
    explicit Builder(std::int64_t vertexCount, const char* what) {
        // Checked before allocating, so a huge request fails fast instead of exhausting memory.
        if (vertexCount > Mesh::MaxVertices) {
            throw std::length_error(std::string(what) + ": " + std::to_string(vertexCount) +
                                    " vertices, more than the " + std::to_string(Mesh::MaxVertices) +
                                    " a mesh can hold with 16-bit indices");
        }
        const auto n = static_cast<std::size_t>(vertexCount);
        vertices.reserve(n);
        normals.reserve(n);
        uv.reserve(n);
        tangents.reserve(n);
    }

    // `tangent` along increasing u, `vDirection` along increasing v; w follows from their handedness.
    int add(const Vector3& position, const Vector3& normal, Vector2 texcoord, const Vector3& tangent,
            const Vector3& vDirection) {
        // For the plane, cross(up, right) is -forward and vDirection is forward, so the dot is -1
        // and w is -1. A dot of 0 counts as +1.
        const float w = Vector3::dot(Vector3::cross(normal, tangent), vDirection) >= 0.0f ? 1.0f : -1.0f;
        vertices.push_back(position);
        normals.push_back(normal);
        uv.push_back(texcoord);
        tangents.push_back(Vector4(tangent, w));
        return static_cast<int>(vertices.size()) - 1;
    }

    void triangle(int a, int b, int c) { triangles.insert(triangles.end(), {a, b, c}); }

    // Corners in uv order (0,0), (1,0), (1,1), (0,1). With an unmirrored mapping seen from outside
    // cross(u, v) points inwards in a left-handed frame, so the front faces are (a, c, b) and (a, d, c).
    void quad(int a, int b, int c, int d) {
        triangle(a, c, b);
        triangle(a, d, c);
    }

    // Moves the builder's arrays out, so it has to be the last call on it.
    MeshPtr finish(const char* name) { return Mesh::create(name, std::move(static_cast<MeshChannels&>(*this))); }
};

void requirePositive(float value, const char* what, const char* parameter) {
    // The negated test refuses NaN along with 0, negatives and infinity.
    if (!(std::isfinite(value) && value > 0.0f)) {
        throw std::invalid_argument(std::string(what) + ": " + parameter + " must be positive and finite, got " +
                                    std::to_string(value));
    }
}

void requireAtLeast(int value, int minimum, const char* what, const char* parameter) {
    if (value < minimum) {
        throw std::invalid_argument(std::string(what) + ": " + parameter + " must be at least " +
                                    std::to_string(minimum) + ", got " + std::to_string(value));
    }
}

// Angle of slice i of n; the seam slice n reuses slice 0 exactly, so the seam has no crack.
float sliceAngle(int i, int n) { return 2.0f * math::Pi * static_cast<float>(i % n) / static_cast<float>(n); }

}  // namespace

MeshPtr box(const Vector3& size) {
    requirePositive(size.x, "box", "size.x");
    requirePositive(size.y, "box", "size.y");
    requirePositive(size.z, "box", "size.z");
    const Vector3 half = size * 0.5f;
    struct Face {
        Vector3 normal, up;
    };
    // up must not be parallel to normal, or the cross product below would be zero; the top and
    // bottom faces therefore use forward.
    const Face faces[] = {
        {Vector3::right(), Vector3::up()},     {Vector3::left(), Vector3::up()},    {Vector3::up(), Vector3::forward()},
        {Vector3::down(), Vector3::forward()}, {Vector3::forward(), Vector3::up()}, {Vector3::back(), Vector3::up()},
    };
    // Six faces with four corners each; a shared corner could hold only one normal.
    Builder b(24, "box");
    for (const Face& f : faces) {
        // Seen from outside (looking along -normal), the viewer's right in a left-handed frame.
        const Vector3 right = Vector3::cross(f.normal, f.up);
        // su and sv pick the corner as -1 or +1. For size (2, 4, 6) and the right face, corner(-1,
        // -1) is (1, -1, -1) scaled by (1, 2, 3), giving (1, -2, -3).
        auto corner = [&](float su, float sv) { return Vector3::scale(f.normal + right * su + f.up * sv, half); };
        const int a = b.add(corner(-1, -1), f.normal, {0, 0}, right, f.up);
        const int c1 = b.add(corner(1, -1), f.normal, {1, 0}, right, f.up);
        const int c2 = b.add(corner(1, 1), f.normal, {1, 1}, right, f.up);
        const int d = b.add(corner(-1, 1), f.normal, {0, 1}, right, f.up);
        b.quad(a, c1, c2, d);
    }
    return b.finish("Box");
}

MeshPtr sphere(float radius, int segments) {
    requirePositive(radius, "sphere", "radius");
    requireAtLeast(segments, 3, "sphere", "segments");
    // At least 2, so that there is a row of vertices between the poles: 3 segments give 2 rings,
    // 16 give 8.
    const int rings = std::max(2, segments / 2);
    const int columns = segments + 1;
    // 16 segments make 17 columns by 9 rows, 153 vertices. 361 segments need 65522 and still fit;
    // 362 need 66066 and throw.
    Builder b(static_cast<std::int64_t>(columns) * (rings + 1), "sphere");
    for (int j = 0; j <= rings; ++j) {
        const float lat = -0.5f * math::Pi + math::Pi * static_cast<float>(j) / static_cast<float>(rings);
        const bool pole = j == 0 || j == rings;
        // Set exactly at the poles, because the cosine of a float half pi is not quite 0 and would
        // spread the pole vertices apart.
        const float cosLat = pole ? 0.0f : std::cos(lat);
        const float sinLat = j == 0 ? -1.0f : (j == rings ? 1.0f : std::sin(lat));
        for (int i = 0; i <= segments; ++i) {
            const float phi = sliceAngle(i, segments);
            const float s = std::sin(phi), c = std::cos(phi);
            const Vector3 normal(-s * cosLat, sinLat, c * cosLat);
            // The direction in which the position moves as phi grows, without the factor cosLat,
            // so it keeps unit length at the poles.
            const Vector3 tangent(-c, 0.0f, -s);
            const Vector3 vDirection(s * sinLat, cosLat, -c * sinLat);
            // A pole vertex serves one slice only, so it takes the u of that slice's middle (the seam's pole
            // vertex serves none).
            const float u = pole && i < segments ? (static_cast<float>(i) + 0.5f) / static_cast<float>(segments)
                                                 : static_cast<float>(i) / static_cast<float>(segments);
            const float v = static_cast<float>(j) / static_cast<float>(rings);
            b.add(normal * radius, normal, {u, v}, tangent, vDirection);
        }
    }
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            // a and bb lie on the lower row, d and c above them. With 8 segments (9 columns), j =
            // 1 and i = 2 give a = 11, bb = 12, d = 20, c = 21. Beside a pole one edge of the quad
            // shrinks to a point, so a single triangle fills the slice.
            const int a = j * columns + i, bb = a + 1, d = a + columns, c = d + 1;
            if (j == 0) {
                b.triangle(a, d, c);  // a is the south pole
            } else if (j == rings - 1) {
                b.triangle(a, d, bb);  // d is the north pole (c sits on it too)
            } else {
                b.quad(a, bb, c, d);
            }
        }
    }
    return b.finish("Sphere");
}

MeshPtr cylinder(float radius, float height, int segments) {
    requirePositive(radius, "cylinder", "radius");
    requirePositive(height, "cylinder", "height");
    requireAtLeast(segments, 3, "cylinder", "segments");
    const float top = height * 0.5f, bottom = -height * 0.5f;
    const std::int64_t sideCount = 2 * (static_cast<std::int64_t>(segments) + 1);
    // Each cap has a centre and its own ring, since its normals differ from the side's: 16
    // segments give 34 + 34 = 68 vertices.
    Builder b(sideCount + 2 * (static_cast<std::int64_t>(segments) + 1), "cylinder");

    for (int i = 0; i <= segments; ++i) {
        const float phi = sliceAngle(i, segments);
        const float s = std::sin(phi), c = std::cos(phi);
        const Vector3 normal(-s, 0.0f, c), tangent(-c, 0.0f, -s);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        b.add({-s * radius, bottom, c * radius}, normal, {u, 0}, tangent, Vector3::up());
        b.add({-s * radius, top, c * radius}, normal, {u, 1}, tangent, Vector3::up());
    }
    for (int i = 0; i < segments; ++i) {
        // Side vertices lie in pairs, bottom at 2i and top at 2i + 1.
        const int a = 2 * i, bb = 2 * (i + 1);
        b.quad(a, bb, bb + 1, a + 1);
    }

    // Caps: a fan around the centre. Ring points advance so that (centre, k, k + 1) faces down.
    auto cap = [&](float y, const Vector3& normal, const Vector3& tangent) {
        const float uSign = tangent.x;  // +1 on top (u along +x), -1 below (u along -x)
        const int centre = b.add({0, y, 0}, normal, {0.5f, 0.5f}, tangent, Vector3::forward());
        for (int k = 0; k < segments; ++k) {
            const float phi = sliceAngle(k, segments);
            const float x = -std::sin(phi), z = std::cos(phi);
            b.add({x * radius, y, z * radius}, normal, {0.5f + 0.5f * uSign * x, 0.5f + 0.5f * z}, tangent,
                  Vector3::forward());
        }
        for (int k = 0; k < segments; ++k) {
            // The ring has no repeated seam vertex, so the modulo closes the fan: with 16
            // segments, k = 15 gives q = centre + 1.
            const int p = centre + 1 + k, q = centre + 1 + (k + 1) % segments;
            if (normal.y > 0) {
                b.triangle(centre, q, p);
            } else {
                b.triangle(centre, p, q);
            }
        }
    };
    cap(top, Vector3::up(), Vector3::right());
    cap(bottom, Vector3::down(), Vector3::left());
    return b.finish("Cylinder");
}

MeshPtr plane(float width, float depth, int subdivisions) {
    requirePositive(width, "plane", "width");
    requirePositive(depth, "plane", "depth");
    requireAtLeast(subdivisions, 1, "plane", "subdivisions");
    // 254 subdivisions fit (255 x 255 = 65025 vertices); 255 would need 65536, one over the limit.
    const std::int64_t side = static_cast<std::int64_t>(subdivisions) + 1;
    Builder b(side * side, "plane");
    const float n = static_cast<float>(subdivisions);
    for (int iz = 0; iz <= subdivisions; ++iz) {
        for (int ix = 0; ix <= subdivisions; ++ix) {
            const float u = static_cast<float>(ix) / n, v = static_cast<float>(iz) / n;
            b.add({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth}, Vector3::up(), {u, v}, Vector3::right(),
                  Vector3::forward());
        }
    }
    const int columns = subdivisions + 1;
    for (int iz = 0; iz < subdivisions; ++iz) {
        for (int ix = 0; ix < subdivisions; ++ix) {
            // With 2 subdivisions a row has 3 vertices, so the cell at ix = 1, iz = 1 has a = 4
            // and the quad 4, 5, 8, 7.
            const int a = iz * columns + ix;
            b.quad(a, a + 1, a + 1 + columns, a + columns);
        }
    }
    return b.finish("Plane");
}

}  // namespace kb::primitives
