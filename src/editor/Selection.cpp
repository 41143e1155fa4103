#include "editor/Selection.h"

#include <algorithm>

namespace kb::editor {

std::vector<GameObject*> Selection::objects() const {
    std::vector<GameObject*> out;
    for (const Handle<GameObject>& h : objects_)
        if (GameObject* g = h.get()) out.push_back(g);
    return out;
}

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

SplineFormer* Selection::spline() const {
    SplineNode* n = node();
    return n ? n->SplineFormer.get() : nullptr;
}

bool Selection::set(GameObject* object) {
    const std::vector<GameObject*> before = objects();
    objects_.clear();
    if (object) objects_.emplace_back(object);
    return objects() != before;
}

std::vector<std::string> Selection::paths() const {
    std::vector<std::string> out;
    for (GameObject* g : objects()) {
        std::string path;
        for (const Transform* t = &g->transform(); t; t = t->parent())
            path = t->gameObject().name() + (path.empty() ? "" : "/" + path);
        out.push_back(path);
    }
    return out;
}

void Selection::selectPaths(World& world, const std::vector<std::string>& paths, const GameObject* skip) {
    objects_.clear();
    for (const std::string& path : paths)
        if (GameObject* g = objectAtPath(world, path, skip)) objects_.emplace_back(g);
}

GameObject* objectAtPath(World& world, const std::string& path, const GameObject* skip) {
    if (path.empty()) return nullptr;
    GameObject* at = nullptr;
    size_t from = 0;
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
