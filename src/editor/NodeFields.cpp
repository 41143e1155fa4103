/*
 * Works on the list that inspectFields returns, dropping or rewriting entries there, so the node's
 * stored values stay as they are.
 */
#include "editor/NodeFields.h"

#include <algorithm>

#include "spline/SplineFormer.h"

namespace kb::editor {

std::vector<InspectedField> nodeFields(World& world, const SplineNode& node) {
    std::vector<InspectedField> fields = inspectFields(world, node);
    // The node's own tangents matter only to the types that use them.
    if (!node.OwnTangents())
        fields.erase(
            std::remove_if(fields.begin(), fields.end(),
                           [](const InspectedField& f) { return f.name == "LeftTangent" || f.name == "RightTangent"; }),
            fields.end());
    const SplineFormer* spline = node.SplineFormer.get();
    // Without a spline there is no shared Coefficient to show, so even an automatic node keeps its
    // own values in the list.
    if (!spline || node.TangentGuidesMode != SplineNode::SplineTangentGuidesMode::Auto) return fields;
    for (InspectedField& f : fields)
        if (f.name == "LeftPCoefficient" || f.name == "RightPCoefficient") {
            f.value = Value(static_cast<double>(spline->Coefficient));
            f.editable = false;
            // The name is changed last, after the comparison above has used it.
            f.name += " (Auto)";
        }
    return fields;
}

}  // namespace kb::editor
