/*
 * Builds GLSL programs from source text and holds the sources of the scene, shadow, sky and
 * scale-up passes. A program is made in one go: each stage's source gets the context's prelude and
 * the variant's defines, is compiled, and the two stages are linked with fixed attribute slots, so
 * that one vertex layout fits them all. A compile or link failure throws after deleting the GL
 * objects made up to then. Uniform locations are asked for by name on first use and cached beside
 * the program they belong to, and the two move together.
 */
#include "engine/render/GlShaders.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/render/GlDialect.h"

namespace kb::render {
namespace {

// The caller owns the returned shader object and must delete it. On failure it is deleted here
// before the throw, so the caller has nothing to clean up for this stage.
GLuint compile(const char* name, GLenum stage, const std::string& source) {
    const GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // GL's log length counts the closing null and is 0 when there is no log. At least one
        // zeroed char is kept, so that log.data() is then still a valid empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader ") + name +
                                 (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log.data());
    }
    return s;
}

}  // namespace

// The source's #version line gives way to the prelude of the context's shading language (see GlDialect.h);
// the defines follow it, as the version line must come first.
static std::string withDefines(const std::string& source, const std::string& defines) {
    std::string body = source;
    // With position 0, rfind matches only at the very start of the text. A source must therefore
    // open with #version directly after its R"( delimiter: after a blank line or comment the line
    // would stay in and end up behind the prelude.
    if (body.rfind("#version", 0) == 0) {
        const size_t eol = body.find('\n');
        body = eol == std::string::npos ? std::string() : body.substr(eol + 1);
    }
    // The pieces are joined as they are, so `defines` must end in a newline; otherwise the
    // source's first line would become part of the last define.
    return shaderPrelude() + defines + body;
}

GlProgram::GlProgram(const char* name, const std::string& vertex, const std::string& fragment,
                     const std::string& defines) {
    const GLuint vs = compile(name, GL_VERTEX_SHADER, withDefines(vertex, defines));
    GLuint fs = 0;
    // The destructor does not run for an object whose constructor throws, so the finished vertex
    // shader has to be freed here when the fragment stage fails.
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, withDefines(fragment, defines));
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    // Slots take effect at the next link, so these calls must stay before glLinkProgram. Binding a
    // name the program lacks is harmless, which lets the sky, with no attributes, go through the
    // same list.
    glBindAttribLocation(id_, AttribPosition, "aPosition");
    glBindAttribLocation(id_, AttribNormal, "aNormal");
    glBindAttribLocation(id_, AttribUv, "aUv");
    glBindAttribLocation(id_, AttribColor, "aColor");
    glLinkProgram(id_);
    // An attached shader is only marked for deletion and goes when the program does, so this is
    // right for a good link and a failed one alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("shader ") + name + " does not link: " + log.data());
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, so its destructor deletes nothing. The locations must come along
// because they are valid only for this program.
GlProgram::GlProgram(GlProgram&& o) noexcept : id_(std::exchange(o.id_, 0)), locations_(std::move(o.locations_)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    // Without this test a self-move would delete the very program it is meant to keep.
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        locations_ = std::move(o.locations_);
    }
    return *this;
}

// A result of -1 is cached too, so a uniform that a variant leaves out costs one GL query, not one
// per call. The glUniform calls ignore location -1, so callers may set it regardless.
GLint GlProgram::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
}

namespace shaders {

// The scene program comes in variants (defines LIT, SHADOWS, TEXTURED, FOG, VERTEX_COLOR) rather than branching
// on uniforms: a software rasteriser runs every branch of every pixel. Lighting, the shadow-map coordinates and
// the fog factor are worked out per vertex, and few values are interpolated (each costs the rasteriser per
// triangle and per pixel); a pixel only samples and combines.
//
// The world bend: in view space (x right, y up, z along the view), points beyond uCurve.z along the view are
// pushed sideways and up by the squared distance past it, scaled by uCurve.x and uCurve.y.
const char* const kSceneVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uCurve;
#ifdef VERTEX_COLOR
out vec4 vColor;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef LIT
uniform vec3 uToLight;
out float vDiffuse;
#endif
#ifdef SHADOWS
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;
uniform float uShadowStrength;
out vec3 vShadowCoord;
out float vShadowWeight;
#endif
#ifdef FOG
uniform vec2 uFogRange;
out float vFog;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef VERTEX_COLOR
    vColor = aColor;
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
#ifdef LIT
    vec3 n = uNormalMatrix * aNormal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    float ndotl = max(dot(n, uToLight), 0.0);
    vDiffuse = ndotl;
#endif
#ifdef SHADOWS
    // Looked up a little off the surface, so that surfaces do not shadow themselves.
    vec4 sp = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    vec3 p = sp.xyz / sp.w * 0.5 + 0.5;
    vShadowCoord = vec3(p.xy, p.z - mix(0.0015, 0.0004, ndotl));
    // Fades out towards the edge of the shadowed area, and beyond its far side.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    vShadowWeight = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0) * (p.z < 1.0 ? uShadowStrength : 0.0);
#endif
    vec4 view = uView * world;
    float d = max(0.0, view.z - uCurve.z);
    view.xy += vec2(uCurve.x, uCurve.y) * (d * d);
#ifdef FOG
    vFog = clamp((length(view.xyz) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
#endif
    gl_Position = uProj * view;
}
)";

// Both stages must be built with the same defines, as each `in` here is matched by an `out` under
// the same define. Tint, light and fog apply in that order, and alpha takes no part in the last
// two. Shadow scales only the light term, leaving the ambient: with light 0.8, weight 0.5 and a
// fully shadowed lookup (0), light becomes 0.8 * (1 - 0.5) = 0.4.
const char* const kSceneFragment = R"(#version 330 core
uniform vec4 uColor;
#ifdef VERTEX_COLOR
in vec4 vColor;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef LIT
in float vDiffuse;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
#ifdef SHADOWS
in vec3 vShadowCoord;
in float vShadowWeight;
uniform sampler2DShadow uShadowMap;
#endif
#ifdef FOG
in float vFog;
uniform vec3 uFogColor;
#endif
out vec4 fragColor;
void main() {
    vec4 base = uColor;
#ifdef VERTEX_COLOR
    base *= vColor;
#endif
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 rgb = base.rgb;
#ifdef LIT
    float light = vDiffuse;
#ifdef SHADOWS
    // One bilinear comparison: a soft 2x2-texel edge. Skipped where it cannot darken anything (beyond the
    // shadowed area, or turned away from the light): the rasteriser passes over a branch that no pixel of a
    // block takes.
    if (vShadowWeight > 0.0 && light > 0.0) light *= 1.0 - vShadowWeight * (1.0 - texture(uShadowMap, vShadowCoord));
#endif
    rgb *= uAmbient + uLightColor * light;
#endif
#ifdef FOG
    rgb = mix(rgb, uFogColor, vFog);
#endif
    fragColor = vec4(rgb, base.a);
}
)";

// The world bend is left out on purpose of matching: kSceneVertex works out its shadow coordinates
// from the world position before bending it, so both must use unbent positions or shadows would
// drift from their casters.
const char* const kShadowVertex = R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// Depth is written without any help from the fragment stage, so it has nothing to output.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle made from gl_VertexID alone, with no vertex data: ids 0, 1, 2 give (-1,-1), (3,-1),
// (-1,3), which covers the whole -1..1 square. Depth equals w, placing the sky on the far plane.
// At the right edge the direction is uForward + uRight, so uRight and uUp must already be scaled
// to the view's half width and half height.
const char* const kSkyVertex = R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec3 vDirection;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vDirection = uForward + uRight * p.x + uUp * p.y;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// y is the sine of the angle above the horizon. Its square root makes the colour leave the horizon
// quickly: y = 0.25 is already halfway to uTop. Both halves start from uHorizon at y = 0, so no
// seam shows there.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    // One square root instead of a power per half: a software rasteriser evaluates both sides of a branch, and
    // pow() costs it as much as the rest of the pass.
    float y = vDirection.y * inversesqrt(dot(vDirection, vDirection));
    fragColor = vec4(mix(uHorizon, y >= 0.0 ? uTop : uGround, sqrt(abs(y))), 1.0);
}
)";

// The scene target stretched over the window: one full-screen triangle, one bilinear lookup a pixel.
const char* const kScaleUpVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The triangle's far corners have coordinates up to 2, but they are clipped, so visible pixels
// sample only 0..1. Smoothing depends on the filter set on the texture, not on this code.
const char* const kScaleUpFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace shaders
}  // namespace kb::render
