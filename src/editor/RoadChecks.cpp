/*
 * Turns each road's curve into a chain of straight pieces and looks along it for slopes too steep
 * to climb and for places where the chain meets itself at nearly the same height. The start is
 * tested with a ray against the colliders, the finish by its distance to sampled road points.
 * checkRoads gathers the problems road by road, then those of the start and the finish, and
 * describe turns the first of that list into a line, so the order of the checks decides which
 * problem is shown. slopeAround measures single nodes from the same sampling and reports nothing.
 */
#include "editor/RoadChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/SplineOperations.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

namespace kb::editor {
namespace {

// Slopes and crossings are judged on the straight pieces between samples, so a higher number
// follows the curve more closely. The crossing check compares pairs of pieces, so its cost grows
// with the square of this number.
constexpr int kSamplesPerSegment = 16;

// Rounds to a whole number without a unit, so it serves for percentages too: 65.4 gives "65".
std::string metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    return buf;
}

// Where two segments of the ground plan (x, z) cross, as the fractions along each; false when they do not.
bool crossing(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float& s, float& t) {
    // Solves a + r * s = c + q * t in the plan, where r and q are the two pieces as vectors. For
    // (0,0)-(2,2) and (0,2)-(2,0), den is -8 and both numerators are -4, so s = t = 0.5 and they
    // cross in the middle.
    const float rx = b.x - a.x, rz = b.z - a.z, qx = d.x - c.x, qz = d.z - c.z;
    const float den = rx * qz - rz * qx;
    // Parallel pieces have no single crossing point and would divide by zero, so they count as not
    // crossing, even when one lies on the other.
    if (std::fabs(den) < 1e-9f) return false;
    const float wx = c.x - a.x, wz = c.z - a.z;
    s = (wx * qz - wz * qx) / den;
    t = (wx * rz - wz * rx) / den;
    // The ends count as part of a piece, so two pieces that only touch do cross. Callers must
    // therefore leave out neighbours, which share a point.
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

// Rise over run of the piece from p[i] to p[i + 1] (99 for a vertical one).
float gradeAt(const std::vector<Vector3>& p, size_t i) {
    const float run = std::hypot(p[i + 1].x - p[i].x, p[i + 1].z - p[i].z);
    const float rise = std::fabs(p[i + 1].y - p[i].y);
    // Between close samples a tiny rise over a tiny run would read as a steep grade, so rises
    // under 5 cm count as flat.
    if (rise < 0.05f) return 0.0f;
    return run > 1e-4f ? rise / run : 99.0f;
}

// Expects points without repeats in a row. With the default limits a stretch peaking at 0.7 is
// reported as 70 %, while one that reaches 4.0 or more anywhere is passed over whole, its gentler
// entry and exit included.
void checkSlopes(const SplineFormer& road, const std::vector<Vector3>& p, const RoadCheckLimits& limits,
                 std::vector<RoadProblem>& out) {
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (gradeAt(p, i) <= limits.maxGrade) continue;
        // One report per steep stretch, at its steepest; a stretch that turns past upright is a loop, driven
        // on the speed it is entered with, not climbed.
        const size_t start = i;
        float steepest = 0.0f;
        // Stops on the first piece that is within the limit again. The outer loop's ++i then steps
        // over that piece, which loses nothing as it is known not to be steep.
        for (; i + 1 < p.size() && gradeAt(p, i) > limits.maxGrade; ++i) steepest = std::max(steepest, gradeAt(p, i));
        if (steepest >= limits.loopGrade) continue;
        out.push_back({road.gameObject().name(),
                       "a slope of " + metres(steepest * 100.0f) + " % is steeper than a car can climb (" +
                           metres(limits.maxGrade * 100.0f) + " %)",
                       p[start]});
    }
}

void checkCrossings(const SplineFormer& road, const std::vector<Vector3>& p, const RoadCheckLimits& limits,
                    std::vector<RoadProblem>& out) {
    // Starting j at i + 2 leaves out the next piece, which always touches this one at their shared
    // point. This relies on the caller having dropped repeated points: a piece of no length in
    // between would make its two neighbours look like a crossing.
    const size_t n = p.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 2; j + 1 < n; ++j) {
            if (road.Loop && i == 0 && j + 2 == n) continue;  // a loop's last segment meets its first
            const Vector3 &a = p[i], &b = p[i + 1], &c = p[j], &d = p[j + 1];
            // A cheap test first: pieces whose plan rectangles do not overlap cannot cross, which
            // spares the exact calculation for distant pairs.
            if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
                std::max(a.z, b.z) < std::min(c.z, d.z) || std::max(c.z, d.z) < std::min(a.z, b.z))
                continue;
            float s = 0, t = 0;
            if (!crossing(a, b, c, d, s, t)) continue;
            // The same spot in the plan, once on each piece, so that the heights can be compared.
            // At heights 5 and 1 the gap is 4, which passes as a bridge under the default
            // clearance of 3.
            const Vector3 here = a + (b - a) * s, there = c + (d - c) * t;
            if (std::fabs(here.y - there.y) >= limits.clearance) continue;
            out.push_back({road.gameObject().name(), "the road crosses itself on one level", here});
        }
}

// Inactive objects are passed over, so a switched-off start or finish counts as absent. With
// several of one id, the first one visited wins.
GameObject* objectById(World& world, const std::string& id) {
    GameObject* out = nullptr;
    world.forEachObject([&](GameObject& g) {
        if (!out && g.id() == id && g.activeInHierarchy()) out = &g;
    });
    return out;
}

// The road (a spline with lofting groups) whose collider is right under a point, if any.
SplineFormer* roadUnder(World& world, const Vector3& p, float height) {
    PhysicsWorld* physics = world.service<PhysicsWorld>();
    if (!physics) return nullptr;
    // The ray begins half a metre above the point, so a start sunk slightly into the road still
    // finds it, and the extra 0.5 of length makes it end exactly `height` below the point. Only
    // the hit the raycast returns is looked at: if that belongs to something other than a road, no
    // road is found.
    const std::optional<RaycastHit> hit = physics->raycast(p + Vector3::up() * 0.5f, Vector3::down(), height + 0.5f);
    if (!hit || !hit->gameObject) return nullptr;
    SplineFormer* road = hit->gameObject->getComponentInParent<SplineFormer>();
    return road && road->LoftingGroups && !road->LoftingGroups->empty() ? road : nullptr;
}

std::string place(const Vector3& p) { return "(" + metres(p.x) + ", " + metres(p.y) + ", " + metres(p.z) + ")"; }

}  // namespace

// Reports one problem at most. A scene without a start gives none, and a start off the road ends
// the check before the finish is looked at.
std::vector<RoadProblem> checkStartAndFinish(World& world, const RoadCheckLimits& limits) {
    std::vector<RoadProblem> out;
    GameObject* start = objectById(world, "StartPoint");
    if (!start) return out;
    const Vector3 s = start->transform().position();
    if (!roadUnder(world, s, limits.startHeight)) {
        out.push_back({"", "the start is not on a road (the car would drop beside it)", s});
        return out;
    }
    GameObject* finish = objectById(world, "Finish");
    if (!finish) return out;
    // A level's course may run over several roads (a ramp, a bridge of its own): any road leads there.
    const Vector3 f = finish->transform().position();
    // Negative means that no road point has been measured yet, so the first one is taken whatever
    // its distance.
    float nearest = -1.0f;
    for (SplineFormer* s : world.findAll<SplineFormer>()) {
        if (!s->LoftingGroups || s->LoftingGroups->empty() || !s->isActiveAndEnabled()) continue;
        for (const CurvePoint& c : curvePoints(*s, kSamplesPerSegment)) {
            // The larger of the sideways and the vertical distance, so both must be within
            // finishReach: a point 9 m away in the plan and 12 m higher counts as 12. Distances go
            // to the sampled points, not to the lines between them.
            const float d = std::max(std::hypot(c.position.x - f.x, c.position.z - f.z), std::fabs(c.position.y - f.y));
            if (nearest < 0.0f || d < nearest) nearest = d;
        }
    }
    if (nearest < 0.0f || nearest > limits.finishReach)
        out.push_back(
            {"", "the finish is " + metres(nearest) + " m off the road: a car cannot reach it along a road", f});
    return out;
}

// A node without a spline gives zeros. The direction comes from the node's two handles. When these
// practically coincide, it comes from the line to the next node or, failing that, from the
// previous one.
NodeSlope slopeAround(SplineNode& node) {
    NodeSlope out;
    SplineFormer* sf = node.SplineFormer.get();
    if (!sf) return out;
    const Transform& space = sf->transform();
    Vector3 along = space.transformDirection(node.RightP() - node.LeftP());
    if (SplineNode* next = node.RightNeighbor(); !(along.sqrMagnitude() > 1e-10f) && next)
        along = next->transform().position() - node.transform().position();
    else if (SplineNode* prev = node.LeftNeighbor(); !(along.sqrMagnitude() > 1e-10f) && prev)
        along = node.transform().position() - prev->transform().position();
    const float run = std::hypot(along.x, along.z);
    // Keeps its sign, unlike `steepest`: a direction of (3, 0.3, 4) has a run of 5 and gives 6 %,
    // and the same road drawn the other way gives -6 %. A vertical or missing direction gives 0
    // instead of a division by zero.
    out.here = run > 1e-6f ? along.y / run * 100.0f : 0.0f;
    const int k = sf->IndexOfNode(&node);
    std::vector<Vector3> p;
    for (const CurvePoint& c : curvePoints(*sf, kSamplesPerSegment)) {
        // Segment k begins at node k, so k - 1 and k are the ones that meet there. For the first
        // node k - 1 is -1, which leaves only the segment after it.
        if (c.segment != k - 1 && c.segment != k) continue;
        if (p.empty() || c.position != p.back()) p.push_back(c.position);
    }
    // Every piece counts here, however little it rises (the checks' grade leaves out rises under 5 cm).
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (const float run = std::hypot(p[i + 1].x - p[i].x, p[i + 1].z - p[i].z); run > 0.01f)
            out.steepest = std::max(out.steepest, std::fabs(p[i + 1].y - p[i].y) / run * 100.0f);
    return out;
}

// Repeats of the same point in a row are dropped before the checks, since checkCrossings tells
// neighbours apart by their index alone.
std::vector<RoadProblem> checkRoad(const SplineFormer& road, const RoadCheckLimits& limits) {
    std::vector<RoadProblem> out;
    std::vector<Vector3> points;
    for (const CurvePoint& c : curvePoints(road, kSamplesPerSegment))
        if (points.empty() || c.position != points.back()) points.push_back(c.position);
    checkSlopes(road, points, limits, out);
    checkCrossings(road, points, limits, out);
    return out;
}

// Splines without lofting groups, and those that are inactive or disabled, are not roads here and
// are skipped.
std::vector<RoadProblem> checkRoads(World& world, const RoadCheckLimits& limits) {
    std::vector<RoadProblem> out;
    for (SplineFormer* s : world.findAll<SplineFormer>()) {
        if (!s->LoftingGroups || s->LoftingGroups->empty() || !s->isActiveAndEnabled()) continue;
        for (RoadProblem& p : checkRoad(*s, limits)) out.push_back(std::move(p));
    }
    for (RoadProblem& p : checkStartAndFinish(world, limits)) out.push_back(std::move(p));
    return out;
}

// Gives an empty string when there are no problems. With three, the line shows the first and ends
// in "(and 2 more)".
std::string describe(const std::vector<RoadProblem>& problems) {
    if (problems.empty()) return {};
    const RoadProblem& p = problems.front();
    std::string line = (p.road.empty() ? "" : "road \"" + p.road + "\": ") + p.what + " at " + place(p.at);
    if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more)";
    return line;
}

}  // namespace kb::editor
