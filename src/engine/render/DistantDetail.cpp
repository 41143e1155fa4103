#include "engine/render/DistantDetail.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace kb::render {
namespace {

struct CellKey {
    std::int32_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        return (static_cast<std::size_t>(static_cast<std::uint32_t>(k.x)) * 73856093u) ^
               (static_cast<std::size_t>(static_cast<std::uint32_t>(k.y)) * 19349663u) ^
               (static_cast<std::size_t>(static_cast<std::uint32_t>(k.z)) * 83492791u);
    }
};

// Floor, not truncation, keeps the cells on both sides of zero apart: -0.5 with cell 1 gives -1,
// 0.5 gives 0. The clamp comes before the cast because converting a float outside the int32 range
// is undefined.
std::int32_t cellOf(float v, float cell) {
    const float c = std::floor(v / cell);
    return static_cast<std::int32_t>(std::clamp(c, -2.0e9f, 2.0e9f));
}

}  // namespace

std::vector<std::uint16_t> clusteredTriangles(const std::vector<Vector3>& positions, const std::uint16_t* indices,
                                              std::size_t count, float cell) {
    std::vector<std::uint16_t> out;
    // Written as a negation so that a NaN cell also takes this way out, with the list copied
    // unchanged.
    if (!(cell > 0.0f) || !std::isfinite(cell)) {
        out.assign(indices, indices + count);
        return out;
    }
    std::unordered_map<CellKey, std::uint16_t, CellHash> standIn;
    std::vector<std::int32_t> mapped(positions.size(), -1);  // each vertex's stand-in, once looked up
    auto rep = [&](std::uint16_t v) {
        if (mapped[v] < 0) {
            const Vector3& p = positions[v];
            mapped[v] =
                standIn.try_emplace(CellKey{cellOf(p.x, cell), cellOf(p.y, cell), cellOf(p.z, cell)}, v).first->second;
        }
        return static_cast<std::uint16_t>(mapped[v]);
    };
    // A kept triangle by its corners rotated to start at the smallest (the winding, and so the facing, stays).
    std::unordered_set<std::uint64_t> kept;
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        std::uint16_t t[3] = {rep(indices[i]), rep(indices[i + 1]), rep(indices[i + 2])};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        std::rotate(t, std::min_element(t, t + 3), t + 3);
        // Three 16-bit indices fill 48 bits, so different triangles never share a key. Corners
        // (5,2,9) and (9,5,2) both become (2,9,5) and count as one; the back face (2,5,9) keeps
        // its own key.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(t[0]) << 32) | (static_cast<std::uint64_t>(t[1]) << 16) | t[2];
        if (!kept.insert(key).second) continue;
        out.insert(out.end(), t, t + 3);
    }
    return out;
}

float subPixelDistance(float worldCell, float fieldOfViewDegrees, int viewportHeight) {
    const float halfHeight = std::tan(fieldOfViewDegrees * 0.5f * math::Deg2Rad);
    // Infinity means no distance is far enough. Otherwise a cell of 0.1 at 90 degrees and 1000
    // pixels gives 0.1 * 1000 / 2 = 50.
    if (!(halfHeight > 0.0f) || viewportHeight <= 0) return INFINITY;
    // One pixel spans 2 * d * tan(fov / 2) / height at distance d.
    return worldCell * static_cast<float>(viewportHeight) / (2.0f * halfHeight);
}

}  // namespace kb::render
