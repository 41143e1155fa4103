// The editor guides of a spline node: its sphere, coloured from red (first) to blue (last), and its tangents.
#include "platform/GameObject.h"
#include "platform/render/Guides.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

void SplineNode::onGuidePass() {
    const ::SplineFormer* spline = SplineFormer.get();
    if (!spline || !spline->VisualOptions) return;
    // The last node of a closed spline sits on the first.
    if (spline->Loop && spline->EndNode() == this) return;
    const auto& options = *spline->VisualOptions;

    const size_t count = spline->Nodes.size();
    const float t = count > 1 ? static_cast<float>(Number()) / static_cast<float>(count - 1) : 0.0f;
    kb::Guides::setColor(kb::Color::lerp(kb::Color::red(), kb::Color::blue(), t));
    const kb::Vector3 position = transform().position();
    kb::Guides::sphere(position, options.NodeSize);

    const kb::Transform& space = spline->transform();
    const kb::Vector3 right = space.transformPoint(RightP());
    const kb::Vector3 left = space.transformPoint(LeftP());
    if (options.ShowTangents) {
        kb::Guides::line(position, right);
        kb::Guides::line(position, left);
    }
    if (options.ShowTangentNodes) {
        kb::Guides::setColor(TangentGuidesMode == SplineTangentGuidesMode::Auto ? kb::Color::yellow()
                                                                                : kb::Color::red());
        kb::Guides::sphere(right, options.NodeSize * 0.5f);
        kb::Guides::sphere(left, options.NodeSize * 0.5f);
    }
}
