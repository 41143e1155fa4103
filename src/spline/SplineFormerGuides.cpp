// The editor guides of a spline: links between its nodes, the sampled curve and the waypoint path.
#include <algorithm>
#include <vector>

#include "platform/GameObject.h"
#include "platform/render/Guides.h"
#include "spline/SplineFormer.h"
#include "spline/SplineInputCheck.h"

void SplineFormer::onGuidePass() {
    if (VisualOptions && VisualOptions->ShowNodeLinks) {
        kb::Guides::setColor(kb::Color::white());
        for (size_t i = 0; i + 1 < Nodes.size(); ++i) {
            const SplineNode* a = Nodes[i].get();
            const SplineNode* b = Nodes[i + 1].get();
            if (a && b) kb::Guides::line(a->transform().position(), b->transform().position());
        }
    }
    if (VisualOptions && VisualOptions->ShowSegmentsPath) {
        kb::Guides::setColor(kb::Color::red());
        DrawSegmentsPath();
    }
    kb::Guides::setColor(kb::Color::green());
    if (WaypointsModule) WaypointsModule->DrawGizmos();
}

void SplineFormer::DrawSegmentsPath() {
    // Fewer than two points make no line; evaluation needs two nodes (the repair supplies them before a rebuild).
    if (SegmentsNumber < 2 || Nodes.size() < 2) return;
    // A setting from a file may ask for any count; a path of more points than a mesh can hold copies shows no
    // more (a billion would take 12 GB each frame).
    const std::vector<kb::Vector3> points = GetSplinePoints(std::min(SegmentsNumber, kMaxSplineSegments));
    for (size_t i = 0; i + 1 < points.size(); ++i) kb::Guides::line(points[i], points[i + 1]);
}
