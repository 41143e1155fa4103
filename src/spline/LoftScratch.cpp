// The buffers a spline keeps from rebuild to rebuild: recognising a source mesh, preparing it, and combining.
#include "spline/LoftScratch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "spline/CurvewrightVector3Extensions.h"

namespace curvewright::detail {

namespace {

// Lets the slot table compare fractions by their exact bits.
std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A missing array matches an empty kept one; testing n == 0 first keeps a null array from being
// dereferenced.
template <class T>
bool sameArray(const std::vector<T>& kept, const SplineFormer::Array<T>& a) {
    const size_t n = a ? a->size() : 0;
    return kept.size() == n && (n == 0 || std::memcmp(kept.data(), a->data(), n * sizeof(T)) == 0);
}

// By bits, a NaN component matches itself, so such an input is still recognised on the next
// rebuild.
bool sameBits(const kb::Vector3& a, const kb::Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The mesh address alone is the key here, so a mesh must keep the same loft and scale for as long
// as `resolved` holds its entry.
LoftScratch::Source& LoftScratch::sourceFor(const ManagedMesh& mesh, const kb::Vector3& loft,
                                            const kb::Vector3& scale) {
    // Within one rebuild a buffer does not change.
    for (const auto& [m, s] : resolved)
        if (m == &mesh) return *s;
    Source& s = find(mesh, loft, scale);
    resolved.emplace_back(&mesh, &s);
    return s;
}

// Matches by content, not by address, with the count and bounds tested before the long array
// comparisons. Triangles and uv are left out because prepare() does not read them. A hit is
// stamped with the current rebuild, which protects it from being the oldest.
LoftScratch::Source& LoftScratch::find(const ManagedMesh& mesh, const kb::Vector3& loft, const kb::Vector3& scale) {
    for (auto& s : sources)
        if (s->vertexCount == mesh.vertexCount && std::memcmp(&s->bounds, &mesh.bounds, sizeof s->bounds) == 0 &&
            sameBits(s->loft, loft) && sameBits(s->scale, scale) && sameArray(s->vertices, mesh.vertices) &&
            sameArray(s->normals, mesh.normals) && sameArray(s->tangents, mesh.tangents)) {
            s->lastUsed = rebuilds;
            return *s;
        }
    // A few sources are kept (segment, start and end pieces of a few groups); the longest unused goes.
    if (sources.size() >= 8) {
        // On a tie the earliest in the list goes. Removing one before adding one keeps the list at
        // eight or fewer.
        auto oldest = std::min_element(sources.begin(), sources.end(),
                                       [](const auto& x, const auto& y) { return x->lastUsed < y->lastUsed; });
        sources.erase(oldest);
    }
    auto s = std::make_unique<Source>();
    s->vertexCount = mesh.vertexCount;
    s->bounds = mesh.bounds;
    // The arrays are copied, so a later change made in place to the mesh's own arrays shows up in
    // the comparison.
    if (mesh.vertices) s->vertices = *mesh.vertices;
    if (mesh.normals) s->normals = *mesh.normals;
    if (mesh.tangents) s->tangents = *mesh.tangents;
    s->loft = loft;
    s->scale = scale;
    s->lastUsed = rebuilds;
    prepare(*s, mesh, loft, scale);
    // Each prepared source takes a new number, so it does not inherit the id of one that was
    // dropped.
    s->lofted.id = nextSourceId++;
    sources.push_back(std::move(s));
    // Collected after the new source has joined, so its id is on the list and that of a dropped
    // source is not.
    std::vector<int> ids;
    for (const auto& kept : sources) ids.push_back(kept->lofted.id);
    welder.keepTablesOf(ids);
    return *sources.back();
}

// The order matters: resize() zeroes the arrays, assignSlots() fills the offsets and slotOf,
// makeRuns() needs slotOf and the finished normals and tangents, and measureSlots() reads the
// offsets.
void LoftScratch::prepare(Source& s, const ManagedMesh& src, const kb::Vector3& loft, const kb::Vector3& segmentScale) {
    const size_t n = static_cast<size_t>(std::max(src.vertexCount, 0));
    LoftSource& k = s.kernel;
    k.resize(n);
    assignSlots(s, src, loft, segmentScale);
    // Normals and tangents the source lacks count as zero.
    if (src.normals)
        for (size_t i = 0; i < std::min(n, src.normals->size()); ++i) {
            k.nx[i] = (*src.normals)[i].x;
            k.ny[i] = (*src.normals)[i].y;
            k.nz[i] = (*src.normals)[i].z;
        }
    if (src.tangents)
        for (size_t i = 0; i < std::min(n, src.tangents->size()); ++i) {
            k.tx[i] = (*src.tangents)[i].x;
            k.ty[i] = (*src.tangents)[i].y;
            k.tz[i] = (*src.tangents)[i].z;
        }
    // Slots serve as frame indices, so the frames handed to the lofting are one per distinct
    // fraction, in slot order.
    k.makeRuns(s.slotOf.data());
    measureSlots(s);
}

// Gives each distinct fraction along the loft axis a slot, numbered by first appearance. Fractions
// 0 0 1 1 0 give slotOf = 0 0 1 1 0, us = {0, 1} and lastUse = {4, 3}.
void LoftScratch::assignSlots(Source& s, const ManagedMesh& src, const kb::Vector3& loft,
                              const kb::Vector3& segmentScale) {
    const size_t n = static_cast<size_t>(std::max(src.vertexCount, 0));
    LoftSource& k = s.kernel;
    s.slotOf.resize(n);
    s.us.clear();
    s.lastUse.clear();

    // The source's extent along the loft axis, from its bounds.
    const kb::Vector3 c = kb::Vector3::project(src.bounds.center, loft);
    // With loft (0, 0, 1), centre z 1 and extent z 2, the origin lies at z = -1 and the span is 4,
    // so a vertex at z = 0 gets u = 1 / 4.
    const kb::Vector3 e = CurvewrightVector3Extensions::Mul(src.bounds.extents, loft);
    const kb::Vector3 origin = c - e;
    const float span = (e * 2.0f).magnitude();

    // At least twice as many entries as vertices, so a probe always meets an empty one and ends;
    // 100 vertices give 256. The power of two lets a mask do the wrapping.
    size_t tableSize = 16;
    while (tableSize < 2 * n) tableSize <<= 1;
    std::vector<std::uint32_t> table(tableSize, 0);  // open addressing from u bits to slot + 1
    const std::vector<kb::Vector3>* vertices = src.vertices.get();
    std::uint32_t lastBits = 0, lastSlot = 0;
    for (size_t i = 0; i < n; ++i) {
        const kb::Vector3 v = vertices && i < vertices->size() ? (*vertices)[i] : kb::Vector3::zero();
        const kb::Vector3 rel = v - origin;
        const kb::Vector3 along = kb::Vector3::project(rel, loft);
        const kb::Vector3 across = rel - along;
        // A source with no extent along the axis puts all its vertices at fraction 0.
        const float u = span != 0.0f ? kb::math::clamp01(along.magnitude() / span) : 0.0f;
        const kb::Vector3 offset = CurvewrightVector3Extensions::Mul(across, segmentScale);
        k.ox[i] = offset.x;
        k.oy[i] = offset.y;
        k.oz[i] = offset.z;
        const std::uint32_t bits = bitsOf(u);
        std::uint32_t slot;
        // The i > 0 test is needed because lastBits starts as the bits of 0: a first vertex at u =
        // 0 would otherwise take slot 0 before it exists.
        if (i > 0 && bits == lastBits) {
            slot = lastSlot;
        } else {
            size_t h = (bits * 0x9E3779B1u) & (tableSize - 1);
            for (;;) {
                const std::uint32_t entry = table[h];
                // Zero marks a free entry, which is why slot + 1 is stored.
                if (entry == 0) {
                    slot = static_cast<std::uint32_t>(s.us.size());
                    s.us.push_back(u);
                    s.lastUse.push_back(0);
                    table[h] = slot + 1;
                    break;
                }
                if (bitsOf(s.us[entry - 1]) == bits) {
                    slot = entry - 1;
                    break;
                }
                h = (h + 1) & (tableSize - 1);
            }
        }
        s.slotOf[i] = slot;
        // Vertices come in rising order, so the highest index using the slot is what remains.
        s.lastUse[slot] = static_cast<std::uint32_t>(i);
        lastBits = bits;
        lastSlot = slot;
    }
}

// Finds, for each slot, the longest offset and the box around its offsets. A NaN component fails
// the comparisons and leaves the values as they were.
void LoftScratch::measureSlots(Source& s) {
    const LoftSource& k = s.kernel;
    const size_t n = s.slotOf.size();
    s.slotReach.assign(s.us.size(), 0.0);
    s.slotLo.assign(3 * s.us.size(), HUGE_VAL);
    s.slotHi.assign(3 * s.us.size(), -HUGE_VAL);
    for (size_t i = 0; i < n; ++i) {
        const double o[3] = {k.ox[i], k.oy[i], k.oz[i]};
        const std::uint32_t slot = s.slotOf[i];
        double& m = s.slotReach[slot];
        m = std::max(m, std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]));
        for (int j = 0; j < 3; ++j) {
            // Three values per slot: slot 2 has its x, y and z at 6, 7 and 8.
            s.slotLo[3 * slot + j] = std::min(s.slotLo[3 * slot + j], o[j]);
            s.slotHi[3 * slot + j] = std::max(s.slotHi[3 * slot + j], o[j]);
        }
    }
    // These are bare pointers into this source's own arrays, so they must be taken again after
    // anything that resizes those arrays.
    s.lofted.slotLo = s.slotLo.data();
    s.lofted.slotHi = s.slotHi.data();
    s.lofted.ox = k.ox.data();
    s.lofted.oy = k.oy.data();
    s.lofted.oz = k.oz.data();
    s.lofted.count = n;
    s.lofted.slotOf = s.slotOf.data();
    s.lofted.slots = s.us.size();
    s.lofted.slotReach = s.slotReach.data();
}

void Combined::append(const ManagedMesh& m) {
    // Indices move past the vertices of the copies before.
    const int vertexOffset = static_cast<int>(nv);
    if (m.triangles && !m.triangles->empty()) {
        // Copied, then moved past the earlier vertices in place.
        const size_t count = m.triangles->size();
        // `nt` must equal the size of `triangles` before this insert, as the new indices are found
        // from it. The pointer is taken afterwards because the insert may move the storage.
        triangles.insert(triangles.end(), m.triangles->begin(), m.triangles->end());
        int* out = triangles.data() + nt;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i offset = _mm_set1_epi32(vertexOffset);
        for (; i + 4 <= count; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), offset));
#endif
        // Finishes the last indices, up to three, or does all of them without SSE2. With 24
        // earlier vertices, the triangle 0 1 2 becomes 24 25 26.
        for (; i < count; ++i) out[i] += vertexOffset;
        nt += count;
    }
    add(vertices, nv, m.vertices);
    add(uv, nu, m.uv);
    add(normals, nn, m.normals);
    add(tangents, ng, m.tangents);
}

}  // namespace curvewright::detail
