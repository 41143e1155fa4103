#include "engine/assets/ObjWriter.h"

#include <charconv>
#include <ostream>
#include <stdexcept>
#include <string>

namespace kb {
namespace {

void writeFloat(std::ostream& out, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, result.ptr - buffer);
}

}  // namespace

void writeObj(const Mesh& mesh, std::ostream& out) {
    // A value written as "nan" would make a file no reader accepts.
    if (std::string why; !mesh.hasFiniteValues(&why)) throw std::invalid_argument(why);
    const auto& vertices = mesh.vertices();
    const auto& uv = mesh.uv();
    const auto& normals = mesh.normals();
    const bool hasUv = !uv.empty(), hasNormals = !normals.empty();

    out << "# Kerbstone mesh: right-handed, counter-clockwise front faces\n";
    if (!mesh.name().empty()) {
        std::string name = mesh.name();
        for (char& c : name) {
            if (c == '\n' || c == '\r' || c == '#') c = ' ';
        }
        out << "o " << name << '\n';
    }
    for (const Vector3& v : vertices) {
        out << "v ";
        writeFloat(out, 0.0f - v.x);  // 0 - x, not -x: no "-0" for zero
        out << ' ';
        writeFloat(out, v.y);
        out << ' ';
        writeFloat(out, v.z);
        out << '\n';
    }
    for (const Vector2& t : uv) {
        out << "vt ";
        writeFloat(out, t.x);
        out << ' ';
        writeFloat(out, t.y);
        out << '\n';
    }
    for (const Vector3& n : normals) {
        out << "vn ";
        writeFloat(out, 0.0f - n.x);
        out << ' ';
        writeFloat(out, n.y);
        out << ' ';
        writeFloat(out, n.z);
        out << '\n';
    }
    auto corner = [&](int index) {
        const int i = index + 1;
        out << ' ' << i;
        if (hasUv && hasNormals) {
            out << '/' << i << '/' << i;
        } else if (hasUv) {
            out << '/' << i;
        } else if (hasNormals) {
            out << "//" << i;
        }
    };
    const auto& t = mesh.triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        out << 'f';
        corner(t[i]);
        corner(t[i + 2]);
        corner(t[i + 1]);
        out << '\n';
    }
}

}  // namespace kb
