/*
 * Builds the scene tree as flat lists in which nodes, roots and materials are named by index;
 * nodes are only ever appended here, so indices already handed out stay valid.
 */
#include "engine/assets/MeshScene.h"

namespace kb {

MeshScene MeshScene::single(MeshPtr mesh, const MeshSceneMaterial* material) {
    MeshScene scene;
    MeshSceneNode node;
    node.name = mesh ? mesh->name() : std::string();
    // The name is read above, before this move can empty `mesh`.
    node.mesh = std::move(mesh);
    if (material) {
        scene.materials.push_back(*material);
        node.material = 0;
    }
    scene.nodes.push_back(std::move(node));
    scene.roots.push_back(0);
    return scene;
}

int MeshScene::add(MeshSceneNode node, int parent) {
    const int index = static_cast<int>(nodes.size());
    nodes.push_back(std::move(node));
    if (parent < 0) {
        roots.push_back(index);
    } else {
        nodes.at(static_cast<std::size_t>(parent)).children.push_back(index);
    }
    return index;
}

}  // namespace kb
