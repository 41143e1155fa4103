#include "engine/render/DrawList.h"

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"
#include "platform/render/RenderService.h"

namespace kb::render {
namespace {

struct Collector {
    DrawList& out;
    Camera* firstCamera = nullptr;
    Camera* taggedCamera = nullptr;

    void visit(const GameObject& g) {
        if (!g.activeSelf()) return;
        for (const auto& c : g.components()) {
            Component* comp = c.get();
            if (!comp->enabled() || !comp->isAlive()) continue;
            if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
                const MeshFilter* f = g.getComponent<MeshFilter>();
                if (!f || !f->sharedMesh() || f->sharedMesh()->triangleCount() == 0) continue;
                MeshItem item;
                item.renderer = r;
                item.meshRef = f->sharedMesh();
                item.mesh = item.meshRef.get();
                item.model = g.transform().localToWorldMatrix();
                item.material = r->drawMaterial().get();
                out.meshes.push_back(std::move(item));
            } else if (auto* l = dynamic_cast<LineRenderer*>(comp)) {
                if (l->positionCount() >= 2) out.lines.push_back(l);
            } else if (auto* t = dynamic_cast<TextMesh*>(comp)) {
                if (!t->text.empty() && t->characterSize != 0.0f) out.texts.push_back(t);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                if (!firstCamera) firstCamera = cam;
                if (!taggedCamera && g.compareTag("MainCamera")) taggedCamera = cam;
            } else if (auto* light = dynamic_cast<Light*>(comp)) {
                if (!out.light && light->type == LightType::Directional) out.light = light;
            }
        }
        for (const Transform* child : g.transform().children()) visit(child->gameObject());
    }
};

}  // namespace

DrawList collectDraws(const World& world) {
    DrawList d;
    Collector c{d};
    for (const GameObject* r : world.roots()) c.visit(*r);
    d.camera = c.taggedCamera ? c.taggedCamera : c.firstCamera;
    return d;
}

RenderStats statsOf(const DrawList& d) {
    RenderStats s;
    if (!d.camera) return s;
    s.cameras = 1;
    s.meshes = static_cast<int>(d.meshes.size());
    for (const MeshItem& m : d.meshes) s.triangles += m.mesh->triangleCount();
    s.lines = static_cast<int>(d.lines.size());
    s.texts = static_cast<int>(d.texts.size());
    const bool shadows = d.light ? (d.light->shadows && d.light->intensity > 0.0f) : true;
    if (shadows)
        for (const MeshItem& m : d.meshes)
            if (m.renderer->castShadows && !m.material->isTransparent()) ++s.shadowCasters;
    return s;
}

}  // namespace kb::render
