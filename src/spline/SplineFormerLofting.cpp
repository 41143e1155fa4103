// SplineFormer: lofting groups and the mesh rebuild, which hands the curve to the lofting (Lofting.h) and the
// result to the mesh filter and the collider.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "spline/Lofting.h"
#include "spline/SplineFormer.h"

using ManagedMesh = SplineFormer::ManagedMesh;
using LoftingGroup = SplineFormer::LoftingGroup;

namespace {}  // namespace

SplineFormer::SplineFormer() = default;
SplineFormer::~SplineFormer() = default;

// ---------------------------------------------------------------- lofting groups

bool LoftingGroup::CheckInterval() {
    // Stores the clamped values back in the fields: 0.8 to 1.5 becomes 0.8 to 1 and is accepted,
    // while 1.2 to 1.5 becomes 1 to 1 and is refused as empty.
    StartPosition = kb::math::clamp01(StartPosition);
    EndPosition = kb::math::clamp01(EndPosition);
    return EndPosition > StartPosition;
}

// Not a pure query: through CheckInterval it may change the interval, though not when the mesh or
// both targets are missing, as the test stops there first.
bool LoftingGroup::IsValid() { return SegmentMesh && (MeshCollider || MeshFilter) && CheckInterval(); }

void LoftingGroup::Fix() {
    mSegmentMesh = SegmentMesh ? std::make_shared<ManagedMesh>(SegmentMesh) : nullptr;
    mStartPiece = StartPiece ? std::make_shared<ManagedMesh>(StartPiece) : nullptr;
    mEndPiece = EndPiece ? std::make_shared<ManagedMesh>(EndPiece) : nullptr;
    // At most 65535 vertices in the combined result, so that its indices fit 16 bits.
    const int vertexCount = mSegmentMesh ? mSegmentMesh->vertexCount : 0;
    // A segment mesh of 24 vertices allows 65535 / 24 = 2730 copies. The test on the vertex count
    // keeps an empty or missing mesh from causing a division by zero.
    ActiveSegmentsNumber =
        kb::math::clamp(ActiveSegmentsNumber, 1, vertexCount > 0 ? curvewright::kMaxLoftedVertices / vertexCount : 0);
    const size_t wanted = static_cast<size_t>(ActiveSegmentsNumber);
    if (ResultSegments && ResultSegments->size() == wanted) return;
    auto segments = std::make_shared<std::vector<std::shared_ptr<ManagedMesh>>>(wanted);
    const size_t oldLength = ResultSegments ? ResultSegments->size() : 0;
    // Growing from 3 to 5 keeps the first three meshes and makes two; shrinking from 5 to 3 keeps
    // three and clears the last two before the list lets go of them.
    for (size_t i = 0; i < wanted; ++i) {
        if (i < oldLength) (*segments)[i] = (*ResultSegments)[i];
        if (!(*segments)[i]) (*segments)[i] = std::make_shared<ManagedMesh>();
    }
    for (size_t i = wanted; i < oldLength; ++i)
        if ((*ResultSegments)[i]) (*ResultSegments)[i]->Clear();
    ResultSegments = std::move(segments);
}

// Each step makes the next one possible: a list, an entry in it, and an entry that is not null.
// The list owns the group, so the reference must not be kept beyond the group's place there.
LoftingGroup& SplineFormer::FirstGroup() {
    if (!LoftingGroups) LoftingGroups = std::make_shared<std::vector<std::shared_ptr<LoftingGroup>>>();
    if (LoftingGroups->empty()) LoftingGroups->push_back(std::make_shared<LoftingGroup>());
    if (!LoftingGroups->front()) LoftingGroups->front() = std::make_shared<LoftingGroup>();
    return *LoftingGroups->front();
}

void SplineFormer::RebuildAllGroups() {
    if (!LoftingGroups) return;
    // RebuildMesh lofts along _curve without refreshing it, so the curve is read once here for the
    // whole loop.
    ReadCurve();
    // By index: the list is not changed by a rebuild, but an entry may be none.
    for (size_t i = 0; i < LoftingGroups->size(); ++i) {
        const std::shared_ptr<LoftingGroup> group = (*LoftingGroups)[i];
        if (group && group->IsValid()) RebuildMesh(*group);
    }
}

// The collider's mesh is preferred to the filter's, and a new one is made when neither has any. A
// mesh found this way becomes the target of the loft, so anything else that shares it changes too.
// The choice holds until Clear resets ResultMesh.
void SplineFormer::chooseResultMesh(LoftingGroup& group) {
    kb::MeshPtr mesh;
    if (kb::MeshCollider* c = group.MeshCollider.get(); c && c->sharedMesh())
        mesh = c->sharedMesh();
    else if (kb::MeshFilter* f = group.MeshFilter.get(); f && f->sharedMesh())
        mesh = f->sharedMesh();
    else
        mesh = kb::Mesh::create(gameObject().name() + " result");
    mesh->markDynamic();
    group.ResultMesh = std::move(mesh);
}

// ---------------------------------------------------------------- rebuild

void SplineFormer::RebuildMesh(LoftingGroup& group) {
    if (!group.IsValid()) throw std::invalid_argument("SegmentMesh and MeshFilter can't be null");
    // A group that no repair has prepared yet (added since) is prepared here rather than read half-made.
    if (!group.mSegmentMesh || !group.ResultSegments ||
        group.ResultSegments->size() != static_cast<size_t>(std::max(group.ActiveSegmentsNumber, 0)))
        group.Fix();
    if (!group.ResultMesh) chooseResultMesh(group);
    if (!_loftScratch) _loftScratch = std::make_unique<curvewright::LoftScratch>();
    // Normalised in place, so the field itself changes. SplineFormer::Fix, which TryToRebuildMesh
    // runs first, has by then replaced a direction too short to use.
    LoftDirection.normalize();
    const curvewright::LoftSettings settings{LoftDirection, LoftAngle, SegmentScale, QuadraticSmooth, RollerCoasterFix};
    curvewright::loftGroup(_curve, settings, group, *_loftScratch, _flipNext, *group.ResultMesh, where(group));
    group.ResultMesh->markNotSaved();
    HandOverResult(group);
}

// Finds the group by address, for the prefix of messages about it; -1 stands for a group that is
// not in the list.
std::string SplineFormer::where(const LoftingGroup& group) const {
    int index = -1;
    if (LoftingGroups)
        for (size_t i = 0; i < LoftingGroups->size(); ++i)
            if ((*LoftingGroups)[i].get() == &group) index = static_cast<int>(i);
    return "spline \"" + gameObject().name() + "\", lofting group " + std::to_string(index) + ": ";
}

void SplineFormer::HandOverResult(LoftingGroup& group) {
    if (kb::MeshFilter* filter = group.MeshFilter.get()) {
        // ResultMesh may be the very mesh the component already holds, so it is taken off first to
        // make the second assignment a real change. The collider below is treated the same way.
        filter->setSharedMesh(nullptr);
        filter->setSharedMesh(group.ResultMesh);
    }
    if (kb::MeshCollider* collider = group.MeshCollider.get()) {
        collider->setSharedMesh(nullptr);
        collider->setSharedMesh(group.ResultMesh);
    }
}

void SplineFormer::WeldAndSmooth(LoftingGroup& group, ManagedMesh& meshA, ManagedMesh& meshB) {
    if (!_loftScratch) _loftScratch = std::make_unique<curvewright::LoftScratch>();
    curvewright::weldAndSmooth(*_loftScratch, group, meshA, meshB);
}

// ---------------------------------------------------------------- unit box

kb::MeshPtr SplineFormer::DummyBox() {
    if (_dummyBox) return _dummyBox;
    const kb::Vector3 normals[6] = {kb::Vector3::down(), kb::Vector3::left(),  kb::Vector3::forward(),
                                    kb::Vector3::back(), kb::Vector3::right(), kb::Vector3::up()};
    const kb::Vector3 corners[6][4] = {
        {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}},
        {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}},
        {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}},
        {{0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}},
        {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}},
    };
    const kb::Vector2 faceUv[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    std::vector<kb::Vector3> vertices, vertexNormals;
    std::vector<kb::Vector2> uv;
    std::vector<int> triangles;
    // Each face gets four vertices of its own, 24 in all, because corners shared between faces
    // could not carry a separate normal and uv per face.
    for (int f = 0; f < 6; ++f) {
        for (int j = 0; j < 4; ++j) {
            vertices.push_back(corners[f][j]);
            vertexNormals.push_back(normals[f]);
            uv.push_back(faceUv[j]);
        }
        const int base = 4 * f;
        // Both triangles share the diagonal from corner 3 to corner 1, and this order makes the
        // cross product of their edges point along the face's normal. For the second face, base 4
        // gives 7, 5, 4 and 7, 6, 5.
        for (int index : {base + 3, base + 1, base + 0, base + 3, base + 2, base + 1}) triangles.push_back(index);
    }
    auto box = kb::Mesh::create("DummyBox");
    box->clear();
    box->setVertices(std::move(vertices));
    box->setNormals(std::move(vertexNormals));
    box->setUv(std::move(uv));
    box->setTriangles(std::move(triangles));
    box->recalculateBounds();
    _dummyBox = box;
    return _dummyBox;
}
