#pragma once
// A static collision mesh; the physics engine rebuilds its shape when the shared mesh or its data change.
#include "platform/Component.h"
#include "platform/MeshFilter.h"

namespace kb {

class MeshCollider : public Component {
public:
    const MeshPtr& sharedMesh() const { return mesh_; }
    void setSharedMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

    template <class B>
    static void describe(B& t) {
        t.field("Mesh", &MeshCollider::mesh_);
    }

private:
    MeshPtr mesh_;
};

}  // namespace kb
