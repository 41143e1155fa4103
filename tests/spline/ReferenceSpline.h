#pragma once
// The straightforward algorithms of the spline core, kept as the reference that the fast paths must match to the
// bit: a walk from the start node for every evaluated point, a full per-vertex evaluation of every lofted vertex,
// and a comparison of all vertex pairs at each seam.
#include <vector>

#include "platform/Math.h"
#include "spline/SplineFormer.h"
#include "waypoints/WaypointsModule.h"

namespace reference {

// GetNodeT by walking the chain from the start node.
float nodeT(SplineFormer& spline, float fullT, int& index);
// GetSplinePoints with one walk per point.
std::vector<kb::Vector3> splinePoints(SplineFormer& spline, int count);

struct Loft {
    std::vector<SplineFormer::ManagedMesh> copies;  // each copy after normals, welding and smoothing
    SplineFormer::ManagedMesh combined;
    bool flipNext = false;  // FlipNext() after the rebuild
};
// RebuildMesh of one prepared group, from the spline's state as it stands (with `flipNext` as FlipNext() and
// `loftDirection` as LoftDirection before its normalisation); touches nothing of the spline or group.
Loft loft(SplineFormer& spline, const SplineFormer::LoftingGroup& group, bool flipNext, kb::Vector3 loftDirection);

// The all-pairs welding and smoothing of one seam.
void weldAndSmooth(const SplineFormer::LoftingGroup& group, SplineFormer::ManagedMesh& a, SplineFormer::ManagedMesh& b);

struct Path {
    bool loop = false;
    float pathLength = 0.0f;
    std::vector<kb::Vector3> positions;
    std::vector<float> distances;
};
// The waypoints an enabled module with these settings samples from the spline.
Path waypoints(SplineFormer& spline, const WaypointsModule& settings);

}  // namespace reference
