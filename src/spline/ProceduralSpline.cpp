/*
 * Keeps a spline's node list at a requested length, places the nodes along a curve, and separately
 * swings the loft angle over time. Both components look up the SplineFormer on their own object,
 * do nothing if there is none, and change its data before calling InvalidateMesh.
 */
#include "spline/ProceduralSpline.h"

#include <cmath>
#include <vector>

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"

void ProceduralSpline::describe(kb::TypeBuilder<ProceduralSpline>& t) {
    t.field("_nodesNumber", &ProceduralSpline::_nodesNumber)
        .field("_step", &ProceduralSpline::_step)
        .field("_scale", &ProceduralSpline::_scale);
}

void ProceduralSpline::onFirstFrame() { UpdateNodes(); }

void ProceduralSpline::onFieldEdited(std::string_view) {
    // Edits outside play are ignored, so they neither create nor destroy node objects.
    if (world().isPlaying()) UpdateNodes();
}

void ProceduralSpline::UpdateNodes() {
    if (!_sf) _sf = gameObject().getComponent<SplineFormer>();
    SplineFormer* sf = _sf.get();
    if (!sf) return;

    // The surplus nodes, taken first so that the list can change under the loop.
    const size_t keep = _nodesNumber > 0 ? static_cast<size_t>(_nodesNumber) : 0;
    if (sf->Nodes.size() > keep) {
        const std::vector<kb::Handle<SplineNode>> surplus(sf->Nodes.begin() + static_cast<std::ptrdiff_t>(keep),
                                                          sf->Nodes.end());
        for (const auto& h : surplus) {
            SplineNode* node = h.get();
            // The node leaves the spline's list before its object is destroyed.
            sf->RemoveNodeImmediately(node);
            if (node) world().destroy(node->gameObject());
        }
    }
    while (sf->Nodes.size() < keep) sf->AddNodeImmediately(nullptr);

    for (size_t k = 0; k < sf->Nodes.size(); ++k) {
        SplineNode* node = sf->Nodes[k].get();
        if (!node) continue;
        // With the default step 0.25 and scale 5, node 2 gets a = 1.571 and lands at about (5, 0,
        // 7.85).
        const float a = static_cast<float>(k) * kb::math::Pi * _step;
        node->transform().setPosition({_scale * std::sin(a), 0.0f, _scale * a});
    }
    sf->InvalidateMesh();
}

void Randomizer::onFirstFrame() { splineFormer = gameObject().getComponent<SplineFormer>(); }

void Randomizer::onFrame() {
    SplineFormer* sf = splineFormer.get();
    if (!sf) return;
    // The angle stays within -180 to 180 degrees and repeats about every 6.28 seconds.
    sf->LoftAngle = std::sin(world().time().timeSinceLevelLoad()) * 180.0f;
    sf->InvalidateMesh();
}
