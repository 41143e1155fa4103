/*
 * Encodes a MeshScene as glTF JSON or as a binary .glb. Encoder::run converts the nodes one after
 * another; a node asks, directly or through its material, for the index of a mesh, texture, light
 * or camera, and the item is written on first use and its index remembered, so shared items are
 * stored once. Vertex data gathers in one buffer meanwhile. Only when the nodes are done are the
 * collected lists moved into the document, the buffer described and the bytes produced. An Encoder
 * is spent after one run, since its lists are moved out.
 */
#include "engine/assets/GltfWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/assets/ExportTextures.h"
#include "engine/assets/GltfBuffer.h"
#include "engine/assets/GltfVertices.h"
#include "platform/Base64.h"

namespace kb {
namespace {

using Json = nlohmann::json;

constexpr int kTriangles = 4, kLineStrip = 3;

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
            // High half of the byte first: "#" is 0x23 and becomes "%23", a space "%20". `c` is
            // unsigned, so both halves are in 0..15 for bytes of 128 and above too.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The engine's colours are what the screen shows; glTF factors are linear.
float linearFromDisplay(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    // The sRGB curve, applied to one channel at a time: 0.5 becomes about 0.214, while 0 and 1
    // stay as they are.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Alpha is left out, as it is not a display colour and needs no curve; materialIndex appends it
// with only a clamp.
Json linearRgb(const Color& c) { return {linearFromDisplay(c.r), linearFromDisplay(c.g), linearFromDisplay(c.b)}; }

Json jsonOf(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            // Whole numbers as integers; others as the float they came from, in its shortest form ("0.7",
            // not "0.699999988").
            const double d = v.asNumber();
            // The bound keeps the cast within long long. Infinity and NaN fail the comparisons and
            // fall to the next line, where they become null, since JSON has no way to write them.
            if (std::abs(d) < 1e15 && d == std::floor(d)) return static_cast<long long>(d);
            if (!std::isfinite(d)) return nullptr;
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(d)).ptr;
            return std::strtod(std::string(text, end).c_str(), nullptr);
        }
        case Value::Kind::String: return v.asString();
        case Value::Kind::Array: {
            Json a = Json::array();
            for (const Value& e : v.asArray()) a.push_back(jsonOf(e));
            return a;
        }
        case Value::Kind::Object: {
            Json o = Json::object();
            for (const auto& [key, e] : v.members()) o[key] = jsonOf(e);
            return o;
        }
    }
    return nullptr;
}

class Encoder {
public:
    Encoder(const MeshScene& scene, bool binary, std::string sideFileStem, const MeshExportOptions& options)
        : scene_(scene), binary_(binary), stem_(std::move(sideFileStem)), options_(options) {}

    GltfFiles run() {
        doc_["asset"] = {{"version", "2.0"}, {"generator", "Kerbstone"}};
        // Quantised positions are scaled back by the node that draws them, which would scale its children too.
        for (const MeshSceneNode& n : scene_.nodes)
            if (n.mesh && !n.children.empty()) hasChildren_.insert(n.mesh.get());
        // The set above must be complete before the first node is converted: vertex data is
        // encoded once per mesh, so one node with children rules out quantised positions for the
        // other nodes that draw the same mesh.
        Json nodes = Json::array();
        for (const MeshSceneNode& n : scene_.nodes) nodes.push_back(node(n));
        // Only drawn triangles count here, so a scene of lines alone is refused as well.
        if (counts_.triangles == 0)
            throw std::invalid_argument("the scene draws no triangle; a glTF file needs at least one");
        doc_["nodes"] = std::move(nodes);
        Json sceneJson = {{"nodes", scene_.roots}};
        if (!scene_.extras.isNull()) sceneJson["extras"] = {{"kerbstone", jsonOf(scene_.extras)}};
        doc_["scenes"] = Json::array({sceneJson});
        doc_["scene"] = 0;
        doc_["meshes"] = std::move(meshes_);
        doc_["accessors"] = buffer_.takeAccessors();
        doc_["bufferViews"] = buffer_.takeViews();
        if (parts_.count("textures")) doc_["samplers"] = Json::array({sampler()});
        // The lists are moved but their keys stay in parts_, so the counts below can still ask it
        // what exists and take the sizes from the document. A key appears only with its first
        // item, so no empty array is written.
        for (auto& [key, list] : parts_) doc_[key] = std::move(list);
        if (!lights_.empty()) doc_["extensions"]["KHR_lights_punctual"]["lights"] = std::move(lights_);
        for (const std::string& e : extensions_) doc_["extensionsUsed"].push_back(e);
        // Only this extension is required: a reader that does not know it cannot make sense of the
        // integer channels, while unlit materials and lights can be ignored.
        if (quantized_) doc_["extensionsRequired"] = Json::array({"KHR_mesh_quantization"});
        doc_["buffers"] = Json::array({bufferJson()});
        GltfFiles files;
        files.main = binary_ ? glb() : bytesOf(doc_.dump());
        files.sideFiles = std::move(sideFiles_);
        files.counts = counts_;
        files.counts.nodes = scene_.nodes.size();
        files.counts.meshes = doc_["meshes"].size();
        files.counts.materials = parts_.count("materials") ? doc_["materials"].size() : 0;
        files.counts.textures = parts_.count("textures") ? doc_["textures"].size() : 0;
        files.counts.lights =
            doc_.contains("extensions") ? doc_["extensions"]["KHR_lights_punctual"]["lights"].size() : 0;
        files.counts.cameras = doc_.contains("cameras") ? doc_["cameras"].size() : 0;
        return files;
    }

private:
    static std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

    static Json sampler() {
        // As the game samples: bilinear, mipmapped, repeating.
        return {{"magFilter", 9729}, {"minFilter", 9985}, {"wrapS", 10497}, {"wrapT", 10497}};
    }

    Json bufferJson() {
        Json buffer = {{"byteLength", buffer_.bytes().size()}};
        // No uri: in a .glb the first buffer is the BIN chunk. This holds with external files
        // chosen too, which for a binary file moves only the textures out.
        if (binary_) return buffer;
        if (options_.external) {
            const std::string name = stem_ + ".bin";
            buffer["uri"] = uriOf(name);
            sideFiles_.push_back({name, buffer_.bytes()});
        } else {
            buffer["uri"] = "data:application/octet-stream;base64," + base64Encode(buffer_.bytes());
        }
        return buffer;
    }

    Json node(const MeshSceneNode& n) {
        Json out = Json::object();
        if (!n.name.empty()) out["name"] = n.name;
        Vector3 position{0.0f - n.position.x, n.position.y, n.position.z}, scale = n.scale;
        Quaternion q = n.rotation.normalized();
        // q and -q are the same rotation; keeping w at or above 0 means that (0, 0, 0, -1) is also
        // seen as identity below and left out.
        if (q.w < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
        // Mirroring x turns a rotation about (x, y, z) by a into one about (-x, y, z) by -a.
        const Quaternion rotation(q.x, 0.0f - q.y, 0.0f - q.z, q.w);
        // A node draws its mesh or its line, never both; a mesh without triangles counts as none,
        // and the line is tried.
        if (n.mesh && n.mesh->triangleCount() > 0) {
            out["mesh"] = meshIndex(*n.mesh, n.material);
            // Counted per drawing node, not per stored mesh: 100 triangles drawn by 3 nodes add
            // 300.
            counts_.triangles += static_cast<std::size_t>(n.mesh->triangleCount());
            ++counts_.drawing;
            // T R S (offset + q step) = T' R S' with T' = T + R (S offset), S' = S step.
            if (const VertexAccessors& v = vertexAccessors(*n.mesh); v.dequantize) {
                // The position must be worked out first, with the node's own scale. With
                // translation 1, scale 2, offset 10 and step 0.5, a stored 4 means 12 and lands at
                // 25; the new translation 21 and scale 1 give 21 + 4 = 25 too.
                position = position + rotation * Vector3::scale(scale, v.offset);
                scale = Vector3::scale(scale, v.step);
            }
        } else if (n.line.size() >= 2) {
            out["mesh"] = lineMesh(n);
            ++counts_.lines;
        }
        // Translation, rotation and scale are left out at their defaults, which glTF assumes for a
        // missing property.
        if (position != Vector3::zero()) out["translation"] = {position.x, position.y, position.z};
        if (rotation != Quaternion::identity()) out["rotation"] = {rotation.x, rotation.y, rotation.z, rotation.w};
        if (scale != Vector3::one()) out["scale"] = {scale.x, scale.y, scale.z};
        // Child numbers can be copied as they stand, because run() writes one JSON node per scene
        // node in the same order.
        if (!n.children.empty()) out["children"] = n.children;
        if (n.light >= 0) out["extensions"]["KHR_lights_punctual"]["light"] = lightIndex(n.light);
        if (n.camera >= 0) out["camera"] = cameraIndex(n.camera);
        if (!n.extras.isNull()) out["extras"] = {{"kerbstone", jsonOf(n.extras)}};
        return out;
    }

    void use(const std::string& extension) {
        if (std::find(extensions_.begin(), extensions_.end(), extension) == extensions_.end())
            extensions_.push_back(extension);
    }

    // In glTF the material belongs to the mesh's primitive, so the key is the pair: one mesh drawn
    // with two materials gives two glTF meshes, which share the same accessors.
    int meshIndex(const Mesh& mesh, int material) {
        const auto key = std::make_pair(&mesh, material);
        if (const auto it = meshIndex_.find(key); it != meshIndex_.end()) return it->second;
        const VertexAccessors& v = vertexAccessors(mesh);
        Json prim = {{"attributes", v.attributes}, {"indices", v.indices}, {"mode", kTriangles}};
        if (material >= 0) prim["material"] = materialIndex(material);
        Json m = {{"primitives", Json::array({prim})}};
        if (!mesh.name().empty()) m["name"] = mesh.name();
        meshes_.push_back(std::move(m));
        return meshIndex_[key] = static_cast<int>(meshes_.size()) - 1;
    }

    // Writes a new mesh at each call, without the lookup that meshIndex has. The caller makes sure
    // of at least two points, so points[0] exists.
    int lineMesh(const MeshSceneNode& n) {
        std::vector<Vector3> points;
        for (const Vector3& p : n.line) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                throw std::invalid_argument("node \"" + n.name + "\": its line has a point that is not finite");
            points.push_back({0.0f - p.x, p.y, p.z});
        }
        Json prim = {{"attributes", {{"POSITION", buffer_.floats(&points[0].x, points.size(), 3)}}},
                     {"mode", kLineStrip}};
        meshes_.push_back({{"name", n.name}, {"primitives", Json::array({prim})}});
        return static_cast<int>(meshes_.size()) - 1;
    }

    struct VertexAccessors {
        Json attributes;
        int indices = -1;
        bool dequantize = false;  // positions are integers: the node scales them by `step` and moves them by `offset`
        Vector3 offset, step{1, 1, 1};
    };

    // A channel as floats, or quantised when asked and every value reads back within the tolerance.
    int channel(const float* data, std::size_t count, int width, bool isSigned) {
        if (options_.quantize) {
            // A negative result means the channel was not stored as integers, so the floats below
            // are written instead; the choice is made per channel, and one file can mix both.
            const int q =
                isSigned ? buffer_.quantizedSigned(data, count, width) : buffer_.quantizedUnsigned(data, count, width);
            if (q >= 0) {
                quantized_ = true;
                use("KHR_mesh_quantization");
                return q;
            }
        }
        return buffer_.floats(data, count, width);
    }

    int positions(const Mesh& mesh, const std::vector<Vector3>& p, VertexAccessors& v) {
        if (options_.quantize && !hasChildren_.count(&mesh)) {
            if (const int q = buffer_.quantizedPositions(p, v.offset, v.step); q >= 0) {
                v.dequantize = quantized_ = true;
                use("KHR_mesh_quantization");
                return q;
            }
        }
        return buffer_.floats(&p[0].x, p.size(), 3);
    }

    // One entry per mesh, whatever materials it is drawn with. node() asks again after meshIndex()
    // to get the same offset and step; references into the std::map stay valid as entries are
    // added.
    const VertexAccessors& vertexAccessors(const Mesh& mesh) {
        if (const auto it = vertexAccessors_.find(&mesh); it != vertexAccessors_.end()) return it->second;
        if (std::string why; !mesh.hasFiniteValues(&why)) throw std::invalid_argument(why);
        const GltfVertices g = gltfVertices(mesh);
        const std::size_t n = g.positions.size();
        VertexAccessors v;
        v.attributes = {{"POSITION", positions(mesh, g.positions, v)}};
        if (!g.normals.empty()) v.attributes["NORMAL"] = channel(&g.normals[0].x, n, 3, true);
        if (!g.tangents.empty()) v.attributes["TANGENT"] = channel(&g.tangents[0].x, n, 4, true);
        if (!g.uv.empty()) v.attributes["TEXCOORD_0"] = channel(&g.uv[0].x, n, 2, false);
        v.indices = buffer_.indices(g.triangles);
        return vertexAccessors_[&mesh] = std::move(v);
    }

    int materialIndex(int source) {
        if (const auto it = materialIndex_.find(source); it != materialIndex_.end()) return it->second;
        const MeshSceneMaterial& m = scene_.materials.at(static_cast<std::size_t>(source));
        const Color c = m.color;
        Json base = linearRgb(c);
        base.push_back(std::clamp(c.a, 0.0f, 1.0f));
        Json pbr = {{"baseColorFactor", base},
                    {"metallicFactor", std::clamp(m.metallic, 0.0f, 1.0f)},
                    {"roughnessFactor", std::clamp(m.roughness, 0.0f, 1.0f)}};
        // An unreadable or absent texture gives -1, and the material is written with its colour
        // alone.
        if (const int t = texture(m.texture); t >= 0) pbr["baseColorTexture"] = {{"index", t}};
        Json out = {{"pbrMetallicRoughness", pbr}};
        if (!m.name.empty()) out["name"] = m.name;
        if (m.emission.r > 0 || m.emission.g > 0 || m.emission.b > 0) out["emissiveFactor"] = linearRgb(m.emission);
        // Opaque is the glTF default and ignores alpha; the small margin lets an alpha of 0.9995
        // still count as opaque.
        if (c.a < 0.999f) out["alphaMode"] = "BLEND";
        if (m.doubleSided) out["doubleSided"] = true;
        if (!m.lit) {
            out["extensions"] = {{"KHR_materials_unlit", Json::object()}};
            use("KHR_materials_unlit");
        }
        parts_["materials"].push_back(std::move(out));
        return materialIndex_[source] = static_cast<int>(parts_["materials"].size()) - 1;
    }

    int texture(const std::filesystem::path& file) {
        if (file.empty()) return -1;
        if (const auto it = textureIndex_.find(file); it != textureIndex_.end()) return it->second;
        // Stored as -1 before reading, so a file that cannot be read is tried once and not again
        // for the next material. On success the last line puts the real index in through this
        // reference.
        int& index = textureIndex_[file] = -1;
        TextureImage read;
        if (!readTextureImage(file, read)) return -1;
        Json image = {{"name", file.stem().string()}};
        if (binary_ && !options_.external) {
            image["bufferView"] = buffer_.view(read.bytes.data(), read.bytes.size(), 0);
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

    int lightIndex(int source) {
        if (const auto it = lightIndex_.find(source); it != lightIndex_.end()) return it->second;
        const MeshSceneLight& l = scene_.lights.at(static_cast<std::size_t>(source));
        Json out = {{"type", "directional"},
                    {"color", linearRgb(l.color)},
                    {"intensity", std::isfinite(l.intensity) ? std::max(0.0f, l.intensity) : 0.0f}};
        if (!l.name.empty()) out["name"] = l.name;
        use("KHR_lights_punctual");
        lights_.push_back(std::move(out));
        return lightIndex_[source] = static_cast<int>(lights_.size()) - 1;
    }

    int cameraIndex(int source) {
        if (const auto it = cameraIndex_.find(source); it != cameraIndex_.end()) return it->second;
        const MeshSceneCamera& c = scene_.cameras.at(static_cast<std::size_t>(source));
        // The ranges the engine projects with.
        const float yfov = std::clamp(c.yfovDegrees, 0.01f, 179.0f) * 3.14159265358979f / 180.0f;
        // The far plane is kept at least 1% beyond the near one: znear 0.1 with zfar 0.05 is
        // written as 0.101.
        const float znear = std::max(c.znear, 0.001f), zfar = std::max(c.zfar, znear * 1.01f);
        Json out = {{"type", "perspective"}, {"perspective", {{"yfov", yfov}, {"znear", znear}, {"zfar", zfar}}}};
        if (!c.name.empty()) out["name"] = c.name;
        parts_["cameras"].push_back(std::move(out));
        return cameraIndex_[source] = static_cast<int>(parts_["cameras"].size()) - 1;
    }

    std::vector<std::uint8_t> glb() const {
        std::string json = doc_.dump();
        // Chunks must end on a 4-byte boundary: 13 bytes grow to 16, and 16 stay 16. JSON is
        // padded with spaces, which a parser skips, and the binary part with zeros.
        json.resize((json.size() + 3) & ~std::size_t{3}, ' ');
        std::vector<std::uint8_t> bin = buffer_.bytes();
        bin.resize((bin.size() + 3) & ~std::size_t{3}, 0);
        // Takes the padded sizes and throws if they are too large, so the 32-bit casts below lose
        // nothing.
        const std::uint32_t total = glbLength(json.size(), bin.size());
        std::vector<std::uint8_t> out;
        // Least significant byte first, as .glb demands whatever the host: 2 is written as 2, 0,
        // 0, 0.
        auto word = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        word(0x46546C67);  // "glTF"
        word(2);
        word(total);
        word(static_cast<std::uint32_t>(json.size()));
        word(0x4E4F534A);  // "JSON"
        out.insert(out.end(), json.begin(), json.end());
        // The padded length, up to 3 bytes more than the buffer's byteLength in the JSON, which
        // glTF permits.
        word(static_cast<std::uint32_t>(bin.size()));
        word(0x004E4942);  // "BIN"
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }

    const MeshScene& scene_;
    bool binary_;
    std::string stem_;
    MeshExportOptions options_;
    Json doc_ = Json::object();
    Json meshes_ = Json::array(), lights_ = Json::array();
    std::map<std::string, Json> parts_;
    gltf::Buffer buffer_;
    std::vector<std::string> extensions_;
    std::map<std::pair<const Mesh*, int>, int> meshIndex_;
    std::map<const Mesh*, VertexAccessors> vertexAccessors_;
    // Meshes drawn by at least one node with children; their positions stay floats.
    std::set<const Mesh*> hasChildren_;
    std::map<int, int> materialIndex_, lightIndex_, cameraIndex_;
    // Keyed by the path as given; -1 marks a file that could not be read.
    std::map<std::filesystem::path, int> textureIndex_;
    std::vector<MeshSideFile> sideFiles_;
    MeshFileCounts counts_;
    bool quantized_ = false;
};

}  // namespace

// The fixed part is 12 + 8 + 8 = 28, so 100 bytes of JSON and 40 of binary data make 168. Nothing
// is padded here: glb() passes lengths that already are multiples of 4.
std::uint32_t glbLength(std::size_t jsonBytes, std::size_t binBytes) {
    constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    // Header (12) and two chunk headers (8 each); checked part by part so the sum cannot wrap.
    if (jsonBytes > limit || binBytes > limit || 28 + jsonBytes > limit - binBytes) {
        throw std::length_error("a .glb holds at most 4 GiB (its lengths are 32-bit), this one would hold " +
                                std::to_string(jsonBytes) + " bytes of JSON and " + std::to_string(binBytes) +
                                " of binary data; write a .gltf with --external instead");
    }
    return static_cast<std::uint32_t>(28 + jsonBytes + binBytes);
}

GltfFiles encodeGltf(const MeshScene& scene, bool binary, const std::string& sideFileStem,
                     const MeshExportOptions& options) {
    return Encoder(scene, binary, sideFileStem, options).run();
}

std::vector<std::uint8_t> encodeGltf(const Mesh& mesh, bool binary) {
    // Tested here as well as in run(), so that the message can name the mesh.
    if (mesh.triangleCount() == 0) {
        throw std::invalid_argument(
            (mesh.name().empty() ? std::string("unnamed mesh") : "mesh \"" + mesh.name() + "\"") +
            " has no triangles; a glTF mesh needs at least one");
    }
    // A non-owning pointer: the scene lives only for this call.
    return encodeGltf(MeshScene::single(MeshPtr(MeshPtr(), const_cast<Mesh*>(&mesh))), binary, {}).main;
}

}  // namespace kb
