#pragma once
// Draws the mesh of the MeshFilter on the same object with a material.
#include "platform/render/Renderer.h"

namespace kb {

class MeshFilter;

class MeshRenderer : public Renderer {
public:
    bool castShadows = true;
    bool receiveShadows = true;

    MeshFilter* meshFilter() const;

    static void describe(TypeBuilder<MeshRenderer>& t) {
        describeRenderer(t);
        t.field("castShadows", &MeshRenderer::castShadows).field("receiveShadows", &MeshRenderer::receiveShadows);
    }
};

}  // namespace kb
