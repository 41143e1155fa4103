/*
 * Places every vertex of a prepared source mesh by the frame of its run, and can grow a box per
 * frame around the results. A source is resized, filled and cut into runs, in that order, before
 * it is lofted. The lofting walks the runs: a width other than 1 goes vertex by vertex through the
 * stretching path, other runs go in blocks of four where SSE2 is compiled in, and the plain scalar
 * path takes what remains. The scalar and SSE2 paths do the same arithmetic in the same order, so
 * the choice between them does not alter a vertex.
 */
#include "spline/LoftKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace curvewright::detail {
namespace {

// q * v as Quaternion's operator* computes it: t = cross(q, v) * 2; v + t * w + cross(q, t).
inline kb::Vector3 rotate(const kb::Quaternion& q, float vx, float vy, float vz) {
    // Holds for unit quaternions. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), takes (1, 0,
    // 0) to t = (0, 1.4142, 0) and then to (1 - 1, 1, 0) = (0, 1, 0).
    const float tx = (q.y * vz - q.z * vy) * 2.0f;
    const float ty = (q.z * vx - q.x * vz) * 2.0f;
    const float tz = (q.x * vy - q.y * vx) * 2.0f;
    return {vx + tx * q.w + (q.y * tz - q.z * ty), vy + ty * q.w + (q.z * tx - q.x * tz),
            vz + tz * q.w + (q.x * ty - q.y * tx)};
}

// The position takes R and then Q as two rotations, because one turn by QR would round
// differently. Switched-off normals and tangents are still written, as zero, so all three output
// arrays must have room for vertex k.
void loftOne(const LoftSource& s, const LoftFrame& f, std::size_t k, bool normals, bool tangents, kb::Vector3* pos,
             kb::Vector3* nrm, kb::Vector4* tan) {
    const kb::Vector3 r = rotate(f.R, s.ox[k], s.oy[k], s.oz[k]);
    const kb::Vector3 q = rotate(f.Q, r.x, r.y, r.z);
    pos[k] = {f.base.x + q.x + f.bez.x, f.base.y + q.y + f.bez.y, f.base.z + q.z + f.bez.z};
    nrm[k] = normals ? rotate(f.QR, s.nx[k], s.ny[k], s.nz[k]) : kb::Vector3::zero();
    tan[k] = tangents ? kb::Vector4(rotate(f.QR, s.tx[k], s.ty[k], s.tz[k]), 0.0f) : kb::Vector4{};
}

// A vertex of a frame whose width is not 1: the offset stretched across, the normal by the inverse stretch
// (so it stays perpendicular to the stretched surface) and the tangent by the stretch, both kept unit length.
kb::Vector3 stretched(const kb::Vector3& v, const kb::Vector3& lateral, float by) {
    // Only the part of v along `lateral`, a unit vector, is scaled: (2, 1, 0) stretched by 1.5
    // along x gains 0.5 * 2 and becomes (3, 1, 0).
    return v + lateral * ((by - 1.0f) * kb::Vector3::dot(v, lateral));
}

// A zero vector, such as a normal the source lacks, stays zero instead of being normalized.
kb::Vector3 unitOrZero(const kb::Vector3& v) { return v.sqrMagnitude() > 0.0f ? v.normalized() : v; }

// The stretch comes before both rotations because `lateral` is an axis of the source mesh, not of
// the placed copy.
void loftWide(const LoftSource& s, const LoftFrame& f, std::size_t k, bool normals, bool tangents, kb::Vector3* pos,
              kb::Vector3* nrm, kb::Vector4* tan) {
    const kb::Vector3 o = stretched({s.ox[k], s.oy[k], s.oz[k]}, f.lateral, f.width);
    const kb::Vector3 r = rotate(f.R, o.x, o.y, o.z);
    const kb::Vector3 q = rotate(f.Q, r.x, r.y, r.z);
    pos[k] = {f.base.x + q.x + f.bez.x, f.base.y + q.y + f.bez.y, f.base.z + q.z + f.bez.z};
    if (normals) {
        // With width 2 across x, the normal (0.6, 0.8, 0) becomes (0.3, 0.8, 0) before
        // normalizing. The surface direction (-0.8, 0.6, 0) stretches to (-1.6, 0.6, 0), and their
        // dot product is still -0.48 + 0.48 = 0.
        const kb::Vector3 n = unitOrZero(stretched({s.nx[k], s.ny[k], s.nz[k]}, f.lateral, 1.0f / f.width));
        nrm[k] = rotate(f.QR, n.x, n.y, n.z);
    } else {
        nrm[k] = kb::Vector3::zero();
    }
    if (tangents) {
        const kb::Vector3 t = unitOrZero(stretched({s.tx[k], s.ty[k], s.tz[k]}, f.lateral, f.width));
        tan[k] = kb::Vector4(rotate(f.QR, t.x, t.y, t.z), 0.0f);
    } else {
        tan[k] = kb::Vector4{};
    }
}

#if defined(__SSE2__)
// Each component is repeated in all four lanes, so one quaternion turns four different vectors at
// once.
struct Quat4 {
    __m128 x, y, z, w;
    explicit Quat4(const kb::Quaternion& q)
        : x(_mm_set1_ps(q.x)), y(_mm_set1_ps(q.y)), z(_mm_set1_ps(q.z)), w(_mm_set1_ps(q.w)) {}
};

// Keep the grouping of the sums in step with rotate(): adding in another order rounds differently,
// and the vertices left over from a run's blocks of four go through the scalar version.
inline void rotate4(const Quat4& q, __m128 vx, __m128 vy, __m128 vz, __m128& rx, __m128& ry, __m128& rz) {
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 tx = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(q.y, vz), _mm_mul_ps(q.z, vy)), two);
    const __m128 ty = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(q.z, vx), _mm_mul_ps(q.x, vz)), two);
    const __m128 tz = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(q.x, vy), _mm_mul_ps(q.y, vx)), two);
    rx = _mm_add_ps(_mm_add_ps(vx, _mm_mul_ps(tx, q.w)), _mm_sub_ps(_mm_mul_ps(q.y, tz), _mm_mul_ps(q.z, ty)));
    ry = _mm_add_ps(_mm_add_ps(vy, _mm_mul_ps(ty, q.w)), _mm_sub_ps(_mm_mul_ps(q.z, tx), _mm_mul_ps(q.x, tz)));
    rz = _mm_add_ps(_mm_add_ps(vz, _mm_mul_ps(tz, q.w)), _mm_sub_ps(_mm_mul_ps(q.x, ty), _mm_mul_ps(q.y, tx)));
}

// Four vectors from SoA registers into twelve consecutive floats.
inline void store3x4(float* out, __m128 x, __m128 y, __m128 z) {
    // Exactly twelve floats are written, so nothing after the fourth vector is touched.
    const __m128 xy0 = _mm_unpacklo_ps(x, y);                                     // x0 y0 x1 y1
    const __m128 z0x1 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));            // z0 z0 x1 x1
    const __m128 y1z1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));            // y1 y1 z1 z1
    const __m128 xy2 = _mm_unpackhi_ps(x, y);                                     // x2 y2 x3 y3
    const __m128 z2x3 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));            // z2 z2 x3 x3
    const __m128 y3z3 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3));            // y3 y3 z3 z3
    _mm_storeu_ps(out, _mm_shuffle_ps(xy0, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));       // x0 y0 z0 x1
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(y1z1, xy2, _MM_SHUFFLE(1, 0, 2, 0)));   // y1 z1 x2 y2
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0)));  // z2 x3 y3 z3
}

// The box of the positions of a run, when all of them are finite (false otherwise).
struct Bounds4 {
    __m128 lo[3], hi[3];
    // One bit per lane; a lane that ever sees an infinity or NaN loses its bit for good.
    int finite = 0xF;
    Bounds4() {
        for (int i = 0; i < 3; ++i) {
            lo[i] = _mm_set1_ps(HUGE_VALF);
            hi[i] = _mm_set1_ps(-HUGE_VALF);
        }
    }
    void add(__m128 x, __m128 y, __m128 z) {
        const __m128 zero = _mm_setzero_ps();
        // v - v is 0 only for finite v.
        finite &= _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(x, x), zero)) &
                  _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(y, y), zero)) &
                  _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(z, z), zero));
        // The new value is the first operand because _mm_min_ps and _mm_max_ps return the second
        // when either is NaN, which keeps the old bound. An infinity does get in, but then
        // `finite` rejects the whole box.
        lo[0] = _mm_min_ps(x, lo[0]);
        lo[1] = _mm_min_ps(y, lo[1]);
        lo[2] = _mm_min_ps(z, lo[2]);
        hi[0] = _mm_max_ps(x, hi[0]);
        hi[1] = _mm_max_ps(y, hi[1]);
        hi[2] = _mm_max_ps(z, hi[2]);
    }
    static float lowest(__m128 v) {
        float f[4];
        _mm_storeu_ps(f, v);
        return std::min(std::min(f[0], f[1]), std::min(f[2], f[3]));
    }
    static float highest(__m128 v) {
        float f[4];
        _mm_storeu_ps(f, v);
        return std::max(std::max(f[0], f[1]), std::max(f[2], f[3]));
    }
};

// The range must be a multiple of four long, since whole blocks are read and written. False comes
// back only when a box was asked for and some position is not finite; the box is then untouched,
// and the caller adds the finite positions itself.
bool loftRun4(const LoftSource& s, const LoftSource::Run& run, const LoftFrame& f, std::size_t begin, std::size_t end,
              bool normals, bool tangents, kb::Vector3* pos, kb::Vector3* nrm, kb::Vector4* tan, Box* box) {
    Bounds4 bounds;
    // A normal or tangent that is the same for the whole run turns the same way for every vertex.
    __m128 oneN[3], oneT[1];
    // A run shorter than four arrives here with begin == end, and then there is nothing to rotate.
    const bool constN = normals && run.oneNormal && begin < end;
    const bool constT = tangents && run.oneTangent && begin < end;
    if (constN) {
        const kb::Vector3 n = rotate(f.QR, s.nx[begin], s.ny[begin], s.nz[begin]);
        // Four copies of the normal as twelve floats.
        oneN[0] = _mm_setr_ps(n.x, n.y, n.z, n.x);
        oneN[1] = _mm_setr_ps(n.y, n.z, n.x, n.y);
        oneN[2] = _mm_setr_ps(n.z, n.x, n.y, n.z);
    }
    if (constT) {
        const kb::Vector3 t = rotate(f.QR, s.tx[begin], s.ty[begin], s.tz[begin]);
        // A tangent with its w of 0 fills one register, so a single copy is enough and is stored
        // four times.
        oneT[0] = _mm_setr_ps(t.x, t.y, t.z, 0.0f);
    }
    const Quat4 R(f.R), Q(f.Q), QR(f.QR);
    const __m128 bx = _mm_set1_ps(f.base.x), by = _mm_set1_ps(f.base.y), bz = _mm_set1_ps(f.base.z);
    const __m128 ex = _mm_set1_ps(f.bez.x), ey = _mm_set1_ps(f.bez.y), ez = _mm_set1_ps(f.bez.z);
    const __m128 zero = _mm_setzero_ps();
    for (std::size_t k = begin; k < end; k += 4) {
        __m128 rx, ry, rz, qx, qy, qz;
        rotate4(R, _mm_loadu_ps(&s.ox[k]), _mm_loadu_ps(&s.oy[k]), _mm_loadu_ps(&s.oz[k]), rx, ry, rz);
        rotate4(Q, rx, ry, rz, qx, qy, qz);
        const __m128 px = _mm_add_ps(_mm_add_ps(bx, qx), ex), py = _mm_add_ps(_mm_add_ps(by, qy), ey),
                     pz = _mm_add_ps(_mm_add_ps(bz, qz), ez);
        store3x4(&pos[k].x, px, py, pz);
        if (box) bounds.add(px, py, pz);
        if (constN) {
            _mm_storeu_ps(&nrm[k].x, oneN[0]);
            _mm_storeu_ps(&nrm[k].x + 4, oneN[1]);
            _mm_storeu_ps(&nrm[k].x + 8, oneN[2]);
        } else if (normals) {
            rotate4(QR, _mm_loadu_ps(&s.nx[k]), _mm_loadu_ps(&s.ny[k]), _mm_loadu_ps(&s.nz[k]), rx, ry, rz);
            store3x4(&nrm[k].x, rx, ry, rz);
        } else {
            store3x4(&nrm[k].x, zero, zero, zero);
        }
        if (constT) {
            for (std::size_t j = 0; j < 4; ++j) _mm_storeu_ps(&tan[k + j].x, oneT[0]);
        } else if (tangents) {
            rotate4(QR, _mm_loadu_ps(&s.tx[k]), _mm_loadu_ps(&s.ty[k]), _mm_loadu_ps(&s.tz[k]), rx, ry, rz);
            __m128 w = zero;
            // The transpose works in place: afterwards rx holds the first vertex's (x, y, z, 0)
            // and w the fourth's.
            _MM_TRANSPOSE4_PS(rx, ry, rz, w);
            _mm_storeu_ps(&tan[k].x, rx);
            _mm_storeu_ps(&tan[k + 1].x, ry);
            _mm_storeu_ps(&tan[k + 2].x, rz);
            _mm_storeu_ps(&tan[k + 3].x, w);
        } else {
            for (std::size_t j = 0; j < 4; ++j) _mm_storeu_ps(&tan[k + j].x, zero);
        }
    }
    // An empty block still has its starting bounds of plus and minus infinity, which must not
    // reach the box.
    if (!box || begin == end) return true;
    if (bounds.finite != 0xF) return false;
    box->add(kb::Vector3{Bounds4::lowest(bounds.lo[0]), Bounds4::lowest(bounds.lo[1]), Bounds4::lowest(bounds.lo[2])});
    box->add(
        kb::Vector3{Bounds4::highest(bounds.hi[0]), Bounds4::highest(bounds.hi[1]), Bounds4::highest(bounds.hi[2])});
    return true;
}
#endif

}  // namespace

// assign() zeroes old contents even when the size stays the same, so whatever the filling step
// skips counts as zero. The runs are dropped too and have to be made again.
void LoftSource::resize(std::size_t n) {
    count = n;
    for (auto* v : {&ox, &oy, &oz, &nx, &ny, &nz, &tx, &ty, &tz}) v->assign(n, 0.0f);
    runs.clear();
}

// `frameOf` needs `count` entries. Frames 0 0 1 1 1 0 give the runs [0, 2), [2, 5) and [5, 6), so
// a frame can own several runs. Call this after the normals and tangents are filled, because they
// are compared here.
void LoftSource::makeRuns(const std::uint32_t* frameOf) {
    runs.clear();
    for (std::uint32_t k = 0; k < count; ++k) {
        if (runs.empty() || runs.back().frame != frameOf[k]) runs.push_back({k, k, frameOf[k]});
        runs.back().end = k + 1;
    }
    // Bits are compared, not values: 0 and -0 count as different, so the single rotated vector is
    // exactly what each vertex would have got.
    auto same = [](const std::vector<float>& v, std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t k = from + 1; k < to; ++k)
            if (std::memcmp(&v[k], &v[from], sizeof(float)) != 0) return false;
        return true;
    };
    for (Run& r : runs) {
        r.oneNormal = same(nx, r.begin, r.end) && same(ny, r.begin, r.end) && same(nz, r.begin, r.end);
        r.oneTangent = same(tx, r.begin, r.end) && same(ty, r.begin, r.end) && same(tz, r.begin, r.end);
    }
}

void loftVertices(const LoftSource& source, const LoftFrame* frames, bool normals, bool tangents,
                  kb::Vector3* positions, kb::Vector3* normalsOut, kb::Vector4* tangentsOut, Box* boxes) {
    // The SSE2 path stores through plain float pointers across neighbouring vectors, which needs
    // them packed without padding.
    static_assert(sizeof(kb::Vector3) == 3 * sizeof(float) && sizeof(kb::Vector4) == 4 * sizeof(float));
    for (const LoftSource::Run& run : source.runs) {
        const LoftFrame& f = frames[run.frame];
        Box* box = boxes ? &boxes[run.frame] : nullptr;
        std::size_t k = run.begin;
        // This path rotates each normal and tangent separately and does not use the oneNormal and
        // oneTangent shortcuts.
        if (f.width != 1.0f) {
            for (; k < run.end; ++k) {
                loftWide(source, f, k, normals, tangents, positions, normalsOut, tangentsOut);
                if (box && positions[k].isFinite()) box->add(positions[k]);
            }
            continue;
        }
#if defined(__SSE2__)
        // A run of 10 vertices from 5 gives whole = 5 + 8 = 13, which leaves vertices 13 and 14 to
        // the scalar loop.
        const std::size_t whole = k + (run.end - run.begin) / 4 * 4;
        // False implies that a box was given, so `box` needs no check inside the loop.
        if (!loftRun4(source, run, f, k, whole, normals, tangents, positions, normalsOut, tangentsOut, box))
            for (std::size_t j = k; j < whole; ++j)
                if (positions[j].isFinite()) box->add(positions[j]);
        k = whole;
#endif
        // Takes the last vertices of the run, up to three, or the entire run when SSE2 is not
        // compiled in.
        for (; k < run.end; ++k) {
            loftOne(source, f, k, normals, tangents, positions, normalsOut, tangentsOut);
            if (box && positions[k].isFinite()) box->add(positions[k]);
        }
    }
}

}  // namespace curvewright::detail
