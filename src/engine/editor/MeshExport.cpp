/*
 * Gathers what the renderer draws into a MeshScene and saves such a scene as a file. For a whole
 * world, DrawnTree first marks the drawing objects and their ancestors, then lays out nodes from
 * the roots down, so every add and keep must come before build. Nodes and materials are linked by
 * their index in the scene's vectors. A single mesh skips the tree, but both ways convert
 * materials with exportMaterial.
 */
#include "engine/editor/MeshExport.h"

#include <system_error>
#include <unordered_map>

#include "engine/assets/MeshFiles.h"
#include "engine/render/DrawList.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace kb::editor {
namespace {

// Builds the node tree of the drawn objects and their ancestors, in scene order.
class DrawnTree {
public:
    DrawnTree(World& world, MeshScene& scene) : world_(world), scene_(scene) {}

    // Stores a pointer to the item, not a copy, so the draw list must stay alive and unchanged
    // until build returns. Several items of one object collect under it in draw list order.
    void add(const render::MeshItem& item) {
        const GameObject* g = &item.renderer->gameObject();
        draws_[g].push_back(&item);
        for (const Transform* t = &g->transform(); t; t = t->parent()) kept_[&t->gameObject()] = true;
    }

    // An object kept (with its ancestors) though it draws nothing.
    void keep(const GameObject& g) {
        for (const Transform* t = &g.transform(); t; t = t->parent()) kept_[&t->gameObject()] = true;
    }

    void build(std::unordered_map<const GameObject*, int>* nodeOf) {
        nodeOf_ = nodeOf;
        // An object that is not below one of the world's roots gets no node, even if it was
        // marked. Roots without a mark return -1 and are left out.
        for (const GameObject* root : world_.roots())
            if (const int n = node(*root); n >= 0) scene_.roots.push_back(n);
    }

private:
    // Nodes in scene order (an object, the copies its extra renderers need, then its subtree), with a stack of
    // its own: a chain made in code may be deeper than recursion allows.
    int node(const GameObject& top) {
        if (!kept_.count(&top)) return -1;
        const int first = static_cast<int>(scene_.nodes.size());
        struct Pending {
            const GameObject* object;
            int parent;  // the node whose children it joins, -1 for the top
        };
        std::vector<Pending> stack{{&top, -1}};
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            // Skipping the whole subtree loses nothing: a marked descendant would have marked this
            // object too.
            if (!kept_.count(p.object)) continue;
            const int index = place(*p.object);
            // The parent is looked up by index each time, because place appends to the node vector
            // and may move its elements.
            if (p.parent >= 0) scene_.nodes[static_cast<std::size_t>(p.parent)].children.push_back(index);
            const auto& children = p.object->transform().children();
            // Pushed in reverse so that the first child is popped first. For children A and B, B
            // goes in before A, and A's whole subtree is placed before B is reached.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({&(*it)->gameObject(), index});
        }
        return first;
    }

    // One object's node and, for a second renderer on it, a child node at the same place drawing that mesh.
    int place(const GameObject& g) {
        const Transform& t = g.transform();
        const int index = static_cast<int>(scene_.nodes.size());
        scene_.nodes.push_back(MeshSceneNode::placed(g.name(), t.localPosition(), t.localRotation(), t.localScale()));
        if (nodeOf_) (*nodeOf_)[&g] = index;
        const auto draws = draws_.find(&g);
        // An object without draws, such as a plain ancestor, keeps a node with no mesh, so its
        // transform still applies to its children.
        if (draws == draws_.end()) return index;
        for (std::size_t i = 0; i < draws->second.size(); ++i) {
            const render::MeshItem& item = *draws->second[i];
            int at = index;
            // The first draw uses the object's own node. If that is node 5, a second draw gets
            // node 6 as a child of 5, placed with a name but no transform of its own, since the
            // parent already supplies it.
            if (i > 0) {
                at = static_cast<int>(scene_.nodes.size());
                scene_.nodes.push_back(MeshSceneNode::placed(g.name()));
                scene_.nodes[static_cast<std::size_t>(index)].children.push_back(at);
            }
            scene_.nodes[static_cast<std::size_t>(at)].mesh = item.meshRef;
            scene_.nodes[static_cast<std::size_t>(at)].material = material(*item.material, g.name());
        }
        return index;
    }

    // Copies of one material (inline materials of copied templates) become one material of the file.
    int material(const Material& m, const std::string& objectName) {
        // Looks up by address first, then by exported content, so separate Material objects that
        // export alike share one entry. An unnamed material is named after the first object that
        // reaches it; two equal unnamed ones on objects with different names therefore stay
        // separate.
        if (const auto it = materials_.find(&m); it != materials_.end()) return it->second;
        const MeshSceneMaterial exported = exportMaterial(world_, m, objectName + " material");
        int index = 0;
        for (const MeshSceneMaterial& known : scene_.materials) {
            if (known.name == exported.name && known.color == exported.color && known.texture == exported.texture &&
                known.lit == exported.lit)
                break;
            ++index;
        }
        // The index equals the size only when the loop ran to its end without a match, and it is
        // then the place the new entry takes.
        if (index == static_cast<int>(scene_.materials.size())) scene_.materials.push_back(exported);
        return materials_[&m] = index;
    }

    World& world_;
    MeshScene& scene_;
    std::unordered_map<const GameObject*, std::vector<const render::MeshItem*>> draws_;
    std::unordered_map<const GameObject*, bool> kept_;
    std::unordered_map<const Material*, int> materials_;
    std::unordered_map<const GameObject*, int>* nodeOf_ = nullptr;
};

}  // namespace

MeshSceneMaterial exportMaterial(World& world, const Material& material, const std::string& fallbackName) {
    MeshSceneMaterial out =
        MeshSceneMaterial::of(material.name.empty() ? fallbackName : material.name, material.color, {}, material.lit);
    if (!material.texture.empty()) {
        // The texture is assigned only when resolve returns, so a failure leaves it empty and the
        // name, color and lit flag are still exported.
        try {
            out.texture = world.assets().resolve(material.texture);
        } catch (const std::exception& e) {
            log::warning(std::string(e.what()) + "; exporting material \"" + out.name + "\" without its texture");
        }
    }
    return out;
}

MeshScene meshSceneOf(const MeshPtr& mesh, const MeshFilter* filter) {
    const MeshRenderer* renderer = filter ? filter->gameObject().getComponent<MeshRenderer>() : nullptr;
    if (!renderer) return MeshScene::single(mesh);
    const MeshSceneMaterial m =
        exportMaterial(filter->world(), *renderer->drawMaterial(), filter->gameObject().name() + " material");
    return MeshScene::single(mesh, &m);
}

MeshScene drawnMeshScene(World& world, const std::vector<const GameObject*>& alsoKeep,
                         std::unordered_map<const GameObject*, int>* nodeOf) {
    MeshScene scene;
    const render::DrawList draws = render::collectDraws(world);
    DrawnTree tree(world, scene);
    for (const render::MeshItem& item : draws.meshes) tree.add(item);
    // The order of add and keep does not matter, as both only set marks. The pointers must not be
    // null.
    for (const GameObject* g : alsoKeep) tree.keep(*g);
    tree.build(nodeOf);
    return scene;
}

std::filesystem::path exportMesh(const MeshScene& scene, const std::filesystem::path& folder, std::string_view fileName,
                                 std::string_view extension) {
    if (fileName.empty())
        throw std::invalid_argument("mesh export into " + folder.string() + ": the file name is empty");
    std::string file(fileName);
    for (const char bad : system::invalidFileNameChars())
        for (char& c : file)
            if (c == bad) c = '_';
    // The check below sees the joined name: "." with ".obj" gives "..obj" and passes, while "."
    // with an empty extension is refused.
    file += extension;
    // After the replacement the name has no separator; "." and ".." are the only names that still leave the folder.
    if (file == "." || file == "..")
        throw std::invalid_argument("mesh export into " + folder.string() + ": \"" + file + "\" is not a file name");
    const std::filesystem::path path = folder / file;
    // With an error code, a failure can be reported with the target file's path. A folder that
    // already exists is not an error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error(path.string() + ": cannot create folder " + folder.string() + ": " + ec.message());
    saveMeshScene(scene, path);
    return path;
}

}  // namespace kb::editor
