// SplineFormer: initialisation, repair and the rebuild triggers.
#include <algorithm>
#include <climits>
#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"
#include "waypoints/WaypointTables.h"

namespace {

// trunc(v) as an int, saturating instead of overflowing.
int truncToInt(float v) {
    if (v != v) return 0;
    if (v <= -2147483648.0f) return INT_MIN;
    // INT_MAX has no exact float, so the test is against 2^31, the first float too large. The
    // largest float below it, 2147483520, still casts exactly.
    if (v >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(v);
}

// max(v, lo) that also repairs NaN.
float atLeast(float v, float lo) { return v > lo ? v : lo; }

}  // namespace

// Fills in just what is missing, so onCreated and onEnabled can both call it without losing
// settings that are already there.
void SplineFormer::Initialize() {
    if (!LoftingGroups)
        LoftingGroups =
            std::make_shared<std::vector<std::shared_ptr<LoftingGroup>>>(1, std::make_shared<LoftingGroup>());
    if (!ExportOptions) ExportOptions = std::make_shared<ExportOptionsContainer>();
    if (!VisualOptions) VisualOptions = std::make_shared<VisualOptionsContainer>();
    if (!WaypointsModule) WaypointsModule = std::make_shared<::WaypointsModule>();
}

void SplineFormer::Clear() {
    if (LoftingGroups) {
        for (size_t i = 0; i < LoftingGroups->size(); ++i) {
            LoftingGroup* group = (*LoftingGroups)[i].get();
            if (!group) continue;
            // Forgetting the mesh makes the next Fix pick one again through chooseResultMesh; as
            // the filter and the collider are emptied here too, that will be a new mesh.
            group->ResultMesh.reset();
            if (kb::MeshFilter* filter = group->MeshFilter.get()) {
                if (filter->sharedMesh()) filter->sharedMesh()->clear();
                filter->setSharedMesh(nullptr);
            }
            if (kb::MeshCollider* collider = group->MeshCollider.get()) {
                if (collider->sharedMesh()) collider->sharedMesh()->clear();
                collider->setSharedMesh(nullptr);
            }
        }
    }
    _needRebuildMesh = true;
}

void SplineFormer::Fix() {
    RefreshNodesValues();
    // Written as a negated >= so that a NaN direction is replaced as well as one that is too
    // short.
    if (!(LoftDirection.sqrMagnitude() >= 0.1f)) LoftDirection = kb::Vector3::forward();
    SegmentScale = {atLeast(SegmentScale.x, 0.001f), atLeast(SegmentScale.y, 0.001f), atLeast(SegmentScale.z, 0.001f)};
    if (!LoftingGroups)
        LoftingGroups =
            std::make_shared<std::vector<std::shared_ptr<LoftingGroup>>>(1, std::make_shared<LoftingGroup>());

    const size_t before = Nodes.size();
    // Drops entries that are gone or that belong to another spline; the nodes themselves are not
    // destroyed here, and the rest keep their order.
    Nodes.erase(std::remove_if(Nodes.begin(), Nodes.end(),
                               [this](const kb::Handle<SplineNode>& h) {
                                   const SplineNode* n = h.get();
                                   return !n || !n->gameObject().isAlive() || n->SplineFormer.get() != this;
                               }),
                Nodes.end());
    if (const size_t removed = before - Nodes.size(); removed > 0) {
        kb::log::info("Removed: " + std::to_string(removed) + " nodes");
        _needRebuildMesh = true;
        // The end nodes may have been among them; the steps below move and link through them.
        RefreshNodesValues();
    }

    if (Nodes.empty()) {
        AddNodeImmediately(nullptr);
        _needRebuildMesh = true;
    }
    // A new node starts at the spline's own position, so the offset places it relative to the
    // spline. RefreshNode then brings its stored local position up to date.
    auto addMoved = [this](const kb::Vector3& offset) {
        SplineNode* n = AddNodeImmediately(nullptr);
        n->transform().setPosition(n->transform().position() + offset);
        n->RefreshNode();
        _needRebuildMesh = true;
    };
    // An empty looped list ends with four nodes: one at the spline's position, then 5 forward, 5
    // left and 5 right of it. The last is then moved onto the first, which leaves three distinct
    // corners.
    if (Nodes.size() <= 1) addMoved(kb::Vector3::forward() * 5.0f);
    if (Loop) {
        if (Nodes.size() <= 2) addMoved(kb::Vector3::left() * 5.0f);
        if (Nodes.size() <= 3) addMoved(kb::Vector3::right() * 5.0f);
        // A closed spline keeps its last node on its first.
        if (SplineNode* end = _endNode.get())
            if (SplineNode* start = _startNode.get()) end->transform().setPosition(start->transform().position());
    }

    for (size_t i = 0; i < LoftingGroups->size(); ++i) {
        const std::shared_ptr<LoftingGroup> group = (*LoftingGroups)[i];
        if (!group || !group->IsValid()) continue;
        if (!group->ResultMesh) chooseResultMesh(*group);
        // SegmentsNumber copies over the whole spline, shared out by interval length.
        group->ActiveSegmentsNumber = kb::math::clamp(
            SegmentsNumber, 1, truncToInt(group->IntervalLength() * static_cast<float>(SegmentsNumber)));
        // Runs after the count is set, since the group lowers it to what 16-bit indices allow and
        // sizes ResultSegments by it. With 10 segments and an interval length of 0.5, the count
        // arrives here as 5.
        group->Fix();
    }
}

void SplineFormer::TryToRebuildMesh() {
    if (!_needRebuildMesh) return;
    // Lowered before the work: a repair that raises it again leaves the request standing for the
    // next call.
    _needRebuildMesh = false;
    Fix();
    FullMeshRebuild();
}

void SplineFormer::FullMeshRebuild() {
    // The node values fill the curve; the meshes, their colliders and the waypoints are made from it, then
    // whoever subscribed hears of the new curve.
    RecalculateValues();
    RebuildAllGroups();
    if (WaypointsModule) WaypointsModule->RecalculateWaypoints(_curve);
    WaypointTables::of(world()).publish(this, lifeline(), {WaypointsModule, _curve.loop, RollerCoasterFix});
    _curveNotice.notify(_curve);
}

void SplineFormer::onCreated() {
    Initialize();
    _needRebuildMesh = true;
    Clear();
    Fix();
    if (world().isPlaying()) {
        TryToRebuildMesh();
        return;
    }
    // A spline made in the editor rebuilds every spline of the scene.
    std::vector<kb::Handle<SplineFormer>> all;
    for (SplineFormer* s : world().findAll<SplineFormer>())
        if (s->gameObject().activeInHierarchy()) all.emplace_back(s);
    for (auto& s : all)
        if (s) s->_needRebuildMesh = true;
    for (auto& s : all)
        if (s) s->TryToRebuildMesh();
}

void SplineFormer::onEnabled() {
    Initialize();
    _needRebuildMesh = true;
}

void SplineFormer::onFrame() {
    if (_needAddNode) {
        // AddNewNode just raises this flag, so several requests between two frames add one node,
        // at the end of the list. It is added before the rebuild, so that a rebuild in this frame
        // takes it in.
        _needAddNode = false;
        AddNodeImmediately(nullptr);
    }
    TryToRebuildMesh();
}
