// Lofting as a function of the curve (Lofting.h).
//
// A rebuild bends every vertex of every copy of a segment mesh onto the curve. The bend of a vertex depends only
// on its copy and on how far through the copy it lies (u); road cross-sections have few distinct u values (their
// rings), so each copy works out one frame per distinct u and applies it to all vertices that share it. Each
// frame comes from exactly the operations a per-vertex evaluation would do, so the results are the same to the
// bit.
#include "spline/Lofting.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "spline/CurvewrightVector3Extensions.h"
#include "spline/LoftScratch.h"

namespace curvewright {
namespace {

using detail::SeamSide;
using ManagedMesh = SplineFormer::ManagedMesh;
using LoftingGroup = SplineFormer::LoftingGroup;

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

// What the copies of one rebuild of a group share.
struct LoftPass {
    LoftingGroup& group;
    detail::LoftScratch& scratch;
    const LoftSettings& settings;
    bool& flipNext;  // the roller-coaster roll state, carried on
    const Curve& spline;
    const bool uniformWidth;  // every node's width is 1: the copies loft exactly as without widths
    const kb::Vector3 loft;   // LoftDirection, normalised
    kb::Vector3 lateral;      // the segment mesh's axis across the road, which widths stretch
    const int copies;
    const float segLen;  // of the spline's length, per copy
    // inverse(lookRotation(L, U)) for the three up hints a frame can use: up, left and right.
    kb::Quaternion unLook[3];
    float steepRoll = 0.0f;                               // the roll of the roller-coaster frame on a steep segment
    bool seams = false;                                   // the group welds or smooths its seams
    const detail::LoftScratch::Source* source = nullptr;  // of the copy being lofted

    LoftPass(const Curve& c, const LoftSettings& st, LoftingGroup& g, detail::LoftScratch& s, bool& flip)
        : group(g),
          scratch(s),
          settings(st),
          flipNext(flip),
          spline(c),
          uniformWidth(spline.uniformWidth()),
          loft(st.loftDirection),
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
    detail::Combined combinedBuffers() const {
        size_t nv = 0, nt = 0, nu = 0;
        for (int b = 0; b < copies; ++b) {
            const ManagedMesh* src = sourceOf(b);
            nv += static_cast<size_t>(std::max(src->vertexCount, 0));
            nt += src->triangles ? src->triangles->size() : 0;
            nu += src->uv ? src->uv->size() : 0;
        }
        return detail::Combined(nv, nt, nu);
    }
};

void weldSeam(detail::LoftScratch& scratch, const LoftingGroup& group, ManagedMesh& meshA, ManagedMesh& meshB) {
    auto side = [&scratch](ManagedMesh& m) {
        SeamSide s;
        if (!m.vertices) return s;
        s.positions = m.vertices->data();
        s.count = m.vertices->size();
        if (m.normals && m.normals->size() >= s.count) s.normals = m.normals->data();
        // The copies of the rebuild under way come with their groups.
        if (detail::LoftScratch::Copy* c = scratch.copyOf(&m)) {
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

void combineSegments(kb::Mesh& mesh, detail::Combined& combined, const std::string& where) {
    const size_t nv = combined.vertices.size();
    mesh.clear();
    if (nv > static_cast<size_t>(kMaxLoftedVertices)) {
        // Only start or end pieces larger than the segment mesh get here.
        kb::log::error(where + std::to_string(nv) + " vertices, more than the " + std::to_string(kMaxLoftedVertices) +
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
            kb::log::warning(where + std::to_string(data.size()) + " " + name + " for " + std::to_string(nv) +
                             " vertices (a start, end or segment mesh lacks them); the result has no " + name);
        }
    };
    channel("uv", combined.uv, [&](auto&& d) { mesh.setUv(std::move(d)); });
    channel("normals", combined.normals, [&](auto&& d) { mesh.setNormals(std::move(d)); });
    channel("tangents", combined.tangents, [&](auto&& d) { mesh.setTangents(std::move(d)); });
    mesh.recalculateBounds();
}

// Recomputed normals of a copy, then its seam with the copy before (the closing seam for the first of a loop).
void seamBefore(LoftPass& pass, size_t copy);
void loftCopy(LoftPass& pass, int copy);
// The frames of one copy, one per distinct u of its source; carries the roller-coaster state on.
void computeFrames(LoftPass& pass, int copy);
void computeFrame(const LoftPass& pass, float fullT, int copy, bool flip0, detail::LoftFrame& frame, int& flip);

// Lofts the copies, welds their seams and appends them to the result in the order the seams need.
void loftInSeamOrder(LoftPass& pass, detail::Combined& combined) {
    // Each copy is lofted just before its seam is welded, and appended to the result once no later seam changes
    // it, while its data is still at hand. The order of the copies' seams and normals is that of the rule: copy
    // by copy, the closing seam (last, first) of a loop first. That seam needs the last copy before the others;
    // the copies do not depend on each other unless the roller-coaster frame carries its state along.
    std::vector<std::shared_ptr<ManagedMesh>>& segments = *pass.group.ResultSegments;
    const size_t n = segments.size();
    std::vector<bool> lofted(n, false);
    const bool loop = pass.spline.loop, rollerCoaster = pass.settings.rollerCoasterFix;
    if (loop && pass.seams && n > 1 && !rollerCoaster) {
        loftCopy(pass, static_cast<int>(n - 1));
        lofted[n - 1] = true;
    }
    if (loop && pass.seams && rollerCoaster)
        for (size_t b = 0; b < n; ++b) {
            loftCopy(pass, static_cast<int>(b));
            lofted[b] = true;
        }
    for (size_t i = 0; i < n; ++i) {
        if (!lofted[i]) loftCopy(pass, static_cast<int>(i));
        seamBefore(pass, i);
        if (i >= 1) combined.append(*segments[i - 1]);
    }
    if (n > 0) combined.append(*segments.back());
}

void seamBefore(LoftPass& pass, size_t copy) {
    LoftingGroup& group = pass.group;
    std::vector<std::shared_ptr<ManagedMesh>>& segments = *group.ResultSegments;
    if (group.RecalculateNormals) segments[copy]->RecalculateNormals();
    if (!pass.seams) return;
    if (copy >= 1)
        weldSeam(pass.scratch, group, *segments[copy - 1], *segments[copy]);
    else if (pass.spline.loop)
        weldSeam(pass.scratch, group, *segments.back(), *segments[0]);
}

void loftCopy(LoftPass& pass, int copy) {
    std::shared_ptr<ManagedMesh>& slot = (*pass.group.ResultSegments)[static_cast<size_t>(copy)];
    if (!slot) slot = std::make_shared<ManagedMesh>();
    ManagedMesh& out = *slot;
    SplineFormer::Array<kb::Vector3> oldVertices = std::move(out.vertices), oldNormals = std::move(out.normals);
    SplineFormer::Array<kb::Vector4> oldTangents = std::move(out.tangents);
    out.Clear();

    const ManagedMesh* src = pass.sourceOf(copy);
    const detail::LoftScratch::Source& source = pass.scratch.sourceFor(*src, pass.loft, pass.settings.segmentScale);
    pass.source = &source;
    computeFrames(pass, copy);

    const size_t n = source.kernel.count;
    SplineFormer::Array<kb::Vector3> positions = reuseOrMake(oldVertices, n);
    SplineFormer::Array<kb::Vector3> normals = reuseOrMake(oldNormals, n);
    SplineFormer::Array<kb::Vector4> tangents = reuseOrMake(oldTangents, n);
    // The rings of the copy, for the seams; a source of many distinct u values is one group.
    detail::LoftScratch::Copy& c = pass.scratch.copies[static_cast<size_t>(copy)];
    const size_t frameCount = source.us.size();
    const bool grouped = frameCount <= 32;
    if (pass.seams) c.boxes.assign(grouped ? frameCount : 1, detail::Box{});
    detail::loftVertices(source.kernel, pass.scratch.frames.data(), pass.group.ProcessOriginNormals,
                         pass.group.ProcessOriginTangents, positions->data(), normals->data(), tangents->data(),
                         pass.seams && grouped ? c.boxes.data() : nullptr);
    if (pass.seams) {
        c.mesh = &out;
        c.groupOf = grouped ? source.slotOf.data() : nullptr;
        if (!grouped) detail::groupBoxes(positions->data(), n, nullptr, c.boxes.data(), 1);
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

void computeFrames(LoftPass& pass, int copy) {
    // One frame per distinct u of the source.
    const detail::LoftScratch::Source& source = *pass.source;
    detail::LoftScratch& scratch = pass.scratch;
    const bool flip0 = pass.settings.rollerCoasterFix ? pass.flipNext : false;
    const size_t frameCount = source.us.size();
    scratch.frames.resize(frameCount);
    scratch.flips.assign(frameCount, -1);
    const float copyStart = pass.segLen * static_cast<float>(copy) + pass.group.StartPosition;
    for (size_t f = 0; f < frameCount; ++f)
        computeFrame(pass, pass.segLen * source.us[f] + copyStart, copy, flip0, scratch.frames[f], scratch.flips[f]);
    // The roll state ends as the last vertex that set it left it.
    int lastSetter = -1, lastFlip = -1;
    for (size_t f = 0; f < frameCount; ++f)
        if (scratch.flips[f] >= 0 && static_cast<int>(source.lastUse[f]) > lastSetter) {
            lastSetter = static_cast<int>(source.lastUse[f]);
            lastFlip = scratch.flips[f];
        }
    if (lastFlip >= 0) pass.flipNext = lastFlip == 1;
}

void computeFrame(const LoftPass& pass, float fullT, int copy, bool flip0, detail::LoftFrame& frame, int& flip) {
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
    if (pass.settings.rollerCoasterFix && i >= 1 && copy >= 1) {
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
    const float roll = extraRoll + pass.settings.loftAngle + kb::math::lerp(A.roll, B.roll, t);
    kb::Vector3 dir = chord.normalized();
    if (spline.loop || (i >= 1 && i + 2 < spline.count())) {
        const float s = pass.settings.quadraticSmooth ? t * t : t;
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

}  // namespace

LoftScratch::LoftScratch() : buffers_(std::make_unique<detail::LoftScratch>()) {}
LoftScratch::~LoftScratch() = default;

void loftGroup(const Curve& curve, const LoftSettings& settings, LoftingGroup& group, LoftScratch& scratch,
               bool& flipNext, kb::Mesh& result, const std::string& where) {
    detail::LoftScratch& s = scratch.buffers();
    ++s.rebuilds;
    s.resolved.clear();
    for (detail::LoftScratch::Copy& c : s.copies) c.mesh = nullptr;
    s.copies.resize(group.ResultSegments->size());
    LoftPass pass(curve, settings, group, s, flipNext);
    detail::Combined combined = pass.combinedBuffers();
    loftInSeamOrder(pass, combined);
    combineSegments(result, combined, where);
}

void weldAndSmooth(LoftScratch& scratch, const LoftingGroup& group, ManagedMesh& a, ManagedMesh& b) {
    weldSeam(scratch.buffers(), group, a, b);
}

}  // namespace curvewright
