#include "engine/render/GlShaders.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace kb::render {
namespace {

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
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log.data());
    }
    return s;
}

}  // namespace

GlProgram::GlProgram(const char* name, const std::string& vertex, const std::string& fragment) {
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glBindAttribLocation(id_, AttribPosition, "aPosition");
    glBindAttribLocation(id_, AttribNormal, "aNormal");
    glBindAttribLocation(id_, AttribUv, "aUv");
    glBindAttribLocation(id_, AttribColor, "aColor");
    glLinkProgram(id_);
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

GlProgram::GlProgram(GlProgram&& o) noexcept : id_(std::exchange(o.id_, 0)), locations_(std::move(o.locations_)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        locations_ = std::move(o.locations_);
    }
    return *this;
}

GLint GlProgram::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    locations_.emplace(name, loc);
    return loc;
}

namespace shaders {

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
uniform mat4 uLightViewProj;
uniform vec3 uCurve;
uniform float uShadowNormalOffset;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vViewDistance;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = uNormalMatrix * aNormal;
    float len = length(n);
    vNormal = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    vUv = aUv;
    vColor = aColor;
    vec4 view = uView * world;
    float d = max(0.0, view.z - uCurve.z);
    view.xy += vec2(uCurve.x, uCurve.y) * (d * d);
    vViewDistance = length(view.xyz);
    // Looked up a little off the surface, so that surfaces do not shadow themselves.
    vShadowPos = uLightViewProj * vec4(world.xyz + vNormal * uShadowNormalOffset, 1.0);
    gl_Position = uProj * view;
}
)";

const char* const kSceneFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vViewDistance;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform bool uUseTexture;
uniform sampler2D uTexture;
uniform bool uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uShadows;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float shadowFactor(float ndotl) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = mix(0.0015, 0.0004, ndotl);
    // Four bilinear comparisons half a texel apart: a soft 3x3-texel edge for four lookups.
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
    lit *= 0.25;
    // Fade out towards the edge of the shadowed area.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, lit, fade);
}

void main() {
    vec4 base = uColor * vColor;
    if (uUseTexture) base *= texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndotl = max(dot(n, uToLight), 0.0);
        float s = 1.0;
        if (uShadows && ndotl > 0.0) s = mix(1.0, shadowFactor(ndotl), uShadowStrength);
        rgb = base.rgb * (uAmbient + uLightColor * ndotl * s);
    }
    if (uFog) {
        float f = clamp((vViewDistance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

const char* const kShadowVertex = R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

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

const char* const kSkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    float y = normalize(vDirection).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uGround, pow(-y, 0.4));
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace shaders
}  // namespace kb::render
