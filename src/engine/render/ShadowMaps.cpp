/*
 * Renders depth from the light into two maps and picks the one the scene samples. In a frame,
 * ready() comes first, as it makes the maps; lightViewProj() then places the light's box, and
 * draw() fills the maps with the matrix it returned. The box and the kept map carry over between
 * frames: as long as the box stays put the matrix comes out the same bit for bit, which is what
 * lets draw() reuse the kept map.
 */
#include "engine/render/ShadowMaps.h"

#include <cmath>
#include <cstring>

#include "platform/Log.h"

namespace kb::render {

ShadowMaps::ShadowMaps() : program_("shadow", shaders::kShadowVertex, shaders::kShadowFragment) {}

ShadowMaps::~ShadowMaps() { release(); }

// Only notes the wish; ready() rebuilds the maps when it differs from what was last allocated.
// Negative sizes count as 0.
void ShadowMaps::setSize(int size) { size_ = std::max(0, size); }

void ShadowMaps::setFiltered(bool on) { filtered_ = on; }

// Also drops keptValid_, since a new kept map starts without the still casters and has to be drawn
// whatever the fingerprint says.
void ShadowMaps::release() {
    for (GLuint* t : {&tex_, &keptTex_})
        if (*t) glDeleteTextures(1, t);
    for (GLuint* f : {&fbo_, &keptFbo_})
        if (*f) glDeleteFramebuffers(1, f);
    tex_ = keptTex_ = fbo_ = keptFbo_ = sampled_ = 0;
    keptValid_ = false;
}

// A depth texture the scene compares against, with its framebuffer; false when the driver refuses it.
bool ShadowMaps::makeMap(GLuint& tex, GLuint& fbo) const {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Unsigned integers: OpenGL ES (WebGL 2) takes no float data for a 24-bit depth texture, and leaves the
    // framebuffer incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    const GLint filter = filtered_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup returns the result of a comparison instead of a depth: with 0.40 stored, a
    // reference of 0.39 passes as lit and 0.45 fails as shadowed. With GL_LINEAR the results are
    // blended, not the depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so drawing and reading colour are both turned off; some GL
    // versions otherwise count the framebuffer as incomplete.
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);  // OpenGL ES has no glDrawBuffer
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

bool ShadowMaps::ready() {
    if (allocated_ != size_ || allocatedFiltered_ != filtered_) {
        release();
        // Noted before the maps are made, so a refused size is neither retried nor warned about
        // each frame, only after the size or the filtering changes.
        allocated_ = size_;
        allocatedFiltered_ = filtered_;
        if (size_ > 0 && (!makeMap(tex_, fbo_) || !makeMap(keptTex_, keptFbo_))) {
            log::warning("the shadow map framebuffer is incomplete; drawing without shadows");
            release();
        }
    }
    return fbo_ != 0;
}

Matrix4x4 ShadowMaps::lightViewProj(const Environment& env, const Vector3& cameraPosition, const Vector3& cameraForward,
                                    float& texelWorld) {
    // For a shadowDistance of 100 the area needed reaches 55 around a point 45 ahead of the
    // camera. The box reaches 68.75, which leaves the centre 13.75 to drift on each axis before
    // the box moves. At 1024 texels a texel is 137.5 / 1024, about 0.134 units.
    const float needed = env.shadowDistance * 0.55f;
    const float radius = needed * 1.25f;
    const Vector3 center = cameraPosition + cameraForward * (env.shadowDistance * 0.45f);
    const Matrix4x4 lightView = Matrix4x4::rotate(env.lightRotation).inverse();
    const Vector3 c = lightView.multiplyPoint(center);
    // Divides by size_, so call this only after ready() has returned true.
    texelWorld = 2.0f * radius / static_cast<float>(size_);
    const Vector3 d = c - box_.center;
    const float slack = radius - needed;
    // The radius is compared exactly because the same shadowDistance gives the same float. Any
    // turn of the light moves the box, as its centre is held in the light's view.
    const bool keep = box_.valid && box_.radius == radius && box_.rotation == env.lightRotation &&
                      std::fabs(d.x) <= slack && std::fabs(d.y) <= slack && std::fabs(d.z) <= slack;
    if (!keep) {
        // Rounds to the nearest multiple of a texel: with texels of 0.134, 1.0 becomes 7 texels,
        // about 0.94. The box then moves in whole texels, so edges of still shadows do not
        // shimmer.
        auto onTexel = [&](float v) { return std::floor(v / texelWorld + 0.5f) * texelWorld; };
        box_ = {true, {onTexel(c.x), onTexel(c.y), onTexel(c.z)}, radius, env.lightRotation};
    }
    const Vector3& b = box_.center;
    const float behind = radius + 150.0f;  // casters up to this far towards the light still cast
    const Matrix4x4 ortho =
        Matrix4x4::orthographic(b.x - radius, b.x + radius, b.y - radius, b.y + radius, b.z - behind, b.z + radius);
    return ortho * lightView;
}

// Sets uModel on the program in use, so program_ must be current and the map to draw into bound.
void ShadowMaps::drawCasters(const std::vector<const MeshItem*>& items, const Matrix4x4& lightViewProj,
                             MeshCache& meshes, int& drawCalls) {
    for (const MeshItem* m : items) {
        GpuMesh& g = meshes.get(m->meshRef);
        glUniformMatrix4fv(program_.uniform("uModel"), 1, GL_FALSE, m->model.m);
        // Shadows are cast from the unbent world: what lies outside the light's box casts nothing here.
        drawChunks(g, lightViewProj * m->model, true, drawCalls);
    }
}

void ShadowMaps::draw(const DrawList& d, const Matrix4x4& lightViewProj, MeshCache& meshes, int& drawCalls) {
    std::vector<const MeshItem*> items;
    for (const MeshItem& m : d.meshes)
        if (m.renderer->castShadows && !m.material->isTransparent()) items.push_back(&m);
    // split() counts calls to tell how long a caster has stood still, so draw() has to run once
    // per frame.
    const ShadowCasters::Split split = casters_.split(items);

    glViewport(0, 0, size_, size_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask too: with it off, the kept map would not be cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // thin and open meshes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, so that lit surfaces do
    // not shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    program_.use();
    glUniformMatrix4fv(program_.uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    const bool keptCurrent = keptValid_ && keptFingerprint_ == split.stillFingerprint &&
                             std::memcmp(keptLightViewProj_.m, lightViewProj.m, sizeof(lightViewProj.m)) == 0;
    if (!keptCurrent) {
        glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(split.still, lightViewProj, meshes, drawCalls);
        keptValid_ = true;
        keptFingerprint_ = split.stillFingerprint;
        keptLightViewProj_ = lightViewProj;
    }
    // With nothing moving the kept map is already the whole answer, and the copy is skipped.
    if (split.moving.empty()) {
        sampled_ = keptTex_;
    } else {
        // A same-size depth copy is a plain memory copy for the driver, far cheaper than redrawing.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        // Blitting depth needs matching formats, which holds as makeMap() made both maps.
        glBlitFramebuffer(0, 0, size_, size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        drawCasters(split.moving, lightViewProj, meshes, drawCalls);
        sampled_ = tex_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace kb::render
