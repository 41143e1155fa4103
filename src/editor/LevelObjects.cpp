/*
 * Finds, copies, moves, turns and deletes the objects that stand beside a level's roads. Placing
 * works on the scene document: palette entries are copied under new ids, appended to the scene's
 * objects and restored through the session, after which the new object is looked up by id. Moving,
 * turning and deleting act on the live object instead. Each successful change ends in a commit to
 * the session, and kindOf decides for listing and deleting alike what counts as a level object.
 */
#include "editor/LevelObjects.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "editor/SplineOperations.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/SplineDocument.h"
#include "platform/Assets.h"

namespace kb::editor {
namespace {

// The palette's root object of each kind.
const char* paletteId(LevelObjectKind kind) {
    switch (kind) {
        case LevelObjectKind::Coin: return "RoadCoin";
        case LevelObjectKind::Obstacle: return "CrashObstacle";
        case LevelObjectKind::Checkpoint: return "Checkpoint";
        default: return "";
    }
}

// A deep copy with every reference to (and id of) an object of `ids` renamed; others stay (the level's panels).
Value renamed(const Value& v, const std::unordered_map<std::string, std::string>& ids) {
    if (v.isArray()) {
        Value::Array out;
        for (const Value& e : v.asArray()) out.push_back(renamed(e, ids));
        return Value(std::move(out));
    }
    if (!v.isObject()) return v;
    Value::Members out;
    for (const auto& [key, member] : v.members()) {
        // Only strings under these three keys are taken as ids; the same text under another key,
        // such as a display name, is copied unchanged.
        const bool names = (key == "ref" || key == "id" || key == "parent") && member.isString();
        auto it = names ? ids.find(member.asString()) : ids.end();
        out.emplace_back(key, it != ids.end() ? Value(it->second) : renamed(member, ids));
    }
    return Value(std::move(out));
}

// The palette's objects of a kind (the root first, then its descendants), under ids free in `scene`.
Value::Array paletteCopy(World& world, LevelObjectKind kind, const Value& scene, std::string& rootId) {
    const Value palette = parseJsonFile(world.assets().resolve(kPalette));
    const Value* objects = palette.find("objects");
    Value::Array out = treeCopy(objects->asArray(), paletteId(kind), scene, rootId);
    // Caught in placeLevelObject, which shows the text as the reason that nothing was placed.
    if (out.empty()) throw std::runtime_error(std::string(kPalette) + " has no \"" + paletteId(kind) + "\"");
    return out;
}

}  // namespace

// Collects the tree in a single pass over the entries, then renames ids and references in the
// picked ones. A parent has to stand before its children in `objects`: a child met first is not
// yet known to belong to the tree and is left out.
Value::Array treeCopy(const Value::Array& objects, const std::string& rootId, const Value& scene,
                      std::string& newRootId) {
    std::unordered_set<std::string> tree{rootId};
    std::vector<const Value*> picked;
    for (const Value& o : objects) {
        const Value* id = o.find("id");
        const Value* parent = o.find("parent");
        if (!id || !id->isString()) continue;
        // The root matches by its own id, a descendant by a parent already in the set; adding its
        // id lets its own children match further on.
        if (tree.count(id->asString()) || (parent && parent->isString() && tree.count(parent->asString()))) {
            tree.insert(id->asString());
            picked.push_back(&o);
        }
    }
    if (picked.empty()) return {};
    // A copy of a copy is named after the first: RoadCoin_3 copies to RoadCoin_4, not RoadCoin_3_2.
    std::string base = rootId;
    // The cut needs at least one character after the last underscore and nothing but digits there,
    // so Coin_ and Coin_3a keep their whole name.
    if (const size_t cut = base.rfind('_'); cut != std::string::npos && cut + 1 < base.size() &&
                                            base.find_first_not_of("0123456789", cut + 1) == std::string::npos)
        base.resize(cut);
    newRootId = freeId(scene, base);
    std::unordered_map<std::string, std::string> ids;
    // An id that starts with the root's keeps its ending, another gets the new root's id in front.
    // With RoadCoin copied to RoadCoin_2, RoadCoin_mesh becomes RoadCoin_2_mesh and Glow becomes
    // RoadCoin_2_Glow.
    for (const std::string& id : tree)
        ids[id] = id == rootId               ? newRootId
                  : id.rfind(rootId, 0) == 0 ? newRootId + id.substr(rootId.size())
                                             : newRootId + "_" + id;
    Value::Array out;
    for (const Value* o : picked) out.push_back(renamed(*o, ids));
    return out;
}

Value vectorValue(const Vector3& v) { return Value(Value::Array{Value(v.x), Value(v.y), Value(v.z)}); }

const char* kindName(LevelObjectKind kind) {
    switch (kind) {
        case LevelObjectKind::Coin: return "coin";
        case LevelObjectKind::Obstacle: return "crash obstacle";
        case LevelObjectKind::Checkpoint: return "checkpoint";
        case LevelObjectKind::Start: return "start";
        case LevelObjectKind::Finish: return "finish";
    }
    return "";
}

Color kindColour(LevelObjectKind kind) {
    switch (kind) {
        case LevelObjectKind::Coin: return {1.0f, 0.8f, 0.15f, 1.0f};
        case LevelObjectKind::Obstacle: return {0.95f, 0.25f, 0.2f, 1.0f};
        case LevelObjectKind::Checkpoint: return {0.3f, 0.9f, 0.4f, 1.0f};
        case LevelObjectKind::Start: return {0.3f, 0.6f, 1.0f, 1.0f};
        case LevelObjectKind::Finish: return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    return {1, 1, 1, 1};
}

// The two ids are tested first and win over any component. Otherwise the first living component of
// a known type decides, in the order the object holds them.
std::optional<LevelObjectKind> kindOf(const GameObject& g) {
    if (g.id() == "StartPoint") return LevelObjectKind::Start;
    if (g.id() == "FinishSpot") return LevelObjectKind::Finish;
    for (const auto& c : g.components()) {
        if (!c->isAlive()) continue;
        const std::string_view type = c->typeName();
        if (type == "RoadCoin") return LevelObjectKind::Coin;
        if (type == "Game_over_script") return LevelObjectKind::Obstacle;
        if (type == "Checkpoint") return LevelObjectKind::Checkpoint;
    }
    return std::nullopt;
}

std::vector<LevelObject> levelObjects(World& world) {
    std::vector<LevelObject> out;
    for (GameObject* root : world.roots())
        if (root->isAlive() && !world.isKeptAlive(*root))
            if (const auto kind = kindOf(*root)) out.push_back({root, *kind});
    return out;
}

// Measures to the sampled points of each curve, not to the stretches between them. The last sample
// is not measured, because the direction is taken from a sample to the next one.
float roadYawNear(World& world, const Vector3& point) {
    float best = -1.0f, yaw = 0.0f;
    for (SplineFormer* spline : world.findAll<SplineFormer>()) {
        const std::vector<CurvePoint> curve = curvePoints(*spline, 32);
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            const float d = (curve[i].position - point).sqrMagnitude();
            // A negative best means that nothing was measured yet; at equal distances the earlier
            // sample stays.
            if (best >= 0.0f && d >= best) continue;
            const Vector3 along = curve[i + 1].position - curve[i].position;
            best = d;
            // Yaw is counted from +z towards +x: a stretch along +z gives 0, along +x 90 and along
            // -x -90 degrees.
            yaw = std::atan2(along.x, along.z) * 180.0f / 3.14159265f;
        }
    }
    return yaw;
}

// Parsing and copying come before restore, so a failure there leaves the session's scene as it was
// and only shows a notice.
GameObject* placeLevelObject(EditSession& session, LevelObjectKind kind, const Vector3& point, float yaw) {
    World& world = session.world();
    std::string rootId;
    try {
        const Value scene = parseJsonText(session.document(), session.sceneFile().string());
        Value::Array copy = paletteCopy(world, kind, scene, rootId);
        const Value* offset = copy.front().find("position");
        // The palette's y is the height over the surface: with 0.5 there and a point at height 12,
        // the copy stands at 12.5. Without a position of three values the copy stands on the point
        // itself.
        const float above = offset && offset->isArray() && offset->size() == 3
                                ? static_cast<float>(offset->asArray()[1].asNumber())
                                : 0.0f;
        copy.front().set("position", vectorValue(point + Vector3::up() * above));
        // Replaces the root's whole rotation, so a pitch or roll in the palette entry is not taken
        // over; its children keep theirs.
        copy.front().set("rotation", vectorValue({0.0f, yaw, 0.0f}));
        Value::Array objects = scene.find("objects")->asArray();
        for (Value& o : copy) objects.push_back(std::move(o));
        Value out = Value::object();
        // Takes over every other member of the scene as it is and exchanges only the object list.
        for (const auto& [key, v] : scene.members()) out.set(key, key == "objects" ? Value(objects) : v);
        session.restore(sceneText(out));
    } catch (const std::exception& e) {
        session.notify(std::string("No ") + kindName(kind) + " placed: " + e.what(), true);
        return nullptr;
    }
    // The copy was added as document entries, so there is no pointer to it yet; rootId, set by
    // treeCopy, is how it is found.
    GameObject* placed = nullptr;
    world.forEachObject([&](GameObject& g) {
        if (!placed && g.id() == rootId) placed = &g;
    });
    session.select(placed);
    session.commit(std::string("Place ") + kindName(kind) + " " + rootId);
    session.sealHistory();
    session.notify(std::string("Placed ") + kindName(kind) + " " + rootId);
    return placed;
}

// The second text passed to commit is built from the object's id, so it stays the same through
// repeated moves of one object and differs between objects.
void moveLevelObject(EditSession& session, GameObject& object, const Vector3& surfacePoint, float heightAbove) {
    object.transform().setPosition(surfacePoint + Vector3::up() * heightAbove);
    session.commit("Move " + object.name(), "move " + object.id());
}

// Adds to the yaw only and hands pitch and roll back as read, so a tilted object keeps its tilt.
void rotateLevelObject(EditSession& session, GameObject& object, float degrees) {
    const Vector3 e = object.transform().eulerAngles();
    object.transform().setRotation(Quaternion::euler(e.x, e.y + degrees, e.z));
    session.commit("Turn " + object.name(), "turn " + object.id());
}

// After true the object is gone, and the caller's reference must not be used again.
bool deleteLevelObject(EditSession& session, GameObject& object) {
    const std::optional<LevelObjectKind> kind = kindOf(object);
    if (!kind || *kind == LevelObjectKind::Start || *kind == LevelObjectKind::Finish) {
        session.notify("A track keeps its start and its finish: move them instead", true);
        return false;
    }
    // Name and kind are read before the object is destroyed, as the messages below need them, and
    // the selection lets go of it first.
    const std::string name = object.name();
    session.select(nullptr);
    session.world().destroyImmediate(object);
    session.commit(std::string("Delete ") + kindName(*kind) + " " + name);
    session.notify(std::string("Deleted ") + kindName(*kind) + " " + name);
    return true;
}

}  // namespace kb::editor
