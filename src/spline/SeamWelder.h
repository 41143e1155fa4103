#pragma once
// Welding and normal smoothing across the seam between two lofted copies (internal to the toolkit).
//
// The rule compares every vertex a of copy A (in order) with every vertex b of copy B (in order) and, when their
// current positions are closer than the welding distance, snaps b onto a and/or averages their normals. Since a
// weld moves b, later comparisons see the moved position, so the order of the pairs matters. The welder visits
// exactly the pairs that pass, in that same order, with positions as they stand at each step:
// - the vertices of a copy come in groups (its rings) with boxes around their current positions; only the groups
//   of B whose boxes come within reach of A can hold a partner, and only they go into a grid;
// - each vertex of A that lies within reach of those groups looks up the grid cells around it;
// - a moved vertex of B moves in the grid and grows its group's box, so later lookups see it where it is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

// Internal to the library: calls need not go through its symbol table, so they can be inlined.
#define KB_SPLINE_INTERNAL __attribute__((visibility("hidden")))

namespace curvewright::detail {

struct Box {
    kb::Vector3 lo, hi;
    bool empty = true;
    void add(const kb::Vector3& p) {
        if (empty) {
            lo = hi = p;
            empty = false;
            return;
        }
        lo = {p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
        hi = {p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
    }
    void add(const Box& b) {
        if (b.empty) return;
        add(b.lo);
        add(b.hi);
    }
};

struct SeamSide {
    kb::Vector3* positions = nullptr;
    kb::Vector3* normals = nullptr;  // may be null when there are no normals to smooth
    std::size_t count = 0;
    // Optional grouping: the group of each vertex and a box per group around the group's finite positions
    // (kept current by the welder for side B). Without it, the welder treats the copy as one group.
    const std::uint32_t* groupOf = nullptr;
    Box* groupBoxes = nullptr;
    std::size_t groups = 0;
};

// Boxes of the finite positions per group.
KB_SPLINE_INTERNAL void groupBoxes(const kb::Vector3* positions, std::size_t count, const std::uint32_t* groupOf,
                                   Box* boxes, std::size_t groups);

class SeamWelder {
public:
    KB_SPLINE_INTERNAL void weldAndSmooth(SeamSide a, SeamSide b, float weldingDistance, bool weld, bool smooth);

    // The all-pairs comparison; also used where a grid would not pay off.
    KB_SPLINE_INTERNAL static void bruteForce(SeamSide a, SeamSide b, float weldingDistance, bool weld, bool smooth);

private:
    KB_SPLINE_INTERNAL bool build(const SeamSide& b, float reach);  // false: no group of B within reach of A
    KB_SPLINE_INTERNAL void clearGrid();

    Box region_;                 // around every current position of the vertices in the grid
    kb::Vector3 lo_, inv_;       // grid origin and cells per unit, per axis
    int n_[3] = {1, 1, 1};
    std::vector<std::int32_t> head_;      // first vertex per cell, -1 for none
    std::vector<std::int32_t> used_;      // cells with vertices, cleared at the next build
    std::vector<std::int32_t> next_, prev_, cellOf_;  // per vertex of B; cellOf_ -1: not in the grid
    std::vector<std::uint8_t> inGrid_;    // per group of B
    std::vector<std::uint32_t> passed_;
    Box wholeA_;
    std::vector<Box> ownBoxesA_, ownBoxesB_;
};

}  // namespace curvewright::detail
