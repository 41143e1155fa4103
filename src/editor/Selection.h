#pragma once
// What the designer has selected: scene objects (spline nodes, level objects, a spline's own object), the last one
// selected the primary one that the panel shows and the handles belong to. Handles, so an object destroyed by an
// edit simply drops out. Found again after the scene is replaced by each object's path of names.
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

namespace kb::editor {

class Selection {
public:
    // The selected objects still alive, the primary one last.
    std::vector<GameObject*> objects() const;
    GameObject* primary() const;
    bool empty() const { return primary() == nullptr; }
    bool contains(const GameObject& object) const;
    size_t size() const { return objects().size(); }
    // The primary object's spline node, and that node's spline (or the primary object's own spline).
    SplineNode* node() const;
    SplineFormer* spline() const;
    // Every selected spline node, in the order they were selected.
    std::vector<SplineNode*> nodes() const;

    // Replaces the selection by one object (none: clears it). False when nothing changed.
    bool set(GameObject* object);
    // Replaces it by several, the last the primary one.
    bool set(const std::vector<GameObject*>& objects);
    void clear() { set(nullptr); }
    // Adds an object (it becomes the primary one), or takes it out when it is selected already.
    void toggle(GameObject& object);

    // Each selected object's path of names from its root ("Road/node2"), primary last.
    std::vector<std::string> paths() const;
    // Selects the objects at `paths` that are still there (the first root of a name, never `skip`).
    void selectPaths(World& world, const std::vector<std::string>& paths, const GameObject* skip);

private:
    std::vector<Handle<GameObject>> objects_;
};

// The object at a path of names (the first of a name at each level); none when the path leads nowhere.
GameObject* objectAtPath(World& world, const std::string& path, const GameObject* skip);

}  // namespace kb::editor
