/*
 * Checks a scene without adding it to the world and returns the problems as a list of findings.
 * Text or a file is parsed first, then the rules run on the raw values (depth of parents, then the
 * rules registered per component type), and only a scene without rule errors goes on to a trial
 * build whose objects are thrown away. Each stage that fails ends the check, so later problems
 * show up only once earlier ones are solved. The registered rules are shared by the whole process
 * behind one mutex.
 */
#include "platform/SceneValidation.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/JsonFile.h"
#include "engine/core/SceneBuilder.h"
#include "platform/FieldCodec.h"

namespace kb {
namespace {

std::mutex& rulesMutex() {
    static std::mutex m;
    return m;
}
// Created on first use, so rules can be added during static initialization whatever the order of
// the source files. Callers hold rulesMutex for as long as they use the map.
std::map<std::string, std::vector<SceneRule>>& rules() {
    static std::map<std::string, std::vector<SceneRule>> r;
    return r;
}

std::string objectPath(size_t i) { return "objects[" + std::to_string(i) + "]"; }

// An object's id as the builder gives it; objects without a string id cannot be named as parents.
std::string idOf(const Value& obj, size_t index) {
    // The third object without an id becomes "object2". An id that is not a string gives an empty
    // name, which checkDepth never looks up because it treats an empty parent as none.
    const Value* id = obj.find("id");
    if (!id) return "object" + std::to_string(index);
    return id->isString() ? id->asString() : std::string();
}

// The parent's id, or empty; the shapes the builder accepts ("id" or {"ref": "id"}).
std::string parentOf(const Value& obj) {
    const Value* p = obj.find("parent");
    if (!p) return {};
    if (p->isObject()) p = p->find("ref");
    return p && p->isString() ? p->asString() : std::string();
}

// Depth of every object's chain of parents, walked without recursion; a cycle or a missing parent ends a
// chain (the builder says what is wrong with those). Reports the first object past the limit.
void checkDepth(const Value::Array& objects, const std::string& file, SceneFindings& out) {
    std::unordered_map<std::string, size_t> byId;
    byId.reserve(objects.size());
    // With duplicate ids the first object keeps the entry, since emplace does not overwrite.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].isObject()) byId.emplace(idOf(objects[i], i), i);
    std::vector<int> depth(objects.size(), 0);  // 0: not known yet; -1: on the chain being walked
    std::vector<size_t> chain;
    for (size_t start = 0; start < objects.size(); ++start) {
        chain.clear();
        size_t at = start;
        int base = 0;
        while (true) {
            // The rest of this chain was measured by an earlier walk, so its depth is the starting
            // point. This keeps the work linear, as an object joins a chain only once.
            if (depth[at] > 0) {
                base = depth[at];
                break;
            }
            if (depth[at] < 0 || !objects[at].isObject()) break;  // a cycle, or no object
            depth[at] = -1;
            chain.push_back(at);
            const std::string parent = parentOf(objects[at]);
            auto it = parent.empty() ? byId.end() : byId.find(parent);
            if (it == byId.end()) break;
            at = it->second;
        }
        // Goes from the topmost ancestor down. For A under B under C the chain is A, B, C, which
        // get 3, 2 and 1; a later D under A starts from base 3 and gets 4. It also replaces every
        // -1 of this walk, so a later walk does not mistake these objects for a cycle.
        for (auto i = chain.rbegin(); i != chain.rend(); ++i) depth[*i] = ++base;
    }
    for (size_t i = 0; i < objects.size(); ++i)
        if (depth[i] > kMaxObjectDepth) {
            out.items.push_back({SceneFinding::Severity::Error, file, objectPath(i) + ".parent",
                                 "the object is " + std::to_string(depth[i]) + " parents deep; at most " +
                                     std::to_string(kMaxObjectDepth) + " levels of objects are allowed"});
            return;
        }
}

std::string nameOfObject(const Value& obj, size_t index) {
    const Value* name = obj.find("name");
    return name && name->isString() ? name->asString() : idOf(obj, index);
}

void checkComponents(const Value::Array& objects, const std::string& file, SceneFindings& out) {
    // Held while the rules run, so a rule must not call addSceneRule or checkSceneRules: the mutex
    // is not recursive and would deadlock.
    std::lock_guard lock(rulesMutex());
    if (rules().empty()) return;
    std::unordered_map<std::string, size_t> byId;  // built when a rule first asks for a name
    // Turns an object id into its display name for messages; an unknown id is returned as it is.
    // Duplicate ids resolve to the first object, as in checkDepth.
    auto nameOf = [&](const std::string& id) {
        if (byId.empty())
            for (size_t i = 0; i < objects.size(); ++i)
                if (objects[i].isObject()) byId.emplace(idOf(objects[i], i), i);
        auto it = byId.find(id);
        return it == byId.end() ? id : nameOfObject(objects[it->second], it->second);
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        const Value* comps = objects[i].isObject() ? objects[i].find("components") : nullptr;
        if (!comps || !comps->isArray()) continue;
        for (size_t c = 0; c < comps->size(); ++c) {
            const Value& comp = comps->asArray()[c];
            const Value* type = comp.isObject() ? comp.find("type") : nullptr;
            // Components of the wrong shape and types without rules are passed over here without a
            // finding.
            if (!type || !type->isString()) continue;
            auto it = rules().find(type->asString());
            if (it == rules().end()) continue;
            SceneRuleReport report(out, file, objectPath(i) + ".components[" + std::to_string(c) + "]",
                                   nameOfObject(objects[i], i), nameOf);
            for (const SceneRule& rule : it->second) rule(comp, report);
        }
    }
}

}  // namespace

std::string SceneFinding::text() const {
    // An empty path stands for the whole document and prints as "$", as in "a.json: at $:
    // message".
    return file + ": at " + (path.empty() ? std::string("$") : path) + ": " + message;
}

bool SceneFindings::hasErrors() const { return firstError() != nullptr; }

// The pointer leads into items, so adding a finding afterwards can leave it dangling; the same
// holds for the pointers from warnings.
const SceneFinding* SceneFindings::firstError() const {
    auto it = std::find_if(items.begin(), items.end(), [](const SceneFinding& f) { return f.isError(); });
    return it == items.end() ? nullptr : &*it;
}

std::vector<const SceneFinding*> SceneFindings::warnings() const {
    std::vector<const SceneFinding*> out;
    for (const SceneFinding& f : items)
        if (!f.isError()) out.push_back(&f);
    return out;
}

void SceneRuleReport::error(const std::string& field, const std::string& message) {
    // The field is relative to the component: "speed" on the first component of the third object
    // becomes "objects[2].components[0].speed", and an empty field points at the component itself.
    out_.items.push_back({SceneFinding::Severity::Error, file_, field.empty() ? base_ : base_ + "." + field, message});
}

void SceneRuleReport::warning(const std::string& field, const std::string& message) {
    out_.items.push_back(
        {SceneFinding::Severity::Warning, file_, field.empty() ? base_ : base_ + "." + field, message});
}

void addSceneRule(const std::string& componentType, SceneRule rule) {
    std::lock_guard lock(rulesMutex());
    // A type can have several rules; they run in the order they were added.
    rules()[componentType].push_back(std::move(rule));
}

SceneFindings checkSceneRules(const Value& scene, const std::string& file) {
    SceneFindings out;
    const Value* objects = scene.isObject() ? scene.find("objects") : nullptr;
    if (!objects || !objects->isArray()) return out;  // the builder names what is missing
    checkDepth(objects->asArray(), file, out);
    checkComponents(objects->asArray(), file, out);
    return out;
}

namespace {

SceneFindings trialBuild(World& world, const Value& scene, const std::string& file,
                         const std::filesystem::path& localFolder) {
    // Warnings found here stay in the list even when the trial build succeeds.
    SceneFindings out = checkSceneRules(scene, file);
    if (out.hasErrors()) return out;
    try {
        SceneBuilder trial(world, file);
        // The rules ran just above; without this the builder would run them again.
        trial.setRulesChecked();
        if (!localFolder.empty()) trial.setLocalFolder(localFolder);
        // The returned objects are destroyed at once; only an exception matters here.
        trial.build(scene, "@validate/");
    } catch (const SceneFileError& e) {
        out.items.push_back({SceneFinding::Severity::Error, e.file(), e.path(), e.detail()});
    } catch (const std::exception& e) {
        out.items.push_back({SceneFinding::Severity::Error, file, "", e.what()});
    }
    return out;
}

}  // namespace

SceneFindings validateScene(World& world, const Value& scene, const std::string& file) {
    return trialBuild(world, scene, file, {});
}

namespace {

template <class Parse>
SceneFindings parsedThenBuilt(World& world, Parse parse, const std::string& name,
                              const std::filesystem::path& localFolder) {
    Value scene;
    // Parsing happens inside the try so that malformed JSON becomes a finding like the others.
    // Exceptions other than SceneFileError pass on to the caller.
    try {
        scene = parse();
    } catch (const SceneFileError& e) {
        SceneFindings out;
        out.items.push_back({SceneFinding::Severity::Error, e.file(), e.path(), e.detail()});
        return out;
    }
    return trialBuild(world, scene, name, localFolder);
}

}  // namespace

SceneFindings validateSceneFile(World& world, const std::filesystem::path& file) {
    // Assets beside the scene file are found through its parent folder. A bare "a.json" has an
    // empty parent, and then trialBuild sets no local folder.
    return parsedThenBuilt(
        world, [&] { return parseJsonFile(file); }, file.string(), file.parent_path());
}

SceneFindings validateSceneText(World& world, std::string_view json, const std::string& name,
                                const std::filesystem::path& localFolder) {
    // The name only labels the text in errors; no file is opened here to get the JSON.
    return parsedThenBuilt(
        world, [&] { return parseJsonText(json, name); }, name, localFolder);
}

}  // namespace kb
