#pragma once
// The GLSL 3.30 programs of the GL renderer and a small helper to build them.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace kb::render {

// Vertex attribute slots shared by every program and vertex format.
enum Attrib : GLuint { AttribPosition = 0, AttribNormal = 1, AttribUv = 2, AttribColor = 3 };

class GlProgram {
public:
    GlProgram() = default;
    // Throws std::runtime_error with the compiler's log when a stage fails.
    // `defines` ("#define LIT\n"...) are put in front of both stages' sources, after their #version line.
    GlProgram(const char* name, const std::string& vertex, const std::string& fragment,
              const std::string& defines = {});
    ~GlProgram();
    GlProgram(GlProgram&& o) noexcept;
    GlProgram& operator=(GlProgram&& o) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name);  // -1 when the program has no such (active) uniform

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

namespace shaders {
// Meshes, lines, text and guides, with the world bend; variants by the defines LIT, SHADOWS (with LIT), TEXTURED,
// FOG and VERTEX_COLOR (lines and texts).
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
// Depth only, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Full-screen sky gradient.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// The scaled scene target drawn over the window.
extern const char* const kScaleUpVertex;
extern const char* const kScaleUpFragment;
}  // namespace shaders

}  // namespace kb::render
