#pragma once
// The one check of scene and template files that every mode loading a scene goes through (the game, the
// editor, the exporter, the spline tools). Loading refuses a file with an error and logs its warnings; tools
// that show a file's state without loading it (the editor's panel, a track check) ask for the findings.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace kb {

class World;

// A parent chain deeper than this is refused: trees are walked every frame, and a level needs a handful.
inline constexpr int kMaxObjectDepth = 256;

struct SceneFinding {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    std::string file;
    std::string path;  // JSON path in the file ("objects[3].components[0].Nodes[2]"); "$" for the whole file
    std::string message;
    bool isError() const { return severity == Severity::Error; }
    std::string text() const;  // "FILE: at PATH: MESSAGE", as SceneFileError::what() reads
};

struct SceneFindings {
    std::vector<SceneFinding> items;  // errors and warnings in file order
    bool hasErrors() const;
    const SceneFinding* firstError() const;
    std::vector<const SceneFinding*> warnings() const;
};

// Everything loading `scene` would refuse or warn about, without changing `world`: the rules below, then a trial
// build (unknown types and fields, references, assets; a build stops at its first error).
SceneFindings validateScene(World& world, const Value& scene, const std::string& file);
// The same for a file, with reading and parsing errors (a missing file, malformed JSON, a duplicate key) as
// findings. Assets are looked up beside the file first, as World::loadSceneFile does.
SceneFindings validateSceneFile(World& world, const std::filesystem::path& file);
// The same for a scene's text (an editor's document); assets are looked up in `localFolder` first when given.
SceneFindings validateSceneText(World& world, std::string_view json, const std::string& name,
                                const std::filesystem::path& localFolder = {});

// The rules alone (no build, no asset): the object tree's depth and the rules of each component type.
SceneFindings checkSceneRules(const Value& scene, const std::string& file);

// What a component type's rule reports, at paths relative to the component ("Nodes[3]").
class SceneRuleReport {
public:
    using NameOf = std::function<std::string(const std::string& id)>;
    SceneRuleReport(SceneFindings& out, std::string file, std::string componentPath, std::string objectName,
                    NameOf nameOf)
        : out_(out),
          file_(std::move(file)),
          base_(std::move(componentPath)),
          object_(std::move(objectName)),
          nameOf_(std::move(nameOf)) {}
    void error(const std::string& field, const std::string& message);
    void warning(const std::string& field, const std::string& message);
    const std::string& objectName() const { return object_; }                // the component's object
    std::string nameOf(const std::string& id) const { return nameOf_(id); }  // another object's, by id

private:
    SceneFindings& out_;
    std::string file_, base_, object_;
    NameOf nameOf_;
};

// A component type's own rule over its JSON (the component's object, "type" included), registered by the code
// that owns the type: KB_REGISTER_SCENE_RULE(registerRoadRules) with
// `static void registerRoadRules() { kb::addSceneRule("Road", checkRoad); }`.
using SceneRule = std::function<void(const Value& component, SceneRuleReport& report)>;
void addSceneRule(const std::string& componentType, SceneRule rule);

}  // namespace kb

#define KB_REGISTER_SCENE_RULE(fn)              \
    namespace {                                 \
    const bool kbSceneRule_##fn = (fn(), true); \
    }
