/*
 * Walks the scene's object trees once and sorts what it finds into the lists a frame draws from,
 * then counts those lists. One Collector serves all roots, so the choice of camera and light runs
 * across the whole scene in root order. Lines, texts, the camera, the light and the materials are
 * held as bare pointers into the scene, so the list is good only while those objects live; meshes
 * alone are held by a reference of their own.
 */
#include "engine/render/DrawList.h"

#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/TypeRegistry.h"
#include "platform/render/RenderService.h"

namespace kb::render {
namespace {

enum class Kind { None, Mesh, Line, Text, Camera, Light };

// What each component type is to the renderer, worked out once per type (a dynamic_cast per component and
// frame costs more than the rest of the walk).
Kind kindOf(Component& c) {
    // Shared by all calls and unguarded, so the walk belongs to one thread. The key is the address
    // of the type object; types that match no cast are stored as None too, which spares them the
    // five casts next time.
    static std::unordered_map<const ComponentType*, Kind> kinds;
    const ComponentType* t = &c.type();
    auto it = kinds.find(t);
    if (it != kinds.end()) return it->second;
    Kind k = Kind::None;
    if (dynamic_cast<MeshRenderer*>(&c))
        k = Kind::Mesh;
    else if (dynamic_cast<LineRenderer*>(&c))
        k = Kind::Line;
    else if (dynamic_cast<TextMesh*>(&c))
        k = Kind::Text;
    else if (dynamic_cast<Camera*>(&c))
        k = Kind::Camera;
    else if (dynamic_cast<Light*>(&c))
        k = Kind::Light;
    kinds.emplace(t, k);
    return k;
}

struct Collector {
    DrawList& out;
    Camera* firstCamera = nullptr;
    // Filled beside firstCamera during the walk, since a tagged camera may turn up after an
    // untagged one.
    Camera* taggedCamera = nullptr;

    // Depth first in scene order, without recursion: a tree as deep as memory allows cannot overflow the stack.
    void visitTree(const GameObject& root) {
        std::vector<const GameObject*> stack{&root};
        while (!stack.empty()) {
            const GameObject& g = *stack.back();
            stack.pop_back();
            // Its children are never pushed, so an inactive object hides its whole subtree.
            if (!g.activeSelf()) continue;
            visit(g);
            const auto& children = g.transform().children();
            // Pushed last to first because the stack hands back the newest entry: for children A
            // and B, A is popped first and its whole subtree is done before B.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back(&(*child)->gameObject());
        }
    }

    void visit(const GameObject& g) {
        for (const auto& c : g.components()) {
            Component* comp = c.get();
            if (!comp->enabled() || !comp->isAlive()) continue;
            switch (kindOf(*comp)) {
                case Kind::Mesh: {
                    auto* r = static_cast<MeshRenderer*>(comp);
                    const MeshFilter* f = g.getComponent<MeshFilter>();
                    if (!f || !f->sharedMesh() || f->sharedMesh()->triangleCount() == 0) break;
                    MeshItem item;
                    item.renderer = r;
                    // The reference is taken first and the bare pointer read from it, so both name
                    // the same mesh even if the filter is given another one during the frame.
                    item.meshRef = f->sharedMesh();
                    item.mesh = item.meshRef.get();
                    item.model = g.transform().localToWorldMatrix();
                    item.material = r->drawMaterial().get();
                    out.meshes.push_back(std::move(item));
                    break;
                }
                case Kind::Line: {
                    auto* l = static_cast<LineRenderer*>(comp);
                    if (l->positionCount() >= 2) out.lines.push_back(l);
                    break;
                }
                case Kind::Text: {
                    auto* t = static_cast<TextMesh*>(comp);
                    if (!t->text.empty() && t->characterSize != 0.0f) out.texts.push_back(t);
                    break;
                }
                case Kind::Camera: {
                    auto* cam = static_cast<Camera*>(comp);
                    if (!firstCamera) firstCamera = cam;
                    if (!taggedCamera && g.compareTag("MainCamera")) taggedCamera = cam;
                    break;
                }
                case Kind::Light: {
                    auto* light = static_cast<Light*>(comp);
                    // The first enabled directional light in scene order wins; further ones and
                    // other light types are ignored.
                    if (!out.light && light->type == LightType::Directional) out.light = light;
                    break;
                }
                case Kind::None: break;
            }
        }
    }
};

}  // namespace

DrawList collectDraws(const World& world) {
    DrawList d;
    Collector c{d};
    for (const GameObject* r : world.roots()) c.visitTree(*r);
    // A camera tagged MainCamera beats an earlier untagged one; with no camera at all this stays
    // null.
    d.camera = c.taggedCamera ? c.taggedCamera : c.firstCamera;
    return d;
}

RenderStats statsOf(const DrawList& d) {
    RenderStats s;
    // Without a camera nothing is drawn, so all counts stay at their defaults even if the lists
    // are full.
    if (!d.camera) return s;
    s.cameras = 1;
    s.meshes = static_cast<int>(d.meshes.size());
    for (const MeshItem& m : d.meshes) s.triangles += m.mesh->triangleCount();
    s.lines = static_cast<int>(d.lines.size());
    s.texts = static_cast<int>(d.texts.size());
    // With no light in the scene the default sun applies, and it casts shadows. A light of
    // intensity 0 casts none, which leaves shadowCasters untouched, and the GL renderer skips its
    // shadow pass when that count is zero.
    const bool shadows = d.light ? (d.light->shadows && d.light->intensity > 0.0f) : true;
    if (shadows)
        for (const MeshItem& m : d.meshes)
            if (m.renderer->castShadows && !m.material->isTransparent()) ++s.shadowCasters;
    return s;
}

}  // namespace kb::render
