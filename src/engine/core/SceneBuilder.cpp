/*
 * Turns a parsed scene or template into staged game objects, which the caller receives without any
 * hook having run. The work goes in passes: objects with their components, then those of a base
 * scene, then parent links, then references, because a link may name an object that appears later
 * in the file. Meanwhile parents_ and refs_ hold the open links, and byId_ finds their targets.
 * The builder is also the FieldReader given to the field codecs, and its path_ tells where in the
 * file an error lies, so each step down opens a PathScope.
 */
#include "engine/core/SceneBuilder.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/JsonFile.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/SceneValidation.h"
#include "platform/World.h"

namespace kb {
namespace {
// buildObject refuses a key outside this set, so a new key must be added here as well as read
// there.
const std::unordered_set<std::string> kObjectKeys = {
    "id",    "name",       "tag",      "layer", "active", "parent", "position", "rotation", "rotationQuaternion",
    "scale", "components", "keepAlive"};
}

SceneBuilder::SceneBuilder(World& world, std::string fileName) : world_(world), file_(std::move(fileName)) {}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::build(const Value& scene, const std::string& idPrefix) {
    path_.clear();
    expect(scene, Value::Kind::Object);
    for (const auto& [key, v] : scene.members()) {
        if (key != "objects" && key != "name" && key != "description" && key != "base" && key != "length") {
            PathScope s(*this, key);
            fail("unknown key \"" + key + "\" (expected \"objects\")");
        }
    }
    const Value* objects = scene.find("objects");
    if (!objects) fail("missing \"objects\"");
    // The rules run after the basic shape is known to be right but before any object is made, so a
    // broken rule costs no building.
    applyRules(scene);
    std::vector<std::unique_ptr<GameObject>> out;
    {
        PathScope s(*this, std::string("objects"));
        expect(*objects, Value::Kind::Array);
        for (size_t i = 0; i < objects->size(); ++i) {
            PathScope e(*this, i);
            buildObject(objects->asArray()[i], i, idPrefix, out);
        }
    }
    if (const Value* base = scene.find("base")) buildBase(*base, idPrefix, out);
    // Parents after all objects exist, in file order, so sibling order follows the file.
    for (auto& [child, where] : parents_) {
        // The scopes of the reading pass are closed by now, so the path saved by readParent is put
        // back for the errors below.
        path_ = where.first;
        GameObject* parent = objectById(where.second);
        if (!parent) fail("parent \"" + where.second + "\" is not an object of this file");
        // If A names B as its parent and B names A, the first link is made, and the second is
        // refused because A is by then below B. Without this, walks up the parents would not end.
        if (parent->transform().isChildOf(child->transform())) fail("parent \"" + where.second + "\" makes a cycle");
        // The link is written on both sides, and the two must agree: activeInHierarchy climbs by
        // parent, while propagateActive goes down by children.
        child->transform().parent_ = &parent->transform();
        parent->transform().children_.push_back(&child->transform());
    }
    resolve();
    path_.clear();
    return out;
}

void SceneBuilder::applyRules(const Value& scene) const {
    // Set when the rules need no second run for this scene; its warnings are then not logged here
    // either.
    if (rulesChecked_) return;
    const SceneFindings findings = checkSceneRules(scene, file_);
    // Only the first error is thrown, with the file and path of the finding itself and not the
    // builder's current path.
    if (const SceneFinding* e = findings.firstError()) throw SceneFileError(e->file, e->path, e->message);
    if (!warningsQuiet_)
        for (const SceneFinding* w : findings.warnings()) log::warning(w->text());
}

// A base scene's objects come after the file's own, in one scene: references and parents cross between them.
void SceneBuilder::buildBase(const Value& base, const std::string& idPrefix,
                             std::vector<std::unique_ptr<GameObject>>& out) {
    PathScope s(*this, std::string("base"));
    const Value* asset = base.isObject() ? base.find("asset") : nullptr;
    if (!asset || !asset->isString() || asset->asString().empty()) fail("expected {\"asset\": PATH} of a scene");
    const std::string path = asset->asString();
    Value scene;
    try {
        // The path goes through the world's assets, so it is relative to what they resolve, not to
        // the scene that names it.
        scene = parseJsonFile(world_.assets().resolve(path));
    } catch (const std::exception& e) {
        fail("cannot read the base scene \"" + path + "\": " + e.what());
    }
    const Value* objects = scene.isObject() ? scene.find("objects") : nullptr;
    if (!objects || !objects->isArray()) fail("the base scene \"" + path + "\" has no \"objects\" array");
    // One level of base is allowed, which also rules out a chain of bases that leads back to
    // itself.
    if (scene.has("base")) fail("the base scene \"" + path + "\" has a base of its own");
    PathScope o(*this, std::string("objects"));
    for (size_t i = 0; i < objects->size(); ++i) {
        PathScope e(*this, i);
        // The objects go into the same id map and output list as the file's own, so an id used in
        // both is refused as a duplicate.
        buildObject(objects->asArray()[i], i, idPrefix, out);
    }
}

template <class T>
void SceneBuilder::readKey(const Value& obj, const char* key, T& target) {
    // An absent key leaves the target as it was, so callers set the default before they call this.
    if (const Value* v = obj.find(key)) {
        PathScope s(*this, std::string(key));
        FieldCodec<T>::read(*v, target, *this);
    }
}

void SceneBuilder::buildObject(const Value& obj, size_t index, const std::string& idPrefix,
                               std::vector<std::unique_ptr<GameObject>>& out) {
    expect(obj, Value::Kind::Object);
    for (const auto& [key, v] : obj.members())
        if (!kObjectKeys.count(key)) {
            PathScope s(*this, key);
            fail("unknown key \"" + key + "\" of a scene object");
        }
    // Without an "id" the place in the array gives one: the third object becomes "object2". The
    // name in turn falls back to the id.
    std::string id = "object" + std::to_string(index);
    readKey(obj, "id", id);
    std::string name = id;
    readKey(obj, "name", name);
    auto g = std::make_unique<GameObject>(world_, name);
    // Must be set before components are attached: attach tells the world about a component at once
    // unless its object is staged.
    g->staged_ = true;
    // Only the object's own id takes the prefix. With "@check/" the object "door" gets the id
    // "@check/door", while byId_ keeps "door", the form that parents and references in the file
    // use.
    g->id_ = idPrefix + id;
    if (byId_.count(id)) {
        PathScope s(*this, std::string("id"));
        fail("duplicate id \"" + id + "\"");
    }
    byId_[id] = g.get();

    std::string tag = "Untagged";
    readKey(obj, "tag", tag);
    g->setTag(tag);
    int layer = 0;
    readKey(obj, "layer", layer);
    // Checked here although setLayer has the same range, so that the error names the file and the
    // key.
    if (layer < 0 || layer > 31) {
        PathScope s(*this, std::string("layer"));
        fail("layer " + std::to_string(layer) + " is outside 0..31");
    }
    g->layer_ = layer;
    bool active = true;
    readKey(obj, "active", active);
    g->active_ = active;
    bool keep = false;
    readKey(obj, "keepAlive", keep);
    g->keptAlive_ = keep;

    readPose(obj, *g);
    readParent(obj, *g);
    readComponents(obj, *g);
    out.push_back(std::move(g));
}

void SceneBuilder::readPose(const Value& obj, GameObject& g) {
    Vector3 position, scale{1, 1, 1}, euler;
    readKey(obj, "position", position);
    readKey(obj, "scale", scale);
    Quaternion rotation;
    // The quaternion wins when both forms are given, and "rotation" is then not read. It is
    // normalized because numbers typed or rounded in a file rarely have length 1 exactly.
    if (obj.has("rotationQuaternion")) {
        readKey(obj, "rotationQuaternion", rotation);
        rotation = rotation.normalized();
    } else {
        readKey(obj, "rotation", euler);
        rotation = Quaternion::euler(euler);
    }
    g.transform().localPosition_ = position;
    g.transform().localRotation_ = rotation;
    g.transform().localScale_ = scale;
    // The local values were written directly, so the transform has to be told that what it derived
    // from them is out of date.
    g.transform().markDirty();
}

void SceneBuilder::readParent(const Value& obj, GameObject& g) {
    const Value* parent = obj.find("parent");
    if (!parent || parent->isNull()) return;
    PathScope s(*this, std::string("parent"));
    std::string pid;
    // Two forms are accepted, a plain id and {"ref": ID}. A null or absent parent leaves the
    // object a root.
    if (parent->isObject() && parent->find("ref")) {
        FieldCodec<std::string>::read(*parent->find("ref"), pid, *this);
    } else {
        FieldCodec<std::string>::read(*parent, pid, *this);
    }
    // The path is saved inside the "parent" scope, so a later error points at this key.
    parents_.push_back({&g, {path_, pid}});
}

void SceneBuilder::readComponents(const Value& obj, GameObject& g) {
    const Value* comps = obj.find("components");
    if (!comps) return;
    PathScope s(*this, std::string("components"));
    expect(*comps, Value::Kind::Array);
    for (size_t i = 0; i < comps->size(); ++i) {
        PathScope e(*this, i);
        readComponent(g, comps->asArray()[i]);
    }
}

void SceneBuilder::readComponent(GameObject& g, const Value& comp) {
    expect(comp, Value::Kind::Object);
    const Value* typeName = comp.find("type");
    if (!typeName || !typeName->isString()) fail("a component needs \"type\": NAME");
    const ComponentType* type = TypeRegistry::global().find(typeName->asString());
    if (!type || !type->create) {
        PathScope s(*this, std::string("type"));
        fail("unknown component type \"" + typeName->asString() + "\"");
    }
    std::unique_ptr<Component> c = type->create();
    Component& ref = *c;
    // Attached before its fields are read, so the component already has its owner and type by
    // then. The last argument keeps hooks from firing.
    g.attach(std::move(c), *type, false);
    for (const auto& [key, v] : comp.members()) {
        if (key == "type") continue;
        if (key == "enabled") {
            PathScope s(*this, key);
            bool enabled = true;
            FieldCodec<bool>::read(v, enabled, *this);
            // Written directly, as setEnabled would have nothing more to do for a staged object.
            ref.enabled_ = enabled;
            continue;
        }
        // Fields are looked up by the registered type, so a misspelt name is an error and not a
        // setting silently lost.
        const FieldInfo* f = type->field(key);
        if (!f) {
            PathScope s(*this, key);
            fail("unknown field \"" + key + "\" of " + type->name);
        }
        f->read(ref, v, *this);
    }
}

GameObject* SceneBuilder::objectById(const std::string& id) const {
    // Objects of the file come first. The external ids are filled only by readFields, whose
    // builder has no objects of its own.
    auto it = byId_.find(id);
    if (it != byId_.end()) return it->second;
    auto ext = externalIds_.find(id);
    return ext == externalIds_.end() ? nullptr : ext->second;
}

void SceneBuilder::resolveLater(const Value& ref, std::string wantedType,
                                std::function<void(GameObject*, Component*)> apply) {
    const Value* id = ref.find("ref");
    if (!id || !id->isString()) fail("expected {\"ref\": ID} or null");
    // The field's type is the default, and a "component" key in the reference replaces it.
    std::string type = wantedType;
    if (const Value* t = ref.find("component")) {
        if (!t->isString()) fail("\"component\" must be a type name");
        type = t->asString();
    }
    for (const auto& [key, v] : ref.members())
        if (key != "ref" && key != "component") fail("unknown key \"" + key + "\" in a reference");
    // The target may not be built yet, so the path, the id and the setter are kept until resolve
    // runs.
    refs_.push_back({path_, id->asString(), type, std::move(apply)});
}

void SceneBuilder::resolve() {
    for (PendingRef& r : refs_) {
        path_ = r.path;
        GameObject* g = objectById(r.id);
        if (!g) fail("dangling reference: no object with id \"" + r.id + "\"");
        Component* c = nullptr;
        // With no type wanted the reference is to the object itself, and apply receives a null
        // component.
        if (!r.type.empty()) {
            for (const auto& owned : g->components())
                if (owned->typeName() == r.type) {
                    c = owned.get();
                    break;
                }
            // A field typed by a base class accepts any component of a derived type.
            if (!c) fail("object \"" + r.id + "\" has no " + r.type + " component");
        }
        r.apply(g, c);
    }
    refs_.clear();
}

std::shared_ptr<void> SceneBuilder::loadAsset(std::type_index type, const std::string& path) {
    try {
        // A file in the local folder takes precedence over one of the same path in the world's
        // assets.
        if (!localFolder_.empty() && std::filesystem::exists(localFolder_ / path)) {
            Assets local(localFolder_);
            return local.load(type, path);
        }
        return world_.assets().load(type, path);
    } catch (const SceneFileError&) {
        // Passed on unchanged because it already names a file and a place in it; other errors get
        // the current path from fail.
        throw;
    } catch (const std::exception& e) {
        fail(std::string("cannot load asset \"") + path + "\": " + e.what());
    }
}

TemplatePtr SceneBuilder::loadTemplate(const std::string& path) {
    TemplatePtr t;
    try {
        t = world_.assets().loadTemplate(path);
    } catch (const SceneFileError& e) {
        fail("template \"" + path + "\" is malformed: " + e.what());
    } catch (const std::exception& e) {
        fail("cannot load template \"" + path + "\": " + e.what());
    }
    // The template is tried out where it is referred to, so a mistake in it shows up while the
    // scene loads and not at the first spawn.
    checkTemplate(*t);
    return t;
}

// A trial build (nothing is committed, no hook runs), once per template; a template met again while its own
// trial runs (it refers to itself) counts as good there.
void SceneBuilder::checkTemplate(const Template& t) {
    Template::Check expected = Template::Check::None;
    // The exchange lets one caller through, from None to Running. A template already passed, or
    // one whose trial is under way, returns here, which ends the recursion of a template that
    // refers to itself.
    if (!t.check().compare_exchange_strong(expected, Template::Check::Running)) return;
    try {
        SceneBuilder trial(world_, t.path());
        const auto staged = trial.build(t.root(), "@check/");
        // An empty "objects" array fails here too, since none_of holds for an empty list.
        if (std::none_of(staged.begin(), staged.end(), [](const auto& o) { return !o->transform().parent(); }))
            throw SceneFileError(t.path(), "objects", "a template needs an object without a parent");
    } catch (const SceneFileError& e) {
        // Back to None, so the next load runs the trial again; left at Running, the template would
        // count as good from then on.
        t.check() = Template::Check::None;
        fail("template \"" + t.path() + "\" is malformed: " + e.what());
    } catch (...) {
        t.check() = Template::Check::None;
        throw;
    }
    t.check() = Template::Check::Passed;
}

void SceneBuilder::readFields(Component& c, const Value& fields, World& world, const std::string& fileName) {
    SceneBuilder b(world, fileName);
    // The world's objects serve as reference targets here, under their full ids, prefix included.
    world.forEachObject([&](GameObject& g) { b.externalIds_[g.id()] = &g; });
    b.expect(fields, Value::Kind::Object);
    for (const auto& [key, v] : fields.members()) {
        const FieldInfo* f = c.type().field(key);
        if (!f) {
            PathScope s(b, key);
            b.fail("unknown field \"" + key + "\" of " + c.type().name);
        }
        f->read(c, v, b);
    }
    // References are applied last, once all the given fields have been read.
    b.resolve();
}

}  // namespace kb
