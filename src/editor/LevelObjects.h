#pragma once
// The objects a level holds besides its roads, as the editor places and moves them: coins, crash obstacles and
// checkpoints (copies of the objects of the assets' palette, tracks/palette.json, with the components and the
// references to the level's panels and finish that the shipped levels' objects carry), and the one start and
// one finish of a track. Each change is a step of the session's history.
#include <optional>
#include <string>
#include <vector>

#include "editor/EditSession.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Value.h"
#include "platform/World.h"

namespace kb::editor {

enum class LevelObjectKind { Coin, Obstacle, Checkpoint, Start, Finish };
const char* kindName(LevelObjectKind kind);  // "coin", "crash obstacle", ...
Color kindColour(LevelObjectKind kind);      // of its ring in the view and its mark on the minimap
// The kinds the palette adds copies of (the start and the finish are moved, never added).
inline constexpr LevelObjectKind kPlacedKinds[] = {LevelObjectKind::Coin, LevelObjectKind::Obstacle,
                                                   LevelObjectKind::Checkpoint};

// Where the palette lies under the assets.
inline constexpr const char* kPalette = "tracks/palette.json";

struct LevelObject {
    GameObject* object = nullptr;
    LevelObjectKind kind = LevelObjectKind::Coin;
};
// The level objects of the world, scene order: roots with a coin's, an obstacle's or a checkpoint's component,
// the start ("StartPoint") and a track's finish ("FinishSpot").
std::vector<LevelObject> levelObjects(World& world);
std::optional<LevelObjectKind> kindOf(const GameObject& object);

// Copies of the document entries of object `rootId` and its descendants (the root first) under ids free in
// `scene` (`newRootId` is the root's), every reference inside the copy renamed with them; empty when `objects`
// has no such object.
Value::Array treeCopy(const Value::Array& objects, const std::string& rootId, const Value& scene,
                      std::string& newRootId);

// A position as a scene document writes it ([x, y, z]).
Value vectorValue(const Vector3& v);

// The direction of travel (yaw in degrees) of the road nearest to a world point; 0 without roads.
float roadYawNear(World& world, const Vector3& point);

// A copy of the palette's object of `kind` (with its children) added at `point` (its height above the point as
// in the palette) facing `yaw`, under fresh ids; selected. Returns it, or none with the reason in the status.
GameObject* placeLevelObject(EditSession& session, LevelObjectKind kind, const Vector3& point, float yaw);
// Moves a level object to a world point (its height above the surface kept) and records the step.
void moveLevelObject(EditSession& session, GameObject& object, const Vector3& surfacePoint, float heightAbove);
// Turns a level object about the vertical by `degrees` and records the step.
void rotateLevelObject(EditSession& session, GameObject& object, float degrees);
// Deletes a placed level object (not the start or the finish: a track needs them); false with the reason.
bool deleteLevelObject(EditSession& session, GameObject& object);

}  // namespace kb::editor
