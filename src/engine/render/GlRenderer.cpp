#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/DistantDetail.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlDialect.h"
#include "engine/render/GlShaders.h"
#include "engine/render/ShadowCasters.h"
#include "engine/ui/UiFont.h"
#include "platform/Assets.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/render/Primitives.h"
#include "platform/render/ShaderGlobals.h"

namespace kb::render {
namespace {

using Clock = std::chrono::steady_clock;

struct Vertex {
    float p[3];
    float n[3];
    float uv[2];
    std::uint8_t c[4];
};
static_assert(sizeof(Vertex) == 36);

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(math::clamp01(v) * 255.0f)); }

Vertex vertex(const Vector3& p, const Color& c, const Vector3& n = Vector3::up(), Vector2 uv = {}) {
    return Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
}

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void setupVertexFormat() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(AttribPosition);
    glVertexAttribPointer(AttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p)));
    glEnableVertexAttribArray(AttribNormal);
    glVertexAttribPointer(AttribNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, n)));
    glEnableVertexAttribArray(AttribUv);
    glVertexAttribPointer(AttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(AttribColor);
    glVertexAttribPointer(AttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, c)));
}

// Inverse transpose of the upper 3x3 (normals under non-uniform scale), column-major.
void normalMatrix(const Matrix4x4& m, float out[9], float& det) {
    const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    det = a * A + b * B + c * C;
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inverse = adjugate / det = cofactor^T / det; its transpose is cofactor / det.
    // Column-major: out[col * 3 + row] = cofactor(row, col) / det.
    const float cof[3][3] = {{A, B, C}, {D, E, F}, {G, H, I}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[col * 3 + row] = cof[row][col] * s;
}

// The scene's light and environment: the scene's Light, or the defaults of one shining down at an angle.
struct Environment {
    Quaternion lightRotation;
    Vector3 toLight;
    Vector3 lightColor;
    Vector3 ambient;
    bool shadows = true;
    float shadowStrength = 0.8f;
    float shadowDistance = 80.0f;
    bool fog = false;
    Vector3 fogColor;
    float fogStart = 0, fogEnd = 1;
    Vector3 skyTop, skyHorizon, skyGround;
};

Vector3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

Environment environmentOf(const Light* light) {
    static const Light defaults;
    const Light& l = light ? *light : defaults;
    Environment e;
    e.lightRotation = light ? light->transform().rotation() : Quaternion::euler(50.0f, -30.0f, 0.0f);
    e.toLight = -(e.lightRotation * Vector3::forward()).normalized();
    const float intensity = std::isfinite(l.intensity) ? std::max(0.0f, l.intensity) : 0.0f;
    e.lightColor = rgb(l.color) * intensity;
    e.ambient = rgb(l.ambientColor);
    e.shadows = l.shadows && intensity > 0.0f;
    e.shadowStrength = math::clamp01(l.shadowStrength);
    e.shadowDistance = std::isfinite(l.shadowDistance) ? math::clamp(l.shadowDistance, 2.0f, 2000.0f) : 80.0f;
    e.fog = l.fog;
    e.fogColor = rgb(l.fogColor);
    e.fogStart = l.fogStart;
    e.fogEnd = std::max(l.fogEnd, l.fogStart + 0.001f);
    e.skyTop = rgb(l.skyTopColor);
    e.skyHorizon = rgb(l.skyHorizonColor);
    e.skyGround = rgb(l.skyGroundColor);
    return e;
}

// Whether any part of a box (local bounds under a model matrix) can be inside the clip volume of viewProj:
// false only when all eight corners lie beyond one of its planes.
bool mayBeVisible(const Bounds& b, const Matrix4x4& modelViewProj) {
    unsigned outside = 0x3F;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{b.center.x + ((i & 1) ? b.extents.x : -b.extents.x),
                             b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
                             b.center.z + ((i & 4) ? b.extents.z : -b.extents.z)};
        const Vector4 c = modelViewProj * Vector4(corner.x, corner.y, corner.z, 1.0f);
        unsigned bits = 0;
        if (c.x < -c.w) bits |= 1;
        if (c.x > c.w) bits |= 2;
        if (c.y < -c.w) bits |= 4;
        if (c.y > c.w) bits |= 8;
        if (c.z < -c.w) bits |= 16;
        if (c.z > c.w) bits |= 32;
        outside &= bits;
        if (!outside) return true;
    }
    return false;
}

// Big meshes (terrain, a level's merged scenery, lofted roads) are uploaded in spatial chunks, so that a pass
// transforms only the parts its view can reach.
constexpr size_t kChunkMinTriangles = 1024;
constexpr float kChunkMinExtent = 30.0f;  // local units, half the mesh's largest side
constexpr float kDistantCell = 0.5f;      // mesh units: the grid distant chunks' vertices are snapped to
constexpr int kChunkGrid = 8;             // at most 8 x 8 chunks across the two largest axes

}  // namespace

struct GlRenderer::Impl {
    struct Chunk {
        GLint firstIndex = 0;
        GLsizei indexCount = 0;
        Bounds bounds;  // local
        // The clustered triangles drawn where a cell of kDistantCell shows smaller than a pixel (the full list
        // again when clustering saves little).
        GLint farFirst = 0;
        GLsizei farCount = 0;
    };
    struct GpuMesh {
        std::weak_ptr<Mesh> owner;
        std::uint64_t version = ~0ull;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::vector<Chunk> chunks;  // cover every index, in buffer order
        bool dynamic = false;
    };

    // Scene program variants by feature bits; those with kShadows also have kLit.
    enum Feature : unsigned { kLit = 1, kShadows = 2, kTextured = 4, kFog = 8, kVertexColor = 16 };
    struct SceneUniforms {
        Matrix4x4 view, proj, lightViewProj;
        Vector3 curve, toLight, lightColor, ambient, fogColor;
        float shadowStrength = 0, normalOffset = 0;
        Vector2 fogRange{0, 1};
    };
    std::array<GlProgram, 32> variants;
    std::array<long long, 32> variantStamp{};  // the uniform set each variant was last given
    SceneUniforms uniforms;                    // of the pass being drawn
    long long uniformStamp = 0;
    GlProgram shadow, sky;
    GLuint emptyVao = 0;
    GLuint streamVao = 0, streamVbo = 0;
    size_t streamCapacity = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::string, GLuint> textures;
    // Interface sprites: top row first (v = 0 at the top), clamped at the edges; with their size in pixels.
    std::unordered_map<std::string, GlRenderer::SpriteTexture> sprites;
    // Two shadow maps: the kept one holds the casters that stand still and is redrawn only when they or the
    // light's box change; the other is a copy of it with the moving casters drawn over, made each frame there
    // are any. The scene samples whichever holds the frame's shadows.
    GLuint shadowFbo = 0, shadowTex = 0, keptFbo = 0, keptTex = 0;
    GLuint sampledShadowTex = 0;
    ShadowCasters casters;
    bool keptValid = false;
    std::uint64_t keptFingerprint = 0;
    Matrix4x4 keptLightViewProj;
    struct ShadowBox {
        bool valid = false;
        Vector3 center;  // in the light's view
        float radius = 0;
        Quaternion rotation;
    } shadowBox;
    GLuint textAtlas = 0;
    int shadowSize = 1024, shadowAllocated = 0;
    int width = 1280, height = 720;
    bool synchronous = false;
    double sceneSeconds = 0, overlaySeconds = 0;
    long long passes = 0;
    int sceneDrawCalls = 0, guideDrawCalls = 0;

    // The last scene pass's camera, for the guides drawn after the frame.
    bool haveCamera = false;
    Matrix4x4 view, proj;
    Vector3 cameraPosition, cameraForward;

    std::vector<Vertex> scratch;
    std::vector<std::uint16_t> chunkOrder;
    std::vector<float> chunkDistance;
    std::vector<std::uint8_t> chunkFar;
    float distantDetailFrom = INFINITY;  // this pass's distance at which one unit shows as one pixel

    Impl()
        : shadow("shadow", shaders::kShadowVertex, shaders::kShadowFragment),
          sky("sky", shaders::kSkyVertex, shaders::kSkyFragment) {
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &streamVao);
        glGenBuffers(1, &streamVbo);
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        setupVertexFormat();
        glBindVertexArray(0);
        // Every variant now, so that a shader that does not build fails here and not in the middle of a frame.
        for (unsigned f = 0; f < variants.size(); ++f) {
            if ((f & kShadows) && !(f & kLit)) continue;
            std::string defines;
            if (f & kLit) defines += "#define LIT\n";
            if (f & kShadows) defines += "#define SHADOWS\n";
            if (f & kTextured) defines += "#define TEXTURED\n";
            if (f & kFog) defines += "#define FOG\n";
            if (f & kVertexColor) defines += "#define VERTEX_COLOR\n";
            variants[f] = GlProgram("scene", shaders::kSceneVertex, shaders::kSceneFragment, defines);
            variants[f].use();
            glUniform1i(variants[f].uniform("uTexture"), 0);
            glUniform1i(variants[f].uniform("uShadowMap"), 1);
            variantStamp[f] = -1;
        }
    }

    void setUniforms(const SceneUniforms& u) {
        uniforms = u;
        ++uniformStamp;
    }

    // Binds a scene variant, giving it the pass's uniforms when it does not have them yet.
    GlProgram& useScene(unsigned features) {
        if ((features & kShadows) && !(features & kLit)) features &= ~kShadows;
        GlProgram& p = variants[features];
        p.use();
        if (variantStamp[features] != uniformStamp) {
            const SceneUniforms& u = uniforms;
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
            variantStamp[features] = uniformStamp;
        }
        return p;
    }

    ~Impl() {
        for (auto& [k, m] : meshes) release(m);
        for (auto& [k, t] : textures)
            if (t) glDeleteTextures(1, &t);
        for (auto& [k, t] : sprites)
            if (t.id) glDeleteTextures(1, &t.id);
        deleteShadowMaps();
        if (textAtlas) glDeleteTextures(1, &textAtlas);
        glDeleteBuffers(1, &streamVbo);
        glDeleteVertexArrays(1, &streamVao);
        glDeleteVertexArrays(1, &emptyVao);
    }

    static void release(GpuMesh& m) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        m.vao = m.vbo = m.ibo = 0;
    }

    // ---------------------------------------------------------------- resources

    GpuMesh& gpuMesh(const MeshPtr& mesh) {
        GpuMesh& g = meshes[mesh.get()];
        const bool sameOwner = !g.owner.expired() && g.owner.lock() == mesh;
        if (!sameOwner || g.version != mesh->version()) upload(g, *mesh, sameOwner);
        g.owner = mesh;
        return g;
    }

    void upload(GpuMesh& g, const Mesh& mesh, bool sameOwner) {
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            setupVertexFormat();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        }
        const auto& pos = mesh.vertices();
        const auto& nor = mesh.normals();
        const auto& uv = mesh.uv();
        const auto& tri = mesh.triangles();
        std::vector<Vector3> computed;
        if (nor.size() != pos.size()) {
            // No normals: area-weighted face normals (front faces wind clockwise: cross(b - a, c - a) is out).
            computed.assign(pos.size(), Vector3::zero());
            for (size_t i = 0; i + 2 < tri.size(); i += 3) {
                const auto a = static_cast<size_t>(tri[i]), b = static_cast<size_t>(tri[i + 1]),
                           c = static_cast<size_t>(tri[i + 2]);
                const Vector3 n = Vector3::cross(pos[b] - pos[a], pos[c] - pos[a]);
                computed[a] += n;
                computed[b] += n;
                computed[c] += n;
            }
            for (Vector3& n : computed) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
        }
        const std::vector<Vector3>& normals = nor.size() == pos.size() ? nor : computed;
        std::vector<Vertex> verts(pos.size());
        for (size_t i = 0; i < pos.size(); ++i) {
            const Vector3& p = pos[i];
            const Vector3& n = normals[i];
            const Vector2 t = uv.size() == pos.size() ? uv[i] : Vector2{};
            verts[i] = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {255, 255, 255, 255}};
        }
        std::vector<std::uint16_t> idx;
        g.chunks = chunked(pos, tri, mesh.bounds(), idx);
        addDistantDetail(pos, g.chunks, idx);
        // Meshes rewritten at run time (lofted roads) keep a buffer meant for updates.
        const bool dynamic = mesh.isDynamic() || (sameOwner && g.version != ~0ull);
        const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
                     usage);
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(idx.size());
        g.version = mesh.version();
        g.dynamic = dynamic;
    }

    // The index buffer, grouped into chunks by where the triangles' centres fall on a grid over the mesh.
    static std::vector<Chunk> chunked(const std::vector<Vector3>& pos, const std::vector<int>& tri,
                                      const Bounds& bounds, std::vector<std::uint16_t>& idx) {
        const size_t triangles = tri.size() / 3;
        idx.clear();
        idx.reserve(triangles * 3);
        const float e[3] = {bounds.extents.x, bounds.extents.y, bounds.extents.z};
        int axes[3] = {0, 1, 2};  // largest extent first
        std::sort(axes, axes + 3, [&](int x, int y) { return e[x] > e[y]; });
        const int a = axes[0], b = axes[1];
        if (triangles < kChunkMinTriangles || e[a] < kChunkMinExtent) {
            for (size_t i = 0; i < triangles * 3; ++i) idx.push_back(static_cast<std::uint16_t>(tri[i]));
            return {Chunk{0, static_cast<GLsizei>(idx.size()), bounds}};
        }
        const Vector3 lo = bounds.min();
        auto comp = [](const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        auto cellOf = [&](const Vector3& c, int axis) {
            const float size = 2.0f * e[axis];
            const int cell = size > 0 ? static_cast<int>((comp(c, axis) - comp(lo, axis)) / size * kChunkGrid) : 0;
            return std::clamp(cell, 0, kChunkGrid - 1);
        };
        std::vector<std::vector<size_t>> cells(kChunkGrid * kChunkGrid);
        for (size_t t = 0; t < triangles; ++t) {
            const Vector3 c = (pos[static_cast<size_t>(tri[t * 3])] + pos[static_cast<size_t>(tri[t * 3 + 1])] +
                               pos[static_cast<size_t>(tri[t * 3 + 2])]) /
                              3.0f;
            cells[static_cast<size_t>(cellOf(c, a) * kChunkGrid + cellOf(c, b))].push_back(t);
        }
        std::vector<Chunk> out;
        for (const auto& cell : cells) {
            if (cell.empty()) continue;
            Chunk ch;
            ch.firstIndex = static_cast<GLint>(idx.size());
            Vector3 cmin = pos[static_cast<size_t>(tri[cell[0] * 3])], cmax = cmin;
            for (size_t t : cell)
                for (int k = 0; k < 3; ++k) {
                    const int v = tri[t * 3 + static_cast<size_t>(k)];
                    idx.push_back(static_cast<std::uint16_t>(v));
                    cmin = Vector3::min(cmin, pos[static_cast<size_t>(v)]);
                    cmax = Vector3::max(cmax, pos[static_cast<size_t>(v)]);
                }
            ch.indexCount = static_cast<GLsizei>(idx.size()) - ch.firstIndex;
            ch.bounds = Bounds::fromMinMax(cmin, cmax);
            out.push_back(ch);
        }
        return out;
    }

    // Appends each chunk's clustered triangles to the index list, where they save a fair share of the triangles.
    static void addDistantDetail(const std::vector<Vector3>& pos, std::vector<Chunk>& chunks,
                                 std::vector<std::uint16_t>& idx) {
        for (Chunk& c : chunks) {
            c.farFirst = c.firstIndex;
            c.farCount = c.indexCount;
            const std::vector<std::uint16_t> coarse =
                clusteredTriangles(pos, idx.data() + c.firstIndex, static_cast<size_t>(c.indexCount), kDistantCell);
            if (coarse.size() * 4 > static_cast<size_t>(c.indexCount) * 3) continue;
            c.farFirst = static_cast<GLint>(idx.size());
            c.farCount = static_cast<GLsizei>(coarse.size());
            idx.insert(idx.end(), coarse.begin(), coarse.end());
        }
    }

    // Draws the chunks of a mesh that may be seen through modelViewProj (all of them when cull is false) and
    // that `keep` accepts, joining neighbours into one call.
    // `order`, when not empty, is the order to draw the chunks in (indices into g.chunks); `far`, when given,
    // marks the chunks (by index) to draw with their clustered triangles.
    template <typename Keep>
    void drawChunks(const GpuMesh& g, const Matrix4x4& modelViewProj, bool cull, int& calls, Keep keep,
                    const std::vector<std::uint16_t>& order = {}, const std::vector<std::uint8_t>* far = nullptr) {
        glBindVertexArray(g.vao);
        GLint first = 0;
        GLsizei count = 0;
        auto flush = [&] {
            if (count > 0) {
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint16_t)));
                ++calls;
            }
            count = 0;
        };
        const size_t n = order.empty() ? g.chunks.size() : order.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t index = order.empty() ? i : order[i];
            const Chunk& c = g.chunks[index];
            if ((cull && !mayBeVisible(c.bounds, modelViewProj)) || !keep(c)) {
                flush();
                continue;
            }
            const bool coarse = far && (*far)[index];
            const GLint from = coarse ? c.farFirst : c.firstIndex;
            const GLsizei indices = coarse ? c.farCount : c.indexCount;
            if (count > 0 && from != first + count) flush();  // not what follows in the buffer
            if (count == 0) first = from;
            count += indices;
        }
        flush();
    }

    // How the scene pass draws a mesh's chunks: nearest the camera first, so that what they hide is not shaded
    // (chunkOrder, left empty for a single chunk), and with the clustered triangles where a cell of them shows
    // smaller than a pixel (chunkFar). A chunk's distance is that of its bounding sphere's near side.
    void planChunks(const GpuMesh& g, const Matrix4x4& model) {
        chunkOrder.clear();
        chunkDistance.resize(g.chunks.size());
        chunkFar.resize(g.chunks.size());
        const float scale = std::max({model.multiplyVector(Vector3::right()).magnitude(),
                                      model.multiplyVector(Vector3::up()).magnitude(),
                                      model.multiplyVector(Vector3::forward()).magnitude()});
        const float farFrom = distantDetailFrom * kDistantCell * scale;
        for (size_t i = 0; i < g.chunks.size(); ++i) {
            const Bounds& b = g.chunks[i].bounds;
            const float radius = model.multiplyVector(b.extents).magnitude();
            chunkDistance[i] = Vector3::distance(model.multiplyPoint(b.center), cameraPosition) - radius;
            chunkFar[i] = chunkDistance[i] > farFrom ? 1 : 0;
            if (g.chunks.size() > 1) chunkOrder.push_back(static_cast<std::uint16_t>(i));
        }
        std::sort(chunkOrder.begin(), chunkOrder.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return chunkDistance[a] < chunkDistance[b]; });
    }
    void drawChunks(const GpuMesh& g, const Matrix4x4& modelViewProj, bool cull, int& calls) {
        drawChunks(g, modelViewProj, cull, calls, [](const Chunk&) { return true; });
    }

    void purgeMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    GLuint texture(World& world, const std::string& path) {
        auto it = textures.find(path);
        if (it != textures.end()) return it->second;
        GLuint id = 0;
        std::string why;
        std::optional<Image> img;
        try {
            img = readImage(world.assets().resolve(path), &why);
        } catch (const std::exception& e) {  // a path outside the asset folder
            why = e.what();
        }
        if (img) {
            // Images are stored top row first; texture coordinates have v = 0 at the bottom.
            const size_t row = static_cast<size_t>(img->width) * 4;
            std::vector<std::uint8_t> flipped(img->rgba.size());
            for (int y = 0; y < img->height; ++y)
                std::copy_n(&img->rgba[static_cast<size_t>(y) * row], row,
                            &flipped[static_cast<size_t>(img->height - 1 - y) * row]);
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         flipped.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            // Bilinear within the nearest mip level: trilinear costs a software rasteriser twice the lookups.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        } else {
            log::warning("texture " + why + "; drawing without it");
        }
        textures.emplace(path, id);
        return id;
    }

    GlRenderer::SpriteTexture sprite(World& world, const std::string& path) {
        auto it = sprites.find(path);
        if (it != sprites.end()) return it->second;
        GlRenderer::SpriteTexture t;
        std::string why;
        std::optional<Image> img;
        try {
            img = readImage(world.assets().resolve(path), &why);
        } catch (const std::exception& e) {  // a path outside the asset folder
            why = e.what();
        }
        if (img) {
            glGenTextures(1, &t.id);
            glBindTexture(GL_TEXTURE_2D, t.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img->rgba.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            t.width = img->width;
            t.height = img->height;
        } else {
            log::warning("sprite " + why + "; drawing a plain rect instead");
        }
        sprites.emplace(path, t);
        return t;
    }

    void deleteShadowMaps() {
        for (GLuint* t : {&shadowTex, &keptTex})
            if (*t) glDeleteTextures(1, t);
        for (GLuint* f : {&shadowFbo, &keptFbo})
            if (*f) glDeleteFramebuffers(1, f);
        shadowTex = keptTex = shadowFbo = keptFbo = sampledShadowTex = 0;
        keptValid = false;
    }

    // A depth texture the scene compares against, with its framebuffer; false when the driver refuses it.
    bool makeShadowMap(GLuint& tex, GLuint& fbo) const {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Unsigned integers: OpenGL ES (WebGL 2) takes no float data for a 24-bit depth texture, and leaves the
        // framebuffer incomplete.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        const GLenum noColour = GL_NONE;
        glDrawBuffers(1, &noColour);  // OpenGL ES has no glDrawBuffer
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    void ensureShadowMap() {
        if (shadowAllocated == shadowSize) return;
        deleteShadowMaps();
        shadowAllocated = shadowSize;
        if (shadowSize <= 0) return;
        if (!makeShadowMap(shadowTex, shadowFbo) || !makeShadowMap(keptTex, keptFbo)) {
            log::warning("the shadow map framebuffer is incomplete; drawing without shadows");
            deleteShadowMaps();
        }
    }

    void stream(const std::vector<Vertex>& verts) {
        const size_t bytes = verts.size() * sizeof(Vertex);
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        if (bytes > streamCapacity) {
            streamCapacity = std::max(bytes, streamCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity), nullptr, GL_STREAM_DRAW);
        } else {
            // Orphans the old storage so the driver need not wait for the draws that still read it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
    }

    // ---------------------------------------------------------------- scene pass

    void setModel(GlProgram& p, const Matrix4x4& model, bool withNormals) {
        glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, model.m);
        if (!withNormals) return;
        float n[9];
        float det = 1.0f;
        normalMatrix(model, n, det);
        glUniformMatrix3fv(p.uniform("uNormalMatrix"), 1, GL_FALSE, n);
        // A mirroring transform turns the winding around.
        glFrontFace(det < 0.0f ? GL_CCW : GL_CW);
    }

    // Binds the variant the material needs and gives it the material.
    GlProgram& setMaterial(World& world, const Material& m, bool receiveShadows, bool shadowsOn, bool fogOn) {
        const GLuint tex = m.texture.empty() ? 0 : texture(world, m.texture);
        const unsigned features = (m.lit ? kLit : 0u) | (m.lit && receiveShadows && shadowsOn ? kShadows : 0u) |
                                  (tex ? kTextured : 0u) | (fogOn ? kFog : 0u);
        GlProgram& p = useScene(features);
        glUniform4f(p.uniform("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        if (tex) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        return p;
    }

    // The light's box: a quarter larger than the area that needs shadows, and left where it is for as long
    // as that area stays inside it. So the kept map of the still casters serves many frames in a row, and
    // shadow edges do not crawl as the camera moves. When it has to move, it is centred again, on whole texels.
    Matrix4x4 shadowMatrices(const Environment& env, float& texelWorld) {
        const float needed = env.shadowDistance * 0.55f;
        const float radius = needed * 1.25f;
        const Vector3 center = cameraPosition + cameraForward * (env.shadowDistance * 0.45f);
        const Matrix4x4 lightView = Matrix4x4::rotate(env.lightRotation).inverse();
        const Vector3 c = lightView.multiplyPoint(center);
        texelWorld = 2.0f * radius / static_cast<float>(shadowSize);
        const Vector3 d = c - shadowBox.center;
        const float slack = radius - needed;
        const bool keep = shadowBox.valid && shadowBox.radius == radius && shadowBox.rotation == env.lightRotation &&
                          std::fabs(d.x) <= slack && std::fabs(d.y) <= slack && std::fabs(d.z) <= slack;
        if (!keep) {
            auto onTexel = [&](float v) { return std::floor(v / texelWorld + 0.5f) * texelWorld; };
            shadowBox = {true, {onTexel(c.x), onTexel(c.y), onTexel(c.z)}, radius, env.lightRotation};
        }
        const Vector3& b = shadowBox.center;
        const float behind = radius + 150.0f;  // casters up to this far towards the light still cast
        const Matrix4x4 ortho =
            Matrix4x4::orthographic(b.x - radius, b.x + radius, b.y - radius, b.y + radius, b.z - behind, b.z + radius);
        return ortho * lightView;
    }

    void drawCasters(const std::vector<const MeshItem*>& items, const Matrix4x4& lightViewProj) {
        for (const MeshItem* m : items) {
            GpuMesh& g = gpuMesh(m->meshRef);
            glUniformMatrix4fv(shadow.uniform("uModel"), 1, GL_FALSE, m->model.m);
            // Shadows are cast from the unbent world: what lies outside the light's box casts nothing here.
            drawChunks(g, lightViewProj * m->model, true, sceneDrawCalls);
        }
    }

    // Fills the shadow map the scene will sample (sampledShadowTex): the kept map of the still casters,
    // redrawn only when they or the box changed, and over a copy of it the casters that move.
    void drawShadowMap(const DrawList& d, const Matrix4x4& lightViewProj) {
        std::vector<const MeshItem*> items;
        for (const MeshItem& m : d.meshes)
            if (m.renderer->castShadows && !m.material->isTransparent()) items.push_back(&m);
        const ShadowCasters::Split split = casters.split(items);

        glViewport(0, 0, shadowSize, shadowSize);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);  // thin and open meshes cast from both sides
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        shadow.use();
        glUniformMatrix4fv(shadow.uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
        const bool keptCurrent = keptValid && keptFingerprint == split.stillFingerprint &&
                                 std::memcmp(keptLightViewProj.m, lightViewProj.m, sizeof(lightViewProj.m)) == 0;
        if (!keptCurrent) {
            glBindFramebuffer(GL_FRAMEBUFFER, keptFbo);
            glClear(GL_DEPTH_BUFFER_BIT);
            drawCasters(split.still, lightViewProj);
            keptValid = true;
            keptFingerprint = split.stillFingerprint;
            keptLightViewProj = lightViewProj;
        }
        if (split.moving.empty()) {
            sampledShadowTex = keptTex;
        } else {
            // A same-size depth copy is a plain memory copy for the driver, far cheaper than redrawing.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
            glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            drawCasters(split.moving, lightViewProj);
            sampledShadowTex = shadowTex;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }

    void drawSky(const Camera& cam, const Environment& env) {
        const float tanHalf = std::tan(cam.effectiveFieldOfView() * math::Deg2Rad * 0.5f);
        const Quaternion r = cam.transform().rotation();
        const Vector3 right = r * Vector3(tanHalf * cam.aspect(), 0, 0);
        const Vector3 up = r * Vector3(0, tanHalf, 0);
        const Vector3 fwd = r * Vector3::forward();
        // Drawn after the opaque meshes, at the far plane: only the pixels they left are shaded.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        sky.use();
        glUniform3f(sky.uniform("uRight"), right.x, right.y, right.z);
        glUniform3f(sky.uniform("uUp"), up.x, up.y, up.z);
        glUniform3f(sky.uniform("uForward"), fwd.x, fwd.y, fwd.z);
        glUniform3f(sky.uniform("uTop"), env.skyTop.x, env.skyTop.y, env.skyTop.z);
        glUniform3f(sky.uniform("uHorizon"), env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z);
        glUniform3f(sky.uniform("uGround"), env.skyGround.x, env.skyGround.y, env.skyGround.z);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++sceneDrawCalls;
        glDepthMask(GL_TRUE);
    }

    void beginScenePass(const Environment& env, const Vector3& curve, const Matrix4x4& lightViewProj, bool shadowsOn,
                        float normalOffset) {
        SceneUniforms u;
        u.view = view;
        u.proj = proj;
        u.lightViewProj = lightViewProj;
        u.curve = curve;
        u.toLight = env.toLight;
        u.lightColor = env.lightColor;
        u.ambient = env.ambient;
        u.shadowStrength = env.shadowStrength;
        u.normalOffset = shadowsOn ? normalOffset : 0.0f;
        u.fogColor = env.fogColor;
        u.fogRange = {env.fogStart, env.fogEnd};
        setUniforms(u);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowsOn ? sampledShadowTex : 0);
        glActiveTexture(GL_TEXTURE0);
    }

    // Opaque meshes nearest first (a pixel hidden by what is already drawn is not shaded), then the sky where
    // nothing was drawn, then blended meshes farthest first.
    void drawMeshes(World& world, const DrawList& d, bool shadowsOn, bool fogOn, const Camera* skyCamera,
                    const Environment& env) {
        std::vector<std::pair<float, const MeshItem*>> opaque, blended;
        for (const MeshItem& m : d.meshes) {
            const Bounds& b = m.mesh->bounds();
            const Vector3 c = m.model.multiplyPoint(b.center);
            const float z = view.multiplyPoint(c).z;
            if (m.material->isTransparent()) {
                blended.emplace_back(z, &m);
            } else {
                // By the far side of the bounding sphere: small near things first, the ground that spans the
                // scene (and lies under everything) last.
                const float radius = m.model.multiplyVector(b.extents).magnitude();
                opaque.emplace_back(Vector3::distance(c, cameraPosition) + radius, &m);
            }
        }
        std::stable_sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::stable_sort(blended.begin(), blended.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        for (const auto& [depth, m] : opaque) drawMesh(world, *m, shadowsOn, fogOn);
        if (skyCamera) drawSky(*skyCamera, env);
        if (blended.empty()) return;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const auto& [depth, m] : blended) drawMesh(world, *m, shadowsOn, fogOn);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void drawMesh(World& world, const MeshItem& m, bool shadowsOn, bool fogOn) {
        GpuMesh& g = gpuMesh(m.meshRef);
        // The world bend can carry geometry into view from outside the frustum: cull only a flat world.
        const bool flat = uniforms.curve.x == 0.0f && uniforms.curve.y == 0.0f;
        const Matrix4x4 mvp = proj * view * m.model;
        if (flat && !mayBeVisible(m.mesh->bounds(), mvp)) return;
        const bool shadowed = shadowsOn && m.renderer->receiveShadows && m.material->lit;
        const auto all = [](const Chunk&) { return true; };
        planChunks(g, m.model);
        const std::vector<std::uint16_t>& order = chunkOrder;
        if (!shadowed) {
            GlProgram& p = setMaterial(world, *m.material, false, false, fogOn);
            setModel(p, m.model, true);
            drawChunks(g, mvp, flat, sceneDrawCalls, all, order, &chunkFar);
            return;
        }
        // Nothing outside the light's box is shadowed, so what lies wholly outside it is drawn with the variant
        // that skips the shadow lookup: same pixels, less work for each.
        const Matrix4x4 lightMvp = uniforms.lightViewProj * m.model;
        const auto inLight = [&](const Chunk& c) { return mayBeVisible(c.bounds, lightMvp); };
        if (g.chunks.size() == 1) {
            const bool lit = inLight(g.chunks.front());
            GlProgram& p = setMaterial(world, *m.material, lit, lit, fogOn);
            setModel(p, m.model, true);
            drawChunks(g, mvp, flat, sceneDrawCalls, all, order, &chunkFar);
            return;
        }
        GlProgram& lit = setMaterial(world, *m.material, true, true, fogOn);
        setModel(lit, m.model, true);
        drawChunks(g, mvp, flat, sceneDrawCalls, inLight, order, &chunkFar);
        GlProgram& plain = setMaterial(world, *m.material, false, false, fogOn);
        setModel(plain, m.model, true);
        drawChunks(
            g, mvp, flat, sceneDrawCalls, [&](const Chunk& c) { return !inLight(c); }, order, &chunkFar);
    }

    // Polylines as ribbons facing the camera, and texts, in one blended unlit batch each.
    void drawLinesAndTexts(const DrawList& d, bool fogOn) {
        scratch.clear();
        for (const LineRenderer* l : d.lines) appendLine(*l);
        const size_t lineVerts = scratch.size();
        for (const TextMesh* t : d.texts) appendText(*t);
        if (scratch.empty()) return;
        const unsigned fog = fogOn ? kFog : 0u;
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        stream(scratch);
        if (lineVerts) {
            GlProgram& p = useScene(kVertexColor | fog);
            glUniform4f(p.uniform("uColor"), 1, 1, 1, 1);
            setModel(p, Matrix4x4::identity(), true);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVerts));
            ++sceneDrawCalls;
        }
        if (scratch.size() > lineVerts) {
            GlProgram& p = useScene(kVertexColor | kTextured | fog);
            glUniform4f(p.uniform("uColor"), 1, 1, 1, 1);
            setModel(p, Matrix4x4::identity(), true);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textAtlasTexture());
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(lineVerts), static_cast<GLsizei>(scratch.size() - lineVerts));
            ++sceneDrawCalls;
        }
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }

    void appendLine(const LineRenderer& l) {
        std::vector<Vector3> pts = l.worldPositions();
        if (l.loop && pts.size() >= 3) pts.push_back(pts.front());
        const size_t n = pts.size();
        if (n < 2) return;
        const Color tint = l.sharedMaterial() ? l.sharedMaterial()->color : Color::white();
        std::vector<float> along(n, 0.0f);
        for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::distance(pts[i - 1], pts[i]);
        const float total = along.back();
        std::vector<Vector3> left(n), right(n);
        std::vector<Color> colors(n);
        for (size_t i = 0; i < n; ++i) {
            const float t = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
            Vector3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
            if (tangent.sqrMagnitude() < 1e-12f) tangent = Vector3::right();
            Vector3 toCamera = cameraPosition - pts[i];
            Vector3 side = Vector3::cross(tangent, toCamera);
            if (side.sqrMagnitude() < 1e-12f) side = Vector3::cross(tangent, Vector3::up());
            if (side.sqrMagnitude() < 1e-12f) side = Vector3::right();
            side = side.normalized() * (std::fabs(l.widthAt(t)) * 0.5f);
            left[i] = pts[i] - side;
            right[i] = pts[i] + side;
            colors[i] = multiply(l.colorAt(t), tint);
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vertex a = vertex(left[i], colors[i]), b = vertex(right[i], colors[i]);
            const Vertex c = vertex(left[i + 1], colors[i + 1]), e = vertex(right[i + 1], colors[i + 1]);
            scratch.insert(scratch.end(), {a, b, e, a, e, c});
        }
    }

    // 3D text in the interface font: quads of the largest baked face, scaled to the text's characterSize, with
    // their texture coordinates in the font atlas.
    void appendText(const TextMesh& t) {
        const ImFont& face = *engine::UiFont::shared().faceFor(1e6f);
        const float s = t.characterSize / face.FontSize;
        if (!(std::fabs(s) > 0.0f) || !std::isfinite(s)) return;
        const float blockWidth = t.localSize().x / s;  // in the face's pixels
        const Vector2 o = t.anchorOffset();
        const Matrix4x4& m = t.transform().localToWorldMatrix();
        const Color c = t.color;
        const char* p = t.text.data();
        const char* const end = p + t.text.size();
        for (int line = 0;; ++line) {
            const char* eol = std::find(p, end, '\n');
            const float width = face.CalcTextSizeA(face.FontSize, FLT_MAX, 0.0f, p, eol).x;
            float x = t.alignment == TextAlignment::Left     ? 0.0f
                      : t.alignment == TextAlignment::Center ? (blockWidth - width) * 0.5f
                                                             : blockWidth - width;
            const float y = static_cast<float>(line) * face.FontSize * t.lineSpacing;
            for (const char* q = p; q < eol;) {
                unsigned int ch = 0;
                const int bytes = ImTextCharFromUtf8(&ch, q, eol);
                q += bytes > 0 ? bytes : 1;
                if (ch == '\r' || ch == 0) continue;
                const ImFontGlyph* g = face.FindGlyph(static_cast<ImWchar>(ch <= 0xFFFF ? ch : '?'));
                if (!g) continue;
                if (g->Visible) {
                    auto at = [&](float gx, float gy) { return m.multiplyPoint({o.x + gx * s, o.y - gy * s, 0}); };
                    const Vertex a = vertex(at(x + g->X0, y + g->Y0), c, Vector3::up(), {g->U0, g->V0});
                    const Vertex b = vertex(at(x + g->X1, y + g->Y0), c, Vector3::up(), {g->U1, g->V0});
                    const Vertex d = vertex(at(x + g->X0, y + g->Y1), c, Vector3::up(), {g->U0, g->V1});
                    const Vertex e = vertex(at(x + g->X1, y + g->Y1), c, Vector3::up(), {g->U1, g->V1});
                    scratch.insert(scratch.end(), {a, b, e, a, e, d});
                }
                x += g->AdvanceX;
            }
            if (eol == end) break;
            p = eol + 1;
        }
    }

    // The interface font's atlas as a texture of the scene pass (white, coverage in alpha; top row at v = 0).
    GLuint textAtlasTexture() {
        if (textAtlas) return textAtlas;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        engine::UiFont::shared().atlas()->GetTexDataAsRGBA32(&pixels, &w, &h);
        glGenTextures(1, &textAtlas);
        glBindTexture(GL_TEXTURE_2D, textAtlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return textAtlas;
    }

    void renderScene(World& world, RenderFrame& frame) {
        const auto start = Clock::now();
        ++passes;
        sceneDrawCalls = 0;
        if (passes % 120 == 0) purgeMeshes();
        const DrawList d = collectDraws(world);
        frame.stats = statsOf(d);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        haveCamera = d.camera != nullptr;
        if (!d.camera) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            finish(start, sceneSeconds);
            return;
        }
        const Camera& cam = *d.camera;
        view = cam.worldToCameraMatrix();
        proj = cam.projectionMatrix();
        distantDetailFrom = subPixelDistance(1.0f, cam.fieldOfView, height);
        cameraPosition = cam.transform().position();
        cameraForward = cam.transform().forward();
        const Environment env = environmentOf(d.light);
        const Vector3 curve{ShaderGlobals::getFloat("_CurvatureX"), ShaderGlobals::getFloat("_CurvatureY"),
                            ShaderGlobals::getFloat("_Dist")};

        ensureShadowMap();
        bool shadowsOn = env.shadows && shadowFbo && frame.stats.shadowCasters > 0;
        float texelWorld = 0;
        Matrix4x4 lightViewProj;
        if (shadowsOn) {
            lightViewProj = shadowMatrices(env, texelWorld);
            drawShadowMap(d, lightViewProj);
        }

        const bool skybox = cam.clearFlags != CameraClearFlags::SolidColor;
        if (!skybox) {
            const Color& b = cam.backgroundColor;
            glClearColor(b.r, b.g, b.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel the meshes leave
        }
        beginScenePass(env, curve, lightViewProj, shadowsOn, texelWorld * 1.5f);
        drawMeshes(world, d, shadowsOn, env.fog, skybox ? &cam : nullptr, env);
        drawLinesAndTexts(d, env.fog);
        glBindVertexArray(0);
        finish(start, sceneSeconds);
    }

    void finish(Clock::time_point start, double& seconds) {
        if (synchronous) glFinish();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }

    // ---------------------------------------------------------------- after the frame

    void drawGuides(const RenderFrame& frame) {
        guideDrawCalls = 0;
        if (!haveCamera || frame.guides.empty()) return;
        // Solid spheres, lit from the viewer; guides are not bent and not fogged.
        SceneUniforms u;
        u.view = view;
        u.proj = proj;
        u.toLight = -cameraForward;
        u.lightColor = {0.6f, 0.6f, 0.6f};
        u.ambient = {0.45f, 0.45f, 0.45f};
        setUniforms(u);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const MeshPtr& sphere = primitiveMesh(PrimitiveType::Sphere);
        for (const GuideShape& g : frame.guides) {
            if (g.kind != GuideShape::Kind::Sphere) continue;
            GpuMesh& m = gpuMesh(sphere);
            const float d = std::fabs(g.radius) * 2.0f;  // the mesh has radius 0.5
            GlProgram& p = useScene(kLit);
            setModel(p, Matrix4x4::trs(g.from, Quaternion::identity(), Vector3(d, d, d)), true);
            glUniform4f(p.uniform("uColor"), g.color.r, g.color.g, g.color.b, g.color.a);
            glBindVertexArray(m.vao);
            glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr);
            ++guideDrawCalls;
        }
        scratch.clear();
        for (const GuideShape& g : frame.guides) {
            if (g.kind == GuideShape::Kind::Sphere) continue;
            const Vector3 to = g.kind == GuideShape::Kind::Ray ? g.from + g.to : g.to;
            scratch.push_back(vertex(g.from, g.color));
            scratch.push_back(vertex(to, g.color));
        }
        if (!scratch.empty()) {
            GlProgram& p = useScene(kVertexColor);
            glUniform4f(p.uniform("uColor"), 1, 1, 1, 1);
            setModel(p, Matrix4x4::identity(), true);
            stream(scratch);
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(scratch.size()));
            ++guideDrawCalls;
        }
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
};

GlRenderer::GlRenderer() {
    const int needed = kGlEs ? 30 : 33;
    if (epoxy_gl_version() < needed)
        throw std::runtime_error(std::string(kGlContextName) + " is needed; the context offers " +
                                 std::to_string(epoxy_gl_version() / 10) + "." +
                                 std::to_string(epoxy_gl_version() % 10));
    impl_ = std::make_unique<Impl>();
}

GlRenderer::~GlRenderer() = default;

std::string GlRenderer::contextDescription() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VENDOR) + " / " + str(GL_RENDERER) + " / " + str(GL_VERSION);
}

void GlRenderer::setDrawableSize(int width, int height) {
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
}

void GlRenderer::renderScene(World& world) { impl_->renderScene(world, current()); }

void GlRenderer::drawGuides(const World& world) {
    const auto start = Clock::now();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, impl_->width, impl_->height);
    impl_->guideDrawCalls = 0;
    if (world.guidesVisible()) impl_->drawGuides(lastFrame());
    impl_->finish(start, impl_->overlaySeconds);
}

GlRenderer::SpriteTexture GlRenderer::spriteTexture(World& world, const std::string& path) {
    return impl_->sprite(world, path);
}

int GlRenderer::lastDrawCalls() const { return impl_->sceneDrawCalls + impl_->guideDrawCalls; }

Image GlRenderer::readBackBuffer() const {
    Image img;
    img.width = impl_->width;
    img.height = impl_->height;
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(img.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    img.rgba.resize(bottomUp.size());
    for (int y = 0; y < img.height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(img.height - 1 - y) * row], row,
                    &img.rgba[static_cast<size_t>(y) * row]);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the window is opaque
    return img;
}

void GlRenderer::setSynchronous(bool on) { impl_->synchronous = on; }
void GlRenderer::waitIfSynchronous() const {
    if (impl_->synchronous) glFinish();
}
double GlRenderer::lastSceneSeconds() const { return impl_->sceneSeconds; }
double GlRenderer::lastOverlaySeconds() const { return impl_->overlaySeconds; }
void GlRenderer::setShadowMapSize(int size) { impl_->shadowSize = std::max(0, size); }

}  // namespace kb::render
