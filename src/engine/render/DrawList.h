#pragma once
// What a frame draws, gathered from the scene once per render step; both renderers use it, so the null
// renderer's counts are what the GL renderer draws.
#include <vector>

#include "platform/Mesh.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/TextMesh.h"

namespace kb::render {

struct MeshItem {
    const MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    MeshPtr meshRef;  // keeps the mesh alive while the frame draws
    Matrix4x4 model;
    const Material* material = nullptr;
};

struct DrawList {
    Camera* camera = nullptr;  // the main camera, or null (nothing is drawn then)
    Light* light = nullptr;    // the scene's light, or null (default sun)
    std::vector<MeshItem> meshes;
    std::vector<const LineRenderer*> lines;
    std::vector<const TextMesh*> texts;
};

// Active and enabled renderers in scene order: meshes with at least one triangle, lines of two or more points,
// texts with something to show.
DrawList collectDraws(const World& world);
// The counts the scene pass reports for a draw list.
RenderStats statsOf(const DrawList& draws);

}  // namespace kb::render
