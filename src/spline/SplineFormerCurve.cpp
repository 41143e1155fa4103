// SplineFormer: the one place where the curve is filled from the nodes.
#include <cstring>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"

namespace {

// Bitwise, so that a NaN left in place counts as no change and -0 against 0 as one.
template <class T>
bool assignIfDifferent(T& kept, const T& now) {
    if (std::memcmp(&kept, &now, sizeof(T)) == 0) return false;
    kept = now;
    return true;
}

}  // namespace

const Curve& SplineFormer::ReadCurve() {
    Curve& c = _curve;
    bool changed = false;

    // The length table: the walk along right neighbours from the start node, as GetNodeT's rule takes it (a
    // node not prepared yet is prepared on the way, as the walk would).
    size_t step = 0;
    WalkFromStart([&](SplineNode& n) {
        const SplineNode* r = n.RightNeighbor();
        if (!r) return false;
        const Curve::Step s{r->DistanceFromStart(), n.DistanceFromStart(), n.DistanceToNext(), n.Number()};
        if (step < c.steps.size())
            changed |= assignIfDifferent(c.steps[step], s);
        else {
            c.steps.push_back(s);
            changed = true;
        }
        ++step;
        return true;
    });
    if (step != c.steps.size()) {
        c.steps.resize(step);
        changed = true;
    }
    c.indexSteps();

    // The nodes by list index, after the walk (which may have prepared some); an empty entry reads as a node at
    // the origin.
    if (c.nodes.size() != Nodes.size()) {
        c.nodes.resize(Nodes.size());
        changed = true;
    }
    for (size_t i = 0; i < Nodes.size(); ++i) {
        CurveNode node;
        if (const SplineNode* n = Nodes[i].get())
            node = {n->LocalPosition(), n->LeftP(), n->RightP(), n->AdditionalLoftAngle, n->LoftWidthScale};
        changed |= assignIfDifferent(c.nodes[i], node);
    }
    changed |= assignIfDifferent(c.loop, Loop);
    changed |= assignIfDifferent(c.length, _splineLength);
    changed |= assignIfDifferent(c.toWorld, transform().localToWorldMatrix());
    if (changed) ++c.version;
    return c;
}
