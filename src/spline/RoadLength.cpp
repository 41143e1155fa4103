/*
 * Adds up straight distances between points sampled along the world's splines, approximating their
 * combined length.
 */
#include "spline/RoadLength.h"

#include <algorithm>

#include "spline/SplineFormer.h"

float RoadLength(kb::World& world) {
    constexpr int kSamplesPerSegment = 16;
    float total = 0.0f;
    for (SplineFormer* s : world.findAll<SplineFormer>()) {
        if (s->SplineLength() <= 0.0f) return 0.0f;
        // Four nodes ask for 64 points; the minimum of 2 still spans one chord.
        const int n = std::max(2, static_cast<int>(s->Nodes.size()) * kSamplesPerSegment);
        const std::vector<kb::Vector3> points = s->GetSplinePoints(n);
        for (size_t i = 1; i < points.size(); ++i) total += (points[i] - points[i - 1]).magnitude();
    }
    return total;
}
