/*
 * Keeps a shared pointer to a mesh and exposes it as the "Mesh" field; unlike MeshCollider's
 * setter, replacing it triggers nothing further.
 */
#pragma once
// Holds the mesh an object renders.
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Mesh.h"

namespace kb {

class MeshFilter : public Component {
public:
    const MeshPtr& sharedMesh() const { return mesh_; }
    void setSharedMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

    template <class B>
    static void describe(B& t) {
        t.field("Mesh", &MeshFilter::mesh_);
    }

private:
    MeshPtr mesh_;
};

}  // namespace kb
