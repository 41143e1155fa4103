/*
 * Duplicates one object inside a scene document held as a value tree and returns a new document,
 * leaving the input as it was. withObjectCopied finds the source by id, rewrites its references to
 * itself, then collects the references left in the copy and duplicates those that sit under the
 * source. The copy is pointed at these duplicates before everything is appended to a fresh copy of
 * the scene. newId is taken as given, so callers get an unused one from freeId first.
 */
#include "engine/editor/SplineDocument.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kb::editor {
namespace {

// A deep copy (values share their arrays and objects when copied) with references to `from` turned to `to`.
Value copied(const Value& v, const std::string& from, const std::string& to) {
    if (v.isArray()) {
        Value::Array out;
        out.reserve(v.size());
        for (const Value& e : v.asArray()) out.push_back(copied(e, from, to));
        return Value(std::move(out));
    }
    if (!v.isObject()) return v;
    Value::Members out;
    out.reserve(v.members().size());
    for (const auto& [key, member] : v.members()) {
        // Only a string under the key "ref" is rewritten. An "id" or "parent" with the same text
        // stays, so withObjectCopied sets those itself.
        if (key == "ref" && member.isString() && member.asString() == from)
            out.emplace_back(key, Value(to));
        else
            out.emplace_back(key, copied(member, from, to));
    }
    return Value(std::move(out));
}

// Every id `v` refers to ({"ref": id}), in order, each once.
void collectRefs(const Value& v, std::vector<std::string>& out) {
    if (v.isArray()) {
        for (const Value& e : v.asArray()) collectRefs(e, out);
    } else if (v.isObject()) {
        for (const auto& [key, member] : v.members()) {
            if (key == "ref" && member.isString()) {
                if (std::find(out.begin(), out.end(), member.asString()) == out.end()) out.push_back(member.asString());
            } else {
                collectRefs(member, out);
            }
        }
    }
}

const Value::Array* objectsOf(const Value& scene) {
    const Value* objects = scene.isObject() ? scene.find("objects") : nullptr;
    return objects && objects->isArray() ? &objects->asArray() : nullptr;
}

}  // namespace

bool isDescendant(const Value& scene, const std::string& id, const std::string& ancestor) {
    const Value::Array* objects = objectsOf(scene);
    // With C under B under A, asking about C and A compares B first, then A, and answers true. The
    // object itself is not compared at the start, so it counts as its own descendant only in a
    // circle.
    std::string at = id;
    // Bounded by the object count: a file's parents may run in a circle.
    for (size_t steps = objects ? objects->size() : 0; steps > 0; --steps) {
        const Value* entry = objectEntry(scene, at);
        const Value* parent = entry ? entry->find("parent") : nullptr;
        if (!parent || !parent->isString()) return false;
        if (parent->asString() == ancestor) return true;
        at = parent->asString();
    }
    return false;
}

const Value* objectEntry(const Value& scene, const std::string& id) {
    // If an id occurs twice, the first entry wins. The pointer leads into the scene's own array,
    // so it holds only while that tree is left unchanged.
    if (const Value::Array* objects = objectsOf(scene))
        for (const Value& o : *objects)
            if (const Value* i = o.isObject() ? o.find("id") : nullptr; i && i->isString() && i->asString() == id)
                return &o;
    return nullptr;
}

std::string freeId(const Value& scene, const std::string& base) {
    if (!objectEntry(scene, base)) return base;
    // With "road" and "road_2" taken, the result is "road_3".
    for (int n = 2;; ++n) {
        const std::string id = base + "_" + std::to_string(n);
        if (!objectEntry(scene, id)) return id;
    }
}

Value withObjectCopied(const Value& scene, const std::string& sourceId, const std::string& newId,
                       const std::string& name, const Vector3& position, const std::string& nodesField) {
    const Value* source = objectEntry(scene, sourceId);
    if (!source) throw std::invalid_argument("the scene has no object \"" + sourceId + "\" to copy");
    Value copy = copied(*source, sourceId, newId);
    copy.set("id", Value(newId));
    copy.set("name", Value(name));
    copy.set("parent", Value());
    copy.set("position", Value(Value::Array{Value(position.x), Value(position.y), Value(position.z)}));
    if (const Value* components = copy.find("components"); components && components->isArray()) {
        Value::Array list;
        for (const Value& c : components->asArray()) {
            Value component = c;  // already a copy of its own
            // Emptied before the references are collected below; otherwise the copy would list the
            // source's nodes, and those sitting under the source would be duplicated as children.
            if (component.isObject() && component.has(nodesField)) component.set(nodesField, Value::array());
            list.push_back(component);
        }
        copy.set("components", Value(std::move(list)));
    }
    // The objects under the source that the copy hands meshes to (a lofting group's filter and collider on a
    // child) are copied under the copy: a new spline never draws into its template's objects.
    std::vector<std::string> refs, taken{newId};
    collectRefs(copy, refs);
    Value::Array children;
    for (const std::string& ref : refs) {
        // References to objects outside the source are kept, so the copy shares those objects with
        // it.
        const Value* child = ref != newId && isDescendant(scene, ref, sourceId) ? objectEntry(scene, ref) : nullptr;
        if (!child) continue;
        const Value* childName = child->find("name");
        // For newId "road_2", two children named "Mesh" become "road_2_Mesh" and "road_2_Mesh_2";
        // taken is checked too because the new ids are not in scene yet.
        std::string id = newId + "_" + (childName && childName->isString() ? childName->asString() : ref);
        for (int n = 2; objectEntry(scene, id) || std::find(taken.begin(), taken.end(), id) != taken.end(); ++n)
            id = newId + "_" + (childName && childName->isString() ? childName->asString() : ref) + "_" +
                 std::to_string(n);
        taken.push_back(id);
        Value c = copied(*child, sourceId, newId);
        c.set("id", Value(id));
        c.set("parent", Value(newId));
        // The new id is unused in scene, so a later ref that has an entry there cannot match it
        // and be redirected twice.
        copy = copied(copy, ref, id);
        children.push_back(std::move(c));
    }
    // A plain Value copy would share its objects with the caller's scene, which the set below must
    // not reach.
    Value out = copied(scene, "", "");
    Value::Array objects = objectsOf(out) ? *objectsOf(out) : Value::Array{};
    objects.push_back(std::move(copy));
    for (Value& c : children) objects.push_back(std::move(c));
    out.set("objects", Value(std::move(objects)));
    return out;
}

}  // namespace kb::editor
