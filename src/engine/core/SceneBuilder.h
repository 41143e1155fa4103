#pragma once
// Builds scene objects from a scene or template description without running any hook, so that a bad file
// changes nothing. The world commits the result (registers the objects and runs their hooks).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Template.h"

namespace kb {

class World;

class SceneBuilder : public FieldReader {
public:
    SceneBuilder(World& world, std::string fileName);
    // Assets are looked up here too, before the asset folder (scene files kept outside the assets).
    void setLocalFolder(std::filesystem::path folder) { localFolder_ = std::move(folder); }
    // The scene rules (SceneValidation.h) ran already; build skips them.
    void setRulesChecked() { rulesChecked_ = true; }
    // The rules' warnings are not logged (a template's are said once, by its trial build).
    void setWarningsQuiet() { warningsQuiet_ = true; }

    // {"objects": [...]}; ids get `idPrefix` so copies of a template stay distinct. A scene with
    // "base": {"asset": PATH} holds that scene's objects too, after its own (a player's track on the level's
    // camera, interface and finish sequence). Throws SceneFileError.
    std::vector<std::unique_ptr<GameObject>> build(const Value& scene, const std::string& idPrefix);

    // Reads one object's fields into an existing component (the inspector, tests).
    static void readFields(Component& c, const Value& fields, World& world, const std::string& fileName);

    void resolveLater(const Value& ref, std::string wantedType,
                      std::function<void(GameObject*, Component*)> apply) override;
    std::shared_ptr<void> loadAsset(std::type_index type, const std::string& path) override;
    TemplatePtr loadTemplate(const std::string& path) override;
    const std::string& fileName() const override { return file_; }

private:
    struct PendingRef {
        std::string path;
        std::string id;
        std::string type;
        std::function<void(GameObject*, Component*)> apply;
    };
    void buildBase(const Value& base, const std::string& idPrefix, std::vector<std::unique_ptr<GameObject>>& out);
    void buildObject(const Value& obj, size_t index, const std::string& idPrefix,
                     std::vector<std::unique_ptr<GameObject>>& out);
    template <class T>
    void readKey(const Value& obj, const char* key, T& target);
    void readPose(const Value& obj, GameObject& g);
    void readParent(const Value& obj, GameObject& g);
    void readComponents(const Value& obj, GameObject& g);
    void readComponent(GameObject& g, const Value& comp);
    void resolve();
    void applyRules(const Value& scene) const;
    void checkTemplate(const Template& t);
    GameObject* objectById(const std::string& id) const;

    World& world_;
    std::string file_;
    std::filesystem::path localFolder_;
    bool rulesChecked_ = false;
    bool warningsQuiet_ = false;
    std::unordered_map<std::string, GameObject*> byId_;
    std::unordered_map<std::string, GameObject*> externalIds_;  // objects already in the world (inspector)
    std::vector<std::pair<GameObject*, std::pair<std::string, std::string>>> parents_;  // object, (path, parent id)
    std::vector<PendingRef> refs_;
};

}  // namespace kb
