#include "spline/SeamWelder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace curvewright::detail {
namespace {

// Below this many pairs the plain comparison is cheaper than building a grid.
constexpr std::size_t kBruteForcePairs = 2048;
// Cells per vertex in the grid at most. Lookups test a cell's vertices four at a time, so a few per cell cost
// little, and coarse cells mean that most lookups stay in one cell.
constexpr double kCellsPerVertex = 2.0;
// Copies with more groups than this are treated as one group: boxes per group would cost more than they save.
constexpr std::size_t kMaxGroups = 64;

// Whether p lies within reach of the box, per axis. Not strict: fl(lo - reach) may round onto a coordinate that
// lies just within reach, and only pairs closer than reach per axis can pass.
inline bool near(const Box& box, const kb::Vector3& p, float reach) {
    return !box.empty && p.x >= box.lo.x - reach && p.x <= box.hi.x + reach && p.y >= box.lo.y - reach &&
           p.y <= box.hi.y + reach && p.z >= box.lo.z - reach && p.z <= box.hi.z + reach;
}

inline bool near(const Box& a, const Box& b, float reach) {
    return !a.empty && !b.empty && a.lo.x <= b.hi.x + reach && a.hi.x >= b.lo.x - reach && a.lo.y <= b.hi.y + reach &&
           a.hi.y >= b.lo.y - reach && a.lo.z <= b.hi.z + reach && a.hi.z >= b.lo.z - reach;
}

// Cell coordinates are computed in single precision with the same rounded operations for the vertices in the
// grid and for the lookup ranges. Rounding is monotonic, so a vertex b with a - r < b < a + r (exactly, per axis)
// has a cell coordinate between those of fl(a - r) and fl(a + r); every pair that passes lies within r per axis.
// Coordinates beyond the grid clamp to its border cells, which keeps that order.
inline int axisCell(float p, float lo, float inv, int n) {
    const float v = (p - lo) * inv;
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(n - 1)) return n - 1;
    return static_cast<int>(v);
}

}  // namespace

void groupBoxes(const kb::Vector3* positions, std::size_t count, const std::uint32_t* groupOf, Box* boxes,
                std::size_t groups) {
    for (std::size_t g = 0; g < groups; ++g) boxes[g] = Box{};
    for (std::size_t i = 0; i < count; ++i)
        if (positions[i].isFinite()) boxes[groupOf ? groupOf[i] : 0].add(positions[i]);
}

void SeamWelder::bruteForce(SeamSide a, SeamSide b, float weldingDistance, bool weld, bool smooth) {
    const float threshold = weldingDistance * weldingDistance;
    for (std::size_t ia = 0; ia < a.count; ++ia)
        for (std::size_t ib = 0; ib < b.count; ++ib)
            if ((a.positions[ia] - b.positions[ib]).sqrMagnitude() < threshold) applyPair(a, b, ia, ib, weld, smooth);
}

void SeamWelder::weldAndSmooth(SeamSide a, SeamSide b, float weldingDistance, bool weld, bool smooth) {
    const float threshold = weldingDistance * weldingDistance;
    // Squared distances are never negative: a zero (or NaN) threshold lets no pair through.
    if (!(threshold > 0.0f) || a.count == 0 || b.count == 0 || (!weld && !smooth)) return;
    // A pair passes only when each coordinate differs by less than sqrt(threshold), up to the rounding of the
    // squares (a factor of at most 1.23, reached only by subnormal thresholds).
    const float reach = std::sqrt(threshold) * 1.25f;
    if (!std::isfinite(reach) || a.count * b.count <= kBruteForcePairs) {
        bruteForce(a, b, weldingDistance, weld, smooth);
        return;
    }
    const bool same = a.positions == b.positions;  // one copy welded to itself (a loop of one copy)
    auto ownGroups = [](SeamSide& s, std::vector<Box>& own) {
        if (s.groupBoxes && s.groups <= kMaxGroups) return;
        own.assign(1, Box{});
        groupBoxes(s.positions, s.count, nullptr, own.data(), 1);
        s.groupOf = nullptr;
        s.groupBoxes = own.data();
        s.groups = 1;
    };
    ownGroups(a, ownBoxesA_);
    if (same)
        b = a;
    else
        ownGroups(b, ownBoxesB_);
    wholeA_ = Box{};
    for (std::size_t g = 0; g < a.groups; ++g) wholeA_.add(a.groupBoxes[g]);
    if (!same && pairSeam(a, b, reach, threshold, weld, smooth)) return;
    movedB_.clear();
    if (!build(b, reach)) return;
    markNearGroups(a, reach);

    for (std::size_t ia = 0; ia < a.count; ++ia) {
        if (!nearA_[a.groupOf ? a.groupOf[ia] : 0]) continue;
        const kb::Vector3 pa = a.positions[ia];
        // Away from every vertex in the grid nothing can pass (this also skips positions that are not finite).
        if (!near(region_, pa, reach)) continue;
        // Whether a pair passes does not depend on the other pairs of the same vertex of A; the passing ones are
        // then applied in B's order.
        passed_.clear();
        lookUp(b, pa, reach, threshold);
        if (passed_.empty()) continue;
        if (passed_.size() > 1) std::sort(passed_.begin(), passed_.end());
        for (std::uint32_t ib : passed_) {
            const kb::Vector3 before = b.positions[ib];
            applyPair(a, b, ia, ib, weld, smooth);
            if (weld && !(b.positions[ib] == before)) {
                recordMove(b, ib, before);
                moved(b, ib, reach, a);
            }
        }
    }
    finishSeam(b);
}

void SeamWelder::lookUp(const SeamSide& b, const kb::Vector3& pa, float reach, float threshold) {
    const int x0 = axisCell(pa.x - reach, lo_.x, inv_.x, n_[0]), x1 = axisCell(pa.x + reach, lo_.x, inv_.x, n_[0]);
    const int y0 = axisCell(pa.y - reach, lo_.y, inv_.y, n_[1]), y1 = axisCell(pa.y + reach, lo_.y, inv_.y, n_[1]);
    const int z0 = axisCell(pa.z - reach, lo_.z, inv_.z, n_[2]), z1 = axisCell(pa.z + reach, lo_.z, inv_.z, n_[2]);
#if defined(__SSE2__)
    const __m128 ax = _mm_set1_ps(pa.x), ay = _mm_set1_ps(pa.y), az = _mm_set1_ps(pa.z);
    const __m128 limit = _mm_set1_ps(threshold);
#endif
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y) {
            // The cells x0 .. x1 of a row lie side by side.
            const std::size_t row =
                (static_cast<std::size_t>(z) * static_cast<std::size_t>(n_[1]) + static_cast<std::size_t>(y)) *
                static_cast<std::size_t>(n_[0]);
            const std::uint32_t s = start_[row + static_cast<std::size_t>(x0)];
            const std::uint32_t e = start_[row + static_cast<std::size_t>(x1) + 1];
#if defined(__SSE2__)
            for (std::uint32_t i = s; i < e; i += 4) {
                // The same operations as (pa - b).sqrMagnitude(): (dx * dx + dy * dy) + dz * dz.
                const __m128 dx = _mm_sub_ps(ax, _mm_loadu_ps(&px_[i]));
                const __m128 dy = _mm_sub_ps(ay, _mm_loadu_ps(&py_[i]));
                const __m128 dz = _mm_sub_ps(az, _mm_loadu_ps(&pz_[i]));
                const __m128 sq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
                int mask = _mm_movemask_ps(_mm_cmplt_ps(sq, limit));
                if (e - i < 4) mask &= (1 << (e - i)) - 1;
                while (mask) {
                    const int j = __builtin_ctz(static_cast<unsigned>(mask));
                    passed_.push_back(vertexAt_[i + static_cast<std::uint32_t>(j)]);
                    mask &= mask - 1;
                }
            }
#else
            for (std::uint32_t i = s; i < e; ++i) {
                const kb::Vector3 d{pa.x - px_[i], pa.y - py_[i], pa.z - pz_[i]};
                if (d.sqrMagnitude() < threshold) passed_.push_back(vertexAt_[i]);
            }
#endif
        }
    for (std::uint32_t v : outside_)
        if ((pa - b.positions[v]).sqrMagnitude() < threshold) passed_.push_back(v);
}

void SeamWelder::moved(const SeamSide& b, std::uint32_t v, float reach, const SeamSide& a) {
    const kb::Vector3& p = b.positions[v];
    b.groupBoxes[b.groupOf ? b.groupOf[v] : 0].add(p);
    if (!region_.contains(p)) {
        region_.add(p);
        markNearGroups(a, reach);
    }
    const std::int32_t place = placeOf_[v];
    if (place < 0) return;  // already on the list of moved vertices, which is tested where they are
    const std::int32_t cell = static_cast<std::int32_t>(
        (static_cast<std::size_t>(axisCell(p.z, lo_.z, inv_.z, n_[2])) * static_cast<std::size_t>(n_[1]) +
         static_cast<std::size_t>(axisCell(p.y, lo_.y, inv_.y, n_[1]))) *
            static_cast<std::size_t>(n_[0]) +
        static_cast<std::size_t>(axisCell(p.x, lo_.x, inv_.x, n_[0])));
    const auto at = static_cast<std::size_t>(place);
    if (cell == cellOf_[v]) {
        px_[at] = p.x;
        py_[at] = p.y;
        pz_[at] = p.z;
        return;
    }
    // Another cell: its old place never passes again, and the vertex is tested from the list.
    px_[at] = py_[at] = pz_[at] = std::numeric_limits<float>::quiet_NaN();
    placeOf_[v] = -1;
    outside_.push_back(v);
}

void SeamWelder::markNearGroups(const SeamSide& a, float reach) {
    nearA_.assign(a.groups, 0);
    for (std::size_t g = 0; g < a.groups; ++g) nearA_[g] = near(a.groupBoxes[g], region_, reach) ? 1 : 0;
}

bool SeamWelder::build(const SeamSide& b, float reach) {
    outside_.clear();
    // The groups of B that come within reach of A.
    inGrid_.assign(b.groups, 0);
    region_ = Box{};
    for (std::size_t g = 0; g < b.groups; ++g)
        if (near(b.groupBoxes[g], wholeA_, reach)) {
            inGrid_[g] = 1;
            region_.add(b.groupBoxes[g]);
        }
    if (region_.empty) return false;
    inserted_.clear();
    for (std::size_t i = 0; i < b.count; ++i)
        if (inGrid_[b.groupOf ? b.groupOf[i] : 0] && b.positions[i].isFinite())
            inserted_.push_back(static_cast<std::uint32_t>(i));

    // Cubic cells of at least twice the reach (so a lookup spans at most two per axis), as fine as the budget
    // allows: the longest cell edge is halved while the budget lasts.
    const double budget = std::max(16.0, kCellsPerVertex * static_cast<double>(inserted_.size()));
    const double extent[3] = {static_cast<double>(region_.hi.x) - region_.lo.x,
                              static_cast<double>(region_.hi.y) - region_.lo.y,
                              static_cast<double>(region_.hi.z) - region_.lo.z};
    double edge[3];
    for (int k = 0; k < 3; ++k) edge[k] = std::max(extent[k], 2.0 * reach);
    double cells = 1.0;
    for (;;) {
        int k = 0;
        for (int j = 1; j < 3; ++j)
            if (edge[j] > edge[k]) k = j;
        if (edge[k] * 0.5 < 2.0 * reach || cells * 2.0 > budget) break;
        edge[k] *= 0.5;
        cells *= 2.0;
    }
    std::size_t total = 1;
    for (int k = 0; k < 3; ++k) {
        n_[k] = static_cast<int>(std::floor(extent[k] / edge[k])) + 1;
        total *= static_cast<std::size_t>(n_[k]);
    }
    lo_ = region_.lo;
    inv_ = {static_cast<float>(1.0 / edge[0]), static_cast<float>(1.0 / edge[1]), static_cast<float>(1.0 / edge[2])};

    // Counting sort of the inserted vertices by cell, stable, so each cell lists its vertices in B's order.
    start_.assign(total + 1, 0);
    cellOf_.resize(b.count);
    placeOf_.assign(b.count, -1);
    for (std::uint32_t v : inserted_) {
        const kb::Vector3& p = b.positions[v];
        const std::int32_t cell = static_cast<std::int32_t>(
            (static_cast<std::size_t>(axisCell(p.z, lo_.z, inv_.z, n_[2])) * static_cast<std::size_t>(n_[1]) +
             static_cast<std::size_t>(axisCell(p.y, lo_.y, inv_.y, n_[1]))) *
                static_cast<std::size_t>(n_[0]) +
            static_cast<std::size_t>(axisCell(p.x, lo_.x, inv_.x, n_[0])));
        cellOf_[v] = cell;
        ++start_[static_cast<std::size_t>(cell) + 1];
    }
    for (std::size_t c = 0; c < total; ++c) start_[c + 1] += start_[c];
    const std::size_t n = inserted_.size();
    // Four more places, never passing, so that lookups may read four at a time past a cell's end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    px_.assign(n + 4, nan);
    py_.assign(n + 4, nan);
    pz_.assign(n + 4, nan);
    vertexAt_.resize(n + 4);
    fill_.assign(start_.begin(), start_.end() - 1);
    for (std::uint32_t v : inserted_) {
        const std::uint32_t at = fill_[static_cast<std::size_t>(cellOf_[v])]++;
        const kb::Vector3& p = b.positions[v];
        px_[at] = p.x;
        py_[at] = p.y;
        pz_[at] = p.z;
        vertexAt_[at] = v;
        placeOf_[v] = static_cast<std::int32_t>(at);
    }
    return true;
}

}  // namespace curvewright::detail
