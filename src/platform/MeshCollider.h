#pragma once
// A static collision mesh (a lofted road, a barrier). The physics engine rebuilds its shape when the shared
// mesh is replaced or its data change (a new Mesh::version()), before the next physics step or query. A mesh
// that cannot collide (no triangles, non-finite vertices) is refused with one log line and leaves no shape.
// It never moves with a RigidBody: under a dynamic body it is refused in the same way.
#include "platform/Collider.h"
#include "platform/MeshFilter.h"

namespace kb {

class MeshCollider : public Collider {
public:
    const MeshPtr& sharedMesh() const { return mesh_; }
    void setSharedMesh(MeshPtr mesh);

    template <class B>
    static void describe(B& t) {
        t.field("Mesh", &MeshCollider::mesh_);
        describeCommon<MeshCollider>(t);
    }

private:
    MeshPtr mesh_;
};

}  // namespace kb
