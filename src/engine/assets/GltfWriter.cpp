#include "engine/assets/GltfWriter.h"

#include <tiny_gltf.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace kb {
namespace {

// Appends raw bytes as a new buffer view, 4-byte aligned as glTF requires.
int addView(tinygltf::Model& model, const void* data, std::size_t bytes, int target) {
    auto& buffer = model.buffers.front().data;
    buffer.resize((buffer.size() + 3) & ~std::size_t{3}, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

int addAccessor(tinygltf::Model& model, int view, int componentType, int type, std::size_t count) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.byteOffset = 0;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
}

}  // namespace

std::vector<std::uint8_t> encodeGltf(const Mesh& mesh, bool binary) {
    if (mesh.triangleCount() == 0) {
        throw std::invalid_argument(
            (mesh.name().empty() ? std::string("unnamed mesh") : "mesh \"" + mesh.name() + "\"") +
            " has no triangles; a glTF mesh needs at least one");
    }
    if (std::string why; !mesh.hasFiniteValues(&why)) throw std::invalid_argument(why);
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "Kerbstone";
    model.buffers.emplace_back();

    const std::size_t n = mesh.vertices().size();
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;

    std::vector<float> values;
    values.reserve(n * 4);
    Vector3 lo = Vector3(-mesh.vertices()[0].x, mesh.vertices()[0].y, mesh.vertices()[0].z), hi = lo;
    for (const Vector3& v : mesh.vertices()) {
        const Vector3 p(0.0f - v.x, v.y, v.z);
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
        values.insert(values.end(), {p.x, p.y, p.z});
    }
    int view = addView(model, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.attributes["POSITION"] = addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    model.accessors.back().minValues = {lo.x, lo.y, lo.z};
    model.accessors.back().maxValues = {hi.x, hi.y, hi.z};

    if (!mesh.normals().empty()) {
        values.clear();
        for (const Vector3& v : mesh.normals()) values.insert(values.end(), {0.0f - v.x, v.y, v.z});
        view = addView(model, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["NORMAL"] = addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    }
    if (!mesh.tangents().empty()) {
        values.clear();
        for (const Vector4& v : mesh.tangents()) values.insert(values.end(), {0.0f - v.x, v.y, v.z, 0.0f - v.w});
        view = addView(model, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["TANGENT"] = addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, n);
    }
    if (!mesh.uv().empty()) {
        values.clear();
        for (const Vector2& v : mesh.uv()) values.insert(values.end(), {v.x, 1.0f - v.y});
        view = addView(model, values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["TEXCOORD_0"] = addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
    }

    // At most 65535 vertices, so every index fits 16 bits without reaching the restart value 65535.
    const auto& t = mesh.triangles();
    std::vector<std::uint16_t> index;
    index.reserve(t.size());
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        index.insert(index.end(), {static_cast<std::uint16_t>(t[i]), static_cast<std::uint16_t>(t[i + 2]),
                                   static_cast<std::uint16_t>(t[i + 1])});
    }
    view = addView(model, index.data(), index.size() * sizeof(std::uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    prim.indices = addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, index.size());

    tinygltf::Mesh out;
    out.name = mesh.name();
    out.primitives.push_back(std::move(prim));
    model.meshes.push_back(std::move(out));
    tinygltf::Node node;
    node.mesh = 0;
    node.name = mesh.name();
    model.nodes.push_back(std::move(node));
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(std::move(scene));
    model.defaultScene = 0;

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, !binary, binary)) {
        throw std::runtime_error("glTF serialisation failed");
    }
    const std::string bytes = std::move(stream).str();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace kb
