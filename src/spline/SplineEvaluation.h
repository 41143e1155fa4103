#pragma once
// Batch evaluation of a spline (internal to the toolkit). GetNodeT walks the node chain from the start for every
// call; a batch (the points of GetSplinePoints, the vertices of a rebuild) takes one snapshot of the chain instead
// and answers each lookup by binary search, with exactly the walk's results.
#include <vector>

#include "platform/Math.h"

class SplineFormer;

namespace curvewright::detail {

// What evaluation reads of a node, by list index.
struct NodeSample {
    kb::Vector3 position;  // LocalPosition
    kb::Vector3 leftP;
    kb::Vector3 rightP;
    float loftAngle = 0.0f;  // AdditionalLoftAngle
};

class SplineSnapshot {
public:
    explicit SplineSnapshot(SplineFormer& spline);
    void readNodes() const;

    // The same (t, index) as SplineFormer::GetNodeT(fullT, index).
    float nodeT(float fullT, int& index) const;
    // The segment lookup: from an index given by nodeT, the list indices of the segment's first and second node.
    // `index` becomes the index of the first node.
    void segment(int& index, int& first, int& second) const;
    // The node at a list index; a missing node reads as zeros.
    const NodeSample& node(int index) const;
    int count() const { return count_; }
    // The point of segment (first, second) at t, in the spline's local space.
    kb::Vector3 pointOnSegment(int first, int second, float t) const;
    // Whether lookups use the binary search (false: they fall back to the spline's own walk).
    bool indexed() const { return indexed_; }

private:
    SplineFormer* spline_;
    int count_ = 0;
    bool loop_ = false;
    bool indexed_ = false;
    float length_ = 0.0f;
    // Per step of the walk from the start node: the right neighbour's distance from start (the key compared with
    // the target), the node's own distance from start, its distance to the next node and its Number.
    std::vector<float> keys_;
    std::vector<float> starts_;
    std::vector<float> lengths_;
    std::vector<int> numbers_;
    // Read again after every fallback walk, which may compute a fresh node's values on its way.
    mutable std::vector<NodeSample> nodes_;
    NodeSample none_;
};

// t of a segment: a segment whose control polygon has no length has local parameter 0 (no NaN or infinity).
inline float localParameter(float target, float start, float length) {
    return length != 0.0f ? (target - start) / length : 0.0f;
}

}  // namespace curvewright::detail
