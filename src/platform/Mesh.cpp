/*
 * Stores a mesh's channels and keeps them consistent: each setter checks its input, replaces the
 * channel, then takes a new version through touch(). Checks come first so that a refused input
 * leaves the old data in place. Vertices have to be set before the other channels, because
 * triangle indices and channel sizes are checked against the current vertex count. The two
 * validity queries only read, and report the first problem they meet.
 */
#include "platform/Mesh.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace kb {
namespace {

std::atomic<std::uint64_t> versionCounter{0};

// fetch_add returns the value before the addition, so the first version is 1. Relaxed order is
// enough because only the uniqueness of the number matters, not the order of other memory
// accesses.
std::uint64_t nextVersion() { return versionCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

// Copies [data, data + count) into dst; a source inside dst's own storage is copied out first.
template <class T>
void assignFrom(std::vector<T>& dst, const T* data, std::size_t count) {
    // std::less orders unrelated pointers too, which the plain < operator does not promise.
    const std::less<const T*> before;
    // vector::assign must not read from the vector's own elements. With 10 entries stored, a
    // source starting at entry 4 passes both comparisons and is copied out; a source in another
    // array goes straight to assign, which can reuse the capacity.
    if (count > 0 && !dst.empty() && !before(data, dst.data()) && before(data, dst.data() + dst.size())) {
        std::vector<T> copy(data, data + count);
        dst.swap(copy);
        return;
    }
    dst.assign(data, data + count);
}

void checkPointer(const void* data, std::size_t count, const std::string& label, const char* channel) {
    if (data == nullptr && count > 0) {
        throw std::invalid_argument(label + ": " + channel + " given as a null pointer with a count of " +
                                    std::to_string(count));
    }
}

}  // namespace

Mesh::Mesh(std::string name) : name_(std::move(name)), version_(nextVersion()) {}

// Written out because the version must be fresh, so a new data member has to be added both here
// and in operator=. With a copy constructor declared there is no implicit move: std::move on a
// Mesh copies too.
Mesh::Mesh(const Mesh& other)
    : name_(other.name_),
      vertices_(other.vertices_),
      triangles_(other.triangles_),
      uv_(other.uv_),
      normals_(other.normals_),
      tangents_(other.tangents_),
      bounds_(other.bounds_),
      dynamic_(other.dynamic_),
      saved_(other.saved_),
      version_(nextVersion()) {}

Mesh& Mesh::operator=(const Mesh& other) {
    // Self-assignment changes nothing, so the version stays and data cached under it still match.
    if (this != &other) {
        name_ = other.name_;
        vertices_ = other.vertices_;
        triangles_ = other.triangles_;
        uv_ = other.uv_;
        normals_ = other.normals_;
        tangents_ = other.tangents_;
        bounds_ = other.bounds_;
        dynamic_ = other.dynamic_;
        saved_ = other.saved_;
        touch();
    }
    return *this;
}

MeshPtr Mesh::create(std::string name) { return std::make_shared<Mesh>(std::move(name)); }

MeshPtr Mesh::create(std::string name, MeshChannels channels) {
    auto mesh = create(std::move(name));
    // Vertices go in first: against the new mesh's count of 0, a triangle index or a filled
    // channel would be refused.
    mesh->setVertices(std::move(channels.vertices));
    mesh->setTriangles(std::move(channels.triangles));
    mesh->setUv(std::move(channels.uv));
    mesh->setNormals(std::move(channels.normals));
    mesh->setTangents(std::move(channels.tangents));
    mesh->recalculateBounds();
    return mesh;
}

void Mesh::touch() { version_ = nextVersion(); }

std::string Mesh::label() const { return name_.empty() ? std::string("unnamed mesh") : "mesh \"" + name_ + "\""; }

void Mesh::checkVertexCount(std::size_t count) const {
    if (count > static_cast<std::size_t>(MaxVertices)) {
        throw std::length_error(label() + ": " + std::to_string(count) + " vertices, more than the " +
                                std::to_string(MaxVertices) + " a mesh can hold with 16-bit indices");
    }
}

void Mesh::checkTriangles(const int* data, std::size_t count) const {
    if (count % 3 != 0) {
        throw std::invalid_argument(label() + ": " + std::to_string(count) +
                                    " triangle indices, expected a multiple of 3");
    }
    // One branch-free pass finds whether anything is out of range; the slow search runs only on failure.
    const unsigned limit = static_cast<unsigned>(vertices_.size());
    bool bad = false;
    // The cast folds both bounds into one comparison: with 4 vertices, -1 becomes 4294967295 and
    // fails just as 4 does, while 3 passes.
    for (std::size_t i = 0; i < count; ++i) bad |= static_cast<unsigned>(data[i]) >= limit;
    if (!bad) return;
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<unsigned>(data[i]) >= limit) {
            throw std::out_of_range(label() + ": triangle index " + std::to_string(data[i]) + " at position " +
                                    std::to_string(i) + " is out of range for " + std::to_string(limit) + " vertices");
        }
    }
}

void Mesh::checkChannel(const char* channel, std::size_t count) const {
    // An empty array passes at any vertex count, which is how a channel is removed.
    if (count != 0 && count != vertices_.size()) {
        throw std::invalid_argument(label() + ": " + std::to_string(count) + " " + channel + " for " +
                                    std::to_string(vertices_.size()) + " vertices; expected one per vertex or none");
    }
}

// Runs after the new vertices are stored, with the size taken beforehand. Going from 4 to 5
// vertices empties the other channels; going from 4 to 4 keeps them, as the indices are still in
// range.
void Mesh::verticesChanged(std::size_t oldCount) {
    if (vertices_.size() != oldCount) {
        triangles_.clear();
        uv_.clear();
        normals_.clear();
        tangents_.clear();
    }
    touch();
}

void Mesh::setVertices(std::vector<Vector3> vertices) {
    checkVertexCount(vertices.size());
    // Read before the move below, which can change the size.
    const std::size_t old = vertices_.size();
    vertices_ = std::move(vertices);
    verticesChanged(old);
}

void Mesh::setVertices(const Vector3* data, std::size_t count) {
    checkPointer(data, count, label(), "vertices");
    checkVertexCount(count);
    const std::size_t old = vertices_.size();
    assignFrom(vertices_, data, count);
    verticesChanged(old);
}

void Mesh::setTriangles(std::vector<int> triangles) {
    checkTriangles(triangles.data(), triangles.size());
    triangles_ = std::move(triangles);
    touch();
}

void Mesh::setTriangles(const int* data, std::size_t count) {
    checkPointer(data, count, label(), "triangles");
    checkTriangles(data, count);
    // A pointer into this mesh's own triangles works, as assignFrom() copies that range out first.
    assignFrom(triangles_, data, count);
    touch();
}

void Mesh::setUv(std::vector<Vector2> uv) {
    checkChannel("uv", uv.size());
    uv_ = std::move(uv);
    touch();
}

void Mesh::setUv(const Vector2* data, std::size_t count) {
    checkPointer(data, count, label(), "uv");
    checkChannel("uv", count);
    assignFrom(uv_, data, count);
    touch();
}

void Mesh::setNormals(std::vector<Vector3> normals) {
    checkChannel("normals", normals.size());
    normals_ = std::move(normals);
    touch();
}

void Mesh::setNormals(const Vector3* data, std::size_t count) {
    checkPointer(data, count, label(), "normals");
    checkChannel("normals", count);
    assignFrom(normals_, data, count);
    touch();
}

void Mesh::setTangents(std::vector<Vector4> tangents) {
    checkChannel("tangents", tangents.size());
    tangents_ = std::move(tangents);
    touch();
}

void Mesh::setTangents(const Vector4* data, std::size_t count) {
    checkPointer(data, count, label(), "tangents");
    checkChannel("tangents", count);
    assignFrom(tangents_, data, count);
    touch();
}

void Mesh::clear() {
    // clear() keeps the capacity, so a mesh refilled every frame does not reallocate.
    vertices_.clear();
    triangles_.clear();
    uv_.clear();
    normals_.clear();
    tangents_.clear();
    bounds_ = Bounds{};
    touch();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
    } else {
        // Plain comparisons rather than fmin/fmax: several times faster on the ~64k vertices of a lofted
        // road.
        float lx = vertices_.front().x, ly = vertices_.front().y, lz = vertices_.front().z;
        // The box grows from the first vertex rather than from zero, which would pull the origin
        // into it: x values of 2 and 5 give 2 to 5, not 0 to 5.
        float hx = lx, hy = ly, hz = lz;
        for (const Vector3& v : vertices_) {
            lx = v.x < lx ? v.x : lx;
            ly = v.y < ly ? v.y : ly;
            lz = v.z < lz ? v.z : lz;
            hx = v.x > hx ? v.x : hx;
            hy = v.y > hy ? v.y : hy;
            hz = v.z > hz ? v.z : hz;
        }
        bounds_ = Bounds::fromMinMax({lx, ly, lz}, {hx, hy, hz});
    }
    // The version moves on even if the box comes out the same.
    touch();
}

bool Mesh::isValidForCollision(std::string* why) const {
    auto fail = [&](std::string reason) {
        if (why) *why = label() + ": " + std::move(reason);
        return false;
    };
    // The setters admit only multiples of 3, so fewer than 3 indices means none.
    if (triangles_.size() < 3) return fail("has no triangles");
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        if (!vertices_[i].isFinite()) return fail("vertex " + std::to_string(i) + " is not finite");
    }
    const unsigned limit = static_cast<unsigned>(vertices_.size());
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        if (static_cast<unsigned>(triangles_[i]) >= limit) {
            return fail("triangle index " + std::to_string(triangles_[i]) + " at position " + std::to_string(i) +
                        " is out of range");
        }
    }
    // Cleared on success, so a string reused between calls holds no reason from an earlier one.
    if (why) why->clear();
    return true;
}

bool Mesh::hasFiniteValues(std::string* why) const {
    auto scan = [&](const char* channel, const auto& values, auto finite) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!finite(values[i])) {
                if (why) *why = label() + ": " + channel + " " + std::to_string(i) + " is not finite";
                return false;
            }
        }
        return true;
    };
    auto v2 = [](const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    auto v3 = [](const Vector3& v) { return v.isFinite(); };
    auto v4 = [](const Vector4& v) { return v.xyz().isFinite() && std::isfinite(v.w); };
    // The || chain stops at the first failing channel, so why names the earliest in the order
    // vertex, uv, normal, tangent, and a later channel cannot overwrite it.
    if (!scan("vertex", vertices_, v3) || !scan("uv", uv_, v2) || !scan("normal", normals_, v3) ||
        !scan("tangent", tangents_, v4)) {
        return false;
    }
    if (why) why->clear();
    return true;
}

}  // namespace kb
