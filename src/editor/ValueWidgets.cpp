/*
 * Draws a value tree as Dear ImGui widgets and reports the leaf that changed. node() calls itself
 * for arrays and objects, adding a key or index to `path` on the way down and removing it on the
 * way back, so `path` names the current leaf when an edit is made. The widgets work on copies and
 * `v` stays as it was, so applying the edit is up to the caller.
 */
#include "editor/ValueWidgets.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace kb::editor {
namespace {

// Two to four numbers, as in [1, 2, 3], fit on one row of drag boxes. A single number, five
// numbers or a mixed array are shown as a tree.
bool smallVector(const Value& v) {
    if (!v.isArray() || v.size() < 2 || v.size() > 4) return false;
    for (const Value& e : v.asArray())
        if (!e.isNumber()) return false;
    return true;
}

std::string summary(const Value& v) {
    if (v.isArray()) return std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
    if (v.isObject()) {
        if (const Value* r = v.find("ref"); r && r->isString()) return "-> " + r->asString();
        if (const Value* a = v.find("asset"); a && a->isString())
            return a->asString().empty() ? std::string("(made while editing)") : a->asString();
    }
    return {};
}

}  // namespace

std::optional<FieldEdit> ValueUi::draw(const char* label, const Value& v, bool editable) {
    ValuePath path;
    std::optional<FieldEdit> edit;
    // BeginDisabled and EndDisabled have to stay paired, so both test the same flag.
    if (!editable) ImGui::BeginDisabled();
    node(label, v, path, edit);
    if (!editable) ImGui::EndDisabled();
    return edit;
}

void ValueUi::node(const char* label, const Value& v, ValuePath& path, std::optional<FieldEdit>& edit) {
    switch (v.kind()) {
        case Value::Kind::Null: ImGui::LabelText(label, "none"); break;
        case Value::Kind::Bool: {
            bool b = v.asBool();
            if (ImGui::Checkbox(label, &b)) edit = FieldEdit{path, Value(b)};
            break;
        }
        case Value::Kind::Number: {
            const ImGuiID id = ImGui::GetID(label);
            // While a number is dragged the widget continues from `heldValue_`, not from the
            // field. If an integer field keeps 3 when given 3.4, the next frame still starts at
            // 3.4 and can reach 4.
            double d = id == heldId_ ? heldValue_ : v.asNumber();
            // The drag speed grows with the value: 1000 moves by 5 per pixel, while 0 still moves
            // by 0.01.
            const double speed = std::max(std::fabs(v.asNumber()) * 0.005, 0.01);
            const bool changed =
                ImGui::DragScalar(label, ImGuiDataType_Double, &d, static_cast<float>(speed), nullptr, nullptr, "%.6g");
            if (ImGui::IsItemActive()) {
                heldId_ = id;
                heldValue_ = d;
            } else if (heldId_ == id) {
                // Released, so the next drag starts from the field's own value.
                heldId_ = 0;
            }
            if (changed && std::isfinite(d)) edit = FieldEdit{path, Value(d)};
            break;
        }
        case Value::Kind::String: {
            char buf[512];
            std::snprintf(buf, sizeof buf, "%s", v.asString().c_str());
            // The edit is reported on Enter, not on each keystroke. Refilling `buf` every frame
            // does not disturb the typing, as ImGui keeps its own text while the box is active.
            if (ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
                edit = FieldEdit{path, Value(std::string(buf))};
            break;
        }
        case Value::Kind::Array: {
            if (smallVector(v)) {
                double values[4];
                for (size_t i = 0; i < v.size(); ++i) values[i] = v.asArray()[i].asNumber();
                double before[4];
                std::memcpy(before, values, sizeof values);
                if (ImGui::DragScalarN(label, ImGuiDataType_Double, values, static_cast<int>(v.size()), 0.05f, nullptr,
                                       nullptr, "%.4g"))
                    for (size_t i = 0; i < v.size(); ++i)
                        if (values[i] != before[i] && std::isfinite(values[i])) {
                            path.emplace_back(i);
                            edit = FieldEdit{path, Value(values[i])};
                            path.pop_back();
                            break;
                        }
                break;
            }
            const std::string head = std::string(label) + "  (" + summary(v) + ")";
            if (ImGui::TreeNode(label, "%s", head.c_str())) {
                for (size_t i = 0; i < v.size(); ++i) {
                    path.emplace_back(i);
                    const std::string item = "[" + std::to_string(i) + "]";
                    ImGui::PushID(static_cast<int>(i));
                    node(item.c_str(), v.asArray()[i], path, edit);
                    ImGui::PopID();
                    path.pop_back();
                }
                ImGui::TreePop();
            }
            break;
        }
        case Value::Kind::Object: {
            const std::string s = summary(v);
            // A reference or asset whose text is not a string has an empty summary and falls
            // through to the tree below.
            if (!s.empty() && (v.has("ref") || v.has("asset"))) {
                ImGui::LabelText(label, "%s", s.c_str());
                break;
            }
            // Children are visited only while the tree node is open, and TreePop belongs to that
            // case alone.
            if (ImGui::TreeNode(label)) {
                for (const auto& [key, e] : v.members()) {
                    path.emplace_back(key);
                    node(key.c_str(), e, path, edit);
                    path.pop_back();
                }
                ImGui::TreePop();
            }
            break;
        }
    }
}

}  // namespace kb::editor
