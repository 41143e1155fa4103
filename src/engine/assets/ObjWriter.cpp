#include "engine/assets/ObjWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "engine/assets/TextureTint.h"
#include "engine/assets/VertexFrames.h"

namespace kb {
namespace {

void writeFloat(std::ostream& out, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, result.ptr - buffer);
}

void writeVector(std::ostream& out, const char* key, std::initializer_list<float> values) {
    out << key;
    for (const float v : values) {
        out << ' ';
        writeFloat(out, v);
    }
    out << '\n';
}

// Names go on one line after a keyword; newlines and comments would end them early.
std::string lineText(std::string name) {
    for (char& c : name)
        if (c == '\n' || c == '\r' || c == '#') c = ' ';
    return name;
}

// The v, vt, vn and f lines of one mesh whose first vertex is number `base` + 1 in the file.
void writeBody(std::ostream& out, const std::vector<Vector3>& vertices, const std::vector<Vector2>& uv,
               const std::vector<Vector3>& normals, const std::vector<int>& triangles, int base) {
    const bool hasUv = !uv.empty(), hasNormals = !normals.empty();
    // 0 - x, not -x: no "-0" for zero.
    for (const Vector3& v : vertices) writeVector(out, "v", {0.0f - v.x, v.y, v.z});
    for (const Vector2& t : uv) writeVector(out, "vt", {t.x, t.y});
    for (const Vector3& n : normals) writeVector(out, "vn", {0.0f - n.x, n.y, n.z});
    auto corner = [&](int index) {
        const int i = base + index + 1;
        out << ' ' << i;
        if (hasUv && hasNormals) {
            out << '/' << i << '/' << i;
        } else if (hasUv) {
            out << '/' << i;
        } else if (hasNormals) {
            out << "//" << i;
        }
    };
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        out << 'f';
        corner(triangles[i]);
        corner(triangles[i + 2]);
        corner(triangles[i + 1]);
        out << '\n';
    }
}

class SceneWriter {
public:
    SceneWriter(const MeshScene& scene, std::string stem) : scene_(scene), stem_(std::move(stem)) {}

    ObjFiles run() {
        obj_ << "# Kerbstone scene: right-handed, counter-clockwise front faces\n";
        obj_ << "mtllib " << lineText(stem_) << ".mtl\n";
        for (const int root : scene_.roots) visit(root, Matrix4x4::identity());
        if (counts_.triangles == 0)
            throw std::invalid_argument("the scene draws no triangle; an OBJ file needs at least one");
        ObjFiles files;
        files.counts = counts_;
        files.counts.materials = names_.size();
        files.counts.meshes = counts_.drawing;  // every drawing "o" is a mesh of its own
        files.counts.textures = sideFiles_.size();
        files.obj = std::move(obj_).str();
        files.mtl = std::move(mtl_).str();
        files.sideFiles = std::move(sideFiles_);
        return files;
    }

private:
    void visit(int index, const Matrix4x4& parent) {
        const MeshSceneNode& n = scene_.nodes.at(static_cast<std::size_t>(index));
        const Matrix4x4 world = parent * Matrix4x4::trs(n.position, n.rotation.normalized(), n.scale);
        if (n.mesh && n.mesh->triangleCount() > 0) {
            writeNode(n, world);
        } else if (n.line.size() >= 2) {
            writeLine(n, world);
        }
        for (const int child : n.children) visit(child, world);
    }

    void writeNode(const MeshSceneNode& n, const Matrix4x4& world) {
        const Mesh& mesh = *n.mesh;
        if (std::string why; !mesh.hasFiniteValues(&why)) throw std::invalid_argument(why);
        std::vector<Vector3> positions;
        for (const Vector3& v : mesh.vertices()) positions.push_back(world.multiplyPoint(v));
        std::vector<int> triangles = mesh.triangles();
        // A mirroring transform turns the faces inside out: wind them the other way.
        const Vector3 c0(world.at(0, 0), world.at(1, 0), world.at(2, 0)),
            c1(world.at(0, 1), world.at(1, 1), world.at(2, 1)), c2(world.at(0, 2), world.at(1, 2), world.at(2, 2));
        if (Vector3::dot(Vector3::cross(c0, c1), c2) < 0.0f)
            for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
        std::vector<Vector3> normals;
        if (!mesh.normals().empty()) {
            const Matrix4x4 inverse = world.inverse();
            for (const Vector3& v : mesh.normals())  // by the inverse transpose, so they stay at right angles
                normals.push_back({inverse.at(0, 0) * v.x + inverse.at(1, 0) * v.y + inverse.at(2, 0) * v.z,
                                   inverse.at(0, 1) * v.x + inverse.at(1, 1) * v.y + inverse.at(2, 1) * v.z,
                                   inverse.at(0, 2) * v.x + inverse.at(1, 2) * v.y + inverse.at(2, 2) * v.z});
            normals = unitNormals(positions, normals, triangles);
        }
        obj_ << "o " << lineText(n.name.empty() ? mesh.name() : n.name) << '\n';
        obj_ << "usemtl " << materialName(n.material) << '\n';
        writeBody(obj_, positions, mesh.uv(), normals, triangles, vertices_);
        vertices_ += mesh.vertexCount();
        ++counts_.nodes;
        ++counts_.drawing;
        counts_.triangles += static_cast<std::size_t>(mesh.triangleCount());
    }

    // A polyline as one "l" element through its points.
    void writeLine(const MeshSceneNode& n, const Matrix4x4& world) {
        obj_ << "o " << lineText(n.name) << '\n';
        for (const Vector3& p : n.line) {
            const Vector3 w = world.multiplyPoint(p);
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
                throw std::invalid_argument("node \"" + n.name + "\": its line has a point that is not finite");
            writeVector(obj_, "v", {0.0f - w.x, w.y, w.z});
        }
        obj_ << 'l';
        for (std::size_t i = 0; i < n.line.size(); ++i) obj_ << ' ' << vertices_ + static_cast<int>(i) + 1;
        obj_ << '\n';
        vertices_ += static_cast<int>(n.line.size());
        ++counts_.nodes;
        ++counts_.lines;
    }

    // The MTL name of a scene material, written to the .mtl on first use.
    std::string materialName(int source) {
        if (const auto it = names_.find(source); it != names_.end()) return it->second;
        const MeshSceneMaterial fallback = MeshSceneMaterial::of("Default", Color::white(), {}, true);
        const MeshSceneMaterial& m = source >= 0 ? scene_.materials.at(static_cast<std::size_t>(source)) : fallback;
        std::string name = lineText(m.name.empty() ? "Material" : m.name);
        for (char& c : name)
            if (c == ' ' || c == '\t') c = '_';
        const std::string base = name;
        for (int k = 2; taken_.count(name); ++k) name = base + "_" + std::to_string(k);
        taken_.insert(name);
        mtl_ << "newmtl " << name << '\n';
        // Readers take map_Kd in place of Kd, so a tinted texture carries the colour and Kd is white.
        const auto [file, tinted] = textureFile(m.texture, m.color);
        const Color kd = tinted ? Color::white() : m.color;
        writeVector(mtl_, "Kd", {kd.r, kd.g, kd.b});
        writeVector(mtl_, "d", {m.color.a});
        // Diffuse without highlights, lit or not: readers warn on illum 0, and unlit has no model they share.
        mtl_ << "illum 1\n";
        if (!file.empty()) mtl_ << "map_Kd " << file << '\n';
        mtl_ << '\n';
        return names_[source] = name;
    }

    static bool isWhite(const Color& c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

    // The side file of a texture with `tint` multiplied in (the plain texture for white), made on first use;
    // empty when there is none. Second: whether the tint is in the file.
    std::pair<std::string, bool> textureFile(const std::filesystem::path& texture, const Color& tint) {
        if (texture.empty()) return {};
        const auto unit = [](float c) { return std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 1.0f; };
        const Color key = isWhite(tint) ? Color::white() : Color(unit(tint.r), unit(tint.g), unit(tint.b), 1.0f);
        const auto id = std::make_tuple(texture, key.r, key.g, key.b);
        if (const auto it = textureFiles_.find(id); it != textureFiles_.end()) return it->second;
        auto& file = textureFiles_[id];
        TextureImage image;
        if (!readTextureImage(texture, image)) return {};
        std::filesystem::path name = texture;
        if (!isWhite(key) && tintTexture(texture, key, image)) {
            // Named by the tint: a .gltf of the same stem beside it keeps the plain texture.
            char tint[8];
            std::snprintf(tint, sizeof tint, "%02x%02x%02x", static_cast<unsigned>(std::lround(key.r * 255)),
                          static_cast<unsigned>(std::lround(key.g * 255)),
                          static_cast<unsigned>(std::lround(key.b * 255)));
            name = texture.stem().string() + "_tint_" + tint + ".png";
            file.second = true;
        }
        file.first = sideFileName(stem_, name, sideFiles_);
        sideFiles_.push_back({file.first, std::move(image.bytes)});
        return file;
    }

    const MeshScene& scene_;
    std::string stem_;
    std::map<std::tuple<std::filesystem::path, float, float, float>, std::pair<std::string, bool>> textureFiles_;
    std::ostringstream obj_, mtl_;
    std::map<int, std::string> names_;
    std::set<std::string> taken_;
    std::vector<MeshSideFile> sideFiles_;
    int vertices_ = 0;
    MeshFileCounts counts_;
};

}  // namespace

void writeObj(const Mesh& mesh, std::ostream& out) {
    // A value written as "nan" would make a file no reader accepts.
    if (std::string why; !mesh.hasFiniteValues(&why)) throw std::invalid_argument(why);
    out << "# Kerbstone mesh: right-handed, counter-clockwise front faces\n";
    if (!mesh.name().empty()) out << "o " << lineText(mesh.name()) << '\n';
    writeBody(out, mesh.vertices(), mesh.uv(), mesh.normals(), mesh.triangles(), 0);
}

ObjFiles encodeObj(const MeshScene& scene, const std::string& stem) { return SceneWriter(scene, stem).run(); }

}  // namespace kb
