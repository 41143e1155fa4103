#pragma once
// The inner loop of lofting (internal to the toolkit): every vertex of a copy placed by the frame of its ring.
//
//   position = base + Q * (R * offset) + bez,   normal = (Q * R) * normal,   tangent = ((Q * R) * tangent.xyz, 0)
//
// with the rotations evaluated exactly as Quaternion's operator* does, so the results match a per-vertex
// evaluation bit for bit. Runs of vertices that share a frame go four at a time through SSE; single-precision
// SSE arithmetic rounds like the scalar operations.
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "spline/SeamWelder.h"

namespace curvewright::detail {

struct LoftFrame {
    kb::Quaternion R, Q, QR;
    kb::Vector3 base, bez;
    // The width scale here: offsets stretch along `lateral` (the segment mesh's axis across the road) by it
    // before the rotations; at 1 the plain path runs, untouched.
    float width = 1.0f;
    kb::Vector3 lateral{1.0f, 0.0f, 0.0f};
};

// A source mesh prepared for the kernel, in structure-of-arrays form.
struct LoftSource {
    struct Run {
        std::uint32_t begin, end, frame;  // vertices [begin, end) use frames[frame]
        // All normals (tangents) of the run are the same, as on a flat road: the frame turns them once.
        bool oneNormal = false, oneTangent = false;
    };
    std::vector<float> ox, oy, oz;  // offsets: Mul(across, SegmentScale)
    std::vector<float> nx, ny, nz;  // normals (zero where the source has none)
    std::vector<float> tx, ty, tz;  // tangents' x, y, z
    std::vector<Run> runs;
    std::size_t count = 0;

    KB_SPLINE_INTERNAL void resize(std::size_t n);
    // Runs of consecutive vertices with the same frame index.
    KB_SPLINE_INTERNAL void makeRuns(const std::uint32_t* frameOf);
};

// With `boxes` (one per frame, as the caller left them), each frame's box grows around the finite positions of
// its vertices.
KB_SPLINE_INTERNAL void loftVertices(const LoftSource& source, const LoftFrame* frames, bool normals, bool tangents,
                                     kb::Vector3* positions, kb::Vector3* normalsOut, kb::Vector4* tangentsOut,
                                     Box* boxes = nullptr);

}  // namespace curvewright::detail
