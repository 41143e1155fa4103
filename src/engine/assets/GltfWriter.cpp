#include "engine/assets/GltfWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/assets/ExportTextures.h"
#include "engine/assets/VertexFrames.h"

namespace kb {
namespace {

using Json = nlohmann::json;

constexpr int kFloat = 5126, kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0u,
                            c = i + 2 < bytes.size() ? bytes[i + 2] : 0u;
        const std::uint32_t v = (a << 16) | (b << 8) | c;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// A relative URI for a file name: every byte but the unreserved ones percent-encoded ("#" and spaces are
// common in export names).
std::string uriOf(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The engine's colours are what the screen shows; glTF factors are linear.
float linearFromDisplay(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Vertex data in glTF's frame: x mirrored, v flipped, triangles reversed.
struct GltfVertices {
    std::vector<Vector3> positions, normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

GltfVertices gltfVertices(const Mesh& mesh) {
    GltfVertices g;
    for (const Vector3& v : mesh.vertices()) g.positions.push_back({0.0f - v.x, v.y, v.z});
    for (const Vector2& t : mesh.uv()) g.uv.push_back({t.x, 1.0f - t.y});
    const auto& t = mesh.triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) g.triangles.insert(g.triangles.end(), {t[i], t[i + 2], t[i + 1]});
    if (mesh.normals().empty()) return g;
    std::vector<Vector3> normals;
    for (const Vector3& n : mesh.normals()) normals.push_back({0.0f - n.x, n.y, n.z});
    g.normals = unitNormals(g.positions, normals, g.triangles);
    if (g.uv.empty()) return g;
    std::vector<Vector4> tangents;
    for (const Vector4& v : mesh.tangents()) tangents.push_back({0.0f - v.x, v.y, v.z, 0.0f - v.w});
    if (tangentsValid(tangents, g.normals)) {
        for (Vector4& v : tangents) v = Vector4(unitLength(v.xyz()), v.w);
        g.tangents = std::move(tangents);
    } else {
        g.tangents = computeTangents(g.positions, g.normals, g.uv, g.triangles);
    }
    return g;
}

class Encoder {
public:
    Encoder(const MeshScene& scene, bool binary, std::string sideFileStem)
        : scene_(scene), binary_(binary), stem_(std::move(sideFileStem)) {}

    GltfFiles run() {
        doc_["asset"] = {{"version", "2.0"}, {"generator", "Kerbstone"}};
        Json nodes = Json::array();
        for (std::size_t i = 0; i < scene_.nodes.size(); ++i) nodes.push_back(node(scene_.nodes[i]));
        if (triangles_ == 0) throw std::invalid_argument("the scene draws no triangle; a glTF file needs at least one");
        doc_["nodes"] = std::move(nodes);
        doc_["scenes"] = Json::array({{{"nodes", scene_.roots}}});
        doc_["scene"] = 0;
        doc_["meshes"] = std::move(meshes_);
        doc_["accessors"] = std::move(accessors_);
        doc_["bufferViews"] = std::move(views_);
        if (parts_.count("textures")) doc_["samplers"] = Json::array({sampler()});
        for (auto& [key, list] : parts_) doc_[key] = std::move(list);
        if (unlit_) doc_["extensionsUsed"] = Json::array({"KHR_materials_unlit"});
        Json buffer = {{"byteLength", bin_.size()}};
        if (!binary_) buffer["uri"] = "data:application/octet-stream;base64," + base64(bin_);
        doc_["buffers"] = Json::array({buffer});
        GltfFiles files;
        files.main = binary_ ? glb() : bytesOf(doc_.dump());
        files.sideFiles = std::move(sideFiles_);
        return files;
    }

private:
    static std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

    static Json sampler() {
        // As the game samples: bilinear, mipmapped, repeating.
        return {{"magFilter", 9729}, {"minFilter", 9985}, {"wrapS", 10497}, {"wrapT", 10497}};
    }

    Json node(const MeshSceneNode& n) {
        Json out = Json::object();
        if (!n.name.empty()) out["name"] = n.name;
        if (n.position != Vector3::zero()) out["translation"] = {0.0f - n.position.x, n.position.y, n.position.z};
        Quaternion q = n.rotation.normalized();
        if (q.w < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
        // Mirroring x turns a rotation about (x, y, z) by a into one about (-x, y, z) by -a.
        if (q != Quaternion::identity()) out["rotation"] = {q.x, 0.0f - q.y, 0.0f - q.z, q.w};
        if (n.scale != Vector3::one()) out["scale"] = {n.scale.x, n.scale.y, n.scale.z};
        if (!n.children.empty()) out["children"] = n.children;
        if (n.mesh && n.mesh->triangleCount() > 0) {
            out["mesh"] = meshIndex(*n.mesh, n.material);
            triangles_ += static_cast<std::size_t>(n.mesh->triangleCount());
        }
        return out;
    }

    int meshIndex(const Mesh& mesh, int material) {
        const auto key = std::make_pair(&mesh, material);
        if (const auto it = meshIndex_.find(key); it != meshIndex_.end()) return it->second;
        Json prim = {{"attributes", attributes(mesh)}};
        prim["indices"] = indices(mesh);  // after the attributes, which convert the triangles
        prim["mode"] = 4;
        if (material >= 0) prim["material"] = materialIndex(material);
        Json m = {{"primitives", Json::array({prim})}};
        if (!mesh.name().empty()) m["name"] = mesh.name();
        meshes_.push_back(std::move(m));
        return meshIndex_[key] = static_cast<int>(meshes_.size()) - 1;
    }

    // Appends bytes as a new buffer view, 4-byte aligned as glTF requires.
    int view(const void* data, std::size_t bytes, int target) {
        bin_.resize((bin_.size() + 3) & ~std::size_t{3}, 0);
        Json v = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes}};
        if (target) v["target"] = target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin_.insert(bin_.end(), p, p + bytes);
        views_.push_back(std::move(v));
        return static_cast<int>(views_.size()) - 1;
    }

    // A float accessor of `width` components per element, with its exact min and max.
    int floats(const float* data, std::size_t count, int width) {
        static const char* types[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};
        Json lo = Json::array(), hi = Json::array();
        for (int c = 0; c < width; ++c) {
            float a = data[c], b = data[c];
            for (std::size_t i = 1; i < count; ++i) {
                a = std::min(a, data[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)]);
                b = std::max(b, data[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)]);
            }
            lo.push_back(a);
            hi.push_back(b);
        }
        const int v = view(data, count * static_cast<std::size_t>(width) * sizeof(float), kArrayBuffer);
        accessors_.push_back({{"bufferView", v},
                              {"componentType", kFloat},
                              {"count", count},
                              {"type", types[width]},
                              {"min", lo},
                              {"max", hi}});
        return static_cast<int>(accessors_.size()) - 1;
    }

    Json attributes(const Mesh& mesh) {
        if (std::string why; !mesh.hasFiniteValues(&why)) throw std::invalid_argument(why);
        auto& cached = attributes_[&mesh];
        if (!cached.is_null()) return cached;
        const GltfVertices g = gltfVertices(mesh);
        vertexData_[&mesh] = g.triangles;
        const std::size_t n = g.positions.size();
        Json a = {{"POSITION", floats(&g.positions[0].x, n, 3)}};
        if (!g.normals.empty()) a["NORMAL"] = floats(&g.normals[0].x, n, 3);
        if (!g.tangents.empty()) a["TANGENT"] = floats(&g.tangents[0].x, n, 4);
        if (!g.uv.empty()) a["TEXCOORD_0"] = floats(&g.uv[0].x, n, 2);
        return cached = a;
    }

    int indices(const Mesh& mesh) {
        // At most 65535 vertices, so every index fits 16 bits without reaching the restart value 65535.
        const std::vector<int>& t = vertexData_[&mesh];
        std::vector<std::uint16_t> index(t.begin(), t.end());
        const auto [lo, hi] = std::minmax_element(index.begin(), index.end());
        const int v = view(index.data(), index.size() * sizeof(std::uint16_t), kElementArrayBuffer);
        accessors_.push_back({{"bufferView", v},
                              {"componentType", kUnsignedShort},
                              {"count", index.size()},
                              {"type", "SCALAR"},
                              {"min", {*lo}},
                              {"max", {*hi}}});
        return static_cast<int>(accessors_.size()) - 1;
    }

    int materialIndex(int source) {
        if (const auto it = materialIndex_.find(source); it != materialIndex_.end()) return it->second;
        const MeshSceneMaterial& m = scene_.materials.at(static_cast<std::size_t>(source));
        const Color c = m.color;
        Json pbr = {
            {"baseColorFactor",
             {linearFromDisplay(c.r), linearFromDisplay(c.g), linearFromDisplay(c.b), std::clamp(c.a, 0.0f, 1.0f)}},
            {"metallicFactor", 0.0},
            {"roughnessFactor", 0.9}};
        if (const int t = texture(m.texture); t >= 0) pbr["baseColorTexture"] = {{"index", t}};
        Json out = {{"pbrMetallicRoughness", pbr}};
        if (!m.name.empty()) out["name"] = m.name;
        if (c.a < 0.999f) out["alphaMode"] = "BLEND";
        if (!m.lit) {
            out["extensions"] = {{"KHR_materials_unlit", Json::object()}};
            unlit_ = true;
        }
        parts_["materials"].push_back(std::move(out));
        return materialIndex_[source] = static_cast<int>(parts_["materials"].size()) - 1;
    }

    int texture(const std::filesystem::path& file) {
        if (file.empty()) return -1;
        if (const auto it = textureIndex_.find(file); it != textureIndex_.end()) return it->second;
        int& index = textureIndex_[file] = -1;
        TextureImage read;
        if (!readTextureImage(file, read)) return -1;
        Json image = {{"name", file.stem().string()}};
        if (binary_) {
            image["bufferView"] = view(read.bytes.data(), read.bytes.size(), 0);
            image["mimeType"] = read.mimeType;
        } else {
            const std::string name = sideFileName(stem_, file, sideFiles_);
            image["uri"] = uriOf(name);
            sideFiles_.push_back({name, std::move(read.bytes)});
        }
        parts_["images"].push_back(std::move(image));
        const int imageIndex = static_cast<int>(parts_["images"].size()) - 1;
        parts_["textures"].push_back({{"sampler", 0}, {"source", imageIndex}});
        return index = static_cast<int>(parts_["textures"].size()) - 1;
    }

    std::vector<std::uint8_t> glb() const {
        std::string json = doc_.dump();
        json.resize((json.size() + 3) & ~std::size_t{3}, ' ');
        std::vector<std::uint8_t> bin = bin_;
        bin.resize((bin.size() + 3) & ~std::size_t{3}, 0);
        std::vector<std::uint8_t> out;
        auto word = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        word(0x46546C67);  // "glTF"
        word(2);
        word(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
        word(static_cast<std::uint32_t>(json.size()));
        word(0x4E4F534A);  // "JSON"
        out.insert(out.end(), json.begin(), json.end());
        word(static_cast<std::uint32_t>(bin.size()));
        word(0x004E4942);  // "BIN"
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }

    const MeshScene& scene_;
    bool binary_;
    std::string stem_;
    Json doc_ = Json::object();
    Json meshes_ = Json::array(), accessors_ = Json::array(), views_ = Json::array();
    std::map<std::string, Json> parts_;
    std::vector<std::uint8_t> bin_;
    std::map<std::pair<const Mesh*, int>, int> meshIndex_;
    std::map<const Mesh*, Json> attributes_;
    std::map<const Mesh*, std::vector<int>> vertexData_;
    std::map<int, int> materialIndex_;
    std::map<std::filesystem::path, int> textureIndex_;
    std::vector<MeshSideFile> sideFiles_;
    std::size_t triangles_ = 0;
    bool unlit_ = false;
};

}  // namespace

GltfFiles encodeGltf(const MeshScene& scene, bool binary, const std::string& sideFileStem) {
    return Encoder(scene, binary, sideFileStem).run();
}

std::vector<std::uint8_t> encodeGltf(const Mesh& mesh, bool binary) {
    if (mesh.triangleCount() == 0) {
        throw std::invalid_argument(
            (mesh.name().empty() ? std::string("unnamed mesh") : "mesh \"" + mesh.name() + "\"") +
            " has no triangles; a glTF mesh needs at least one");
    }
    // A non-owning pointer: the scene lives only for this call.
    return encodeGltf(MeshScene::single(MeshPtr(MeshPtr(), const_cast<Mesh*>(&mesh))), binary, {}).main;
}

}  // namespace kb
