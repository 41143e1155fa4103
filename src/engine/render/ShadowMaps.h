#pragma once
// The light's shadow map. Two depth maps: the kept one holds the casters that stand still (ShadowCasters) and is
// redrawn only when they or the light's box change; the other is a copy of it with the moving casters drawn
// over, made each frame there are any. The scene samples whichever holds the frame's shadows (sampled()).
//
// The light's box is a quarter larger than the area that needs shadows and is left where it is for as long as
// that area stays inside it, so the kept map serves many frames in a row and shadow edges do not crawl as the
// camera moves. When it has to move it is centred again, on whole texels.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshCache.h"
#include "engine/render/SceneEnvironment.h"
#include "engine/render/ShadowCasters.h"

namespace kb::render {

class ShadowMaps {
public:
    ShadowMaps();  // throws std::runtime_error when the depth program does not build
    ~ShadowMaps();
    ShadowMaps(const ShadowMaps&) = delete;
    ShadowMaps& operator=(const ShadowMaps&) = delete;

    // Side of the square maps (default 1024); 0 turns shadows off.
    void setSize(int size);
    int size() const { return size_; }
    // Filtered: each lookup compares against four texels and blends (soft edges); off: one texel (cheaper).
    void setFiltered(bool on);
    // Makes the maps at the size asked for; false when shadows are off or the driver refuses the maps (warned).
    bool ready();

    // The light's view and projection for a camera at `cameraPosition` looking along `cameraForward`; `texelWorld`
    // is the size of a map texel in world units.
    Matrix4x4 lightViewProj(const Environment& env, const Vector3& cameraPosition, const Vector3& cameraForward,
                            float& texelWorld);
    // Draws the frame's opaque casters of `d` into the maps (leaves the default framebuffer bound and the
    // viewport at the map's size).
    void draw(const DrawList& d, const Matrix4x4& lightViewProj, MeshCache& meshes, int& drawCalls);
    GLuint sampled() const { return sampled_; }

private:
    void release();
    bool makeMap(GLuint& tex, GLuint& fbo) const;
    void drawCasters(const std::vector<const MeshItem*>& items, const Matrix4x4& lightViewProj, MeshCache& meshes,
                     int& drawCalls);

    GlProgram program_;
    GLuint fbo_ = 0, tex_ = 0, keptFbo_ = 0, keptTex_ = 0;
    GLuint sampled_ = 0;
    ShadowCasters casters_;
    bool keptValid_ = false;
    std::uint64_t keptFingerprint_ = 0;
    Matrix4x4 keptLightViewProj_;
    struct Box {
        bool valid = false;
        Vector3 center;  // in the light's view
        float radius = 0;
        Quaternion rotation;
    } box_;
    int size_ = 1024, allocated_ = 0;
    bool filtered_ = true, allocatedFiltered_ = true;
};

}  // namespace kb::render
