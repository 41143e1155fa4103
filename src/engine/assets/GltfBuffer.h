#pragma once
// The binary buffer of a glTF file as the writer fills it: buffer views 4-byte aligned, and every accessor
// with its exact min and max. Data already in the buffer is not written again: a view of the same bytes (and
// target and stride) is shared, and so is an accessor identical to one before it, so meshes that draw the same
// indices or vertices with other materials share them.
//
// Quantised channels (KHR_mesh_quantization) hold normalised 16-bit integers; a channel is quantised only when
// every value reads back within kQuantizeTolerance of the float.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace kb::gltf {

inline constexpr float kQuantizeTolerance = 1e-4f;

class Buffer {
public:
    using Json = nlohmann::json;

    // A view of `bytes` bytes (a new one, or one holding the same bytes in the same layout); `target` 0 for
    // none, `stride` 0 for tightly packed. `layout` names the elements, so that a view is only shared between
    // accessors that read it alike (glTF wants a stride on a vertex view that accessors read differently).
    int view(const void* data, std::size_t bytes, int target, int stride = 0, const std::string& layout = {});

    // Float accessors of 2, 3 or 4 components per element (VEC2, VEC3, VEC4), or integer indices.
    int floats(const float* data, std::size_t count, int width);
    int indices(const std::vector<int>& triangles);

    // The channel as normalised 16-bit integers (signed for normals and tangents, unsigned for uv in 0..1); -1,
    // with nothing written, when a value would not read back within kQuantizeTolerance.
    int quantizedSigned(const float* data, std::size_t count, int width);
    int quantizedUnsigned(const float* data, std::size_t count, int width);

    // Positions as 16-bit integers q with p = offset + q * step (per axis): the node that draws them scales and
    // moves them back. -1, with nothing written, when a position would not read back within kQuantizeTolerance.
    int quantizedPositions(const std::vector<Vector3>& positions, Vector3& offset, Vector3& step);

    const std::vector<std::uint8_t>& bytes() const { return bin_; }
    Json takeViews() { return std::move(views_); }
    Json takeAccessors() { return std::move(accessors_); }

private:
    int accessor(Json a);
    template <class T>
    int integers(const std::vector<T>& values, std::size_t count, int width, int componentType, bool normalized = true);

    std::vector<std::uint8_t> bin_;
    Json views_ = Json::array(), accessors_ = Json::array();
    std::map<std::string, int> viewOf_;      // target, stride and bytes -> view
    std::map<std::string, int> accessorOf_;  // the accessor's JSON -> accessor
};

}  // namespace kb::gltf
