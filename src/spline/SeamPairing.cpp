// Pairing of seam vertices in the segment's own space.
//
// Two copies of a segment are the same offsets o (the source's vertices across the loft axis, scaled) placed by
// the frames of their rings: position = T + L(o), with T = base + bez and L = (Q * R) applied as Quaternion's
// operator* does. For a vertex of A in slot s and one of B in slot t:
//
//   |P_A - P_B| >= sigma * |o_A - o_B| - |T_A - T_B| - ||L_A - L_B|| * |o_B| - e_A - e_B - d_A - d_B
//
// where sigma bounds L from below, e bounds the rounding of the computed positions and d how far earlier welds
// moved vertices of the slot. A pair can pass only when |P_A - P_B| < reach, so only offset pairs closer than
//
//   limit = (reach + |T_A - T_B| + ||L_A - L_B|| * max|o_B| + e_A + e_B + d_A + d_B) / sigma
//
// can pass. Those offset pairs are the same for every seam of a rebuild: they come from one spatial hash of the
// offsets per pair of sources. Each seam tests them exactly, in order, with the positions as they stand, and
// where a bound would not hold (frames too far apart for the precomputed limit, quaternions far from unit
// length, groups too many) it falls back to the grid of world positions. A vertex of B moved onto a vertex a of
// A may then pass with any later vertex of A near a; those come from the offset pairs of A with itself.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "spline/LoftKernel.h"
#include "spline/SeamWelder.h"

namespace curvewright::detail {
namespace {

constexpr std::size_t kMaxSlots = 32;
// Offset pairs are hashed up to this many reaches apart; seams whose frames need more fall back to the grid.
constexpr double kLimitPerReach = 2.0;
// ||L_q1 - L_q2|| <= 6.4 |q1 - q2| for quaternions of length at most 1.01 (L is quadratic in q); with margin.
constexpr double kRotationLipschitz = 8.0;
// Rounding of a computed position: a few ulps of the rotated offset and of the translation, with margin.
constexpr double kRotationRounding = 1e-4;
constexpr double kTranslationRounding = 1e-6;
// Length of L's images: L_q = |q|^2 M(q/|q|) + (1 - |q|^2) I, so sigma >= 1 - 2 | |q|^2 - 1 | per factor.
constexpr double kUnitTolerance = 1e-4;
constexpr double kSigma = 0.999;

inline double length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

inline double quaternionNorm2(const kb::Quaternion& q) {
    return static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z +
           static_cast<double>(q.w) * q.w;
}

// |q1 - q2| or |q1 + q2|, whichever is smaller (q and -q rotate alike).
inline double quaternionGap(const kb::Quaternion& a, const kb::Quaternion& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y,
                 dz = static_cast<double>(a.z) - b.z, dw = static_cast<double>(a.w) - b.w;
    const double sx = static_cast<double>(a.x) + b.x, sy = static_cast<double>(a.y) + b.y,
                 sz = static_cast<double>(a.z) + b.z, sw = static_cast<double>(a.w) + b.w;
    return std::sqrt(std::min(dx * dx + dy * dy + dz * dz + dw * dw, sx * sx + sy * sy + sz * sz + sw * sw));
}

inline bool near(const Box& a, const Box& b, float reach) {
    return !a.empty && !b.empty && a.lo.x <= b.hi.x + reach && a.hi.x >= b.lo.x - reach && a.lo.y <= b.hi.y + reach &&
           a.hi.y >= b.lo.y - reach && a.lo.z <= b.hi.z + reach && a.hi.z >= b.lo.z - reach;
}

// The offset distance below which a vertex of slot s (frame fa, side a) and one of slot t (frame fb, side b) may
// come closer than reach; infinity when no bound holds.
double pairLimit(const LoftFrame& fa, const LoftFrame& fb, double reachB, double reachA, double dispA, double dispB,
                 float reach) {
    for (const kb::Quaternion* q : {&fa.Q, &fa.R, &fb.Q, &fb.R})
        if (!(std::fabs(quaternionNorm2(*q) - 1.0) < kUnitTolerance)) return HUGE_VAL;
    const double tax = static_cast<double>(fa.base.x) + fa.bez.x, tay = static_cast<double>(fa.base.y) + fa.bez.y,
                 taz = static_cast<double>(fa.base.z) + fa.bez.z;
    const double tbx = static_cast<double>(fb.base.x) + fb.bez.x, tby = static_cast<double>(fb.base.y) + fb.bez.y,
                 tbz = static_cast<double>(fb.base.z) + fb.bez.z;
    const double translation = length(tax - tbx, tay - tby, taz - tbz);
    const double rotation = kRotationLipschitz * 1.01 * (quaternionGap(fa.Q, fb.Q) + quaternionGap(fa.R, fb.R));
    const double roundA = kRotationRounding * reachA + kTranslationRounding * (length(fa.base.x, fa.base.y, fa.base.z) +
                                                                               length(fa.bez.x, fa.bez.y, fa.bez.z));
    const double roundB = kRotationRounding * reachB + kTranslationRounding * (length(fb.base.x, fb.base.y, fb.base.z) +
                                                                               length(fb.bez.x, fb.bez.y, fb.bez.z));
    const double limit =
        (reach + translation + rotation * reachB + roundA + roundB + dispA + dispB) / kSigma * (1.0 + 1e-9) + 1e-30;
    return std::isfinite(limit) ? limit : HUGE_VAL;
}

// Where a slot's vertices can be: the box of its offsets placed by the frame (an oriented box), grown by what
// rounding, the frame's deviation from a pure rotation and earlier welds may add.
struct PlacedBox {
    double c[3], axis[3][3], h[3], margin;
};

PlacedBox placedBox(const LoftFrame& f, const LoftedSource& s, std::size_t slot, double displacement) {
    PlacedBox b;
    const kb::Quaternion& q = f.QR;
    const double n = std::sqrt(quaternionNorm2(q));
    const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
    const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    double center[3];
    for (int i = 0; i < 3; ++i) {
        center[i] = 0.5 * (s.slotLo[3 * slot + i] + s.slotHi[3 * slot + i]);
        b.h[i] = 0.5 * (s.slotHi[3 * slot + i] - s.slotLo[3 * slot + i]);
    }
    const double t[3] = {static_cast<double>(f.base.x) + f.bez.x, static_cast<double>(f.base.y) + f.bez.y,
                         static_cast<double>(f.base.z) + f.bez.z};
    for (int r = 0; r < 3; ++r) {
        b.c[r] = t[r] + m[r][0] * center[0] + m[r][1] * center[1] + m[r][2] * center[2];
        for (int k = 0; k < 3; ++k) b.axis[k][r] = m[r][k];
    }
    const double reach = s.slotReach[slot];
    b.margin = 1e-3 * reach + kRotationRounding * reach +
               kTranslationRounding * (length(f.base.x, f.base.y, f.base.z) + length(f.bez.x, f.bez.y, f.bez.z)) +
               displacement;
    return b;
}

// Whether the two boxes are farther apart than gap along some axis (the faces and the edge crossings).
bool separated(const PlacedBox& a, const PlacedBox& b, double gap) {
    const double d[3] = {b.c[0] - a.c[0], b.c[1] - a.c[1], b.c[2] - a.c[2]};
    auto apart = [&](const double* u) {
        const double l = length(u[0], u[1], u[2]);
        if (!(l > 1e-9)) return false;
        double ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.h[i] * std::fabs(a.axis[i][0] * u[0] + a.axis[i][1] * u[1] + a.axis[i][2] * u[2]);
            rb += b.h[i] * std::fabs(b.axis[i][0] * u[0] + b.axis[i][1] * u[1] + b.axis[i][2] * u[2]);
        }
        return std::fabs(d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) - ra - rb > (gap + a.margin + b.margin) * l;
    };
    for (int i = 0; i < 3; ++i)
        if (apart(a.axis[i]) || apart(b.axis[i])) return true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double* p = a.axis[i];
            const double* q = b.axis[j];
            const double u[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
            if (apart(u)) return true;
        }
    return false;
}

inline bool passes(const kb::Vector3& a, const kb::Vector3& b, float threshold) {
    return (a - b).sqrMagnitude() < threshold;
}

}  // namespace

void SeamWelder::keepTablesOf(const std::vector<int>& sourceIds) {
    tables_.erase(std::remove_if(tables_.begin(), tables_.end(),
                                 [&](const std::unique_ptr<PairTable>& t) {
                                     const int b = t->sourceB < -1 ? -2 - t->sourceB : t->sourceB;
                                     return std::find(sourceIds.begin(), sourceIds.end(), t->sourceA) ==
                                                sourceIds.end() ||
                                            std::find(sourceIds.begin(), sourceIds.end(), b) == sourceIds.end();
                                 }),
                  tables_.end());
}

namespace {

// B's offsets hashed in cells of the limit; a vertex of A looks at the 27 cells around it.
class OffsetCells {
public:
    explicit OffsetCells(double limit) : limit_(limit) {}
    // False when an offset is not finite or too far out for a cell index: the table then has no bound.
    bool build(const LoftedSource& sb) {
        for (std::size_t i = 0; i < sb.count; ++i) {
            if (!std::isfinite(sb.ox[i]) || !std::isfinite(sb.oy[i]) || !std::isfinite(sb.oz[i]) ||
                tooFar(sb.ox[i], sb.oy[i], sb.oz[i]))
                return false;
            cells_[key(sb.ox[i], sb.oy[i], sb.oz[i], 0, 0, 0)].push_back(static_cast<std::uint32_t>(i));
        }
        return true;
    }
    bool tooFar(double x, double y, double z) const {
        return std::fabs(x) / limit_ > 1e15 || std::fabs(y) / limit_ > 1e15 || std::fabs(z) / limit_ > 1e15;
    }
    // The vertices of B in the cells around (x, y, z), ascending, each once.
    void around(double x, double y, double z, std::vector<std::uint32_t>& found) const {
        found.clear();
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    auto it = cells_.find(key(x, y, z, dx, dy, dz));
                    if (it == cells_.end()) continue;
                    for (std::uint32_t j : it->second) found.push_back(j);
                }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());  // hash collisions of cells
    }

private:
    long long key(double x, double y, double z, int dx, int dy, int dz) const {
        const long long cx = static_cast<long long>(std::floor(x / limit_)) + dx;
        const long long cy = static_cast<long long>(std::floor(y / limit_)) + dy;
        const long long cz = static_cast<long long>(std::floor(z / limit_)) + dz;
        return (cx * 73856093LL) ^ (cy * 19349663LL) ^ (cz * 83492791LL);
    }
    double limit_;
    std::unordered_map<long long, std::vector<std::uint32_t>> cells_;
};

}  // namespace

SeamWelder::PairTable& SeamWelder::newTable(const LoftedSource& sa, const LoftedSource& sb, double limit, bool self,
                                            const PairTable* keep) {
    // A few tables at most (sources times welding distances in use); the oldest goes first, but not the one the
    // caller holds.
    if (tables_.size() >= 16) {
        auto oldest = tables_.begin();
        if (oldest->get() == keep) ++oldest;
        tables_.erase(oldest);
    }
    tables_.push_back(std::make_unique<PairTable>());
    PairTable& t = *tables_.back();
    t.sourceA = sa.id;
    t.sourceB = self ? -2 - sb.id : sb.id;
    t.limit = limit;
    t.slotsB = sb.slots;
    t.buckets.assign(sa.slots * sb.slots, {});
    return t;
}

const SeamWelder::PairTable& SeamWelder::pairsFor(const LoftedSource& sa, const LoftedSource& sb, double limit,
                                                  bool self, const PairTable* keep) {
    for (const auto& t : tables_)
        if (t->sourceA == sa.id && t->sourceB == (self ? -2 - sb.id : sb.id) && (t->limit == limit || t->limit < 0.0))
            return *t;
    PairTable& t = newTable(sa, sb, limit, self, keep);
    OffsetCells cells(limit);
    if (!cells.build(sb)) {
        t.limit = -1.0;  // no bound: every seam of these sources takes the grid
        return t;
    }
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < sa.count; ++i) {
        const double x = sa.ox[i], y = sa.oy[i], z = sa.oz[i];
        // (Such a vertex is nowhere: it never passes.)
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
        if (cells.tooFar(x, y, z)) {
            for (auto& bucket : t.buckets) bucket.clear();
            t.all.clear();
            t.limit = -1.0;
            return t;
        }
        cells.around(x, y, z, found);
        for (std::uint32_t j : found) {
            if (self && j <= i) continue;  // with itself, only the later vertices
            const double d = length(x - sb.ox[j], y - sb.oy[j], z - sb.oz[j]);
            if (!(d < limit)) continue;
            // Kept in single precision, rounded down, so that no pair closer than a limit is left out.
            const float stored = std::nextafter(static_cast<float>(d), -HUGE_VALF);
            const auto bucket = static_cast<std::uint32_t>(sa.slotOf[i] * sb.slots + sb.slotOf[j]);
            const Pair p{static_cast<std::uint32_t>(i), j, stored, bucket};
            t.buckets[bucket].push_back(p);
            if (self) t.all.push_back(p);
        }
    }
    if (self) {
        t.start.assign(sa.count + 1, 0);
        for (const Pair& p : t.all) ++t.start[p.a + 1];
        for (std::size_t i = 0; i < sa.count; ++i) t.start[i + 1] += t.start[i];
    }
    return t;
}

inline void SeamWelder::applyPaired(const SeamSide& a, const SeamSide& b, std::uint32_t ia, std::uint32_t ib, bool weld,
                                    bool smooth, const PairTable* self) {
    const kb::Vector3 before = b.positions[ib];
    applyPair(a, b, ia, ib, weld, smooth);
    if (!weld || b.positions[ib] == before) return;
    recordMove(b, ib, before);
    b.groupBoxes[b.groupOf[ib]].add(b.positions[ib]);
    // Now on a: later vertices of A near a may pass with it.
    for (std::uint32_t e = self->start[ia]; e < self->start[ia + 1]; ++e) {
        const Pair& p = self->all[e];
        if (!nearSelf_[p.bucket] || !(p.distance < selfLimits_[p.bucket])) continue;
        const std::uint32_t later = p.b;
        if (registeredHead_[later] < 0) registeredAt_.push_back(later);
        registeredNext_.push_back(registeredHead_[later]);
        registeredB_.push_back(ib);
        registeredHead_[later] = static_cast<std::int32_t>(registeredB_.size() - 1);
    }
}

bool SeamWelder::boundSlotPairs(const SeamSide& a, const SeamSide& b, float reach, double limit, bool weld, bool& any) {
    const LoftedSource& sa = *a.lofted->source;
    const LoftedSource& sb = *b.lofted->source;
    // Where each slot's vertices can be.
    PlacedBox boxesA[kMaxSlots], boxesB[kMaxSlots];
    for (std::size_t s = 0; s < sa.slots; ++s)
        boxesA[s] = placedBox(a.lofted->frames[s], sa, s, a.lofted->displacement[s]);
    for (std::size_t t = 0; t < sb.slots; ++t)
        boxesB[t] = placedBox(b.lofted->frames[t], sb, t, b.lofted->displacement[t]);
    // The slot pairs that may hold a passing pair, and how close their offsets must be.
    nearPairs_.assign(sa.slots * sb.slots, 0);
    limits_.assign(sa.slots * sb.slots, 0.0);
    any = false;
    for (std::size_t s = 0; s < sa.slots; ++s)
        for (std::size_t t = 0; t < sb.slots; ++t) {
            if (!near(a.groupBoxes[s], b.groupBoxes[t], reach)) continue;
            if (separated(boxesA[s], boxesB[t], reach)) continue;
            const double l = pairLimit(a.lofted->frames[s], b.lofted->frames[t], sb.slotReach[t], sa.slotReach[s],
                                       a.lofted->displacement[s], b.lofted->displacement[t], reach);
            if (!(l < limit)) return false;
            nearPairs_[s * sb.slots + t] = 1;
            limits_[s * sb.slots + t] = l;
            any = true;
        }
    // Vertices of B welded onto A may pass with later vertices of A near them: A with itself.
    nearSelf_.assign(sa.slots * sa.slots, 0);
    selfLimits_.assign(sa.slots * sa.slots, 0.0);
    if (weld)
        for (std::size_t s = 0; s < sa.slots; ++s)
            for (std::size_t t = 0; t < sa.slots; ++t) {
                if (!near(a.groupBoxes[s], a.groupBoxes[t], reach)) continue;
                if (s != t && separated(boxesA[s], boxesA[t], reach)) continue;
                const double l = pairLimit(a.lofted->frames[s], a.lofted->frames[t], sa.slotReach[t], sa.slotReach[s],
                                           a.lofted->displacement[s], a.lofted->displacement[t], reach);
                if (!(l < limit)) return false;
                nearSelf_[s * sa.slots + t] = 1;
                selfLimits_[s * sa.slots + t] = l;
            }
    return true;
}

bool SeamWelder::pairSeam(const SeamSide& a, const SeamSide& b, float reach, float threshold, bool weld, bool smooth) {
    if (!a.lofted || !b.lofted) return false;
    const LoftedSource& sa = *a.lofted->source;
    const LoftedSource& sb = *b.lofted->source;
    if (sa.slots > kMaxSlots || sb.slots > kMaxSlots || a.groupOf != sa.slotOf || b.groupOf != sb.slotOf ||
        a.groups != sa.slots || b.groups != sb.slots || sa.count != a.count || sb.count != b.count)
        return false;
    const double limit = kLimitPerReach * reach;
    bool any = false;
    if (!boundSlotPairs(a, b, reach, limit, weld, any)) return false;
    const PairTable& table = pairsFor(sa, sb, limit, false, nullptr);
    if (table.limit < 0.0) return false;
    const PairTable* self = nullptr;
    if (weld) {
        self = &pairsFor(sa, sa, limit, true, &table);
        if (self->limit < 0.0) return false;
    }
    // From here on the seam is decided on this path.
    movedB_.clear();
    if (any) passCandidates(a, b, threshold, weld, smooth, table, self);
    finishSeam(b);
    return true;
}

void SeamWelder::candidatePairs(const PairTable& table, const Pair*& cur, const Pair*& curEnd) {
    // The candidate pairs in (a, b) order: one bucket as it stands, several merged.
    std::size_t single = 0;
    int buckets = 0;
    for (std::size_t k = 0; k < nearPairs_.size(); ++k)
        if (nearPairs_[k]) {
            ++buckets;
            single = k;
        }
    if (buckets == 1) {
        cur = table.buckets[single].data();
        curEnd = cur + table.buckets[single].size();
        return;
    }
    stream_.clear();
    for (std::size_t k = 0; k < nearPairs_.size(); ++k)
        if (nearPairs_[k]) stream_.insert(stream_.end(), table.buckets[k].begin(), table.buckets[k].end());
    std::sort(stream_.begin(), stream_.end(),
              [](const Pair& x, const Pair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    cur = stream_.data();
    curEnd = cur + stream_.size();
}

void SeamWelder::passCandidates(const SeamSide& a, const SeamSide& b, float threshold, bool weld, bool smooth,
                                const PairTable& table, const PairTable* self) {
    const Pair* cur = nullptr;
    const Pair* curEnd = nullptr;
    candidatePairs(table, cur, curEnd);
    registeredHead_.resize(a.count, -1);
    registeredNext_.clear();
    registeredB_.clear();
    registeredAt_.clear();
    for (;;) {
        // The next vertex of A with candidates: from the pairs, or one that a moved vertex of B now sits near.
        std::uint32_t ia = cur < curEnd ? cur->a : static_cast<std::uint32_t>(a.count);
        for (std::uint32_t r : registeredAt_) ia = std::min(ia, r);
        if (ia >= a.count) break;
        const kb::Vector3 pa = a.positions[ia];
        if (registeredHead_[ia] < 0 && (cur + 1 == curEnd || cur[1].a != ia)) {
            // The usual case: one candidate.
            const Pair& p = *cur++;
            if (p.distance < limits_[p.bucket] && passes(pa, b.positions[p.b], threshold))
                applyPaired(a, b, ia, p.b, weld, smooth, self);
            continue;
        }
        passed_.clear();
        for (; cur < curEnd && cur->a == ia; ++cur)
            if (cur->distance < limits_[cur->bucket] && passes(pa, b.positions[cur->b], threshold))
                passed_.push_back(cur->b);
        if (registeredHead_[ia] >= 0) {
            for (std::int32_t r = registeredHead_[ia]; r >= 0; r = registeredNext_[static_cast<std::size_t>(r)])
                if (passes(pa, b.positions[registeredB_[static_cast<std::size_t>(r)]], threshold))
                    passed_.push_back(registeredB_[static_cast<std::size_t>(r)]);
            registeredHead_[ia] = -1;
            registeredAt_.erase(std::find(registeredAt_.begin(), registeredAt_.end(), ia));
        }
        if (passed_.size() > 1) {
            std::sort(passed_.begin(), passed_.end());
            passed_.erase(std::unique(passed_.begin(), passed_.end()), passed_.end());
        }
        for (std::uint32_t ib : passed_) applyPaired(a, b, ia, ib, weld, smooth, self);
    }
    for (std::uint32_t v : registeredAt_) registeredHead_[v] = -1;
}

void SeamWelder::recordMove(const SeamSide& b, std::uint32_t v, const kb::Vector3& before) {
    if (!b.lofted) return;
    if (movedFlag_.size() < b.count) movedFlag_.resize(b.count, 0);
    if (movedFlag_[v]) return;
    movedFlag_[v] = 1;
    movedB_.push_back({v, before});
}

void SeamWelder::finishSeam(const SeamSide& b) {
    // How far the welds may have moved each slot's vertices from where they were lofted: what they moved in this
    // seam on top of what they had moved before.
    if (b.lofted && b.groupOf && !movedB_.empty()) {
        const std::size_t slots = b.lofted->source->slots;
        seamMoves_.assign(slots, 0.0);
        for (const auto& [v, before] : movedB_) {
            const kb::Vector3& p = b.positions[v];
            const double d = length(static_cast<double>(p.x) - before.x, static_cast<double>(p.y) - before.y,
                                    static_cast<double>(p.z) - before.z);
            double& m = seamMoves_[b.groupOf[v]];
            m = std::max(m, d);
        }
        for (std::size_t s = 0; s < slots; ++s) b.lofted->displacement[s] += seamMoves_[s];
    }
    for (const auto& moved : movedB_) movedFlag_[moved.first] = 0;
    movedB_.clear();
}

}  // namespace curvewright::detail
