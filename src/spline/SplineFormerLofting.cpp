// SplineFormer: lofting groups and the mesh rebuild.
//
// A rebuild bends every vertex of every copy of a segment mesh onto the curve. The bend of a vertex depends only
// on its copy and on how far through the copy it lies (u); road cross-sections have few distinct u values (their
// rings), so each copy works out one frame per distinct u and applies it to all vertices that share it. Each
// frame comes from exactly the operations a per-vertex evaluation would do, so the results are the same to the
// bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "spline/CurvewrightVector3Extensions.h"
#include "spline/LoftScratch.h"
#include "spline/SplineFormer.h"

using curvewright::detail::SeamSide;
using ManagedMesh = SplineFormer::ManagedMesh;
using LoftingGroup = SplineFormer::LoftingGroup;

namespace {

constexpr int kMaxVertices = 65535;

// An array of n entries that the caller overwrites completely: the old one when nobody else holds it.
template <class T>
SplineFormer::Array<T> reuseOrMake(SplineFormer::Array<T>& old, size_t n) {
    if (old && old.use_count() == 1) {
        SplineFormer::Array<T> a = std::move(old);
        a->resize(n);
        return a;
    }
    return std::make_shared<std::vector<T>>(n);
}

}  // namespace

SplineFormer::SplineFormer() = default;
SplineFormer::~SplineFormer() = default;

// ---------------------------------------------------------------- lofting groups

bool LoftingGroup::CheckInterval() {
    StartPosition = kb::math::clamp01(StartPosition);
    EndPosition = kb::math::clamp01(EndPosition);
    return EndPosition > StartPosition;
}

bool LoftingGroup::IsValid() { return SegmentMesh && (MeshCollider || MeshFilter) && CheckInterval(); }

void LoftingGroup::Fix() {
    mSegmentMesh = SegmentMesh ? std::make_shared<ManagedMesh>(SegmentMesh) : nullptr;
    mStartPiece = StartPiece ? std::make_shared<ManagedMesh>(StartPiece) : nullptr;
    mEndPiece = EndPiece ? std::make_shared<ManagedMesh>(EndPiece) : nullptr;
    // At most 65535 vertices in the combined result, so that its indices fit 16 bits.
    const int vertexCount = mSegmentMesh ? mSegmentMesh->vertexCount : 0;
    ActiveSegmentsNumber = kb::math::clamp(ActiveSegmentsNumber, 1, vertexCount > 0 ? kMaxVertices / vertexCount : 0);
    const size_t wanted = static_cast<size_t>(ActiveSegmentsNumber);
    if (ResultSegments && ResultSegments->size() == wanted) return;
    auto segments = std::make_shared<std::vector<std::shared_ptr<ManagedMesh>>>(wanted);
    const size_t oldLength = ResultSegments ? ResultSegments->size() : 0;
    for (size_t i = 0; i < wanted; ++i) {
        if (i < oldLength) (*segments)[i] = (*ResultSegments)[i];
        if (!(*segments)[i]) (*segments)[i] = std::make_shared<ManagedMesh>();
    }
    for (size_t i = wanted; i < oldLength; ++i)
        if ((*ResultSegments)[i]) (*ResultSegments)[i]->Clear();
    ResultSegments = std::move(segments);
}

LoftingGroup& SplineFormer::FirstGroup() {
    if (!LoftingGroups) LoftingGroups = std::make_shared<std::vector<std::shared_ptr<LoftingGroup>>>();
    if (LoftingGroups->empty()) LoftingGroups->push_back(std::make_shared<LoftingGroup>());
    if (!LoftingGroups->front()) LoftingGroups->front() = std::make_shared<LoftingGroup>();
    return *LoftingGroups->front();
}

void SplineFormer::RebuildAllGroups() {
    if (!LoftingGroups) return;
    ReadCurve();
    // By index: the list is not changed by a rebuild, but an entry may be none.
    for (size_t i = 0; i < LoftingGroups->size(); ++i) {
        const std::shared_ptr<LoftingGroup> group = (*LoftingGroups)[i];
        if (group && group->IsValid()) RebuildMesh(*group);
    }
}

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

// What the copies of one rebuild of a group share.
struct SplineFormer::LoftPass {
    LoftingGroup& group;
    LoftScratch& scratch;
    const Curve& spline;
    const bool uniformWidth;  // every node's width is 1: the copies loft exactly as without widths
    const kb::Vector3 loft;   // LoftDirection, normalised
    kb::Vector3 lateral;      // the segment mesh's axis across the road, which widths stretch
    const int copies;
    const float segLen;  // of the spline's length, per copy
    // inverse(lookRotation(L, U)) for the three up hints a frame can use: up, left and right.
    kb::Quaternion unLook[3];
    float steepRoll = 0.0f;                       // the roll of the roller-coaster frame on a steep segment
    bool seams = false;                           // the group welds or smooths its seams
    const LoftScratch::Source* source = nullptr;  // of the copy being lofted

    LoftPass(SplineFormer& sf, LoftingGroup& g, LoftScratch& s)
        : group(g),
          scratch(s),
          spline(sf.curve()),
          uniformWidth(spline.uniformWidth()),
          loft(sf.LoftDirection),
          copies(g.ActiveSegmentsNumber),
          segLen(g.IntervalLength() / static_cast<float>(copies)),
          seams(g.SmoothNormals || g.Weld) {
        const kb::Vector3 up = kb::Vector3::up(), left = kb::Vector3::left(), right = kb::Vector3::right();
        unLook[0] = kb::Quaternion::inverse(kb::Quaternion::lookRotation(loft, up));
        unLook[1] = kb::Quaternion::inverse(kb::Quaternion::lookRotation(loft, left));
        unLook[2] = kb::Quaternion::inverse(kb::Quaternion::lookRotation(loft, right));
        steepRoll = std::fabs(kb::Vector3::dot(loft, left)) * 90.0f;
        // Across the loft axis and level: x for the default axis z; a vertical axis keeps x.
        lateral = kb::Vector3::cross(up, loft);
        lateral = lateral.sqrMagnitude() > 1e-12f ? lateral.normalized() : kb::Vector3::right();
    }
    // The start piece for the first copy and the end piece for the last, where the group has them.
    const ManagedMesh* sourceOf(int copy) const {
        const ManagedMesh* src = group.mSegmentMesh.get();
        if (copy == 0 && group.mStartPiece) src = group.mStartPiece.get();
        if (copy == copies - 1 && group.mEndPiece) src = group.mEndPiece.get();
        return src;
    }
    // The combined arrays, sized for every copy.
    Combined combinedBuffers() const {
        size_t nv = 0, nt = 0, nu = 0;
        for (int b = 0; b < copies; ++b) {
            const ManagedMesh* src = sourceOf(b);
            nv += static_cast<size_t>(std::max(src->vertexCount, 0));
            nt += src->triangles ? src->triangles->size() : 0;
            nu += src->uv ? src->uv->size() : 0;
        }
        return Combined(nv, nt, nu);
    }
};

void SplineFormer::RebuildMesh(LoftingGroup& group) {
    if (!group.IsValid()) throw std::invalid_argument("SegmentMesh and MeshFilter can't be null");
    LoftScratch& scratch = PrepareRebuild(group);
    LoftDirection.normalize();
    LoftPass pass(*this, group, scratch);
    Combined combined = pass.combinedBuffers();
    LoftInSeamOrder(pass, combined);
    CombineSegments(*group.ResultMesh, combined);
    group.ResultMesh->markNotSaved();
    HandOverResult(group);
}

SplineFormer::LoftScratch& SplineFormer::PrepareRebuild(LoftingGroup& group) {
    // A group that no repair has prepared yet (added since) is prepared here rather than read half-made.
    if (!group.mSegmentMesh || !group.ResultSegments ||
        group.ResultSegments->size() != static_cast<size_t>(std::max(group.ActiveSegmentsNumber, 0)))
        group.Fix();
    if (!group.ResultMesh) chooseResultMesh(group);
    if (!_loftScratch) _loftScratch = std::make_unique<LoftScratch>();
    LoftScratch& scratch = *_loftScratch;
    ++scratch.rebuilds;
    scratch.resolved.clear();
    for (LoftScratch::Copy& c : scratch.copies) c.mesh = nullptr;
    scratch.copies.resize(group.ResultSegments->size());
    return scratch;
}

void SplineFormer::LoftInSeamOrder(LoftPass& pass, Combined& combined) {
    // Each copy is lofted just before its seam is welded, and appended to the result once no later seam changes
    // it, while its data is still at hand. The order of the copies' seams and normals is that of the rule: copy
    // by copy, the closing seam (last, first) of a loop first. That seam needs the last copy before the others;
    // the copies do not depend on each other unless the roller-coaster frame carries its state along.
    std::vector<std::shared_ptr<ManagedMesh>>& segments = *pass.group.ResultSegments;
    const size_t n = segments.size();
    std::vector<bool> lofted(n, false);
    if (Loop && pass.seams && n > 1 && !RollerCoasterFix) {
        LoftCopy(pass, static_cast<int>(n - 1));
        lofted[n - 1] = true;
    }
    if (Loop && pass.seams && RollerCoasterFix)
        for (size_t b = 0; b < n; ++b) {
            LoftCopy(pass, static_cast<int>(b));
            lofted[b] = true;
        }
    for (size_t i = 0; i < n; ++i) {
        if (!lofted[i]) LoftCopy(pass, static_cast<int>(i));
        SeamBefore(pass, i);
        if (i >= 1) combined.append(*segments[i - 1]);
    }
    if (n > 0) combined.append(*segments.back());
}

void SplineFormer::SeamBefore(LoftPass& pass, size_t copy) {
    LoftingGroup& group = pass.group;
    std::vector<std::shared_ptr<ManagedMesh>>& segments = *group.ResultSegments;
    if (group.RecalculateNormals) segments[copy]->RecalculateNormals();
    if (!pass.seams) return;
    if (copy >= 1)
        WeldAndSmooth(group, *segments[copy - 1], *segments[copy]);
    else if (Loop)
        WeldAndSmooth(group, *segments.back(), *segments[0]);
}

void SplineFormer::LoftCopy(LoftPass& pass, int copy) {
    std::shared_ptr<ManagedMesh>& slot = (*pass.group.ResultSegments)[static_cast<size_t>(copy)];
    if (!slot) slot = std::make_shared<ManagedMesh>();
    ManagedMesh& out = *slot;
    Array<kb::Vector3> oldVertices = std::move(out.vertices), oldNormals = std::move(out.normals);
    Array<kb::Vector4> oldTangents = std::move(out.tangents);
    out.Clear();

    const ManagedMesh* src = pass.sourceOf(copy);
    const LoftScratch::Source& source = pass.scratch.sourceFor(*src, pass.loft, SegmentScale);
    pass.source = &source;
    ComputeFrames(pass, copy);

    const size_t n = source.kernel.count;
    Array<kb::Vector3> positions = reuseOrMake(oldVertices, n);
    Array<kb::Vector3> normals = reuseOrMake(oldNormals, n);
    Array<kb::Vector4> tangents = reuseOrMake(oldTangents, n);
    // The rings of the copy, for the seams; a source of many distinct u values is one group.
    LoftScratch::Copy& c = pass.scratch.copies[static_cast<size_t>(copy)];
    const size_t frameCount = source.us.size();
    const bool grouped = frameCount <= 32;
    if (pass.seams) c.boxes.assign(grouped ? frameCount : 1, curvewright::detail::Box{});
    curvewright::detail::loftVertices(source.kernel, pass.scratch.frames.data(), pass.group.ProcessOriginNormals,
                                      pass.group.ProcessOriginTangents, positions->data(), normals->data(),
                                      tangents->data(), pass.seams && grouped ? c.boxes.data() : nullptr);
    if (pass.seams) {
        c.mesh = &out;
        c.groupOf = grouped ? source.slotOf.data() : nullptr;
        if (!grouped) curvewright::detail::groupBoxes(positions->data(), n, nullptr, c.boxes.data(), 1);
        // The pairing in the segment's own space assumes offsets as the source has them: widths leave the seams
        // to the grid of current positions.
        c.hasLofted = grouped && pass.uniformWidth;
        if (c.hasLofted) {
            c.frames.assign(pass.scratch.frames.begin(), pass.scratch.frames.end());
            c.displacement.assign(frameCount, 0.0);
            c.lofted = {&source.lofted, c.frames.data(), c.displacement.data()};
        }
    }
    out.vertices = std::move(positions);
    out.normals = std::move(normals);
    out.tangents = std::move(tangents);
    out.triangles = src->triangles;
    out.uv = src->uv;
}

void SplineFormer::ComputeFrames(LoftPass& pass, int copy) {
    // One frame per distinct u of the source.
    const LoftScratch::Source& source = *pass.source;
    LoftScratch& scratch = pass.scratch;
    const bool flip0 = RollerCoasterFix ? _flipNext : false;
    const size_t frameCount = source.us.size();
    scratch.frames.resize(frameCount);
    scratch.flips.assign(frameCount, -1);
    const float copyStart = pass.segLen * static_cast<float>(copy) + pass.group.StartPosition;
    for (size_t f = 0; f < frameCount; ++f)
        ComputeFrame(pass, pass.segLen * source.us[f] + copyStart, copy, flip0, scratch.frames[f], scratch.flips[f]);
    // _flipNext ends as the last vertex that set it left it.
    int lastSetter = -1, lastFlip = -1;
    for (size_t f = 0; f < frameCount; ++f)
        if (scratch.flips[f] >= 0 && static_cast<int>(source.lastUse[f]) > lastSetter) {
            lastSetter = static_cast<int>(source.lastUse[f]);
            lastFlip = scratch.flips[f];
        }
    if (lastFlip >= 0) _flipNext = lastFlip == 1;
}

void SplineFormer::ComputeFrame(const LoftPass& pass, float fullT, int copy, bool flip0,
                                curvewright::detail::LoftFrame& frame, int& flip) const {
    const Curve& spline = pass.spline;
    int i = 0;
    const float t = spline.nodeT(fullT, i);
    int ia = 0, ib = 0;
    spline.segment(i, ia, ib);
    const CurveNode& A = spline.node(ia);
    const CurveNode& B = spline.node(ib);
    const kb::Vector3 chord = B.position - A.position;
    const kb::Vector3 up = kb::Vector3::up(), left = kb::Vector3::left(), right = kb::Vector3::right();

    int hint = 0;  // up
    float extraRoll = 0.0f;
    if (RollerCoasterFix && i >= 1 && copy >= 1) {
        const float climb = kb::Vector3::dot(up, chord);
        if (climb > 0.5f) {
            hint = 1;
            extraRoll = -pass.steepRoll;
            flip = 1;
        } else if (climb < -0.5f) {
            hint = 2;
            extraRoll = pass.steepRoll;
            flip = 0;
        } else {
            extraRoll = flip0 ? 180.0f : 0.0f;
        }
    }
    const float roll = extraRoll + LoftAngle + kb::math::lerp(A.roll, B.roll, t);
    kb::Vector3 dir = chord.normalized();
    if (Loop || (i >= 1 && i + 2 < spline.count())) {
        const float s = QuadraticSmooth ? t * t : t;
        dir = kb::Vector3::slerp((A.rightP - A.position).normalized(), (B.rightP - B.position).normalized(), s);
    }
    const kb::Vector3& hintUp = hint == 0 ? up : (hint == 1 ? left : right);
    frame.R = kb::Quaternion::lookRotation(dir, hintUp) * pass.unLook[hint];
    frame.Q = kb::Quaternion::angleAxis(roll, dir);
    frame.QR = frame.Q * frame.R;
    frame.width = pass.uniformWidth ? 1.0f : kb::math::lerp(A.width, B.width, t);
    frame.lateral = pass.lateral;
    frame.base = A.position;
    frame.bez = CurvewrightVector3Extensions::Bezier(kb::Vector3::zero(), A.rightP - A.position, B.leftP - A.position,
                                                     B.position - A.position, t);
}

void SplineFormer::HandOverResult(LoftingGroup& group) {
    if (kb::MeshFilter* filter = group.MeshFilter.get()) {
        filter->setSharedMesh(nullptr);
        filter->setSharedMesh(group.ResultMesh);
    }
    if (kb::MeshCollider* collider = group.MeshCollider.get()) {
        collider->setSharedMesh(nullptr);
        collider->setSharedMesh(group.ResultMesh);
    }
}

void SplineFormer::WeldAndSmooth(LoftingGroup& group, ManagedMesh& meshA, ManagedMesh& meshB) {
    if (!_loftScratch) _loftScratch = std::make_unique<LoftScratch>();
    LoftScratch& scratch = *_loftScratch;
    auto side = [&scratch](ManagedMesh& m) {
        SeamSide s;
        if (!m.vertices) return s;
        s.positions = m.vertices->data();
        s.count = m.vertices->size();
        if (m.normals && m.normals->size() >= s.count) s.normals = m.normals->data();
        // The copies of the rebuild under way come with their groups.
        if (LoftScratch::Copy* c = scratch.copyOf(&m)) {
            s.groupOf = c->groupOf;
            s.groupBoxes = c->boxes.data();
            s.groups = c->boxes.size();
            if (c->hasLofted) s.lofted = &c->lofted;
        }
        return s;
    };
    const SeamSide a = side(meshA);
    const SeamSide b = side(meshB);
    scratch.welder.weldAndSmooth(a, b, group.WeldingDistance, group.Weld, group.SmoothNormals);
}

void SplineFormer::CombineSegments(kb::Mesh& mesh, Combined& combined) {
    const size_t nv = combined.vertices.size();
    mesh.clear();
    auto where = [&] {
        int index = -1;
        if (LoftingGroups)
            for (size_t i = 0; i < LoftingGroups->size(); ++i)
                if ((*LoftingGroups)[i] && (*LoftingGroups)[i]->ResultMesh.get() == &mesh) index = static_cast<int>(i);
        return "spline \"" + gameObject().name() + "\", lofting group " + std::to_string(index) + ": ";
    };
    if (nv > static_cast<size_t>(kMaxVertices)) {
        // Only start or end pieces larger than the segment mesh get here.
        kb::log::error(where() + std::to_string(nv) + " vertices, more than the " + std::to_string(kMaxVertices) +
                       " a mesh can hold; the result is left empty");
        mesh.recalculateBounds();
        return;
    }
    mesh.setVertices(std::move(combined.vertices));
    mesh.setTriangles(std::move(combined.triangles));
    // A channel that some copies lack cannot describe the combined vertices: the mesh goes without it.
    auto channel = [&](const char* name, auto& data, auto set) {
        if (data.empty() || data.size() == nv) {
            set(std::move(data));
        } else {
            kb::log::warning(where() + std::to_string(data.size()) + " " + name + " for " + std::to_string(nv) +
                             " vertices (a start, end or segment mesh lacks them); the result has no " + name);
        }
    };
    channel("uv", combined.uv, [&](auto&& d) { mesh.setUv(std::move(d)); });
    channel("normals", combined.normals, [&](auto&& d) { mesh.setNormals(std::move(d)); });
    channel("tangents", combined.tangents, [&](auto&& d) { mesh.setTangents(std::move(d)); });
    mesh.recalculateBounds();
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
    for (int f = 0; f < 6; ++f) {
        for (int j = 0; j < 4; ++j) {
            vertices.push_back(corners[f][j]);
            vertexNormals.push_back(normals[f]);
            uv.push_back(faceUv[j]);
        }
        const int base = 4 * f;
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
