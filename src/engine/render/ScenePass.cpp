/*
 * Draws a world's draw list with GL: opaque meshes, then the sky, then transparent meshes, then
 * lines and texts, with guides as a separate step. setCamera must come first, since draw and
 * drawGuides take their matrices from it. Each of them stores a set of uniforms for the whole
 * pass, and useScene sends it to a shader variant when that variant is first used after the
 * change. Per-mesh chunk plans and the vertex scratch list are members reused from draw to draw,
 * so they hold only the latest mesh or batch. GL state is set by each step for itself.
 */
#include "engine/render/ScenePass.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/render/DistantDetail.h"
#include "engine/render/LineAndTextGeometry.h"
#include "platform/GameObject.h"
#include "platform/render/Primitives.h"

namespace kb::render {
namespace {

// Inverse transpose of the upper 3x3 (normals under non-uniform scale), column-major.
void normalMatrix(const Matrix4x4& m, float out[9], float& det) {
    const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    // Also handed to the caller, which reads from its sign whether the transform mirrors.
    det = a * A + b * B + c * C;
    // A flattened transform has no inverse; zeros are sent instead of infinities. For a scale of
    // (2, 1, 1) the cofactors are 1, 2, 2 and det is 2, so normals are scaled by (0.5, 1, 1).
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inverse = adjugate / det = cofactor^T / det; its transpose is cofactor / det.
    // Column-major: out[col * 3 + row] = cofactor(row, col) / det.
    const float cof[3][3] = {{A, B, C}, {D, E, F}, {G, H, I}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[col * 3 + row] = cof[row][col] * s;
}

}  // namespace

ScenePass::ScenePass(MeshCache& meshes, TextureCache& textures)
    : meshes_(meshes), textures_(textures), sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment) {
    // Core profile GL refuses to draw without a bound vertex array, even when no attributes are
    // read, as for the sky.
    glGenVertexArrays(1, &emptyVao_);
    glGenSamplers(1, &nearestSampler_);
    glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A variant is compiled when first drawn with: a scene uses few of them, and each compile delays the first frame.
GlProgram& ScenePass::variant(unsigned f) {
    GlProgram& p = variants_[f];
    if (p.id()) return p;
    std::string defines;
    if (f & kLit) defines += "#define LIT\n";
    if (f & kShadows) defines += "#define SHADOWS\n";
    if (f & kTextured) defines += "#define TEXTURED\n";
    if (f & kFog) defines += "#define FOG\n";
    if (f & kVertexColor) defines += "#define VERTEX_COLOR\n";
    p = GlProgram("scene", shaders::kSceneVertex, shaders::kSceneFragment, defines);
    // Sampler uniforms are kept by the program, so setting them once is enough: unit 0 for the
    // material's texture or the text atlas, unit 1 for the shadow map.
    p.use();
    glUniform1i(p.uniform("uTexture"), 0);
    glUniform1i(p.uniform("uShadowMap"), 1);
    // A stamp that no pass uses, so useScene sends the uniforms to the new program.
    variantStamp_[f] = -1;
    return p;
}

ScenePass::~ScenePass() {
    glDeleteSamplers(1, &nearestSampler_);
    glDeleteVertexArrays(1, &emptyVao_);
}

void ScenePass::setCamera(const Camera* cam, int viewportHeight, float detailDistance) {
    // Without a camera the old matrices stay in place, and this flag is what stops drawGuides from
    // using them.
    haveCamera_ = cam != nullptr;
    if (!cam) return;
    view_ = cam->worldToCameraMatrix();
    proj_ = cam->projectionMatrix();
    // Kept for a cell of one unit; planChunks multiplies it by the real cell size and the model's
    // scale.
    distantDetailFrom_ = subPixelDistance(1.0f, cam->fieldOfView, viewportHeight) * detailDistance;
    cameraPosition_ = cam->transform().position();
    cameraForward_ = cam->transform().forward();
}

void ScenePass::setUniforms(const Uniforms& u) {
    uniforms_ = u;
    // Makes the stamp of every variant out of date without touching the programs; only those
    // really drawn with pay for the update.
    ++uniformStamp_;
}

// Binds a scene variant, giving it the pass's uniforms when it does not have them yet.
GlProgram& ScenePass::useScene(unsigned features) {
    // Shadows mean nothing without lighting, so the bit is dropped and no second program is
    // compiled for the same result.
    if ((features & kShadows) && !(features & kLit)) features &= ~kShadows;
    GlProgram& p = variant(features);
    p.use();
    if (variantStamp_[features] != uniformStamp_) {
        const Uniforms& u = uniforms_;
        glUniformMatrix4fv(p.uniform("uView"), 1, GL_FALSE, u.view.m);
        glUniformMatrix4fv(p.uniform("uProj"), 1, GL_FALSE, u.proj.m);
        glUniformMatrix4fv(p.uniform("uLightViewProj"), 1, GL_FALSE, u.lightViewProj.m);
        glUniform3f(p.uniform("uCurve"), u.curve.x, u.curve.y, u.curve.z);
        glUniform3f(p.uniform("uToLight"), u.toLight.x, u.toLight.y, u.toLight.z);
        glUniform3f(p.uniform("uLightColor"), u.lightColor.x, u.lightColor.y, u.lightColor.z);
        glUniform3f(p.uniform("uAmbient"), u.ambient.x, u.ambient.y, u.ambient.z);
        glUniform1f(p.uniform("uShadowStrength"), u.shadowStrength);
        glUniform1f(p.uniform("uShadowNormalOffset"), u.normalOffset);
        glUniform3f(p.uniform("uFogColor"), u.fogColor.x, u.fogColor.y, u.fogColor.z);
        glUniform2f(p.uniform("uFogRange"), u.fogRange.x, u.fogRange.y);
        variantStamp_[features] = uniformStamp_;
    }
    return p;
}

// The program must already be in use, because glUniform calls go to the current one. Callers pass
// the result of setMaterial or useScene, which have just bound it.
void ScenePass::setModel(GlProgram& p, const Matrix4x4& model, bool withNormals) {
    glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, model.m);
    if (!withNormals) return;
    float n[9];
    float det = 1.0f;
    normalMatrix(model, n, det);
    glUniformMatrix3fv(p.uniform("uNormalMatrix"), 1, GL_FALSE, n);
    // A mirroring transform turns the winding around.
    glFrontFace(det < 0.0f ? GL_CCW : GL_CW);
}

// Binds the variant the material needs (with the shadow lookup when `shadowed` and the material is lit) and
// gives it the material.
GlProgram& ScenePass::setMaterial(World& world, const Material& m, bool shadowed, bool fogOn) {
    // A lookup that yields 0 is treated like no texture: the variant without TEXTURED is chosen
    // and the colour alone is used.
    const GLuint tex = m.texture.empty() ? 0 : textures_.texture(world, m.texture);
    const unsigned features =
        (m.lit ? kLit : 0u) | (m.lit && shadowed ? kShadows : 0u) | (tex ? kTextured : 0u) | (fogOn ? kFog : 0u);
    GlProgram& p = useScene(features);
    // Sent for each material, since materials with the same features share a program and the stamp
    // covers only the pass's values.
    glUniform4f(p.uniform("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
    }
    return p;
}

void ScenePass::beginPass(const Environment& env, const Vector3& curve, const SceneShadows& shadows) {
    Uniforms u;
    u.view = view_;
    u.proj = proj_;
    u.lightViewProj = shadows.lightViewProj;
    u.curve = curve;
    u.toLight = env.toLight;
    u.lightColor = env.lightColor;
    u.ambient = env.ambient;
    u.shadowStrength = env.shadowStrength;
    u.normalOffset = shadows.on ? shadows.normalOffset : 0.0f;
    u.fogColor = env.fogColor;
    u.fogRange = {env.fogStart, env.fogEnd};
    setUniforms(u);
    glActiveTexture(GL_TEXTURE1);
    // With shadows off, unit 1 is cleared so that no earlier map stays bound.
    glBindTexture(GL_TEXTURE_2D, shadows.on ? shadows.map : 0);
    // Unit 0 is made active again, so that a texture bound without choosing a unit does not
    // displace the shadow map.
    glActiveTexture(GL_TEXTURE0);
}

void ScenePass::draw(World& world, const DrawList& d, const Environment& env, const Vector3& curve,
                     const SceneShadows& shadows, const QualityLevers& quality, int& drawCalls) {
    // Kept as a member so that the helpers below can count without passing it along; it is valid
    // only during this call.
    calls_ = &drawCalls;
    // Zero or less means no limit: every distance compares as within infinity.
    drawLimit_ = quality.drawDistance > 0.0f ? quality.drawDistance : INFINITY;
    beginPass(env, curve, shadows);
    // A bound sampler object overrides the filtering set on the textures themselves, so no texture
    // has to be changed. It also applies to the text atlas and is taken off unit 0 at the end.
    if (!quality.filteredTextures) glBindSampler(0, nearestSampler_);
    const bool sky = d.camera->clearFlags != CameraClearFlags::SolidColor && quality.fullSky;
    drawMeshes(world, d, shadows.on, env.fog, sky ? d.camera : nullptr, env);
    drawLinesAndTexts(d, env.fog);
    glBindSampler(0, 0);
    glBindVertexArray(0);
}

void ScenePass::drawMeshes(World& world, const DrawList& d, bool shadowsOn, bool fogOn, const Camera* skyCamera,
                           const Environment& env) {
    std::vector<std::pair<float, const MeshItem*>> opaque, blended;
    for (const MeshItem& m : d.meshes) {
        const Bounds& b = m.mesh->bounds();
        const Vector3 c = m.model.multiplyPoint(b.center);
        const float z = view_.multiplyPoint(c).z;
        if (m.material->isTransparent()) {
            blended.emplace_back(z, &m);
        } else {
            // By the far side of the bounding sphere: small near things first, the ground that spans the
            // scene (and lies under everything) last.
            const float radius = m.model.multiplyVector(b.extents).magnitude();
            // A crate 5 away with radius 1 sorts at 6; ground centred 2 away with radius 500 sorts
            // at 502 and is drawn after it, where much of it is already hidden.
            opaque.emplace_back(Vector3::distance(c, cameraPosition_) + radius, &m);
        }
    }
    // For opaque meshes the order only saves shading, as the depth test settles what is seen.
    // Blending depends on order, so the other list is sorted by falling view depth. Stable sorting
    // keeps equal keys in list order from frame to frame.
    std::stable_sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const auto& [depth, m] : opaque) drawMesh(world, *m, shadowsOn, fogOn);
    if (skyCamera) drawSky(*skyCamera, env);
    if (blended.empty()) return;
    // Set again because drawSky turns culling off.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes are tested against depth but do not write it, so one does not hide
    // another drawn after it. The mask is restored afterwards because it would also block clearing
    // the depth buffer.
    glDepthMask(GL_FALSE);
    for (const auto& [depth, m] : blended) drawMesh(world, *m, shadowsOn, fogOn);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void ScenePass::drawMesh(World& world, const MeshItem& m, bool shadowsOn, bool fogOn) {
    GpuMesh& g = meshes_.get(m.meshRef);
    // The world bend can carry geometry into view from outside the frustum: cull only a flat world.
    const bool flat = uniforms_.curve.x == 0.0f && uniforms_.curve.y == 0.0f;
    const Matrix4x4 mvp = proj_ * view_ * m.model;
    // Rejects the whole mesh before any chunk is planned or material bound.
    if (flat && !mayBeVisible(m.mesh->bounds(), mvp)) return;
    const bool shadowed = shadowsOn && m.renderer->receiveShadows && m.material->lit;
    // Must follow meshes_.get, which may have rebuilt the chunks. The plan is indexed by chunk and
    // is overwritten by the next mesh.
    planChunks(g, m.model);
    const auto inRange = [&](const MeshChunk& c) {
        // Finds the chunk's index from its address, so the argument has to be an element of
        // g.chunks, as drawChunks passes it, and not a copy.
        return chunkDistance_[static_cast<size_t>(&c - g.chunks.data())] <= drawLimit_;
    };
    if (!shadowed) {
        setModel(setMaterial(world, *m.material, false, fogOn), m.model, true);
        drawChunks(g, mvp, flat, *calls_, inRange, chunkOrder_, &chunkFar_);
        return;
    }
    // Nothing outside the light's box is shadowed, so what lies wholly outside it is drawn with the variant
    // that skips the shadow lookup: same pixels, less work for each.
    const Matrix4x4 lightMvp = uniforms_.lightViewProj * m.model;
    const auto inLight = [&](const MeshChunk& c) { return inRange(c) && mayBeVisible(c.bounds, lightMvp); };
    // A single chunk needs just one draw, so the light test picks its variant instead of splitting
    // the mesh.
    if (g.chunks.size() == 1) {
        setModel(setMaterial(world, *m.material, inLight(g.chunks.front()), fogOn), m.model, true);
        drawChunks(g, mvp, flat, *calls_, inRange, chunkOrder_, &chunkFar_);
        return;
    }
    // Two passes over the same chunks with complementary tests, so each chunk in range is drawn at
    // most once. With 60 in range and 10 of them touching the light's box, the first pass takes 10
    // and the second 50, before view culling.
    setModel(setMaterial(world, *m.material, true, fogOn), m.model, true);
    drawChunks(g, mvp, flat, *calls_, inLight, chunkOrder_, &chunkFar_);
    setModel(setMaterial(world, *m.material, false, fogOn), m.model, true);
    drawChunks(
        g, mvp, flat, *calls_, [&](const MeshChunk& c) { return inRange(c) && !inLight(c); }, chunkOrder_, &chunkFar_);
}

// How the pass draws a mesh's chunks: nearest the camera first, so that what they hide is not shaded
// (chunkOrder_, left empty for a single chunk), and with the clustered triangles where a cell of them shows
// smaller than a pixel (chunkFar_). A chunk's distance is that of its bounding sphere's near side.
void ScenePass::planChunks(const GpuMesh& g, const Matrix4x4& model) {
    chunkOrder_.clear();
    chunkDistance_.resize(g.chunks.size());
    chunkFar_.resize(g.chunks.size());
    // The largest stretch of the three axes, so that a non-uniformly scaled model switches to
    // coarse triangles by its most enlarged cells.
    const float scale =
        std::max({model.multiplyVector(Vector3::right()).magnitude(), model.multiplyVector(Vector3::up()).magnitude(),
                  model.multiplyVector(Vector3::forward()).magnitude()});
    // With distantDetailFrom_ 1000, a cell of 0.5 and a scale of 2, coarse triangles start beyond
    // 1000 units; at scale 1 they start beyond 500.
    const float farFrom = distantDetailFrom_ * kDistantCell * scale;
    for (size_t i = 0; i < g.chunks.size(); ++i) {
        const Bounds& b = g.chunks[i].bounds;
        const float radius = model.multiplyVector(b.extents).magnitude();
        // Negative while the camera is inside the sphere, which sorts that chunk to the front and
        // keeps it within range.
        chunkDistance_[i] = Vector3::distance(model.multiplyPoint(b.center), cameraPosition_) - radius;
        chunkFar_[i] = chunkDistance_[i] > farFrom ? 1 : 0;
        if (g.chunks.size() > 1) chunkOrder_.push_back(static_cast<std::uint16_t>(i));
    }
    std::sort(chunkOrder_.begin(), chunkOrder_.end(),
              [&](std::uint16_t a, std::uint16_t b) { return chunkDistance_[a] < chunkDistance_[b]; });
}

void ScenePass::drawSky(const Camera& cam, const Environment& env) {
    // The vectors reach from the middle of the view to its right and top edges at distance 1: with
    // 90 degrees and an aspect of 2, tanHalf is 1, right has length 2 and up length 1.
    const float tanHalf = std::tan(cam.effectiveFieldOfView() * math::Deg2Rad * 0.5f);
    const Quaternion r = cam.transform().rotation();
    const Vector3 right = r * Vector3(tanHalf * cam.aspect(), 0, 0);
    const Vector3 up = r * Vector3(0, tanHalf, 0);
    const Vector3 fwd = r * Vector3::forward();
    // Drawn after the opaque meshes, at the far plane: only the pixels they left are shaded.
    glEnable(GL_DEPTH_TEST);
    // With the usual clear depth of 1, the far plane equals an untouched pixel's depth, which
    // GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    sky_.use();
    glUniform3f(sky_.uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(sky_.uniform("uUp"), up.x, up.y, up.z);
    glUniform3f(sky_.uniform("uForward"), fwd.x, fwd.y, fwd.z);
    glUniform3f(sky_.uniform("uTop"), env.skyTop.x, env.skyTop.y, env.skyTop.z);
    glUniform3f(sky_.uniform("uHorizon"), env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z);
    glUniform3f(sky_.uniform("uGround"), env.skyGround.x, env.skyGround.y, env.skyGround.z);
    glBindVertexArray(emptyVao_);
    // No vertex buffer is read: the empty vertex array has no attributes, so the shader itself
    // must place the three corners.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++*calls_;
    glDepthMask(GL_TRUE);
}

void ScenePass::drawLinesAndTexts(const DrawList& d, bool fogOn) {
    scratch_.clear();
    for (const LineRenderer* l : d.lines) appendLine(scratch_, *l, cameraPosition_);
    // Marks where texts begin in the shared list. With 12 line vertices and 30 text vertices, the
    // first draw covers 0 to 11 and the second 12 to 41.
    const size_t lineVerts = scratch_.size();
    for (const TextMesh* t : d.texts) appendText(scratch_, *t);
    if (scratch_.empty()) return;
    const unsigned fog = fogOn ? kFog : 0u;
    // Ribbons and text quads are to be seen from both sides.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // One upload serves both draws, which bind no vertex array themselves and rely on the one it
    // leaves bound.
    stream_.upload(scratch_);
    if (lineVerts) {
        GlProgram& p = useScene(kVertexColor | fog);
        glUniform4f(p.uniform("uColor"), 1, 1, 1, 1);
        // The vertices are already in world space. The identity also resets the front face winding
        // that a mirrored mesh may have left.
        setModel(p, Matrix4x4::identity(), true);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVerts));
        ++*calls_;
    }
    if (scratch_.size() > lineVerts) {
        GlProgram& p = useScene(kVertexColor | kTextured | fog);
        glUniform4f(p.uniform("uColor"), 1, 1, 1, 1);
        setModel(p, Matrix4x4::identity(), true);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_.textAtlas());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(lineVerts), static_cast<GLsizei>(scratch_.size() - lineVerts));
        ++*calls_;
    }
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void ScenePass::drawGuides(const RenderFrame& frame, int& drawCalls) {
    if (!haveCamera_ || frame.guides.empty()) return;
    Uniforms u;
    u.view = view_;
    u.proj = proj_;
    // The light comes from the viewer, so guide spheres are shaded the same from wherever they are
    // seen.
    u.toLight = -cameraForward_;
    u.lightColor = {0.6f, 0.6f, 0.6f};
    u.ambient = {0.45f, 0.45f, 0.45f};
    // Replaces the scene's values for every variant used from here on; the next beginPass sets its
    // own again.
    setUniforms(u);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const MeshPtr& sphere = primitiveMesh(PrimitiveType::Sphere);
    for (const GuideShape& g : frame.guides) {
        if (g.kind != GuideShape::Kind::Sphere) continue;
        GpuMesh& m = meshes_.get(sphere);
        // A radius of 2 gives a scale of 4. The absolute value keeps a negative radius from
        // mirroring the sphere.
        const float d = std::fabs(g.radius) * 2.0f;  // the mesh has radius 0.5
        GlProgram& p = useScene(kLit);
        setModel(p, Matrix4x4::trs(g.from, Quaternion::identity(), Vector3(d, d, d)), true);
        glUniform4f(p.uniform("uColor"), g.color.r, g.color.g, g.color.b, g.color.a);
        // Bound after meshes_.get, because an upload there ends with no vertex array bound.
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls;
    }
    scratch_.clear();
    for (const GuideShape& g : frame.guides) {
        if (g.kind == GuideShape::Kind::Sphere) continue;
        // A ray stores an offset and the other kinds an end point: a ray from (1, 0, 0) with (0,
        // 2, 0) ends at (1, 2, 0).
        const Vector3 to = g.kind == GuideShape::Kind::Ray ? g.from + g.to : g.to;
        scratch_.push_back(vertex(g.from, g.color));
        scratch_.push_back(vertex(to, g.color));
    }
    // GL_LINES takes vertices in pairs, two for each guide, so all line guides go out in one call.
    if (!scratch_.empty()) {
        GlProgram& p = useScene(kVertexColor);
        glUniform4f(p.uniform("uColor"), 1, 1, 1, 1);
        setModel(p, Matrix4x4::identity(), true);
        stream_.upload(scratch_);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(scratch_.size()));
        ++drawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace kb::render
