/*
 * Computes spline points, lofted meshes and waypoints the slow, direct way, as the yardstick for a
 * comparison to the bit. A position along the spline goes through nodeT, which walks the nodes to
 * an index and a fraction, then through lookup, which turns the index into a pair of nodes, and
 * then into a Bezier curve. loft repeats this for each vertex, then joins neighbouring copies and
 * combines them; waypoints builds on splinePoints. The order of the arithmetic matters as much as
 * the formulas, since a different rounding counts as a difference.
 */
#include "tests/spline/ReferenceSpline.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "spline/CurvewrightVector3Extensions.h"
#include "spline/SplineNode.h"

namespace reference {

using kb::Quaternion;
using kb::Vector3;
using kb::Vector4;
using ManagedMesh = SplineFormer::ManagedMesh;
using Ext = CurvewrightVector3Extensions;

// Turns a fraction of the whole length into a node index and a fraction of that node's segment.
// With nodes at distances 0, 10 and 20, fullT 0.75 gives target 15: the node at 10 is not beyond
// it, the one at 20 is, so index is 1 and the result (15 - 10) / 10 = 0.5.
float nodeT(SplineFormer& spline, float fullT, int& index) {
    const float target = spline.SplineLength() * fullT;
    SplineNode* n = spline.StartNode();
    // Limits the walk to one pass, so it ends even if the neighbours form a ring.
    size_t steps = spline.Nodes.size();
    while (n && steps-- > 0) {
        SplineNode* r = n->RightNeighbor();
        if (!r) break;
        // Strictly greater, so a target exactly on a node belongs to the segment that starts
        // there, with fraction 0.
        if (r->DistanceFromStart() > target) {
            index = n->Number();
            if (n->DistanceToNext() == 0.0f) return 0.0f;
            return (target - n->DistanceFromStart()) / n->DistanceToNext();
        }
        n = r;
    }
    // Reached at or beyond the end, and also for a NaN target, which fails every comparison. The
    // last node's index is not always the start of a segment; lookup sorts that out.
    index = static_cast<int>(spline.Nodes.size()) - 1;
    return 1.0f;
}

namespace {

struct Segment {
    SplineNode* a;
    SplineNode* b;
};

// Also rewrites `i` to the segment really used, which loft relies on afterwards. With four nodes,
// index 3 on an open spline becomes 2, the segment from 2 to 3; on a loop it stays 3, the segment
// from 3 back to 0. An open spline needs at least two nodes.
Segment lookup(SplineFormer& spline, int& i) {
    const int count = static_cast<int>(spline.Nodes.size());
    i = std::clamp(i, 0, count - 1);
    if (i < count - 1)
        return {spline.Nodes[static_cast<size_t>(i)].get(), spline.Nodes[static_cast<size_t>(i) + 1].get()};
    if (spline.Loop) return {spline.Nodes.back().get(), spline.Nodes.front().get()};
    i = count - 2;
    return {spline.Nodes[static_cast<size_t>(count - 2)].get(), spline.Nodes.back().get()};
}

// The curve is evaluated relative to `a`, whose position is added back at the end.
Vector3 curvePoint(const SplineNode& a, const SplineNode& b, float t) {
    return a.LocalPosition() + Ext::Bezier(Vector3::zero(), a.RightP() - a.LocalPosition(),
                                           b.LeftP() - a.LocalPosition(), b.LocalPosition() - a.LocalPosition(), t);
}

}  // namespace

std::vector<Vector3> splinePoints(SplineFormer& spline, int count) {
    std::vector<Vector3> points(static_cast<size_t>(count));
    if (count == 0) return points;
    // For a count of 1 this divides by zero: infinity times 0 gives NaN, nodeT falls through to
    // its end case, and the single point is the end of the spline.
    const float step = 1.0f / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i) {
        int index = 0;
        const float t = nodeT(spline, step * static_cast<float>(i), index);
        const Segment s = lookup(spline, index);
        // The curve is in the spline's local space; the points handed out are in world space.
        points[static_cast<size_t>(i)] = spline.transform().transformPoint(curvePoint(*s.a, *s.b, t));
    }
    return points;
}

// Tests every vertex of `a` against every vertex of `b`, in this order. Later pairs see what
// earlier ones changed, so swapping the loops can change the result.
void weldAndSmooth(const SplineFormer::LoftingGroup& group, ManagedMesh& a, ManagedMesh& b) {
    const float threshold = group.WeldingDistance * group.WeldingDistance;
    std::vector<Vector3>& pa = *a.vertices;
    std::vector<Vector3>& pb = *b.vertices;
    std::vector<Vector3>& na = *a.normals;
    std::vector<Vector3>& nb = *b.normals;
    for (size_t i = 0; i < pa.size(); ++i)
        for (size_t j = 0; j < pb.size(); ++j) {
            // A pair exactly at the welding distance is left alone, and a distance of 0 matches
            // nothing.
            if (!((pa[i] - pb[j]).sqrMagnitude() < threshold)) continue;
            // Only `b` moves. The moved vertex is compared with the rest of `a` from its new
            // place, so it can be pulled on again.
            if (group.Weld) pb[j] = pa[i];
            // Normals at a right angle or wider apart are not blended, which keeps hard edges
            // hard.
            if (group.SmoothNormals && Vector3::dot(na[i], nb[j]) > 0.0f) {
                const Vector3 s = Vector3::slerp(na[i], nb[j], 0.5f);
                na[i] = s;
                nb[j] = s;
            }
        }
}

Loft loft(SplineFormer& spline, const SplineFormer::LoftingGroup& group, bool flipNext, Vector3 loftDirection) {
    Loft result;
    bool flip = flipNext;
    const Vector3 L = loftDirection.normalized();
    const int copies = group.ActiveSegmentsNumber;
    // A fraction of the spline's length, not a distance: an interval of 1 with 8 copies gives
    // 0.125, so copy 3 covers 0.375 to 0.5 when StartPosition is 0.
    const float segLen = group.IntervalLength() / static_cast<float>(copies);
    const int count = static_cast<int>(spline.Nodes.size());
    result.copies.resize(static_cast<size_t>(copies));
    for (int b = 0; b < copies; ++b) {
        ManagedMesh& out = result.copies[static_cast<size_t>(b)];
        const ManagedMesh* src = group.mSegmentMesh.get();
        // With a single copy both conditions hold, and the end piece wins.
        if (b == 0 && group.mStartPiece) src = group.mStartPiece.get();
        if (b == copies - 1 && group.mEndPiece) src = group.mEndPiece.get();
        const Vector3 c = Vector3::project(src->bounds.center, L);
        const Vector3 e = Ext::Mul(src->bounds.extents, L);
        // The low end of the mesh's bounds along L; each vertex is measured from here, and `span`
        // is the full length of the bounds.
        const Vector3 origin = c - e;
        const float span = (e * 2.0f).magnitude();
        // Fixed for the whole copy: `flip` may change while its vertices are processed, but its
        // level parts keep one roll.
        const bool flip0 = spline.RollerCoasterFix ? flip : false;
        const size_t n = static_cast<size_t>(src->vertexCount);
        std::vector<Vector3> positions(n), normals(n);
        std::vector<Vector4> tangents(n);
        for (size_t k = 0; k < n; ++k) {
            const Vector3 rel = (*src->vertices)[k] - origin;
            const Vector3 along = Vector3::project(rel, L);
            const Vector3 across = rel - along;
            // A mesh that is flat along L has no span, so all its vertices sit at the copy's
            // start.
            const float u = span != 0.0f ? kb::math::clamp01(along.magnitude() / span) : 0.0f;
            const float fullT = segLen * u + (segLen * static_cast<float>(b) + group.StartPosition);
            int i = 0;
            const float t = nodeT(spline, fullT, i);
            const Segment s = lookup(spline, i);
            const SplineNode& A = *s.a;
            const SplineNode& B = *s.b;
            const Vector3 chord = B.LocalPosition() - A.LocalPosition();
            Vector3 U = Vector3::up();
            float D = 0.0f;
            if (spline.RollerCoasterFix && i >= 1 && b >= 1) {
                // On a climb or drop, up can become parallel to the direction, which leaves
                // lookRotation without a clear sideways axis, so a horizontal vector replaces it.
                // D corrects the roll by how far L points sideways: 90 degrees for L along x, none
                // for L along z. The flip set here turns level parts of later copies by 180
                // degrees.
                if (Vector3::dot(Vector3::up(), chord) > 0.5f) {
                    U = Vector3::left();
                    D = -90.0f * std::fabs(Vector3::dot(L, Vector3::left()));
                    flip = true;
                } else if (Vector3::dot(Vector3::up(), chord) < -0.5f) {
                    U = Vector3::right();
                    D = 90.0f * std::fabs(Vector3::dot(L, Vector3::left()));
                    flip = false;
                } else {
                    D = flip0 ? 180.0f : 0.0f;
                }
            }
            const float roll = D + spline.LoftAngle + kb::math::lerp(A.AdditionalLoftAngle, B.AdditionalLoftAngle, t);
            Vector3 dir = chord.normalized();
            // On an open spline the first and last segments follow the straight chord, and only
            // inner ones blend the node directions. With five nodes, segments 1 and 2 blend while
            // 0 and 3 do not.
            if (spline.Loop || (i >= 1 && i + 2 < count)) {
                const float sp = spline.QuadraticSmooth ? t * t : t;
                dir = Vector3::slerp((A.RightP() - A.LocalPosition()).normalized(),
                                     (B.RightP() - B.LocalPosition()).normalized(), sp);
            }
            // R turns the mesh from its loft axis to the curve's direction; Q then rolls it about
            // that direction, so it must be applied second.
            const Quaternion R = Quaternion::lookRotation(dir, U) * Quaternion::inverse(Quaternion::lookRotation(L, U));
            const Quaternion Q = Quaternion::angleAxis(roll, dir);
            const Vector3 offset = Ext::Mul(across, spline.SegmentScale);
            positions[k] = A.LocalPosition() + Q * (R * offset) +
                           Ext::Bezier(Vector3::zero(), A.RightP() - A.LocalPosition(), B.LeftP() - A.LocalPosition(),
                                       B.LocalPosition() - A.LocalPosition(), t);
            if (group.ProcessOriginNormals) {
                // A source with fewer normals than vertices gets zero vectors for the rest.
                const Vector3 sn = k < src->normals->size() ? (*src->normals)[k] : Vector3::zero();
                normals[k] = (Q * R) * sn;
            }
            if (group.ProcessOriginTangents) {
                const Vector4 st = k < src->tangents->size() ? (*src->tangents)[k] : Vector4{};
                tangents[k] = Vector4((Q * R) * st.xyz(), 0.0f);
            }
        }
        out.vertices = std::make_shared<std::vector<Vector3>>(std::move(positions));
        out.normals = std::make_shared<std::vector<Vector3>>(std::move(normals));
        out.tangents = std::make_shared<std::vector<Vector4>>(std::move(tangents));
        // Triangles and uv are shared with the source mesh, unlike the fresh arrays above, so
        // nothing may write to them through a copy.
        out.triangles = src->triangles;
        out.uv = src->uv;
    }
    // A separate pass, because on a loop copy 0 is joined to the last copy, which must exist by
    // then. That closing seam comes first, and each copy's normals are recalculated just before
    // its own turn; both orders affect the result.
    for (size_t i = 0; i < result.copies.size(); ++i) {
        if (group.RecalculateNormals) result.copies[i].RecalculateNormals();
        if (group.SmoothNormals || group.Weld) {
            if (i >= 1)
                weldAndSmooth(group, result.copies[i - 1], result.copies[i]);
            else if (spline.Loop)
                weldAndSmooth(group, result.copies.back(), result.copies[0]);
        }
    }
    std::vector<std::shared_ptr<ManagedMesh>> shared;
    for (auto& c : result.copies) shared.push_back(std::make_shared<ManagedMesh>(c));
    result.combined = ManagedMesh::Combine(shared);
    result.flipNext = flip;
    return result;
}

Path waypoints(SplineFormer& spline, const WaypointsModule& settings) {
    Path path;
    // At least two points, so the last one on an open path has a predecessor to take its direction
    // from.
    const int count = std::clamp(settings.WaypointsNumber, 2, 100);
    path.loop = spline.Loop || settings.Loop;
    // On a loop the final sample falls on the first, so one extra is taken and dropped: for 4
    // waypoints, samples at 0, 0.25, 0.5, 0.75 and 1, without the last.
    std::vector<Vector3> points = splinePoints(spline, path.loop ? count + 1 : count);
    if (path.loop) points.pop_back();
    const size_t n = points.size();
    std::vector<Vector3> shifted(n);
    for (size_t i = 0; i < n; ++i) {
        const bool hasNext = i + 1 < n || path.loop;
        const Vector3 direction = hasNext ? points[(i + 1) % n] - points[i] : points[i] - points[i - 1];
        // The shift is applied in the frame of the path's direction, so a sideways shift stays
        // sideways through bends.
        shifted[i] = points[i] + Quaternion::lookRotation(direction, Vector3::up()) * settings.Shift;
    }
    path.positions = shifted;
    float length = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        path.distances.push_back(length);
        // Measured between the shifted points. Four looped points 10 apart get distances 0, 10, 20
        // and 30 and a path length of 40, as the closing leg counts only in the total; on an open
        // path the length is 30.
        if (i + 1 < n || path.loop) length += Vector3::distance(shifted[i], shifted[(i + 1) % n]);
    }
    path.pathLength = length;
    return path;
}

}  // namespace reference
