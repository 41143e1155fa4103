#pragma once
// What the inspector shows of a node: its registered fields, with the tangent coefficients that apply. An
// automatic node's tangents follow its spline's Coefficient, so its own LeftPCoefficient / RightPCoefficient
// (kept for when it turns manual) are shown as the spline's value, read-only, marked "(Auto)". Its own tangents
// (LeftTangent, RightTangent) are shown only for the handle types that use them (Aligned, Free).
#include <vector>

#include "engine/editor/FieldEditing.h"
#include "platform/World.h"
#include "spline/SplineNode.h"

namespace kb::editor {

std::vector<InspectedField> nodeFields(World& world, const SplineNode& node);

}  // namespace kb::editor
