#pragma once
// The spline object: an ordered list of control nodes (SplineNode, on child objects) joined by cubic Bezier
// segments, the lofting groups that bend segment meshes along the curve, and the waypoints sampled from it.
//
// Positions along the spline are fractions of its parametric length: the sum of the lengths of the segments'
// control polygons (not the arc length). Changes are batched: anything that needs new meshes sets
// `_needRebuildMesh`, and the next per-frame step repairs the spline and rebuilds meshes and waypoints together.
// The component runs while the game plays and while the scene is edited.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Mesh.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Object.h"
#include "spline/Curve.h"
#include "spline/NodeOwner.h"
#include "spline/SplineFieldCodecs.h"
#include "spline/SplineNode.h"
#include "waypoints/WaypointsModule.h"

namespace curvewright {
class LoftScratch;
}

class SplineFormer : public kb::Component, public NodeOwner {
public:
    using EndTangentsModes = ::EndTangentsModes;

    // An array that may be none.
    template <class T>
    using Array = std::shared_ptr<std::vector<T>>;

    // Plain-array mesh buffer: lofting reads source meshes into these once, works on the arrays and writes one
    // engine mesh at the end. Arrays are shared by reference where lofting says so (a lofted copy shares its
    // source's triangles and uv).
    class ManagedMesh {
    public:
        int vertexCount = 0;  // of the engine mesh the buffer was read from; 0 otherwise
        Array<kb::Vector3> vertices;
        Array<int> triangles;
        Array<kb::Vector2> uv;
        Array<kb::Vector3> normals;
        Array<kb::Vector4> tangents;
        kb::Bounds bounds{};  // of the engine mesh the buffer was read from; zero otherwise

        ManagedMesh() = default;
        // A copy of the mesh's data; an empty buffer for none.
        explicit ManagedMesh(const kb::Mesh* mesh);
        explicit ManagedMesh(const kb::MeshPtr& mesh) : ManagedMesh(mesh.get()) {}

        // Drops the arrays; the bounds stay.
        void Clear();
        // Flat normals per triangle, overwriting: a shared vertex keeps the normal of its last triangle.
        // The normals array must already hold an entry for every index used (std::out_of_range otherwise).
        void RecalculateNormals();
        // Concatenates the channels of the segments; triangle indices are moved past the earlier vertices.
        static ManagedMesh Combine(const std::vector<std::shared_ptr<ManagedMesh>>& segments);

        static void describeFields(kb::FieldList<ManagedMesh>& f);
    };

    // One mesh channel lofted along the spline: copies of SegmentMesh over [StartPosition, EndPosition] of the
    // spline, handed to a mesh filter and/or a mesh collider.
    class LoftingGroup {
    public:
        kb::Handle<kb::MeshCollider> MeshCollider;
        kb::Handle<kb::MeshFilter> MeshFilter;
        bool ProcessOriginNormals = true;
        bool ProcessOriginTangents = true;
        bool RecalculateNormals = false;
        kb::MeshPtr ResultMesh;  // not stored with the scene
        kb::MeshPtr SegmentMesh;
        kb::MeshPtr StartPiece;
        kb::MeshPtr EndPiece;
        bool SmoothNormals = false;
        bool Weld = true;
        float WeldingDistance = 0.01f;
        float StartPosition = 0.0f;
        float EndPosition = 1.0f;
        int ActiveSegmentsNumber = 0;               // copies lofted by the last repair
        std::shared_ptr<ManagedMesh> mSegmentMesh;  // not stored with the scene
        std::shared_ptr<ManagedMesh> mStartPiece;
        std::shared_ptr<ManagedMesh> mEndPiece;
        Array<std::shared_ptr<ManagedMesh>> ResultSegments;  // one buffer per copy; not stored with the scene

        float IntervalLength() const { return EndPosition - StartPosition; }
        // Clamps the interval into 0..1 as a side effect.
        bool IsValid();
        // Reads the source meshes into buffers, bounds the copy count by the 16-bit vertex limit and sizes
        // ResultSegments, keeping the buffers it already has.
        void Fix();

        static void describeFields(kb::FieldList<LoftingGroup>& f);

    private:
        bool CheckInterval();
    };

    class ExportOptionsContainer {
    public:
        std::string DefaultExportFolder = "Generated/Splines";
        bool ShowSaveAsDialog = true;
        bool ShowExportResultDialog = true;
        bool ExtendedNaming = false;
        bool AddObjectName = true;
        bool AddLoftingGroupIndex = true;
        std::string CustomName = "result";
        bool AddDateTime = false;
        bool AddAutoIncrementNumber = false;
        int _uk = 0;  // the auto-increment counter; stored with the scene

        // The file name of a group's export (ExportOptions.cpp).
        std::string GetName(const SplineFormer& splineFormer, const LoftingGroup* group);

    private:
        static std::string CleanFileName(std::string fileName);

    public:
        static void describeFields(kb::FieldList<ExportOptionsContainer>& f);
    };

    class VisualOptionsContainer {
    public:
        float NodeSize = 0.5f;  // also the unit of the offsets of node splitting
        bool ShowTangentNodes = true;
        bool ShowTangents = false;
        bool ShowNodeLinks = true;
        bool ShowSegmentsPath = false;

        static void describeFields(kb::FieldList<VisualOptionsContainer>& f);
    };

    // --- settings, stored with the scene ---
    float Coefficient = 0.25f;                    // scale of automatic tangent points
    float LoftAngle = 0.0f;                       // degrees of roll about the curve
    kb::Vector3 LoftDirection{0.0f, 0.0f, 1.0f};  // the axis of the segment meshes laid along the curve
    kb::Vector3 SegmentScale{1.0f, 1.0f, 1.0f};   // per-axis scale of the cross-section
    Array<std::shared_ptr<LoftingGroup>> LoftingGroups;
    bool Loop = false;
    std::vector<kb::Handle<SplineNode>> Nodes;
    int SegmentsNumber = 0;  // copies of the segment mesh over the whole spline
    bool QuadraticSmooth = true;
    bool RollerCoasterFix = false;
    EndTangentsModes EndTangentsMode = EndTangentsModes::Clamp;
    std::shared_ptr<ExportOptionsContainer> ExportOptions;
    std::shared_ptr<VisualOptionsContainer> VisualOptions;
    std::shared_ptr<::WaypointsModule> WaypointsModule;

    SplineFormer();
    ~SplineFormer() override;

    // --- the curve ---
    // The curve as the nodes left it at the latest recalculation, rebuild or sampling: what lofting, the
    // waypoints and editing tools read.
    const Curve& curve() const { return _curve; }
    // The one place that fills the curve from the nodes' values as they stand (no recalculation); bumps its
    // version when anything in it changed.
    const Curve& ReadCurve();
    // Called after every rebuild of the meshes and waypoints, with the curve they were made from.
    [[nodiscard]] CurveNotice::Subscription subscribeCurve(CurveNotice::Listener listener) {
        return _curveNotice.subscribe(std::move(listener));
    }

    // --- evaluation and node list ---
    float SplineLength() const { return _splineLength; }
    SplineNode* StartNode() const override { return _startNode.get(); }
    SplineNode* EndNode() const override { return _endNode.get(); }
    // The segment (node index) and local parameter of a fraction of the spline's length.
    float GetNodeT(float fullT, int& index);
    // Node values in list order, then the spline's length.
    void RecalculateValues();
    // `segmentsNumber` world-space points from the start to the end, evenly spaced in parametric length.
    std::vector<kb::Vector3> GetSplinePoints(int segmentsNumber);
    // Appends a node on the next per-frame step.
    void AddNewNode();
    // A new node at the spline object's position, appended, or inserted just before `after`.
    SplineNode* AddNodeImmediately(SplineNode* after) override;
    void RemoveNodeImmediately(SplineNode* node) override;
    // Moves a node to the end of another spline's list.
    void Remap(SplineNode* node, SplineFormer* toFormer);
    void InvalidateMesh() override { _needRebuildMesh = true; }
    // Whether the next per-frame step repairs the spline and rebuilds its meshes and waypoints.
    bool NeedsRebuild() const { return _needRebuildMesh; }
    // The roller-coaster roll state, carried from copy to copy and rebuild to rebuild; set only to start a
    // rebuild from a given state (tools that replay one, tests).
    bool FlipNext() const { return _flipNext; }
    void SetFlipNext(bool flip) { _flipNext = flip; }

    // --- what a node asks of its spline (NodeOwner) ---
    const SplineFormer* Spline() const override { return this; }
    int IndexOfNode(const SplineNode* node) const override;  // -1 when it is not in Nodes
    SplineNode* NodeAt(int index) const override;            // none outside 0 .. Count-1
    int NodeCount() const override { return static_cast<int>(Nodes.size()); }
    // The spline's object still exists and Nodes lists the node.
    bool Holds(const SplineNode* node) const override;
    kb::Vector3 ToLocalPoint(const kb::Vector3& worldPoint) const override;
    const kb::Transform& Space() const override { return transform(); }
    TangentSettings Tangents() const override { return {Loop, Coefficient, EndTangentsMode}; }
    GuideSettings Guides() const override;
    // VisualOptions.NodeSize, the unit of node splitting (0.5 without visual options).
    float NodeSize() const override;
    float DistanceAlongChain(const SplineNode& node) override;
    void HandOverToParentSpline(SplineNode& node) override;
    // Visits the nodes reached from the start node along right neighbours until `visit` returns false, at most
    // one per list entry: a list holding a node twice can link it to itself.
    template <class Visit>
    void WalkFromStart(Visit&& visit) {
        SplineNode* n = _startNode.get();
        for (size_t steps = Nodes.size(); n && steps > 0; --steps) {
            if (!visit(*n)) return;
            n = n->RightNeighbor();
        }
    }

    // --- lofting ---
    // Entry 0 of LoftingGroups, made when missing.
    LoftingGroup& FirstGroup();
    void RebuildAllGroups();
    // A unit box, made once per program.
    static kb::MeshPtr DummyBox();

    // --- life cycle ---
    // Empties and detaches the meshes of every group's filter and collider; the next frame rebuilds.
    void Clear();

    void onCreated() override;
    void onEnabled() override;
    void onFrame() override;
    void onGuidePass() override;  // SplineFormerGuides.cpp

    static void describe(kb::TypeBuilder<SplineFormer>& t);

private:
    // While the spline recalculates its nodes in list order: the distance from start of the node being
    // recalculated, when the walk from the start node would reach it along the list (false otherwise).
    bool WalkedDistance(const SplineNode* node, float& distance) const;

    float RecalculateSplineLength();
    void RefreshNodesValues();
    // Whether Nodes lists every node once and has no empty entry.
    bool ListsEachNodeOnce() const;

    // The rebuild of a group: the lofting of the curve (Lofting.h), then the hand-over to filter and collider.
    void RebuildMesh(LoftingGroup& group);
    void WeldAndSmooth(LoftingGroup& group, ManagedMesh& meshA, ManagedMesh& meshB);
    // The group named in log lines.
    std::string where(const LoftingGroup& group) const;
    void HandOverResult(LoftingGroup& group);
    void chooseResultMesh(LoftingGroup& group);

    void Initialize();
    void Fix();
    void TryToRebuildMesh();
    void DrawSegmentsPath();  // SplineFormerGuides.cpp
    void FullMeshRebuild();

    // --- run-time state ---
    bool _needRebuildMesh = true;  // the next per-frame step repairs and rebuilds
    bool _flipNext = false;
    bool _needAddNode = false;
    float _splineLength = 0.0f;
    kb::Handle<SplineNode> _endNode;
    kb::Handle<SplineNode> _startNode;
    static inline kb::MeshPtr _dummyBox;                     // one per program
    std::unique_ptr<curvewright::LoftScratch> _loftScratch;  // buffers reused from rebuild to rebuild
    Curve _curve;
    CurveNotice _curveNotice;
    // The recalculation in list order under way: the node it is at and the distance the walk from the start
    // node would have summed up to it.
    struct NodePass {
        bool active = false;
        bool chain = false;  // the walk from the start node reaches node `index` along the list
        size_t index = 0;
        size_t size = 0;
        float distance = 0.0f;
    } _nodePass;
    // IndexOfNode's index of the list, with the list's size and storage when it was made.
    mutable std::unordered_map<const SplineNode*, int> _indexOfNode;
    mutable size_t _indexedSize = 0;
    mutable const void* _indexedData = nullptr;
};

template <>
struct kb::EnumNames<SplineFormer::EndTangentsModes> {
    static constexpr const char* names[] = {"Clamp", "Balanced"};
};
