#pragma once
// The scene pass of the GL renderer: opaque meshes nearest first (a pixel hidden by what is already drawn is not
// shaded), the sky where nothing was drawn, blended meshes farthest first, then polylines and 3D texts in one
// blended unlit batch each; and after the frame the editor guides with the same camera.
//
// The scene program comes in variants by feature bits (lit, shadowed, textured, fogged, vertex-coloured) instead
// of branching on uniforms; each variant is given the pass's uniforms the first time it is bound in a pass.
// Big meshes are drawn by chunk: those in the camera's frustum (all of them while the world bend is on),
// nearest first, with the clustered triangles beyond the distance at which a cell shows under a pixel.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlVertex.h"
#include "engine/render/MeshCache.h"
#include "engine/render/SceneEnvironment.h"
#include "engine/render/TextureCache.h"
#include "platform/render/GraphicsQuality.h"

namespace kb::render {

// The shadow map the pass samples, when shadows are on.
struct SceneShadows {
    bool on = false;
    Matrix4x4 lightViewProj;
    GLuint map = 0;
    float normalOffset = 0;  // world units the lookup moves along the normal (against acne)
};

class ScenePass {
public:
    // Builds every variant now, so that a shader that does not build fails here and not in a frame.
    ScenePass(MeshCache& meshes, TextureCache& textures);
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // The camera of this frame (null: none, and no guides either), on a viewport `viewportHeight` pixels high;
    // `detailDistance` scales the distance from which distant chunks are drawn clustered.
    void setCamera(const Camera* camera, int viewportHeight, float detailDistance = 1.0f);
    const Vector3& cameraPosition() const { return cameraPosition_; }
    const Vector3& cameraForward() const { return cameraForward_; }

    // Draws the frame into the bound framebuffer; `curve` is the world bend (x, y and the distance it starts at).
    // Of the quality levers it applies the sky, texture filtering and the draw distance.
    void draw(World& world, const DrawList& d, const Environment& env, const Vector3& curve,
              const SceneShadows& shadows, const QualityLevers& quality, int& drawCalls);
    // Solid spheres lit from the viewer, lines and rays; not bent, not fogged.
    void drawGuides(const RenderFrame& frame, int& drawCalls);

private:
    enum Feature : unsigned { kLit = 1, kShadows = 2, kTextured = 4, kFog = 8, kVertexColor = 16 };
    struct Uniforms {
        Matrix4x4 view, proj, lightViewProj;
        Vector3 curve, toLight, lightColor, ambient, fogColor;
        float shadowStrength = 0, normalOffset = 0;
        Vector2 fogRange{0, 1};
    };

    void setUniforms(const Uniforms& u);
    GlProgram& variant(unsigned features);
    GlProgram& useScene(unsigned features);
    void setModel(GlProgram& p, const Matrix4x4& model, bool withNormals);
    GlProgram& setMaterial(World& world, const Material& m, bool shadowed, bool fogOn);
    void beginPass(const Environment& env, const Vector3& curve, const SceneShadows& shadows);
    void drawMeshes(World& world, const DrawList& d, bool shadowsOn, bool fogOn, const Camera* skyCamera,
                    const Environment& env);
    void drawMesh(World& world, const MeshItem& m, bool shadowsOn, bool fogOn);
    void planChunks(const GpuMesh& g, const Matrix4x4& model);
    void drawSky(const Camera& cam, const Environment& env);
    void drawLinesAndTexts(const DrawList& d, bool fogOn);

    MeshCache& meshes_;
    TextureCache& textures_;
    StreamBuffer stream_;
    std::array<GlProgram, 32> variants_;        // by features, compiled on first use
    std::array<long long, 32> variantStamp_{};  // the uniform set each variant was last given
    Uniforms uniforms_;                         // of the pass being drawn
    long long uniformStamp_ = 0;
    GlProgram sky_;
    GLuint emptyVao_ = 0;
    GLuint nearestSampler_ = 0;   // textures without filtering
    float drawLimit_ = INFINITY;  // metres: chunks whose near side lies further are not drawn
    int* calls_ = nullptr;        // the draw-call counter of the pass being drawn

    bool haveCamera_ = false;
    Matrix4x4 view_, proj_;
    Vector3 cameraPosition_, cameraForward_;
    float distantDetailFrom_ = INFINITY;  // the distance at which one unit shows as one pixel

    std::vector<Vertex> scratch_;
    std::vector<std::uint16_t> chunkOrder_;
    std::vector<float> chunkDistance_;
    std::vector<std::uint8_t> chunkFar_;
};

}  // namespace kb::render
