// What a scene file may not say of a spline, checked by every mode that loads one (the game, the editor, the
// exporter, the spline tools) before the spline is built: a road built from it would be wrong without a word.
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "platform/SceneValidation.h"
#include "spline/SplineInputCheck.h"
#include "spline/SplineNode.h"

namespace {

std::string refId(const kb::Value& ref) {
    const kb::Value* id = ref.isObject() ? ref.find("ref") : nullptr;
    return id && id->isString() ? id->asString() : std::string();
}

// A node twice in Nodes makes the road jump back to it; the path and the lap count are then wrong.
void checkNodesOnce(const kb::Value& nodes, kb::SceneRuleReport& report) {
    const std::string where = "the spline \"" + report.objectName() + "\": ";
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string id = refId(nodes.asArray()[i]);
        if (id.empty()) continue;
        const auto [it, fresh] = first.emplace(id, i);
        if (fresh) continue;
        const std::string at = "Nodes[" + std::to_string(i) + "]";
        report.error(at, where + at + " (node \"" + report.nameOf(id) + "\") is listed again: it is Nodes[" +
                             std::to_string(it->second) + "] already; a node may appear once");
    }
}

void checkSegments(const kb::Value& segments, kb::SceneRuleReport& report) {
    if (!segments.isNumber()) return;  // the field's reader refuses it
    const double n = segments.asNumber();
    const std::string where = "the spline \"" + report.objectName() + "\": SegmentsNumber ";
    const std::string count = n == static_cast<double>(static_cast<long long>(n)) && std::abs(n) < 1e15
                                  ? std::to_string(static_cast<long long>(n))
                                  : std::to_string(n);
    if (n < 0)
        report.warning("SegmentsNumber", where + count + " is below 0: each lofting group lofts one copy");
    else if (n > kMaxSplineSegments)
        report.warning("SegmentsNumber", where + count + " is above " + std::to_string(kMaxSplineSegments) +
                                             ": each lofting group lofts at most 65535 / (vertices of its segment "
                                             "mesh) copies");
}

void checkSplineFormer(const kb::Value& component, kb::SceneRuleReport& report) {
    if (const kb::Value* nodes = component.find("Nodes"); nodes && nodes->isArray()) checkNodesOnce(*nodes, report);
    if (const kb::Value* segments = component.find("SegmentsNumber")) checkSegments(*segments, report);
}

// A width of 0 or below folds the road's cross-section flat (its normals then divide by zero), and a huge one
// lofts a road of kilometres: the editor keeps a width within these bounds, so a file may not go past them.
void checkSplineNode(const kb::Value& component, kb::SceneRuleReport& report) {
    const kb::Value* width = component.find("LoftWidthScale");
    if (!width || !width->isNumber()) return;  // the field's reader refuses a width that is not a number
    const double w = width->asNumber();
    if (w >= SplineNode::kMinLoftWidthScale && w <= SplineNode::kMaxLoftWidthScale) return;
    std::ostringstream says;
    says << "the node \"" << report.objectName() << "\": LoftWidthScale " << w << " is outside "
         << SplineNode::kMinLoftWidthScale << " to " << SplineNode::kMaxLoftWidthScale;
    report.error("LoftWidthScale", says.str());
}

void registerSplineRules() {
    kb::addSceneRule("SplineFormer", checkSplineFormer);
    kb::addSceneRule("SplineNode", checkSplineNode);
}

}  // namespace
KB_REGISTER_SCENE_RULE(registerSplineRules)
