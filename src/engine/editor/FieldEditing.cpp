/*
 * Shows a component's fields as Value trees and puts single edited leaves back. Inspection writes
 * each visible field through its codec, with object names standing for references. An edit writes
 * the field to a tree, swaps one leaf in a copy and has SceneBuilder read the whole field again,
 * so the codec decides what fits. When it refuses, the earlier tree is read back.
 */
#include "engine/editor/FieldEditing.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/core/SceneBuilder.h"
#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace kb::editor {
namespace {

// One object with a "ref", "asset" or "template" member, at any depth, makes the whole field not
// plain, whatever that member holds. Scalars and empty containers are plain.
bool plainData(const Value& v) {
    if (v.isArray()) {
        for (const Value& e : v.asArray())
            if (!plainData(e)) return false;
        return true;
    }
    if (v.isObject()) {
        if (v.has("ref") || v.has("asset") || v.has("template")) return false;
        for (const auto& [k, e] : v.members())
            if (!plainData(e)) return false;
    }
    return true;
}

// Rebuilds the containers along the path and copies the rest; i is the depth reached. With path
// {"size", 1} and leaf 5, {"size": [2, 3]} becomes {"size": [2, 5]}. A missing member or index
// throws instead of being added.
Value replaced(const Value& v, const ValuePath& path, size_t i, const Value& leaf) {
    if (i == path.size()) return leaf;
    if (const auto* key = std::get_if<std::string>(&path[i])) {
        if (!v.isObject() || !v.has(*key)) throw std::out_of_range("no member \"" + *key + "\" in the value");
        Value::Members out;
        for (const auto& [k, e] : v.members()) out.emplace_back(k, k == *key ? replaced(e, path, i + 1, leaf) : e);
        return out;
    }
    const size_t index = std::get<size_t>(path[i]);
    if (!v.isArray() || index >= v.size())
        throw std::out_of_range("no element " + std::to_string(index) + " in the value");
    Value::Array out = v.asArray();
    out[index] = replaced(v.asArray()[index], path, i + 1, leaf);
    return out;
}

// References by the names of the objects they point at: what the inspector shows.
class DisplayWriter final : public FieldWriter {
public:
    explicit DisplayWriter(World& world) : assets_(world) {}
    std::string idOf(const GameObject& object) override { return object.name(); }
    std::string assetPath(const std::shared_ptr<void>& asset) override { return assets_.assetPath(asset); }
    std::string templatePath(const TemplatePtr& t) override { return assets_.templatePath(t); }

private:
    SceneFieldWriter assets_;
};

}  // namespace

std::vector<InspectedField> inspectFields(World& world, const Component& c) {
    DisplayWriter writer(world);
    std::vector<InspectedField> out;
    for (const FieldInfo& f : c.type().fields) {
        if (f.hidden) continue;
        Value v = f.write(c, writer);
        // Tested before the move on the next line takes v's contents.
        const bool editable = plainData(v);
        out.push_back({f.name, std::move(v), editable});
    }
    return out;
}

Value replacedAt(const Value& tree, const ValuePath& path, const Value& leaf) { return replaced(tree, path, 0, leaf); }

void editField(World& world, Component& c, std::string_view field, const ValuePath& path, const Value& leaf) {
    const FieldInfo* f = c.type().field(field);
    const std::string name(field);
    if (!f || f->hidden) throw std::invalid_argument(c.type().name + " has no field \"" + name + "\" to edit");
    SceneFieldWriter writer(world);
    const Value current = f->write(c, writer);
    if (!plainData(current))
        throw std::invalid_argument(c.type().name + "." + name + " holds references or assets and is not edited here");
    auto readBack = [&](const Value& whole) {
        Value fields = Value::object();
        fields.set(name, whole);
        SceneBuilder::readFields(c, fields, world, "the inspector");
    };
    try {
        // A path that is not in the tree throws here, before the component is touched.
        readBack(replacedAt(current, path, leaf));
    } catch (const SceneFileError&) {
        const std::exception_ptr refused = std::current_exception();
        bool done = false;
        // An integer field refuses fractions: take the nearest integer instead.
        if (leaf.isNumber() && std::isfinite(leaf.asNumber()) && leaf.asNumber() != std::round(leaf.asNumber())) {
            // 2.5 is tried as 3 and -2.5 as -3, since std::round takes halves away from zero.
            // Whole numbers skip this, because rounding would only offer the refused value again.
            try {
                readBack(replacedAt(current, path, Value(std::round(leaf.asNumber()))));
                done = true;
            } catch (const SceneFileError&) {
            }
        }
        if (!done) {
            try {
                readBack(current);  // whatever a struct read before it failed goes back
            } catch (const SceneFileError&) {
            }
            std::rethrow_exception(refused);
        }
    }
    // Reached only after a read succeeded, so a refused edit does not notify the component.
    c.onFieldEdited(field);
}

}  // namespace kb::editor
