#include "spline/SeamWelder.h"

#include <algorithm>
#include <cmath>

namespace curvewright::detail {
namespace {

// Below this many pairs the plain comparison is cheaper than building a grid.
constexpr std::size_t kBruteForcePairs = 2048;
// Cells per vertex in the grid at most: fine cells keep the candidates per lookup few. Only the cells in use
// are cleared afterwards, so a sparse grid costs nothing to reset.
constexpr double kCellsPerVertex = 16.0;

inline bool finite(const kb::Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline void applyPair(SeamSide& a, SeamSide& b, std::size_t ia, std::size_t ib, bool weld, bool smooth) {
    if (weld) b.positions[ib] = a.positions[ia];
    if (smooth && a.normals && b.normals) {
        kb::Vector3& na = a.normals[ia];
        kb::Vector3& nb = b.normals[ib];
        if (kb::Vector3::dot(na, nb) > 0.0f) {
            const kb::Vector3 s = kb::Vector3::slerp(na, nb, 0.5f);
            na = s;
            nb = s;
        }
    }
}

// Whether p lies within reach of the box, per axis. Not strict: fl(lo - reach) may round onto a coordinate that
// lies just within reach, and only pairs closer than reach per axis can pass.
inline bool near(const Box& box, const kb::Vector3& p, float reach) {
    return p.x >= box.lo.x - reach && p.x <= box.hi.x + reach && p.y >= box.lo.y - reach &&
           p.y <= box.hi.y + reach && p.z >= box.lo.z - reach && p.z <= box.hi.z + reach;
}

inline bool near(const Box& a, const Box& b, float reach) {
    return !a.empty && !b.empty && a.lo.x <= b.hi.x + reach && a.hi.x >= b.lo.x - reach &&
           a.lo.y <= b.hi.y + reach && a.hi.y >= b.lo.y - reach && a.lo.z <= b.hi.z + reach &&
           a.hi.z >= b.lo.z - reach;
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
        if (finite(positions[i])) boxes[groupOf ? groupOf[i] : 0].add(positions[i]);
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
        if (s.groupBoxes) return;
        own.assign(1, Box{});
        groupBoxes(s.positions, s.count, nullptr, own.data(), 1);
        s.groupOf = nullptr;
        s.groupBoxes = own.data();
        s.groups = 1;
    };
    ownGroups(a, ownBoxesA_);
    if (same) b = a;
    else ownGroups(b, ownBoxesB_);
    wholeA_ = Box{};
    for (std::size_t g = 0; g < a.groups; ++g) wholeA_.add(a.groupBoxes[g]);
    if (!build(b, reach)) return;

    for (std::size_t ia = 0; ia < a.count; ++ia) {
        const kb::Vector3 pa = a.positions[ia];
        // Away from every vertex in the grid nothing can pass (this also skips positions that are not finite).
        if (!near(region_, pa, reach)) continue;
        const int x0 = axisCell(pa.x - reach, lo_.x, inv_.x, n_[0]), x1 = axisCell(pa.x + reach, lo_.x, inv_.x, n_[0]);
        const int y0 = axisCell(pa.y - reach, lo_.y, inv_.y, n_[1]), y1 = axisCell(pa.y + reach, lo_.y, inv_.y, n_[1]);
        const int z0 = axisCell(pa.z - reach, lo_.z, inv_.z, n_[2]), z1 = axisCell(pa.z + reach, lo_.z, inv_.z, n_[2]);
        // Whether a pair passes does not depend on the other pairs of the same vertex of A; the passing ones are
        // then applied in B's order.
        passed_.clear();
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    for (std::int32_t v = head_[(static_cast<std::size_t>(z) * n_[1] + y) * n_[0] + x]; v >= 0;
                         v = next_[static_cast<std::size_t>(v)])
                        if ((pa - b.positions[v]).sqrMagnitude() < threshold)
                            passed_.push_back(static_cast<std::uint32_t>(v));
        if (passed_.empty()) continue;
        if (passed_.size() > 1) std::sort(passed_.begin(), passed_.end());
        for (std::uint32_t ib : passed_) {
            const kb::Vector3 before = b.positions[ib];
            applyPair(a, b, ia, ib, weld, smooth);
            const kb::Vector3& p = b.positions[ib];
            if (!weld || p == before) continue;
            // Follow the moved vertex: its group's box, the grid's box and its cell.
            b.groupBoxes[b.groupOf ? b.groupOf[ib] : 0].add(p);
            region_.add(p);
            const std::int32_t cell = static_cast<std::int32_t>(
                (static_cast<std::size_t>(axisCell(p.z, lo_.z, inv_.z, n_[2])) * n_[1] +
                 axisCell(p.y, lo_.y, inv_.y, n_[1])) * n_[0] + axisCell(p.x, lo_.x, inv_.x, n_[0]));
            const std::int32_t old = cellOf_[ib];
            if (cell == old) continue;
            // Out of its old list, into the new one in B's order.
            const std::int32_t nx = next_[ib], pv = prev_[ib];
            if (pv >= 0) next_[static_cast<std::size_t>(pv)] = nx;
            else head_[static_cast<std::size_t>(old)] = nx;
            if (nx >= 0) prev_[static_cast<std::size_t>(nx)] = pv;
            std::int32_t previous = -1, after = head_[static_cast<std::size_t>(cell)];
            while (after >= 0 && after < static_cast<std::int32_t>(ib)) {
                previous = after;
                after = next_[static_cast<std::size_t>(after)];
            }
            if (head_[static_cast<std::size_t>(cell)] < 0) used_.push_back(cell);
            prev_[ib] = previous;
            next_[ib] = after;
            if (previous >= 0) next_[static_cast<std::size_t>(previous)] = static_cast<std::int32_t>(ib);
            else head_[static_cast<std::size_t>(cell)] = static_cast<std::int32_t>(ib);
            if (after >= 0) prev_[static_cast<std::size_t>(after)] = static_cast<std::int32_t>(ib);
            cellOf_[ib] = cell;
        }
    }
}

void SeamWelder::clearGrid() {
    for (std::int32_t c : used_) head_[static_cast<std::size_t>(c)] = -1;
    used_.clear();
}

bool SeamWelder::build(const SeamSide& b, float reach) {
    clearGrid();
    // The groups of B that come within reach of A.
    inGrid_.assign(b.groups, 0);
    region_ = Box{};
    for (std::size_t g = 0; g < b.groups; ++g)
        if (near(b.groupBoxes[g], wholeA_, reach)) {
            inGrid_[g] = 1;
            region_.add(b.groupBoxes[g]);
        }
    if (region_.empty) return false;

    std::size_t inserted = 0;
    for (std::size_t i = 0; i < b.count; ++i) inserted += inGrid_[b.groupOf ? b.groupOf[i] : 0];
    // Cubic cells of at least twice the reach (so a lookup spans at most two per axis), as fine as the budget
    // allows: the longest cell edge is halved while the budget lasts.
    const double budget = std::max(64.0, kCellsPerVertex * static_cast<double>(inserted));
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
    if (head_.size() < total) head_.resize(total, -1);
    next_.assign(b.count, -1);
    prev_.assign(b.count, -1);
    cellOf_.assign(b.count, -1);
    // Backwards and to the front of each list, so that every cell lists its vertices in B's order.
    for (std::size_t i = b.count; i-- > 0;) {
        const kb::Vector3& p = b.positions[i];
        if (!inGrid_[b.groupOf ? b.groupOf[i] : 0] || !finite(p)) continue;
        const std::int32_t cell = static_cast<std::int32_t>(
            (static_cast<std::size_t>(axisCell(p.z, lo_.z, inv_.z, n_[2])) * n_[1] +
             axisCell(p.y, lo_.y, inv_.y, n_[1])) * n_[0] + axisCell(p.x, lo_.x, inv_.x, n_[0]));
        const std::int32_t first = head_[static_cast<std::size_t>(cell)];
        if (first < 0) used_.push_back(cell);
        else prev_[static_cast<std::size_t>(first)] = static_cast<std::int32_t>(i);
        next_[i] = first;
        head_[static_cast<std::size_t>(cell)] = static_cast<std::int32_t>(i);
        cellOf_[i] = cell;
    }
    return true;
}

}  // namespace curvewright::detail
