#include "spline/LoftKernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace curvewright::detail {
namespace {

// q * v as Quaternion's operator* computes it: t = cross(q, v) * 2; v + t * w + cross(q, t).
inline kb::Vector3 rotate(const kb::Quaternion& q, float vx, float vy, float vz) {
    const float tx = (q.y * vz - q.z * vy) * 2.0f;
    const float ty = (q.z * vx - q.x * vz) * 2.0f;
    const float tz = (q.x * vy - q.y * vx) * 2.0f;
    return {vx + tx * q.w + (q.y * tz - q.z * ty), vy + ty * q.w + (q.z * tx - q.x * tz),
            vz + tz * q.w + (q.x * ty - q.y * tx)};
}

void loftOne(const LoftSource& s, const LoftFrame& f, std::size_t k, bool normals, bool tangents, kb::Vector3* pos,
             kb::Vector3* nrm, kb::Vector4* tan) {
    const kb::Vector3 r = rotate(f.R, s.ox[k], s.oy[k], s.oz[k]);
    const kb::Vector3 q = rotate(f.Q, r.x, r.y, r.z);
    pos[k] = {f.base.x + q.x + f.bez.x, f.base.y + q.y + f.bez.y, f.base.z + q.z + f.bez.z};
    nrm[k] = normals ? rotate(f.QR, s.nx[k], s.ny[k], s.nz[k]) : kb::Vector3::zero();
    tan[k] = tangents ? kb::Vector4(rotate(f.QR, s.tx[k], s.ty[k], s.tz[k]), 0.0f) : kb::Vector4{};
}

#if defined(__SSE2__)
struct Quat4 {
    __m128 x, y, z, w;
    explicit Quat4(const kb::Quaternion& q)
        : x(_mm_set1_ps(q.x)), y(_mm_set1_ps(q.y)), z(_mm_set1_ps(q.z)), w(_mm_set1_ps(q.w)) {}
};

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
    const __m128 xy0 = _mm_unpacklo_ps(x, y);                             // x0 y0 x1 y1
    const __m128 z0x1 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));   // z0 z0 x1 x1
    const __m128 y1z1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));   // y1 y1 z1 z1
    const __m128 xy2 = _mm_unpackhi_ps(x, y);                             // x2 y2 x3 y3
    const __m128 z2x3 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));   // z2 z2 x3 x3
    const __m128 y3z3 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3));   // y3 y3 z3 z3
    _mm_storeu_ps(out, _mm_shuffle_ps(xy0, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));      // x0 y0 z0 x1
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(y1z1, xy2, _MM_SHUFFLE(1, 0, 2, 0)));  // y1 z1 x2 y2
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0))); // z2 x3 y3 z3
}

void loftRun4(const LoftSource& s, const LoftFrame& f, std::size_t begin, std::size_t end, bool normals,
              bool tangents, kb::Vector3* pos, kb::Vector3* nrm, kb::Vector4* tan) {
    const Quat4 R(f.R), Q(f.Q), QR(f.QR);
    const __m128 bx = _mm_set1_ps(f.base.x), by = _mm_set1_ps(f.base.y), bz = _mm_set1_ps(f.base.z);
    const __m128 ex = _mm_set1_ps(f.bez.x), ey = _mm_set1_ps(f.bez.y), ez = _mm_set1_ps(f.bez.z);
    const __m128 zero = _mm_setzero_ps();
    for (std::size_t k = begin; k < end; k += 4) {
        __m128 rx, ry, rz, qx, qy, qz;
        rotate4(R, _mm_loadu_ps(&s.ox[k]), _mm_loadu_ps(&s.oy[k]), _mm_loadu_ps(&s.oz[k]), rx, ry, rz);
        rotate4(Q, rx, ry, rz, qx, qy, qz);
        store3x4(&pos[k].x, _mm_add_ps(_mm_add_ps(bx, qx), ex), _mm_add_ps(_mm_add_ps(by, qy), ey),
                 _mm_add_ps(_mm_add_ps(bz, qz), ez));
        if (normals) {
            rotate4(QR, _mm_loadu_ps(&s.nx[k]), _mm_loadu_ps(&s.ny[k]), _mm_loadu_ps(&s.nz[k]), rx, ry, rz);
            store3x4(&nrm[k].x, rx, ry, rz);
        } else {
            store3x4(&nrm[k].x, zero, zero, zero);
        }
        if (tangents) {
            rotate4(QR, _mm_loadu_ps(&s.tx[k]), _mm_loadu_ps(&s.ty[k]), _mm_loadu_ps(&s.tz[k]), rx, ry, rz);
            __m128 w = zero;
            _MM_TRANSPOSE4_PS(rx, ry, rz, w);
            _mm_storeu_ps(&tan[k].x, rx);
            _mm_storeu_ps(&tan[k + 1].x, ry);
            _mm_storeu_ps(&tan[k + 2].x, rz);
            _mm_storeu_ps(&tan[k + 3].x, w);
        } else {
            for (std::size_t j = 0; j < 4; ++j) _mm_storeu_ps(&tan[k + j].x, zero);
        }
    }
}
#endif

}  // namespace

void LoftSource::resize(std::size_t n) {
    count = n;
    for (auto* v : {&ox, &oy, &oz, &nx, &ny, &nz, &tx, &ty, &tz}) v->assign(n, 0.0f);
    runs.clear();
}

void LoftSource::makeRuns(const std::uint32_t* frameOf) {
    runs.clear();
    for (std::uint32_t k = 0; k < count; ++k) {
        if (runs.empty() || runs.back().frame != frameOf[k]) runs.push_back({k, k, frameOf[k]});
        runs.back().end = k + 1;
    }
}

void loftVertices(const LoftSource& source, const LoftFrame* frames, bool normals, bool tangents,
                  kb::Vector3* positions, kb::Vector3* normalsOut, kb::Vector4* tangentsOut) {
    static_assert(sizeof(kb::Vector3) == 3 * sizeof(float) && sizeof(kb::Vector4) == 4 * sizeof(float));
    for (const LoftSource::Run& run : source.runs) {
        const LoftFrame& f = frames[run.frame];
        std::size_t k = run.begin;
#if defined(__SSE2__)
        const std::size_t whole = k + (run.end - run.begin) / 4 * 4;
        loftRun4(source, f, k, whole, normals, tangents, positions, normalsOut, tangentsOut);
        k = whole;
#endif
        for (; k < run.end; ++k) loftOne(source, f, k, normals, tangents, positions, normalsOut, tangentsOut);
    }
}

}  // namespace curvewright::detail
