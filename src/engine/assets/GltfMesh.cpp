/*
 * Turns the bytes of a .gltf or .glb file into one engine mesh. loadGltf reads the file and hands
 * its bytes to parseGltf, which checks them, lets tinygltf build a model, refuses required
 * extensions it does not know and gives the model to a Reader. The Reader walks the first mesh's
 * primitives and appends each one's positions, then its optional channels, then its triangles to
 * one shared Gathered, so the vertices of later primitives follow those of earlier ones. Problems
 * in the data end the read by exception.
 */
#include "engine/assets/GltfMesh.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/assets/GltfInput.h"
#include "platform/Log.h"

namespace kb {
namespace {

// Throws instead of returning, so a check written as a plain call ends the read, and the code
// after it can rely on the condition that was tested.
[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw std::runtime_error(file + ": " + what);
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Textures are not part of a mesh: leave image data undecoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True tells tinygltf that the image was dealt with; false would make the whole load fail.
    return true;
}

// A validated view of an accessor's elements inside its buffer.
struct Elements {
    const unsigned char* base = nullptr;  // null: the accessor has no buffer view and reads as zeros
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Reads mesh data out of a loaded model. It keeps a reference to the model, and Elements point
// into the model's buffers, so the model must outlive both; the vectors that floats() and
// indices() return are copies.
class Reader {
public:
    Reader(const tinygltf::Model& model, std::string file) : model_(model), file_(std::move(file)) {}

    // Resolves accessor, buffer view and buffer in turn, testing each index before it is used. The
    // result has a known component type and either a null `base` or `count` elements that lie
    // wholly inside the view.
    Elements elements(int index, const std::string& where) const {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) {
            fail(file_, where + ": accessor " + std::to_string(index) + " does not exist");
        }
        const tinygltf::Accessor& a = model_.accessors[static_cast<std::size_t>(index)];
        const std::string at = where + " (accessor " + std::to_string(index) + ")";
        if (a.sparse.isSparse) fail(file_, at + ": sparse accessors are not supported");
        Elements e;
        e.count = a.count;
        e.componentType = a.componentType;
        e.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        e.normalized = a.normalized;
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (e.components <= 0 || componentSize <= 0) fail(file_, at + ": unknown type or component type");
        // An accessor without a view ends here, before the size checks, so `count` is just what
        // the file claims; readPositions and readChannel compare it with a limit before floats()
        // allocates.
        if (a.bufferView < 0) return e;
        if (static_cast<std::size_t>(a.bufferView) >= model_.bufferViews.size()) {
            fail(file_, at + ": buffer view " + std::to_string(a.bufferView) + " does not exist");
        }
        const tinygltf::BufferView& view = model_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size()) {
            fail(file_, at + ": buffer " + std::to_string(view.buffer) + " does not exist");
        }
        const auto& data = model_.buffers[static_cast<std::size_t>(view.buffer)].data;
        // The offset is tested first, so the subtraction cannot wrap below zero; adding offset and
        // length instead could overflow and let a bad view pass.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
            fail(file_, at + ": buffer view " + std::to_string(a.bufferView) + " reaches past the end of its buffer (" +
                            std::to_string(data.size()) + " bytes)");
        }
        const int stride = a.ByteStride(view);
        if (stride <= 0) fail(file_, at + ": invalid byte stride " + std::to_string(view.byteStride));
        e.stride = static_cast<std::size_t>(stride);
        const std::size_t elementSize =
            static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(e.components);
        // The last element needs only its own size, not a full stride: 3 elements of 12 bytes at
        // stride 16 need 2 * 16 + 12 = 44 bytes, not 48. An empty accessor is let through first,
        // as count - 1 would wrap; `count` is held to the view's length before the product is
        // formed, to keep that in range.
        const bool fits = e.count == 0 || (a.byteOffset <= view.byteLength && e.count <= view.byteLength &&
                                           (e.count - 1) * e.stride + elementSize <= view.byteLength - a.byteOffset);
        if (!fits) {
            fail(file_, at + ": " + std::to_string(e.count) + " elements do not fit in buffer view " +
                            std::to_string(a.bufferView) + " (" + std::to_string(view.byteLength) + " bytes)");
        }
        e.base = data.data() + view.byteOffset + a.byteOffset;
        return e;
    }

    // Float channel of `components` values per element; float, or normalised integer components.
    std::vector<float> floats(int index, int components, bool allowIntegers, const std::string& where) const {
        const Elements e = elements(index, where);
        if (e.components != components) {
            fail(file_, where + " (accessor " + std::to_string(index) + "): expected " + std::to_string(components) +
                            " components, found " + std::to_string(e.components));
        }
        const int ct = e.componentType;
        const bool integer = ct == TINYGLTF_COMPONENT_TYPE_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                             ct == TINYGLTF_COMPONENT_TYPE_SHORT || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        // Floats are taken in every case, 8 and 16-bit integers only if the caller allows them,
        // and 32-bit integers never.
        if (ct != TINYGLTF_COMPONENT_TYPE_FLOAT && !(allowIntegers && integer)) {
            fail(file_, where + " (accessor " + std::to_string(index) + "): expected float components" +
                            std::string(allowIntegers ? " or normalised 8/16-bit integers" : ""));
        }
        // One flat array, element after element: component c of element i is at i * components +
        // c, so y of the third position is out[7]. It starts as zeros, which is already the answer
        // for an accessor without a buffer view.
        std::vector<float> out(e.count * static_cast<std::size_t>(components), 0.0f);
        if (!e.base) return out;
        for (std::size_t i = 0; i < e.count; ++i) {
            const unsigned char* p = e.base + i * e.stride;
            for (int c = 0; c < components; ++c) {
                float& v = out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
                switch (ct) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        std::memcpy(&v, p + 4 * c, 4);
                        // NaN or infinity would reach bounds, colliders and the writers, which refuse it.
                        if (!std::isfinite(v)) {
                            fail(file_, where + " (accessor " + std::to_string(index) + "): element " +
                                            std::to_string(i) + " is not finite");
                        }
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = p[c] / (e.normalized ? 255.0f : 1.0f); break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE: {
                        const auto s = static_cast<std::int8_t>(p[c]);
                        // Two's complement has one more negative value than positive: -128 / 127
                        // is about -1.008, so it is held at -1, while 127 gives exactly 1.
                        v = e.normalized ? std::max(s / 127.0f, -1.0f) : static_cast<float>(s);
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t s;
                        std::memcpy(&s, p + 2 * c, 2);
                        v = s / (e.normalized ? 65535.0f : 1.0f);
                        break;
                    }
                    default: {
                        std::int16_t s;
                        std::memcpy(&s, p + 2 * c, 2);
                        v = e.normalized ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
                        break;
                    }
                }
            }
        }
        return out;
    }

    // Widens each index to 32 bits and leaves the values unchecked; readTriangles compares them
    // with the primitive's vertex count.
    std::vector<std::uint32_t> indices(int index, const std::string& where) const {
        const Elements e = elements(index, where);
        const int ct = e.componentType;
        const int size = ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                         : ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                         : ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                        : 0;
        if (e.components != 1 || size == 0) {
            fail(file_, where + " (accessor " + std::to_string(index) +
                            "): expected scalar unsigned byte, short or int indices");
        }
        std::vector<std::uint32_t> out(e.count, 0);
        if (!e.base) return out;
        for (std::size_t i = 0; i < e.count; ++i) {
            const unsigned char* p = e.base + i * e.stride;
            if (size == 1) {
                out[i] = *p;
            } else if (size == 2) {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                out[i] = s;
            } else {
                std::memcpy(&out[i], p, 4);
            }
        }
        return out;
    }

    // Merges the TRIANGLES primitives of the first mesh. The order within the loop is fixed: the
    // start index is taken before the positions are appended, and the count that readPositions
    // returns is what the other channels and the indices are checked against.
    MeshPtr read(const std::string& fallbackName) const {
        if (model_.meshes.empty()) fail(file_, "the file holds no mesh");
        const tinygltf::Mesh& source = model_.meshes.front();
        Gathered g;
        int used = 0;
        for (std::size_t p = 0; p < source.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = source.primitives[p];
            const std::string where = "mesh 0 primitive " + std::to_string(p);
            // -1 is tinygltf's value for a mode that was not set, and counts as TRIANGLES, the
            // glTF default.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
                log::warning(file_ + ": " + where + " skipped: mode " + std::to_string(prim.mode) +
                             " is not TRIANGLES");
                continue;
            }
            ++used;
            const std::size_t base = g.channels.vertices.size();
            const std::size_t n = readPositions(prim, where, g.channels.vertices);
            const Span span{prim, where, base, n};
            readAttributes(span, g);
            readTriangles(span, g.channels.triangles);
        }
        if (used == 0) fail(file_, "mesh 0 has no TRIANGLES primitive");
        // An empty mesh would make a car body or a road surface vanish without a word.
        if (g.channels.triangles.empty()) fail(file_, "mesh 0 has no triangles");
        return Mesh::create(source.name.empty() ? fallbackName : source.name, std::move(g.channels));
    }

private:
    // The mesh as its primitives are read, with which optional channels any primitive has had so far.
    struct Gathered {
        MeshChannels channels;
        // Once set, a flag stays set, and its channel then holds one value per vertex gathered so
        // far; while it is clear, the channel is empty.
        bool hasNormals = false, hasTangents = false, hasUv = false;
    };
    // One primitive: its `n` vertices start at `base` in the mesh.
    struct Span {
        const tinygltf::Primitive& prim;
        // Refers to a local of the loop in read(), so a Span is valid only within one turn of that
        // loop.
        const std::string& where;
        std::size_t base, n;
    };

    static int attribute(const tinygltf::Primitive& prim, const char* name) {
        const auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    }

    // Appends one primitive's positions (mirrored into the engine's left-handed frame); returns how many.
    std::size_t readPositions(const tinygltf::Primitive& prim, const std::string& where,
                              std::vector<Vector3>& vertices) const {
        const int position = attribute(prim, "POSITION");
        if (position < 0) fail(file_, where + ": expected a POSITION attribute");
        // Counts are checked before anything is read: an accessor without a buffer view may claim any.
        const std::size_t n = elements(position, where + " POSITION").count, base = vertices.size();
        // The limit applies to the merged mesh: with 40000 vertices already gathered, a primitive
        // of 30000 is refused though each would fit alone.
        if (base + n > static_cast<std::size_t>(Mesh::MaxVertices)) {
            fail(file_, where + ": " + std::to_string(base + n) + " vertices in all, more than the " +
                            std::to_string(Mesh::MaxVertices) + " a mesh can hold with 16-bit indices");
        }
        const std::vector<float> pos = floats(position, 3, false, where + " POSITION");
        // 0.0f - x rather than -x, so that a zero coordinate stays +0 and does not turn into -0.
        for (std::size_t i = 0; i < n; ++i) vertices.push_back({0.0f - pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]});
        return n;
    }

    // The primitive's normals, tangents and first texture coordinates.
    void readAttributes(const Span& span, Gathered& g) const {
        // Normalised integers too, as KHR_mesh_quantization stores them.
        readChannel(span, "NORMAL", 3, true, g.channels.normals, g.hasNormals, [](const float* v) {
            return Vector3{0.0f - v[0], v[1], v[2]};
        });
        readChannel(span, "TANGENT", 4, true, g.channels.tangents, g.hasTangents, [](const float* v) {
            return Vector4{0.0f - v[0], v[1], v[2], 0.0f - v[3]};
        });
        readChannel(span, "TEXCOORD_0", 2, true, g.channels.uv, g.hasUv, [](const float* v) {
            return Vector2{v[0], 1.0f - v[1]};
        });
    }

    // One optional channel of a primitive, `convert`ed from its floats into the engine's frame. A channel
    // missing here but present elsewhere reads as zeros, so channels stay one per vertex.
    template <class T, class Convert>
    void readChannel(const Span& s, const char* name, int components, bool allowIntegers, std::vector<T>& out,
                     bool& present, Convert convert) const {
        const int a = attribute(s.prim, name);
        if (a < 0) {
            // Missing here but present before: zeros for this primitive's vertices are appended,
            // growing the channel to base + n. If no primitive has had it yet, nothing is stored,
            // and a later one fills the gap.
            if (present) out.resize(s.base + s.n);
            return;
        }
        const std::size_t count = elements(a, s.where + " " + name).count;
        if (count != s.n) {
            fail(file_, s.where + " " + name + ": " + std::to_string(count) + " elements, expected one per vertex (" +
                            std::to_string(s.n) + ")");
        }
        const std::vector<float> v = floats(a, components, allowIntegers, s.where + " " + name);
        // First primitive with this channel: fill in for the vertices before it. With 4 earlier
        // vertices and 3 here, 4 zero values go in first and the 3 converted ones follow, so entry
        // i still belongs to vertex i.
        if (!present) out.assign(s.base, T());
        present = true;
        for (std::size_t i = 0; i < s.n; ++i) out.push_back(convert(&v[static_cast<std::size_t>(components) * i]));
    }

    // Appends the primitive's triangles (its index list, or its vertices in order) in the engine's winding, the
    // second and third corners swapped.
    void readTriangles(const Span& s, std::vector<int>& triangles) const {
        const std::size_t n = s.n;
        std::vector<std::uint32_t> index;
        if (s.prim.indices >= 0) {
            index = indices(s.prim.indices, s.where + " indices");
        } else {
            index.resize(n);
            for (std::size_t i = 0; i < n; ++i) index[i] = static_cast<std::uint32_t>(i);
        }
        if (index.size() % 3 != 0) {
            fail(file_, s.where + ": " + std::to_string(index.size()) + " indices, expected a multiple of 3");
        }
        for (std::size_t i = 0; i < index.size(); ++i) {
            // Indices count from the primitive's own first vertex, so they are compared with `n`,
            // not with the merged total; otherwise one could reach another primitive's vertices.
            if (index[i] >= n) {
                fail(file_, s.where + ": index " + std::to_string(index[i]) + " at position " + std::to_string(i) +
                                " is out of range for " + std::to_string(n) + " vertices");
            }
        }
        const int b = static_cast<int>(s.base);
        for (std::size_t i = 0; i < index.size(); i += 3) {
            // Adding `b` moves the indices to the merged numbering: with b = 10, corners 0, 1, 2
            // become 10, 12, 11.
            triangles.insert(triangles.end(), {b + static_cast<int>(index[i]), b + static_cast<int>(index[i + 2]),
                                               b + static_cast<int>(index[i + 1])});
        }
    }

    const tinygltf::Model& model_;
    std::string file_;
};

// A file that requires an extension we do not read means something else than what we would read (compressed or
// encoded data looks like zeros): refused by name.
void checkRequiredExtensions(const tinygltf::Model& model, const std::string& file) {
    // The first changes how channels are stored, which floats() handles for normals, tangents and
    // uv; the other two concern materials and lights, which the Reader does not look at.
    static const std::set<std::string> understood = {"KHR_mesh_quantization", "KHR_materials_unlit",
                                                     "KHR_lights_punctual"};
    for (std::size_t i = 0; i < model.extensionsRequired.size(); ++i)
        if (!understood.count(model.extensionsRequired[i]))
            fail(file, "extensionsRequired[" + std::to_string(i) + "]: the file requires \"" +
                           model.extensionsRequired[i] + "\", which this reader does not support");
}

}  // namespace

MeshPtr loadGltf(const std::filesystem::path& path, const std::filesystem::path& root) {
    const std::string file = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(file, "cannot open the file (missing or unreadable)");
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(file, "read error");
    return parseGltf(bytes, path, root);
}

MeshPtr parseGltf(std::span<const std::uint8_t> bytes, const std::filesystem::path& path,
                  const std::filesystem::path& root) {
    const std::string file = path.string();
    // tinygltf takes the length as an unsigned int; a larger size would be cut short by the casts
    // below.
    if (bytes.size() > std::numeric_limits<unsigned>::max()) fail(file, "file too large");
    const std::filesystem::path folder = root.empty() ? path.parent_path() : root;
    checkGltfInput(bytes, path, folder);

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skipImage, nullptr);
    keepFilesInside(loader, folder);
    tinygltf::Model model;
    std::string err, warn;
    const std::string baseDir = path.parent_path().string();
    // The size test comes first so that memcmp never reads past a shorter input, which then goes
    // to the text parser.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // REQUIRE_VERSION demands only the asset version: a file without scenes or nodes still loads,
    // which is enough because read() looks only at meshes.
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()),
                                             baseDir, tinygltf::REQUIRE_VERSION)
               : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), baseDir, tinygltf::REQUIRE_VERSION);
    if (!ok) fail(file, trimmed(err.empty() ? std::string("not a valid glTF file") : err));
    if (!warn.empty()) log::warning(file + ": " + trimmed(warn));
    checkRequiredExtensions(model, file);
    // A mesh without a name is called after the file: "body.glb" gives "body". The Reader is a
    // temporary, so its reference to the local model ends with this statement.
    return Reader(model, file).read(path.stem().string());
}

}  // namespace kb
