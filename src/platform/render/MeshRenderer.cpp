/*
 * Looks the mesh filter up on each call, so no pointer is kept here.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"

namespace kb {

MeshFilter* MeshRenderer::meshFilter() const { return gameObject().getComponent<MeshFilter>(); }

}  // namespace kb
