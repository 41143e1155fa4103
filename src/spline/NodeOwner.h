#pragma once
// What a spline node asks of the spline that owns it: its place in the node list, the settings its tangent
// points and guides follow, its distance along the chain, and the changes it reports. SplineFormer implements
// it; the node sees nothing else of the spline, so the spline includes the node and the node only this.
#include <cstdint>

#include "platform/Math.h"

namespace kb {
class Transform;
}
class SplineFormer;
class SplineNode;

// Where the outer tangent point of each end node of an open spline goes (SplineFormer::EndTangentsMode).
enum class EndTangentsModes : std::int32_t { Clamp = 0, Balanced = 1 };

class NodeOwner {
public:
    // The spline this owner is: what a node's reference to its spline names.
    virtual const ::SplineFormer* Spline() const = 0;

    // What a node's tangent points follow.
    struct TangentSettings {
        bool loop = false;
        float coefficient = 0.25f;  // of Auto nodes
        EndTangentsModes endTangentsMode = EndTangentsModes::Clamp;
    };
    // What a node's guides draw; `shown` is false when the spline has no visual options.
    struct GuideSettings {
        bool shown = false;
        float nodeSize = 0.5f;
        bool showTangents = false;
        bool showTangentNodes = false;
    };

    // --- the node list ---
    virtual int IndexOfNode(const SplineNode* node) const = 0;  // -1 when the list does not hold it
    virtual SplineNode* NodeAt(int index) const = 0;            // none outside the list
    virtual int NodeCount() const = 0;
    virtual SplineNode* StartNode() const = 0;
    virtual SplineNode* EndNode() const = 0;
    // The spline's object still exists and its list holds the node.
    virtual bool Holds(const SplineNode* node) const = 0;

    // --- the spline's space and settings ---
    virtual kb::Vector3 ToLocalPoint(const kb::Vector3& worldPoint) const = 0;
    virtual const kb::Transform& Space() const = 0;
    virtual TangentSettings Tangents() const = 0;
    virtual GuideSettings Guides() const = 0;
    virtual float NodeSize() const = 0;  // the unit of node splitting
    // The sum of the segment lengths from the start node along right neighbours up to the node (all of them
    // when the chain never reaches it).
    virtual float DistanceAlongChain(const SplineNode& node) = 0;

    // --- what a node changes ---
    virtual void InvalidateMesh() = 0;
    virtual SplineNode* AddNodeImmediately(SplineNode* after) = 0;
    virtual void RemoveNodeImmediately(SplineNode* node) = 0;
    // A node whose object sits under another spline's object than this one's leaves this list for that spline's.
    virtual void HandOverToParentSpline(SplineNode& node) = 0;

protected:
    ~NodeOwner() = default;
};
