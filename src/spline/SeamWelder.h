#pragma once
// Welding and normal smoothing across the seam between two lofted copies (internal to the toolkit).
//
// The rule compares every vertex a of copy A (in order) with every vertex b of copy B (in order) and, when their
// current positions are closer than the welding distance, snaps b onto a and/or averages their normals. Since a
// weld moves b, later comparisons see the moved position, so the order of the pairs matters. The welder visits
// exactly the pairs that pass, in that same order, with positions as they stand at each step, through a spatial
// hash of B:
// - the vertices of a copy come in groups (its rings) with boxes around their current positions; only the groups
//   of B whose boxes come within reach of A can hold a partner, and only they go into the hash;
// - the hash is a uniform grid whose cells hold their vertices' positions side by side, so a lookup tests a
//   cell's vertices four at a time; only vertices of A whose group comes within reach of the hash look up;
// - a moved vertex of B has its position updated in its cell, or leaves the grid for a short list that every
//   lookup also tests when it moved to another cell, and grows its group's box.
#include <cstddef>
#include <cstdint>
#include <memory>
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
    bool contains(const kb::Vector3& p) const {
        return !empty && p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

struct LoftFrame;

// How a copy was lofted, for the pairing of seam vertices in the segment's own space (see SeamPairing.cpp).
struct LoftedSource {
    int id = -1;                // distinct per source mesh within a rebuild
    const float* ox = nullptr;  // offsets (Mul(across, SegmentScale)) per vertex
    const float* oy = nullptr;
    const float* oz = nullptr;
    std::size_t count = 0;
    const std::uint32_t* slotOf = nullptr;  // frame per vertex
    std::size_t slots = 0;
    const double* slotReach = nullptr;  // per frame: largest |offset| of its vertices
    const double* slotLo = nullptr;     // per frame: box of its vertices' offsets (x, y, z each)
    const double* slotHi = nullptr;
};

struct LoftedCopy {
    const LoftedSource* source = nullptr;
    const LoftFrame* frames = nullptr;  // per slot of the source
    double* displacement = nullptr;     // per slot: how far welds have moved a vertex from where it was lofted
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
    // Optional: how the copy was lofted (its groups are then the slots of its source).
    LoftedCopy* lofted = nullptr;
};

// One passing pair: b snaps onto a and/or their normals (when they face the same way) become their average.
inline void applyPair(const SeamSide& a, const SeamSide& b, std::size_t ia, std::size_t ib, bool weld, bool smooth) {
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

// Boxes of the finite positions per group.
KB_SPLINE_INTERNAL void groupBoxes(const kb::Vector3* positions, std::size_t count, const std::uint32_t* groupOf,
                                   Box* boxes, std::size_t groups);

class SeamWelder {
public:
    KB_SPLINE_INTERNAL void weldAndSmooth(SeamSide a, SeamSide b, float weldingDistance, bool weld, bool smooth);
    // Forgets the pairings of sources other than these (sources made anew get new ids).
    KB_SPLINE_INTERNAL void keepTablesOf(const std::vector<int>& sourceIds);

    // The all-pairs comparison; also used where a grid would not pay off.
    KB_SPLINE_INTERNAL static void bruteForce(SeamSide a, SeamSide b, float weldingDistance, bool weld, bool smooth);

private:
    struct Pair {
        std::uint32_t a, b;    // vertex of the first and of the second source
        float distance;        // between their offsets (rounded down)
        std::uint32_t bucket;  // slotA * slotsB + slotB
    };
    // Offset pairs closer than `limit`, by slot pair, each sorted by (a, b); for a source with itself also all
    // of them by their first vertex.
    struct PairTable {
        int sourceA = -1, sourceB = -1;
        double limit = 0.0;
        std::size_t slotsB = 0;
        std::vector<std::vector<Pair>> buckets;
        std::vector<Pair> all;             // sorted by (a, b)
        std::vector<std::uint32_t> start;  // per vertex of the first source, into `all`; one more at the end
    };
    KB_SPLINE_INTERNAL void applyPaired(const SeamSide& a, const SeamSide& b, std::uint32_t ia, std::uint32_t ib,
                                        bool weld, bool smooth, const PairTable* self);
    KB_SPLINE_INTERNAL bool pairSeam(const SeamSide& a, const SeamSide& b, float reach, float threshold, bool weld,
                                     bool smooth);
    // The slot pairs (of A with B, and of A with itself) whose vertices may pass, with their offset limits;
    // false when a frame pair needs more than `limit` (the seam then takes the grid).
    KB_SPLINE_INTERNAL bool boundSlotPairs(const SeamSide& a, const SeamSide& b, float reach, double limit, bool weld,
                                           bool& any);
    KB_SPLINE_INTERNAL void candidatePairs(const PairTable& table, const Pair*& cur, const Pair*& curEnd);
    // Tests the candidate pairs in order with the positions as they stand, welding and smoothing those that pass.
    KB_SPLINE_INTERNAL void passCandidates(const SeamSide& a, const SeamSide& b, float threshold, bool weld,
                                           bool smooth, const PairTable& table, const PairTable* self);
    KB_SPLINE_INTERNAL const PairTable& pairsFor(const LoftedSource& sa, const LoftedSource& sb, double limit,
                                                 bool self, const PairTable* keep);
    KB_SPLINE_INTERNAL PairTable& newTable(const LoftedSource& sa, const LoftedSource& sb, double limit, bool self,
                                           const PairTable* keep);
    KB_SPLINE_INTERNAL void recordMove(const SeamSide& b, std::uint32_t v, const kb::Vector3& before);
    KB_SPLINE_INTERNAL void finishSeam(const SeamSide& b);

    KB_SPLINE_INTERNAL bool build(const SeamSide& b, float reach);  // false: no group of B within reach of A
    KB_SPLINE_INTERNAL void markNearGroups(const SeamSide& a, float reach);
    KB_SPLINE_INTERNAL void lookUp(const SeamSide& b, const kb::Vector3& pa, float reach, float threshold);
    KB_SPLINE_INTERNAL void moved(const SeamSide& b, std::uint32_t v, float reach, const SeamSide& a);

    Box region_;            // around every current position of the vertices in the grid
    kb::Vector3 lo_, inv_;  // grid origin and cells per unit, per axis
    int n_[3] = {1, 1, 1};
    std::vector<std::uint32_t> start_;  // per cell, into the arrays below; one more entry at the end
    std::vector<std::uint32_t> fill_;
    std::vector<float> px_, py_, pz_;      // positions by cell (padded so lookups may read four at a time)
    std::vector<std::uint32_t> vertexAt_;  // vertex of B at each place
    std::vector<std::int32_t> placeOf_;    // place of each vertex of B, -1 when not in a cell
    std::vector<std::int32_t> cellOf_;     // cell of each vertex of B
    std::vector<std::uint32_t> outside_;   // moved out of their cells
    std::vector<std::uint32_t> inserted_;
    std::vector<std::uint8_t> inGrid_;  // per group of B
    std::vector<std::uint8_t> nearA_;   // per group of A: within reach of the grid's box
    std::vector<std::uint32_t> passed_;
    Box wholeA_;
    std::vector<Box> ownBoxesA_, ownBoxesB_;

    // Pairing in the segment's space.
    std::vector<std::unique_ptr<PairTable>> tables_;
    std::vector<std::uint8_t> nearPairs_;  // per slot pair of A and B
    std::vector<double> limits_;           // per slot pair: offset distance below which a pair may pass
    std::vector<std::uint8_t> nearSelf_;   // per slot pair of A with itself (vertices moved onto A)
    std::vector<double> selfLimits_;
    std::vector<Pair> stream_;
    std::vector<std::int32_t> registeredHead_;  // per vertex of A: vertices of B moved onto a neighbour
    std::vector<std::int32_t> registeredNext_;
    std::vector<std::uint32_t> registeredB_;
    std::vector<std::uint32_t> registeredAt_;  // vertices of A with registrations, to clear
    // Vertices of B moved during the seam, with where they were lofted (for the displacements).
    std::vector<std::uint8_t> movedFlag_;
    std::vector<std::pair<std::uint32_t, kb::Vector3>> movedB_;
    std::vector<double> seamMoves_;
};

}  // namespace curvewright::detail
