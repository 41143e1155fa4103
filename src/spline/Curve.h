#pragma once
// The curve of a spline as plain data: what lofting, the waypoints, path followers and editing tools read, with no
// component behind it. SplineFormer fills it from its nodes in one place (SplineFormer::ReadCurve) and bumps its
// version whenever what it holds changes.
//
// Segment i runs from node i to node i + 1 as a cubic Bezier (node i's position and right tangent point, node
// i + 1's left tangent point and position, in the spline's local space). Positions along the curve are fractions
// of its parametric length, the sum of the lengths of the segments' control polygons; the length table holds, for
// every step of the node chain from the start node, where the step starts and how long it is, so a fraction is
// found by bisection instead of a walk along the nodes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"

struct CurveNode {
    kb::Vector3 position;  // in the spline's local space
    kb::Vector3 leftP;     // tangent points, same space
    kb::Vector3 rightP;
    float roll = 0.0f;   // degrees of extra roll of the lofted cross-section here
    float width = 1.0f;  // scale of the cross-section's width here
};

class Curve {
public:
    // One step of the node chain from the start node: the chain visits node `number`, which begins at `start`
    // and is `length` long; `key` is where the next node of the chain begins.
    struct Step {
        float key = 0.0f;
        float start = 0.0f;
        float length = 0.0f;
        int number = 0;
    };

    std::vector<CurveNode> nodes;  // by list index
    std::vector<Step> steps;       // the length table
    bool loop = false;
    float length = 0.0f;        // parametric length of the whole curve
    kb::Matrix4x4 toWorld;      // the spline object's local-to-world transform
    std::uint64_t version = 0;  // bumped by whoever fills the curve when its content changed

    // After filling `steps`: whether they can be bisected (their keys never decrease and none is NaN).
    void indexSteps();

    int count() const { return static_cast<int>(nodes.size()); }
    // A node by list index; outside the list, a node at the origin.
    const CurveNode& node(int index) const;
    // Whether every node's width is exactly 1 (the lofting then takes its plain path).
    bool uniformWidth() const;

    // The segment (first node's list index) and local parameter of a fraction of the length. A target exactly
    // on a node's distance belongs to the segment that starts there; past the end gives index count-1, t = 1.
    float nodeT(float fullT, int& index) const;
    // From an index given by nodeT, the list indices of the segment's nodes (the closing segment of a loop runs
    // from the last node to node 0); `index` becomes the first node's.
    void segment(int& index, int& first, int& second) const;
    // The point of segment (first, second) at t (clamped to 0..1), in local space.
    kb::Vector3 pointOnSegment(int first, int second, float t) const;
    // The point at a fraction of the length, in local space.
    kb::Vector3 pointAt(float fullT) const;
    // The unit direction of the curve at a fraction of the length, in local space (a zero-length handle takes the
    // segment's chord; a segment of no length gives zero).
    kb::Vector3 tangentAt(float fullT) const;
    // `count` world-space points from the start to the end, evenly spaced in parametric length (count >= 0; one
    // point is the end).
    std::vector<kb::Vector3> sample(int count) const;
    // The roll and the width at a place of a segment, interpolated between its nodes (t clamped to 0..1).
    float rollOnSegment(int first, int second, float t) const;
    float widthOnSegment(int first, int second, float t) const;

private:
    bool bisect_ = false;
    CurveNode none_;
};

// Tells whoever subscribed that a spline rebuilt from its curve (a change notice instead of polling): the
// listeners run in the order they subscribed, once per rebuild, right after the spline's own meshes and waypoints.
class CurveNotice {
public:
    using Listener = std::function<void(const Curve&)>;
    // Ends the subscription when destroyed; harmless after the notice itself is gone.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();
        bool active() const { return !list_.expired(); }

    private:
        friend class CurveNotice;
        std::weak_ptr<std::vector<std::pair<int, Listener>>> list_;
        int id_ = 0;
    };

    [[nodiscard]] Subscription subscribe(Listener listener);
    void notify(const Curve& curve) const;

private:
    std::shared_ptr<std::vector<std::pair<int, Listener>>> listeners_ =
        std::make_shared<std::vector<std::pair<int, Listener>>>();
    int nextId_ = 1;
};
