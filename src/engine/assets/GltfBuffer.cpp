/*
 * Packs vertex and index data into one glTF binary buffer and builds the JSON that describes it.
 * Each channel is converted or checked first, then its bytes go through view(), and the resulting
 * view index goes into the JSON handed to accessor(); the returned accessor index is what a mesh
 * refers to. The two maps remember indices into the view and accessor arrays, so those arrays may
 * only grow while channels are being added, and are to be taken once, after the last channel.
 */
#include "engine/assets/GltfBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kb::gltf {
namespace {

// The OpenGL enum values that glTF uses for an accessor's componentType and a view's target.
constexpr int kFloat = 5126, kShort = 5122, kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;
// Indexed directly by component count, so 3 gives "VEC3"; the empty entry fills the unused slot 0.
const char* const kTypes[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};

std::size_t widthOf(int width) { return static_cast<std::size_t>(width); }

}  // namespace

int Buffer::view(const void* data, std::size_t bytes, int target, int stride, const std::string& layout) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The data itself is part of the key, so a match means equal bytes and not merely an equal
    // hash. The price is a second copy of each view's bytes, held in the map.
    std::string key = std::to_string(target) + ":" + std::to_string(stride) + ":" + layout + ":";
    key.append(reinterpret_cast<const char*>(p), bytes);
    if (const auto it = viewOf_.find(key); it != viewOf_.end()) return it->second;
    // Rounds the end of the buffer up to a multiple of 4 with zero bytes, so 6 becomes 8 and 8
    // stays 8. This has to come before byteOffset is read from the size.
    bin_.resize((bin_.size() + 3) & ~std::size_t{3}, 0);
    Json v = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes}};
    if (stride) v["byteStride"] = stride;
    if (target) v["target"] = target;
    bin_.insert(bin_.end(), p, p + bytes);
    views_.push_back(std::move(v));
    return viewOf_[std::move(key)] = static_cast<int>(views_.size()) - 1;
}

int Buffer::accessor(Json a) {
    // The JSON includes the bufferView index, so two accessors can only match when view() has
    // already returned the same view for both.
    std::string key = a.dump();
    if (const auto it = accessorOf_.find(key); it != accessorOf_.end()) return it->second;
    accessors_.push_back(std::move(a));
    return accessorOf_[std::move(key)] = static_cast<int>(accessors_.size()) - 1;
}

int Buffer::floats(const float* data, std::size_t count, int width) {
    Json lo = Json::array(), hi = Json::array();
    for (std::size_t c = 0; c < widthOf(width); ++c) {
        float a = data[c], b = data[c];
        for (std::size_t i = 1; i < count; ++i) {
            a = std::min(a, data[i * widthOf(width) + c]);
            b = std::max(b, data[i * widthOf(width) + c]);
        }
        lo.push_back(a);
        hi.push_back(b);
    }
    // The "f" and width keep float data from sharing a view with 16-bit data, or with floats of
    // another width, that happens to have the same bytes.
    const int v = view(data, count * widthOf(width) * sizeof(float), kArrayBuffer, 0, "f" + std::to_string(width));
    return accessor({{"bufferView", v},
                     {"componentType", kFloat},
                     {"count", count},
                     {"type", kTypes[width]},
                     {"min", lo},
                     {"max", hi}});
}

int Buffer::indices(const std::vector<int>& triangles) {
    // At most 65535 vertices, so every index fits 16 bits without reaching the restart value 65535.
    std::vector<std::uint16_t> index(triangles.begin(), triangles.end());
    const auto [lo, hi] = std::minmax_element(index.begin(), index.end());
    const int v = view(index.data(), index.size() * sizeof(std::uint16_t), kElementArrayBuffer);
    return accessor({{"bufferView", v},
                     {"componentType", kUnsignedShort},
                     {"count", index.size()},
                     {"type", "SCALAR"},
                     {"min", {*lo}},
                     {"max", {*hi}}});
}

// Vertex attributes start every element on a 4-byte boundary: a 3-component element of 16-bit values is
// padded to 8 bytes.
template <class T>
int Buffer::integers(const std::vector<T>& values, std::size_t count, int width, int componentType, bool normalized) {
    // In elements of T, not bytes: three 16-bit values take 6 bytes, so a fourth is added to make
    // 8, while two take 4 and need none.
    const std::size_t padded = widthOf(width) * sizeof(T) % 4 == 0 ? widthOf(width) : widthOf(width) + 1;
    std::vector<T> laid(count * padded, T{0});
    Json lo = Json::array(), hi = Json::array();
    for (std::size_t c = 0; c < widthOf(width); ++c) {
        T a = std::numeric_limits<T>::max(), b = std::numeric_limits<T>::lowest();
        for (std::size_t i = 0; i < count; ++i) {
            const T v = values[i * widthOf(width) + c];
            // Only the real components are copied; the padding stays at the zero it was created
            // with and does not enter min and max.
            laid[i * padded + c] = v;
            a = std::min(a, v);
            b = std::max(b, v);
        }
        lo.push_back(a);
        hi.push_back(b);
    }
    // A padded element needs an explicit stride (8 for three 16-bit values), since a reader would
    // otherwise step by the tight size of 6.
    const int stride = padded == widthOf(width) ? 0 : static_cast<int>(padded * sizeof(T));
    const int v = view(laid.data(), laid.size() * sizeof(T), kArrayBuffer, stride,
                       std::to_string(componentType) + "x" + std::to_string(width));
    Json a = {{"bufferView", v}, {"componentType", componentType},
              {"count", count},  {"type", kTypes[width]},
              {"min", lo},       {"max", hi}};
    if (normalized) a["normalized"] = true;
    return accessor(std::move(a));
}

int Buffer::quantizedSigned(const float* data, std::size_t count, int width) {
    std::vector<std::int16_t> q(count * widthOf(width));
    for (std::size_t i = 0; i < q.size(); ++i) {
        const float v = std::clamp(data[i], -1.0f, 1.0f);
        q[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        // Rounding alone is off by about 0.000015 at most, well under the tolerance, so what fails
        // here is a value too far outside -1..1: 1.00005 is stored as 1, but 1.001 gives up the
        // whole channel. Returning before integers() is what leaves the buffer untouched.
        if (std::fabs(std::max(q[i] / 32767.0f, -1.0f) - data[i]) > kQuantizeTolerance) return -1;
    }
    return integers(q, count, width, kShort);
}

int Buffer::quantizedUnsigned(const float* data, std::size_t count, int width) {
    std::vector<std::uint16_t> q(count * widthOf(width));
    for (std::size_t i = 0; i < q.size(); ++i) {
        const float v = std::clamp(data[i], 0.0f, 1.0f);
        q[i] = static_cast<std::uint16_t>(std::lround(v * 65535.0f));
        if (std::fabs(q[i] / 65535.0f - data[i]) > kQuantizeTolerance) return -1;
    }
    return integers(q, count, width, kUnsignedShort);
}

// Centres the range of each axis on zero and spreads it over -32767..32767. For x from -1 to 3,
// offset is 1, half is 2 and step is 2/32767, so 3 becomes 32767 and -1 becomes -32767. For a
// non-empty mesh `offset` and `step` are overwritten even when the result is -1, so use them only
// on success.
int Buffer::quantizedPositions(const std::vector<Vector3>& positions, Vector3& offset, Vector3& step) {
    if (positions.empty()) return -1;
    Vector3 lo = positions[0], hi = positions[0];
    for (const Vector3& p : positions) {
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    offset = (lo + hi) * 0.5f;
    const Vector3 half = (hi - lo) * 0.5f;
    // An axis on which all positions agree gets step 1: every q there is 0, and the division below
    // and the node's scale stay clear of zero.
    step = {half.x > 0 ? half.x / 32767.0f : 1.0f, half.y > 0 ? half.y / 32767.0f : 1.0f,
            half.z > 0 ? half.z / 32767.0f : 1.0f};
    std::vector<std::int16_t> q(positions.size() * 3);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float p[3] = {positions[i].x, positions[i].y, positions[i].z};
        const float o[3] = {offset.x, offset.y, offset.z}, k[3] = {step.x, step.y, step.z};
        for (std::size_t c = 0; c < 3; ++c) {
            const long v = std::clamp(std::lround((p[c] - o[c]) / k[c]), -32767L, 32767L);
            q[i * 3 + c] = static_cast<std::int16_t>(v);
            // As a reader computes it (the node's scale and translation, in floats), with a margin for its rounding.
            if (std::fabs(o[c] + static_cast<float>(v) * k[c] - p[c]) > 0.9f * kQuantizeTolerance) return -1;
        }
    }
    // Not normalised: the reader must see the raw integers, because `step` already holds the full
    // scale.
    return integers(q, positions.size(), 3, kShort, false);
}

}  // namespace kb::gltf
