#include "engine/editor/SceneWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonFile.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace kb::editor {
namespace {

// A float written as a double prints as 0.30000001192092896; the shortest text that reads back as the same
// float prints as 0.3 and reads back exactly.
double tidy(double d) {
    // Whole numbers already print short, and infinities and NaN have no shorter text, so both pass
    // through unchanged.
    if (!std::isfinite(d) || d == std::trunc(d)) return d;
    const float f = static_cast<float>(d);
    // A value that does not survive the trip through float was a real double, and shortening it
    // would lose digits.
    if (static_cast<double>(f) != d) return d;
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double out = d;
    std::from_chars(buf, end, out);
    // The shorter double is used only if it narrows to the same float: 0.30000001192092896 gives
    // the text 0.3, and 0.3 narrows back to the same float.
    return static_cast<float>(out) == f ? out : d;
}

// Numbers tidied; an asset the writer had no path for ({"asset": ""}) and a reference to an object that is
// not written ({"ref": ""}) are taken from the original value at the same place, or become none.
Value settle(const Value& v, const Value* original, const std::string& where) {
    switch (v.kind()) {
        case Value::Kind::Number: {
            const double d = v.asNumber();
            if (!std::isfinite(d)) throw std::runtime_error(where + " is not a finite number");
            return tidy(d);
        }
        case Value::Kind::Array: {
            Value::Array out;
            const Value::Array& a = v.asArray();
            out.reserve(a.size());
            for (size_t i = 0; i < a.size(); ++i) {
                const Value* o =
                    original && original->isArray() && i < original->size() ? &original->asArray()[i] : nullptr;
                out.push_back(settle(a[i], o, where + "[" + std::to_string(i) + "]"));
            }
            return out;
        }
        case Value::Kind::Object: {
            const Value* asset = v.find("asset");
            if (asset && asset->isString() && asset->asString().empty()) {
                const Value* was = original ? original->find("asset") : nullptr;
                // Otherwise a mesh made in code, such as a lofted road, which its spline makes again.
                return was && was->isString() && !was->asString().empty() ? *original : Value(nullptr);
            }
            const Value* ref = v.find("ref");
            if (ref && ref->isString() && ref->asString().empty()) {
                log::warning(where + ": refers to an object that is not saved; written as none");
                return nullptr;
            }
            Value::Members out;
            for (const auto& [key, e] : v.members())
                out.emplace_back(key, settle(e, original ? original->find(key) : nullptr, where + "." + key));
            return out;
        }
        default: return v;
    }
}

// Widens each float and tidies it, so transform numbers print as short as component fields do.
Value floats(std::initializer_list<float> values) {
    Value::Array a;
    for (float f : values) a.emplace_back(tidy(static_cast<double>(f)));
    return a;
}

// The vector an original key holds, when it reads as one.
bool readVector(const Value* v, Vector3& out) {
    // Only an array of exactly three numbers counts. On false `out` is left as it was, so callers
    // test the result before they use it.
    if (!v || !v->isArray() || v->size() != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (!v->asArray()[i].isNumber()) return false;
    out = {static_cast<float>(v->asArray()[0].asNumber()), static_cast<float>(v->asArray()[1].asNumber()),
           static_cast<float>(v->asArray()[2].asNumber())};
    return true;
}

// Depth first in scene order with a stack of its own: a chain made in code may be deeper than recursion allows.
void collect(const GameObject& top, const ObjectFilter& leaveOut, std::vector<const GameObject*>& out) {
    std::vector<const GameObject*> stack{&top};
    while (!stack.empty()) {
        const GameObject& g = *stack.back();
        stack.pop_back();
        if (!g.isAlive() || g.isBeingDestroyed() || (leaveOut && leaveOut(g))) continue;
        out.push_back(&g);
        const auto& children = g.transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
}

// Each type's fields as a new component writes them, to leave out what still holds its default.
class Defaults {
public:
    // Keeps a reference to the writer, which must outlive this object; writeScene declares the
    // writer first for that reason.
    explicit Defaults(SceneFieldWriter& writer) : writer_(writer) {}
    // The first question about a type creates one throwaway component and writes all its fields
    // into the cache; later questions only look them up. Null means no default is known, and the
    // caller then writes the field. The pointer stays valid as more types are added, because an
    // unordered_map does not move its elements.
    const Value* of(const ComponentType& type, const std::string& field) {
        auto it = cache_.find(&type);
        if (it == cache_.end()) {
            Value fields = Value::object();
            try {
                if (type.create) {
                    const std::unique_ptr<Component> fresh = type.create();
                    for (const FieldInfo& f : type.fields) fields.set(f.name, f.write(*fresh, writer_));
                }
            } catch (const std::exception&) {
                fields = Value::object();  // then every field is written
            }
            // An empty result is cached too, so a type whose component cannot be created or
            // written is tried once per Defaults object and not once per component.
            it = cache_.emplace(&type, fields).first;
        }
        return it->second.find(field);
    }

private:
    SceneFieldWriter& writer_;
    std::unordered_map<const ComponentType*, Value> cache_;
};

// How a write goes: against the file (what it held and left out) and the scene as it was read, or every field.
struct WriteMode {
    bool everyField = false;  // a snapshot: defaults too
};

Value writeComponent(const Component& c, const Value* original, const Value* opened, SceneFieldWriter& writer,
                     Defaults& defaults, WriteMode mode, const std::string& where) {
    const ComponentType& type = c.type();
    Value out = Value::object();
    out.set("type", type.name);
    if (!c.enabled() || (original && original->has("enabled"))) out.set("enabled", c.enabled());
    for (const FieldInfo& f : type.fields) {
        // A scene file keeps these keys for the component itself (the loader never reads such a field).
        if (f.name == "type" || f.name == "enabled") continue;
        const Value* was = original ? original->find(f.name) : nullptr;
        Value v = settle(f.write(c, writer), was, where + "." + f.name);
        if (mode.everyField) {
            out.set(f.name, std::move(v));
            continue;
        }
        // Untouched since the file was read: as the file had it (its spelling, or left out).
        if (const Value* base = opened ? opened->find(f.name) : nullptr; base && sameValue(*base, v)) {
            if (was) out.set(f.name, *was);
            continue;
        }
        if (!was) {
            const Value* fresh = defaults.of(type, f.name);
            if (fresh && sameValue(settle(*fresh, nullptr, where + "." + f.name), v)) continue;
        }
        out.set(f.name, std::move(v));
    }
    return out;
}

// The k-th component of a type in a written object (the file's or the snapshot's), if any.
const Value* componentOf(const Value* object, const std::string& type, int k) {
    const Value* components = object ? object->find("components") : nullptr;
    if (!components || !components->isArray()) return nullptr;
    for (const Value& c : components->asArray()) {
        const Value* tn = c.find("type");
        if (tn && tn->isString() && tn->asString() == type && k-- == 0) return &c;
    }
    return nullptr;
}

Value writeObject(World& world, const GameObject& g, const Value* original, const Value* opened,
                  SceneFieldWriter& writer, Defaults& defaults, WriteMode mode) {
    const std::string id = writer.idOf(g);
    const std::string where = "object \"" + id + "\"";
    auto had = [&](const char* key) { return original && original->has(key); };
    const Transform& t = g.transform();

    Value o = Value::object();
    o.set("id", id);
    // A file's object without a name takes its id as the name.
    if (g.name() != id || had("name") || !original) o.set("name", g.name());
    if (g.tag() != "Untagged" || had("tag")) o.set("tag", g.tag());
    if (g.layer() != 0 || had("layer")) o.set("layer", g.layer());
    if (!g.activeSelf() || had("active")) o.set("active", g.activeSelf());
    if (world.isKeptAlive(g) || had("keepAlive")) o.set("keepAlive", world.isKeptAlive(g));
    if (const Transform* p = t.parent())
        o.set("parent", writer.idOf(p->gameObject()));
    else if (had("parent"))
        o.set("parent", nullptr);

    const Vector3 position = t.localPosition();
    Vector3 was;
    if (readVector(original ? original->find("position") : nullptr, was) && was == position)
        o.set("position", *original->find("position"));
    else if (position != Vector3::zero() || had("position"))
        o.set("position", settle(floats({position.x, position.y, position.z}), nullptr, where + ".position"));

    const Quaternion q = t.localRotation();
    if (had("rotationQuaternion")) {
        o.set("rotationQuaternion", settle(floats({q.x, q.y, q.z, q.w}), nullptr, where + ".rotationQuaternion"));
    } else if (readVector(original ? original->find("rotation") : nullptr, was) && Quaternion::euler(was) == q) {
        // Untouched: the file's angles, not the same rotation in other angles.
        o.set("rotation", *original->find("rotation"));
    } else if (!(q == Quaternion::identity()) || had("rotation")) {
        const Vector3 e = q.eulerAngles();
        o.set("rotation", settle(floats({e.x, e.y, e.z}), nullptr, where + ".rotation"));
    }

    const Vector3 scale = t.localScale();
    if (readVector(original ? original->find("scale") : nullptr, was) && was == scale)
        o.set("scale", *original->find("scale"));
    else if (scale != Vector3::one() || had("scale"))
        o.set("scale", settle(floats({scale.x, scale.y, scale.z}), nullptr, where + ".scale"));

    // The k-th component of a type is the k-th of that type in the original object.
    std::unordered_map<std::string, int> seen;
    Value::Array components;
    for (const auto& c : g.components()) {
        if (!c->isAlive()) continue;
        const ComponentType& type = c->type();
        if (!type.create) {
            log::warning(where + ": component " + type.name + " is not a registered type and is not saved");
            continue;
        }
        const int k = seen[type.name]++;
        components.push_back(writeComponent(*c, componentOf(original, type.name, k), componentOf(opened, type.name, k),
                                            writer, defaults, mode, where + "." + type.name));
    }
    if (!components.empty() || had("components")) o.set("components", std::move(components));
    return o;
}

std::unordered_map<std::string, const Value*> objectsById(const Value* scene) {
    std::unordered_map<std::string, const Value*> out;
    const Value* objects = scene && scene->isObject() ? scene->find("objects") : nullptr;
    if (objects && objects->isArray())
        for (const Value& o : objects->asArray())
            if (const Value* id = o.find("id"); id && id->isString()) out.emplace(id->asString(), &o);
    return out;
}

// The objects in the file's order; one the file does not hold goes after the last of the file's objects that
// comes before it in the hierarchy (a new node after the one it was added behind).
std::vector<size_t> fileOrder(const std::vector<const GameObject*>& objects, const Value* original) {
    std::unordered_map<std::string, size_t> position;
    const Value* list = original && original->isObject() ? original->find("objects") : nullptr;
    if (list && list->isArray())
        for (size_t i = 0; i < list->size(); ++i)
            if (const Value* id = list->asArray()[i].find("id"); id && id->isString())
                position.emplace(id->asString(), i + 1);
    std::vector<std::pair<std::pair<size_t, size_t>, size_t>> keys;  // (file place, then hierarchy), index
    size_t after = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        auto it = position.find(objects[i]->id());
        if (it != position.end()) after = std::max(after, it->second);
        keys.push_back({{it != position.end() ? it->second : after, it != position.end() ? 0 : i + 1}, i});
    }
    std::stable_sort(keys.begin(), keys.end());
    std::vector<size_t> order;
    for (const auto& k : keys) order.push_back(k.second);
    return order;
}

// The ids of the objects of the scene's base, which the base file holds and the scene's file does not.
std::unordered_set<std::string> baseIds(World& world, const Value* original) {
    std::unordered_set<std::string> ids;
    const Value* base = original && original->isObject() ? original->find("base") : nullptr;
    const Value* asset = base && base->isObject() ? base->find("asset") : nullptr;
    if (!asset || !asset->isString()) return ids;
    const Value scene = parseJsonFile(world.assets().resolve(asset->asString()));
    for (const auto& [id, object] : objectsById(&scene)) ids.insert(id);
    return ids;
}

Value writeSceneWith(World& world, const Value* original, const Value* opened, const ObjectFilter& leaveOut,
                     WriteMode mode) {
    const std::unordered_set<std::string> base = baseIds(world, original);
    auto inBase = [&base](const GameObject& g) { return base.count(g.id()) > 0; };
    std::vector<const GameObject*> objects, baseObjects;
    for (const GameObject* root : world.roots()) {
        collect(
            *root, [&](const GameObject& g) { return (leaveOut && leaveOut(g)) || inBase(g); }, objects);
        if (inBase(*root)) collect(*root, leaveOut, baseObjects);
    }
    SceneFieldWriter writer(world);
    writer.assignIds(objects, baseObjects);
    Defaults defaults(writer);

    const auto originals = objectsById(original);
    const auto snapshot = objectsById(opened);
    auto find = [](const auto& map, const std::string& id) -> const Value* {
        auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    };
    Value::Array written;
    written.reserve(objects.size());
    for (size_t i : fileOrder(objects, original)) {
        const GameObject& g = *objects[i];
        written.push_back(
            writeObject(world, g, find(originals, g.id()), find(snapshot, g.id()), writer, defaults, mode));
    }

    Value scene = Value::object();
    bool placed = false;
    if (original && original->isObject())
        for (const auto& [key, v] : original->members()) {
            if (key == "objects") {
                scene.set("objects", written);
                placed = true;
            } else {
                scene.set(key, v);
            }
        }
    if (!placed) scene.set("objects", std::move(written));
    return scene;
}

}  // namespace

void SceneFieldWriter::assignIds(const std::vector<const GameObject*>& objects,
                                 const std::vector<const GameObject*>& referable) {
    ids_.clear();
    std::unordered_set<std::string> used;
    for (const GameObject* g : referable)
        if (used.insert(g->id()).second) ids_[g] = g->id();
    std::vector<const GameObject*> fresh;
    // Ids from files stay; objects made at run time ("#12") and repeats get new ones.
    for (const GameObject* g : objects) {
        const std::string& id = g->id();
        if (!id.empty() && id[0] != '#' && used.insert(id).second)
            ids_[g] = id;
        else
            fresh.push_back(g);
    }
    for (const GameObject* g : fresh) {
        std::string base = g->name().empty() ? std::string("object") : g->name();
        if (const Transform* p = g->transform().parent()) {
            auto it = ids_.find(&p->gameObject());
            if (it != ids_.end()) base = it->second + "_" + base;
        }
        std::string id = base;
        for (int n = 2; used.count(id); ++n) id = base + "_" + std::to_string(n);
        used.insert(id);
        ids_[g] = id;
    }
}

std::string SceneFieldWriter::idOf(const GameObject& object) {
    auto it = ids_.find(&object);
    return it == ids_.end() ? std::string() : it->second;
}

std::string SceneFieldWriter::assetPath(const std::shared_ptr<void>& asset) { return world_.assets().pathOf(asset); }

std::string SceneFieldWriter::templatePath(const TemplatePtr& t) { return world_.assets().pathOf(t); }

SceneSource SceneSource::read(const std::filesystem::path& path) {
    SceneSource s;
    s.text = readJsonFileText(path);
    s.file = parseJsonText(s.text, path.string());
    return s;
}

Value snapshotScene(World& world, const ObjectFilter& leaveOut) {
    return writeSceneWith(world, nullptr, nullptr, leaveOut, WriteMode{true});
}

namespace {

// sameValue(snapshotScene(world, leaveOut), opened), object by object, done at the first object that differs.
// `hint` is the object that differed last time and is compared first: a drag changes the same object frame after
// frame, so while it lasts the answer costs one object's fields rather than the whole scene's.
bool unchangedSince(World& world, const Value& opened, const ObjectFilter& leaveOut, size_t& hint) {
    const Value* list = opened.isObject() && opened.members().size() == 1 ? opened.find("objects") : nullptr;
    if (!list || !list->isArray()) return sameValue(snapshotScene(world, leaveOut), opened);
    // As snapshotScene takes them: in hierarchy order, every field.
    std::vector<const GameObject*> objects;
    for (const GameObject* root : world.roots()) collect(*root, leaveOut, objects);
    if (objects.size() != list->size()) return false;
    SceneFieldWriter writer(world);
    writer.assignIds(objects);
    Defaults defaults(writer);
    auto same = [&](size_t i) {
        return sameValue(writeObject(world, *objects[i], nullptr, nullptr, writer, defaults, WriteMode{true}),
                         list->asArray()[i]);
    };
    if (hint < objects.size() && !same(hint)) return false;
    for (size_t i = 0; i < objects.size(); ++i)
        if (i != hint && !same(i)) {
            hint = i;
            return false;
        }
    return true;
}

}  // namespace

Value writeScene(World& world, const SceneSource* source, const ObjectFilter& leaveOut) {
    if (!source) return writeSceneWith(world, nullptr, nullptr, leaveOut, {});
    const Value* file = source->file.isNull() ? nullptr : &source->file;
    const Value* opened = source->opened.isNull() ? nullptr : &source->opened;
    // Nothing changed since the file was read: the file, with what the scene's own first frames made (nodes a
    // spline's repair added, a renderer a component added) left to them again.
    if (file && opened && unchangedSince(world, *opened, leaveOut, source->changedObject)) return *file;
    return writeSceneWith(world, file, opened, leaveOut, {});
}

Value writeScene(World& world, const Value* original, const ObjectFilter& leaveOut) {
    return writeSceneWith(world, original, nullptr, leaveOut, {});
}

void saveScene(World& world, const std::filesystem::path& file, SceneSource& source, const ObjectFilter& leaveOut,
               const Value::Members& setKeys) {
    SceneSource next;
    try {
        next.file = writeScene(world, &source, leaveOut);
        for (const auto& [key, v] : setKeys) next.file.set(key, v);
        next.text = sceneText(next.file, &source);
        next.opened = snapshotScene(world, leaveOut);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    writeFileAtomically(file, next.text);
    source = std::move(next);
}

bool sameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Value::Kind::Null: return true;
        case Value::Kind::Bool: return a.asBool() == b.asBool();
        case Value::Kind::Number: return a.asNumber() == b.asNumber();
        case Value::Kind::String: return a.asString() == b.asString();
        case Value::Kind::Array:
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!sameValue(a.asArray()[i], b.asArray()[i])) return false;
            return true;
        case Value::Kind::Object: {
            if (a.members().size() != b.members().size()) return false;
            for (const auto& [k, v] : a.members()) {
                const Value* o = b.find(k);
                if (!o || !sameValue(v, *o)) return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace kb::editor
