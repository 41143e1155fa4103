// The editor guides of a spline node: its sphere, coloured from red (first) to blue (last), and its tangents.
#include "platform/GameObject.h"
#include "platform/render/Guides.h"
#include "spline/NodeOwner.h"
#include "spline/SplineNode.h"

void SplineNode::onGuidePass() {
    const NodeOwner* spline = owner();
    if (!spline) return;
    const NodeOwner::GuideSettings options = spline->Guides();
    if (!options.shown) return;
    // The last node of a closed spline sits on the first.
    if (spline->Tangents().loop && spline->EndNode() == this) return;

    const int count = spline->NodeCount();
    const float t = count > 1 ? static_cast<float>(Number()) / static_cast<float>(count - 1) : 0.0f;
    kb::Guides::setColor(kb::Color::lerp(kb::Color::red(), kb::Color::blue(), t));
    const kb::Vector3 position = transform().position();
    kb::Guides::sphere(position, options.nodeSize);

    const kb::Transform& space = spline->Space();
    const kb::Vector3 right = space.transformPoint(RightP());
    const kb::Vector3 left = space.transformPoint(LeftP());
    if (options.showTangents) {
        kb::Guides::line(position, right);
        kb::Guides::line(position, left);
    }
    if (options.showTangentNodes) {
        kb::Guides::setColor(TangentGuidesMode == SplineTangentGuidesMode::Auto ? kb::Color::yellow()
                                                                                : kb::Color::red());
        kb::Guides::sphere(right, options.nodeSize * 0.5f);
        kb::Guides::sphere(left, options.nodeSize * 0.5f);
    }
}
