/*
 * Keeps the selection as an ordered list of handles and answers each question by resolving them at
 * that moment, so destroyed objects vanish from the answers without any notice. Order carries
 * meaning, as the last live object is the primary one. Because handles do not outlive a replaced
 * scene, paths writes the selection down as names and selectPaths looks those names up again
 * through objectAtPath.
 */
#include "editor/Selection.h"

#include <algorithm>

namespace kb::editor {

// The returned pointers are plain ones: they hold only until an object is destroyed, so code that
// destroys things while looping needs handles of its own.
std::vector<GameObject*> Selection::objects() const {
    std::vector<GameObject*> out;
    for (const Handle<GameObject>& h : objects_)
        if (GameObject* g = h.get()) out.push_back(g);
    return out;
}

// Searches from the back, so when the primary object is destroyed the one selected before it takes
// its place.
GameObject* Selection::primary() const {
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if (GameObject* g = it->get()) return g;
    return nullptr;
}

bool Selection::contains(const GameObject& object) const {
    return std::any_of(objects_.begin(), objects_.end(),
                       [&](const Handle<GameObject>& h) { return h.get() == &object; });
}

SplineNode* Selection::node() const {
    GameObject* g = primary();
    return g ? g->getComponent<SplineNode>() : nullptr;
}

// A selected node answers with its own spline, even when that is null. The object's SplineFormer
// is asked only when there is no node.
SplineFormer* Selection::spline() const {
    if (SplineNode* n = node()) return n->SplineFormer.get();
    GameObject* g = primary();
    return g ? g->getComponent<SplineFormer>() : nullptr;
}

std::vector<SplineNode*> Selection::nodes() const {
    std::vector<SplineNode*> out;
    for (GameObject* g : objects())
        if (SplineNode* n = g->getComponent<SplineNode>()) out.push_back(n);
    return out;
}

bool Selection::set(GameObject* object) {
    return set(object ? std::vector<GameObject*>{object} : std::vector<GameObject*>{});
}

// A repeated object keeps its first place: {A, B, A} becomes A, B with B as the primary one. The
// result compares the order as well, so the same objects with another primary count as a change.
bool Selection::set(const std::vector<GameObject*>& objects) {
    const std::vector<GameObject*> before = this->objects();
    objects_.clear();
    for (GameObject* g : objects)
        if (g && !contains(*g)) objects_.emplace_back(g);
    return this->objects() != before;
}

// Handles whose objects are gone are cleared out on the way. Membership is read before the erase,
// since afterwards the object would never be found and would be added straight back.
void Selection::toggle(GameObject& object) {
    const bool was = contains(object);
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const Handle<GameObject>& h) { return !h || h.get() == &object; }),
                   objects_.end());
    if (!was) objects_.emplace_back(&object);
}

std::vector<std::string> Selection::paths() const {
    std::vector<std::string> out;
    for (GameObject* g : objects()) {
        std::string path;
        // Climbs from the object to its root and puts each name in front: "node2" first, then
        // "Road/node2".
        for (const Transform* t = &g->transform(); t; t = t->parent())
            path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
        out.push_back(path);
    }
    return out;
}

// Paths that lead nowhere are dropped silently, so the selection may come back shorter, with
// another primary object.
void Selection::selectPaths(World& world, const std::vector<std::string>& paths, const GameObject* skip) {
    objects_.clear();
    for (const std::string& path : paths)
        if (GameObject* g = objectAtPath(world, path, skip)) objects_.emplace_back(g);
}

GameObject* objectAtPath(World& world, const std::string& path, const GameObject* skip) {
    if (path.empty()) return nullptr;
    GameObject* at = nullptr;
    size_t from = 0;
    // Takes one name per round. For "Road/node2", `from` goes 0, 5, 11, and 11 is past the length
    // of 10, which ends the loop. The min turns "no slash found" into the end of the path.
    while (from <= path.size()) {
        const size_t to = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, to - from);
        GameObject* next = nullptr;
        if (!at) {
            for (GameObject* r : world.roots())
                if (r->name() == name && r != skip) next = next ? next : r;
        } else {
            for (Transform* c : at->transform().children())
                if (c->gameObject().name() == name) next = next ? next : &c->gameObject();
        }
        if (!next) return nullptr;
        at = next;
        from = to + 1;
    }
    return at;
}

}  // namespace kb::editor
