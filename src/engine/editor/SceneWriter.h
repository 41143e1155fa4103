#pragma once
// The scene as a scene file: every object (but those left out) in hierarchy order with its transform and each
// component's registered fields. References become object ids, assets their paths under assets/.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Value.h"
#include "platform/World.h"

namespace kb::editor {

// Names what fields refer to: the ids objects are written under, the paths of loaded assets and templates.
// Objects made at run time get readable ids made from their parent's id and their name.
class SceneFieldWriter final : public FieldWriter {
public:
    explicit SceneFieldWriter(World& world) : world_(world) {}
    // Assigns the ids of the objects that will be written: their own where unique, fresh ones otherwise.
    // `referable` objects are not written but keep their ids for references (the objects of a scene's base).
    void assignIds(const std::vector<const GameObject*>& objects, const std::vector<const GameObject*>& referable = {});
    // The assigned id; empty for an object that is not written (its references are written as none).
    std::string idOf(const GameObject& object) override;
    // Empty for an asset that was not loaded through the world's assets (made in code, read next to a file).
    std::string assetPath(const std::shared_ptr<void>& asset) override;
    std::string templatePath(const TemplatePtr& t) override;

private:
    World& world_;
    std::unordered_map<const GameObject*, std::string> ids_;
};

// true: the object (with its children) is not written.
using ObjectFilter = std::function<bool(const GameObject&)>;

// The file a scene was read from, kept so that a save writes back only what changed: the objects, fields and
// top-level values the designer left alone are written as the file had them, to the byte (its key order, its
// numbers' spelling, its enumerations by number, what it left out, its object order).
struct SceneSource {
    Value file;        // the file as read or last written (null: none; the scene is then saved from scratch)
    std::string text;  // its text
    Value opened;      // every field of the scene as it stood when the file was read (snapshotScene)
    // Where the latest write found the scene changed since `opened` (an index of its objects), looked at first
    // by the next one.
    mutable size_t changedObject = 0;

    // Reads `path` (value and text); throws SceneFileError naming the file.
    static SceneSource read(const std::filesystem::path& path);
};

// Every object and every field, defaults and all: what "changed since the file was read" is measured against.
Value snapshotScene(World& world, const ObjectFilter& leaveOut = {});

// The scene as a Value tree. With a source, its other top-level keys ("name", "description") are kept, values
// the writer cannot name (an asset it has no path for) are taken from it, keys and fields it leaves out stay
// out while they hold their defaults, and a field that holds what it held when the file was read is written as
// the file had it. Throws std::runtime_error naming the object, component and field when a number is not
// finite (it would not read back).
Value writeScene(World& world, const SceneSource* source, const ObjectFilter& leaveOut = {});
// The same with only the file's value to go by (no text, no snapshot).
Value writeScene(World& world, const Value* original = nullptr, const ObjectFilter& leaveOut = {});

// The text of a scene value: the top-level keys, then one object per line. With a source, the objects and
// top-level values that equal the file's are copied from its text as they were.
std::string sceneText(const Value& scene, const SceneSource* source = nullptr);

// Writes the scene to `file` atomically (a temporary file in the same folder, renamed over it), with the
// top-level keys of `setKeys` set (a track's "length"); `source` becomes what was written (a later save copies
// from it). Throws std::runtime_error naming the file; the old file and `source` are left as they were then.
void saveScene(World& world, const std::filesystem::path& file, SceneSource& source, const ObjectFilter& leaveOut = {},
               const Value::Members& setKeys = {});

// Deep equality of value trees (numbers compared exactly).
bool sameValue(const Value& a, const Value& b);

}  // namespace kb::editor
