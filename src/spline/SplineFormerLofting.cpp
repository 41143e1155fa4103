// SplineFormer: lofting groups and the mesh rebuild.
//
// A rebuild bends every vertex of every copy of a segment mesh onto the curve. The bend of a vertex depends only
// on its copy and on how far through the copy it lies (u); road cross-sections have few distinct u values (their
// rings), so each copy works out one frame per distinct u and applies it to all vertices that share it. Each
// frame comes from exactly the operations a per-vertex evaluation would do, so the results are the same to the
// bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "spline/CurvewrightVector3Extensions.h"
#include "spline/LoftKernel.h"
#include "spline/SeamWelder.h"
#include "spline/SplineEvaluation.h"
#include "spline/SplineFormer.h"

using curvewright::detail::NodeSample;
using curvewright::detail::SeamSide;
using curvewright::detail::SplineSnapshot;
using ManagedMesh = SplineFormer::ManagedMesh;
using LoftingGroup = SplineFormer::LoftingGroup;

namespace {

constexpr int kMaxVertices = 65535;

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// An array of n entries that the caller overwrites completely: the old one when nobody else holds it.
template <class T>
SplineFormer::Array<T> reuseOrMake(SplineFormer::Array<T>& old, size_t n) {
    if (old && old.use_count() == 1) {
        SplineFormer::Array<T> a = std::move(old);
        a->resize(n);
        return a;
    }
    return std::make_shared<std::vector<T>>(n);
}

}  // namespace

// ---------------------------------------------------------------- run-time buffers

struct SplineFormer::LoftScratch {
    // What the copies need of a source mesh, independent of the copy. Kept from rebuild to rebuild while the
    // source's data, the loft axis and the scale stay the same (the usual case: only nodes move).
    struct Source {
        // The inputs, to recognise the source next time.
        int vertexCount = -1;
        kb::Bounds bounds{};
        std::vector<kb::Vector3> vertices, normals;
        std::vector<kb::Vector4> tangents;
        kb::Vector3 loft, scale;

        curvewright::detail::LoftSource kernel;
        std::vector<std::uint32_t> slotOf;   // distinct-u slot per vertex
        std::vector<float> us;               // distinct u values, in order of first use
        std::vector<std::uint32_t> lastUse;  // last vertex of each slot
        std::vector<double> slotReach;       // largest |offset| per slot
        std::vector<double> slotLo, slotHi;  // box of the offsets per slot
        curvewright::detail::LoftedSource lofted;
        int lastUsed = 0;
    };
    // What the seams need of a copy: its vertex groups (the slots of its source) with boxes around them, and
    // how it was lofted.
    struct Copy {
        const ManagedMesh* mesh = nullptr;
        const std::uint32_t* groupOf = nullptr;  // none: the copy is one group
        std::vector<curvewright::detail::Box> boxes;
        std::vector<curvewright::detail::LoftFrame> frames;
        std::vector<double> displacement;
        curvewright::detail::LoftedCopy lofted;
        bool hasLofted = false;
    };
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<std::pair<const ManagedMesh*, Source*>> resolved;  // in the rebuild under way
    int rebuilds = 0;
    int nextSourceId = 0;
    std::vector<curvewright::detail::LoftFrame> frames;
    std::vector<int> flips;  // per frame: -1 leaves _flipNext, 0 / 1 sets it
    std::vector<Copy> copies;
    std::size_t seamHint = 0;
    curvewright::detail::SeamWelder welder;

    // The prepared data of a source, prepared again only when its inputs changed.
    Source& sourceFor(const ManagedMesh& mesh, const kb::Vector3& loft, const kb::Vector3& scale);
    Source& find(const ManagedMesh& mesh, const kb::Vector3& loft, const kb::Vector3& scale);
    static void prepare(Source& s, const ManagedMesh& src, const kb::Vector3& loft, const kb::Vector3& segmentScale);
    Copy* copyOf(const ManagedMesh* mesh) {
        for (std::size_t tries = 0; tries < copies.size(); ++tries) {
            const std::size_t i = (seamHint + tries) % copies.size();
            if (copies[i].mesh == mesh) {
                seamHint = i;
                return &copies[i];
            }
        }
        return nullptr;
    }
};

namespace {

template <class T>
bool sameArray(const std::vector<T>& kept, const SplineFormer::Array<T>& a) {
    const size_t n = a ? a->size() : 0;
    return kept.size() == n && (n == 0 || std::memcmp(kept.data(), a->data(), n * sizeof(T)) == 0);
}

bool sameBits(const kb::Vector3& a, const kb::Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

SplineFormer::LoftScratch::Source& SplineFormer::LoftScratch::sourceFor(const ManagedMesh& mesh,
                                                                        const kb::Vector3& loft,
                                                                        const kb::Vector3& scale) {
    // Within one rebuild a buffer does not change.
    for (const auto& [m, s] : resolved)
        if (m == &mesh) return *s;
    Source& s = find(mesh, loft, scale);
    resolved.emplace_back(&mesh, &s);
    return s;
}

SplineFormer::LoftScratch::Source& SplineFormer::LoftScratch::find(const ManagedMesh& mesh, const kb::Vector3& loft,
                                                                   const kb::Vector3& scale) {
    for (auto& s : sources)
        if (s->vertexCount == mesh.vertexCount && std::memcmp(&s->bounds, &mesh.bounds, sizeof s->bounds) == 0 &&
            sameBits(s->loft, loft) && sameBits(s->scale, scale) && sameArray(s->vertices, mesh.vertices) &&
            sameArray(s->normals, mesh.normals) && sameArray(s->tangents, mesh.tangents)) {
            s->lastUsed = rebuilds;
            return *s;
        }
    // A few sources are kept (segment, start and end pieces of a few groups); the longest unused goes.
    if (sources.size() >= 8) {
        auto oldest = std::min_element(sources.begin(), sources.end(),
                                       [](const auto& x, const auto& y) { return x->lastUsed < y->lastUsed; });
        sources.erase(oldest);
    }
    auto s = std::make_unique<Source>();
    s->vertexCount = mesh.vertexCount;
    s->bounds = mesh.bounds;
    if (mesh.vertices) s->vertices = *mesh.vertices;
    if (mesh.normals) s->normals = *mesh.normals;
    if (mesh.tangents) s->tangents = *mesh.tangents;
    s->loft = loft;
    s->scale = scale;
    s->lastUsed = rebuilds;
    prepare(*s, mesh, loft, scale);
    s->lofted.id = nextSourceId++;
    sources.push_back(std::move(s));
    std::vector<int> ids;
    for (const auto& kept : sources) ids.push_back(kept->lofted.id);
    welder.keepTablesOf(ids);
    return *sources.back();
}

struct SplineFormer::Combined {
    std::vector<kb::Vector3> vertices, normals;
    std::vector<int> triangles;
    std::vector<kb::Vector2> uv;
    std::vector<kb::Vector4> tangents;
    size_t nv = 0, nt = 0, nu = 0, nn = 0, ng = 0;  // filled so far
    // The vector types are not trivial (they zero themselves), so a sized vector would be filled twice: they are
    // appended.
    Combined(size_t vertexCount, size_t triangleCount, size_t uvCount) {
        triangles.reserve(triangleCount);
        vertices.reserve(vertexCount);
        normals.reserve(vertexCount);
        tangents.reserve(vertexCount);
        uv.reserve(uvCount);
    }
    template <class T>
    static void add(std::vector<T>& out, size_t& at, const Array<T>& a) {
        if (!a || a->empty()) return;
        out.insert(out.end(), a->begin(), a->end());
        at += a->size();
    }
    void append(const ManagedMesh& m) {
        // Indices move past the vertices of the copies before.
        const int vertexOffset = static_cast<int>(nv);
        if (m.triangles && !m.triangles->empty()) {
            // Copied, then moved past the earlier vertices in place.
            const size_t count = m.triangles->size();
            triangles.insert(triangles.end(), m.triangles->begin(), m.triangles->end());
            int* out = triangles.data() + nt;
            size_t i = 0;
#if defined(__SSE2__)
            const __m128i offset = _mm_set1_epi32(vertexOffset);
            for (; i + 4 <= count; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                                 _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), offset));
#endif
            for (; i < count; ++i) out[i] += vertexOffset;
            nt += count;
        }
        add(vertices, nv, m.vertices);
        add(uv, nu, m.uv);
        add(normals, nn, m.normals);
        add(tangents, ng, m.tangents);
    }
};

SplineFormer::SplineFormer() = default;
SplineFormer::~SplineFormer() = default;

void SplineFormer::LoftScratch::prepare(Source& s, const ManagedMesh& src, const kb::Vector3& loft,
                                        const kb::Vector3& segmentScale) {
    const size_t n = static_cast<size_t>(std::max(src.vertexCount, 0));
    curvewright::detail::LoftSource& k = s.kernel;
    k.resize(n);
    s.slotOf.resize(n);
    s.us.clear();
    s.lastUse.clear();

    // The source's extent along the loft axis, from its bounds.
    const kb::Vector3 c = kb::Vector3::project(src.bounds.center, loft);
    const kb::Vector3 e = CurvewrightVector3Extensions::Mul(src.bounds.extents, loft);
    const kb::Vector3 origin = c - e;
    const float span = (e * 2.0f).magnitude();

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
        const float u = span != 0.0f ? kb::math::clamp01(along.magnitude() / span) : 0.0f;
        const kb::Vector3 offset = CurvewrightVector3Extensions::Mul(across, segmentScale);
        k.ox[i] = offset.x;
        k.oy[i] = offset.y;
        k.oz[i] = offset.z;
        const std::uint32_t bits = bitsOf(u);
        std::uint32_t slot;
        if (i > 0 && bits == lastBits) {
            slot = lastSlot;
        } else {
            size_t h = (bits * 0x9E3779B1u) & (tableSize - 1);
            for (;;) {
                const std::uint32_t entry = table[h];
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
        s.lastUse[slot] = static_cast<std::uint32_t>(i);
        lastBits = bits;
        lastSlot = slot;
    }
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
    k.makeRuns(s.slotOf.data());
    s.slotReach.assign(s.us.size(), 0.0);
    s.slotLo.assign(3 * s.us.size(), HUGE_VAL);
    s.slotHi.assign(3 * s.us.size(), -HUGE_VAL);
    for (size_t i = 0; i < n; ++i) {
        const double o[3] = {k.ox[i], k.oy[i], k.oz[i]};
        const std::uint32_t slot = s.slotOf[i];
        double& m = s.slotReach[slot];
        m = std::max(m, std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]));
        for (int j = 0; j < 3; ++j) {
            s.slotLo[3 * slot + j] = std::min(s.slotLo[3 * slot + j], o[j]);
            s.slotHi[3 * slot + j] = std::max(s.slotHi[3 * slot + j], o[j]);
        }
    }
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

// ---------------------------------------------------------------- lofting groups

bool LoftingGroup::CheckInterval() {
    StartPosition = kb::math::clamp01(StartPosition);
    EndPosition = kb::math::clamp01(EndPosition);
    return EndPosition > StartPosition;
}

bool LoftingGroup::IsValid() { return SegmentMesh && (MeshCollider || MeshFilter) && CheckInterval(); }

void LoftingGroup::Fix() {
    mSegmentMesh = SegmentMesh ? std::make_shared<ManagedMesh>(SegmentMesh) : nullptr;
    mStartPiece = StartPiece ? std::make_shared<ManagedMesh>(StartPiece) : nullptr;
    mEndPiece = EndPiece ? std::make_shared<ManagedMesh>(EndPiece) : nullptr;
    // At most 65535 vertices in the combined result, so that its indices fit 16 bits.
    const int vertexCount = mSegmentMesh ? mSegmentMesh->vertexCount : 0;
    ActiveSegmentsNumber = kb::math::clamp(ActiveSegmentsNumber, 1, vertexCount > 0 ? kMaxVertices / vertexCount : 0);
    const size_t wanted = static_cast<size_t>(ActiveSegmentsNumber);
    if (ResultSegments && ResultSegments->size() == wanted) return;
    auto segments = std::make_shared<std::vector<std::shared_ptr<ManagedMesh>>>(wanted);
    const size_t oldLength = ResultSegments ? ResultSegments->size() : 0;
    for (size_t i = 0; i < wanted; ++i) {
        if (i < oldLength) (*segments)[i] = (*ResultSegments)[i];
        if (!(*segments)[i]) (*segments)[i] = std::make_shared<ManagedMesh>();
    }
    for (size_t i = wanted; i < oldLength; ++i)
        if ((*ResultSegments)[i]) (*ResultSegments)[i]->Clear();
    ResultSegments = std::move(segments);
}

LoftingGroup& SplineFormer::FirstGroup() {
    if (!LoftingGroups) LoftingGroups = std::make_shared<std::vector<std::shared_ptr<LoftingGroup>>>();
    if (LoftingGroups->empty()) LoftingGroups->push_back(std::make_shared<LoftingGroup>());
    if (!LoftingGroups->front()) LoftingGroups->front() = std::make_shared<LoftingGroup>();
    return *LoftingGroups->front();
}

void SplineFormer::RebuildAllGroups() {
    if (!LoftingGroups) return;
    // By index: the list is not changed by a rebuild, but an entry may be none.
    for (size_t i = 0; i < LoftingGroups->size(); ++i) {
        const std::shared_ptr<LoftingGroup> group = (*LoftingGroups)[i];
        if (group && group->IsValid()) RebuildMesh(*group);
    }
}

void SplineFormer::chooseResultMesh(LoftingGroup& group) {
    kb::MeshPtr mesh;
    if (kb::MeshCollider* c = group.MeshCollider.get(); c && c->sharedMesh())
        mesh = c->sharedMesh();
    else if (kb::MeshFilter* f = group.MeshFilter.get(); f && f->sharedMesh())
        mesh = f->sharedMesh();
    else
        mesh = kb::Mesh::create(gameObject().name() + " result");
    mesh->markDynamic();
    group.ResultMesh = std::move(mesh);
}

// ---------------------------------------------------------------- rebuild

void SplineFormer::RebuildMesh(LoftingGroup& group) {
    if (!group.IsValid()) throw std::invalid_argument("SegmentMesh and MeshFilter can't be null");
    // A group that no repair has prepared yet (added since) is prepared here rather than read half-made.
    if (!group.mSegmentMesh || !group.ResultSegments ||
        group.ResultSegments->size() != static_cast<size_t>(std::max(group.ActiveSegmentsNumber, 0)))
        group.Fix();
    if (!group.ResultMesh) chooseResultMesh(group);
    if (!_loftScratch) _loftScratch = std::make_unique<LoftScratch>();
    LoftScratch& scratch = *_loftScratch;
    ++scratch.rebuilds;
    scratch.resolved.clear();
    for (LoftScratch::Copy& c : scratch.copies) c.mesh = nullptr;

    LoftDirection.normalize();
    const kb::Vector3 loft = LoftDirection;
    const int copies = group.ActiveSegmentsNumber;
    const float segLen = group.IntervalLength() / static_cast<float>(copies);
    const SplineSnapshot spline(*this);
    const int count = spline.count();
    const kb::Vector3 up = kb::Vector3::up(), left = kb::Vector3::left(), right = kb::Vector3::right();
    // inverse(lookRotation(L, U)) for the three up hints a frame can use.
    const kb::Quaternion unLook[3] = {kb::Quaternion::inverse(kb::Quaternion::lookRotation(loft, up)),
                                      kb::Quaternion::inverse(kb::Quaternion::lookRotation(loft, left)),
                                      kb::Quaternion::inverse(kb::Quaternion::lookRotation(loft, right))};
    const float steepRoll = std::fabs(kb::Vector3::dot(loft, left)) * 90.0f;

    std::vector<std::shared_ptr<ManagedMesh>>& segments = *group.ResultSegments;
    const bool seams = group.SmoothNormals || group.Weld;
    scratch.copies.resize(segments.size());
    auto sourceOf = [&](int b) {
        const ManagedMesh* src = group.mSegmentMesh.get();
        if (b == 0 && group.mStartPiece) src = group.mStartPiece.get();
        if (b == copies - 1 && group.mEndPiece) src = group.mEndPiece.get();
        return src;
    };
    auto loftCopy = [&](int b) {
        std::shared_ptr<ManagedMesh>& slot = segments[static_cast<size_t>(b)];
        if (!slot) slot = std::make_shared<ManagedMesh>();
        ManagedMesh& out = *slot;
        Array<kb::Vector3> oldVertices = std::move(out.vertices), oldNormals = std::move(out.normals);
        Array<kb::Vector4> oldTangents = std::move(out.tangents);
        out.Clear();

        const ManagedMesh* src = sourceOf(b);
        LoftScratch::Source& source = scratch.sourceFor(*src, loft, SegmentScale);
        const bool flip0 = RollerCoasterFix ? _flipNext : false;

        // One frame per distinct u of the source.
        const size_t frameCount = source.us.size();
        scratch.frames.resize(frameCount);
        scratch.flips.assign(frameCount, -1);
        const float copyStart = segLen * static_cast<float>(b) + group.StartPosition;
        for (size_t f = 0; f < frameCount; ++f) {
            curvewright::detail::LoftFrame& frame = scratch.frames[f];
            const float fullT = segLen * source.us[f] + copyStart;
            int i = 0;
            const float t = spline.nodeT(fullT, i);
            int ia = 0, ib = 0;
            spline.segment(i, ia, ib);
            const NodeSample& A = spline.node(ia);
            const NodeSample& B = spline.node(ib);
            const kb::Vector3 chord = B.position - A.position;

            int hint = 0;  // up
            float extraRoll = 0.0f;
            if (RollerCoasterFix && i >= 1 && b >= 1) {
                const float climb = kb::Vector3::dot(up, chord);
                if (climb > 0.5f) {
                    hint = 1;
                    extraRoll = -steepRoll;
                    scratch.flips[f] = 1;
                } else if (climb < -0.5f) {
                    hint = 2;
                    extraRoll = steepRoll;
                    scratch.flips[f] = 0;
                } else {
                    extraRoll = flip0 ? 180.0f : 0.0f;
                }
            }
            const float roll = extraRoll + LoftAngle + kb::math::lerp(A.loftAngle, B.loftAngle, t);
            kb::Vector3 dir = chord.normalized();
            if (Loop || (i >= 1 && i + 2 < count)) {
                const float s = QuadraticSmooth ? t * t : t;
                dir = kb::Vector3::slerp((A.rightP - A.position).normalized(), (B.rightP - B.position).normalized(), s);
            }
            const kb::Vector3& hintUp = hint == 0 ? up : (hint == 1 ? left : right);
            frame.R = kb::Quaternion::lookRotation(dir, hintUp) * unLook[hint];
            frame.Q = kb::Quaternion::angleAxis(roll, dir);
            frame.QR = frame.Q * frame.R;
            frame.base = A.position;
            frame.bez = CurvewrightVector3Extensions::Bezier(kb::Vector3::zero(), A.rightP - A.position,
                                                             B.leftP - A.position, B.position - A.position, t);
        }
        // _flipNext ends as the last vertex that set it left it.
        int lastSetter = -1, lastFlip = -1;
        for (size_t f = 0; f < frameCount; ++f)
            if (scratch.flips[f] >= 0 && static_cast<int>(source.lastUse[f]) > lastSetter) {
                lastSetter = static_cast<int>(source.lastUse[f]);
                lastFlip = scratch.flips[f];
            }
        if (lastFlip >= 0) _flipNext = lastFlip == 1;

        const size_t n = source.kernel.count;
        Array<kb::Vector3> positions = reuseOrMake(oldVertices, n);
        Array<kb::Vector3> normals = reuseOrMake(oldNormals, n);
        Array<kb::Vector4> tangents = reuseOrMake(oldTangents, n);
        // The rings of the copy, for the seams; a source of many distinct u values is one group.
        LoftScratch::Copy& c = scratch.copies[static_cast<size_t>(b)];
        const bool grouped = frameCount <= 32;
        if (seams) c.boxes.assign(grouped ? frameCount : 1, curvewright::detail::Box{});
        curvewright::detail::loftVertices(source.kernel, scratch.frames.data(), group.ProcessOriginNormals,
                                          group.ProcessOriginTangents, positions->data(), normals->data(),
                                          tangents->data(), seams && grouped ? c.boxes.data() : nullptr);
        if (seams) {
            c.mesh = &out;
            c.groupOf = grouped ? source.slotOf.data() : nullptr;
            if (!grouped) curvewright::detail::groupBoxes(positions->data(), n, nullptr, c.boxes.data(), 1);
            c.hasLofted = grouped;
            if (grouped) {
                c.frames.assign(scratch.frames.begin(), scratch.frames.end());
                c.displacement.assign(frameCount, 0.0);
                c.lofted = {&source.lofted, c.frames.data(), c.displacement.data()};
            }
        }
        out.vertices = std::move(positions);
        out.normals = std::move(normals);
        out.tangents = std::move(tangents);
        out.triangles = src->triangles;
        out.uv = src->uv;
    };

    // The combined arrays, filled copy by copy as each copy is final.
    size_t nv = 0, nt = 0, nu = 0;
    for (int b = 0; b < copies; ++b) {
        const ManagedMesh* src = sourceOf(b);
        nv += static_cast<size_t>(std::max(src->vertexCount, 0));
        nt += src->triangles ? src->triangles->size() : 0;
        nu += src->uv ? src->uv->size() : 0;
    }
    Combined combined(nv, nt, nu);
    auto seam = [&](size_t i) {
        if (group.RecalculateNormals) segments[i]->RecalculateNormals();
        if (!seams) return;
        if (i >= 1)
            WeldAndSmooth(group, *segments[i - 1], *segments[i]);
        else if (Loop)
            WeldAndSmooth(group, *segments.back(), *segments[0]);
    };
    // Each copy is lofted just before its seam is welded, and appended to the result once no later seam changes
    // it, while its data is still at hand. The order of the copies' seams and normals is that of the rule: copy
    // by copy, the closing seam (last, first) of a loop first. That seam needs the last copy before the others;
    // the copies do not depend on each other unless the roller-coaster frame carries its state along.
    const size_t n = segments.size();
    std::vector<bool> lofted(n, false);
    if (Loop && seams && n > 1 && !RollerCoasterFix) {
        loftCopy(static_cast<int>(n - 1));
        lofted[n - 1] = true;
    }
    if (Loop && seams && RollerCoasterFix)
        for (size_t b = 0; b < n; ++b) {
            loftCopy(static_cast<int>(b));
            lofted[b] = true;
        }
    for (size_t i = 0; i < n; ++i) {
        if (!lofted[i]) loftCopy(static_cast<int>(i));
        seam(i);
        if (i >= 1) combined.append(*segments[i - 1]);
    }
    if (n > 0) combined.append(*segments.back());

    CombineSegments(*group.ResultMesh, combined);
    group.ResultMesh->markNotSaved();
    if (kb::MeshFilter* filter = group.MeshFilter.get()) {
        filter->setSharedMesh(nullptr);
        filter->setSharedMesh(group.ResultMesh);
    }
    if (kb::MeshCollider* collider = group.MeshCollider.get()) {
        collider->setSharedMesh(nullptr);
        collider->setSharedMesh(group.ResultMesh);
    }
}

void SplineFormer::WeldAndSmooth(LoftingGroup& group, ManagedMesh& meshA, ManagedMesh& meshB) {
    if (!_loftScratch) _loftScratch = std::make_unique<LoftScratch>();
    LoftScratch& scratch = *_loftScratch;
    auto side = [&scratch](ManagedMesh& m) {
        SeamSide s;
        if (!m.vertices) return s;
        s.positions = m.vertices->data();
        s.count = m.vertices->size();
        if (m.normals && m.normals->size() >= s.count) s.normals = m.normals->data();
        // The copies of the rebuild under way come with their groups.
        if (LoftScratch::Copy* c = scratch.copyOf(&m)) {
            s.groupOf = c->groupOf;
            s.groupBoxes = c->boxes.data();
            s.groups = c->boxes.size();
            if (c->hasLofted) s.lofted = &c->lofted;
        }
        return s;
    };
    const SeamSide a = side(meshA);
    const SeamSide b = side(meshB);
    scratch.welder.weldAndSmooth(a, b, group.WeldingDistance, group.Weld, group.SmoothNormals);
}

void SplineFormer::CombineSegments(kb::Mesh& mesh, Combined& combined) {
    const size_t nv = combined.vertices.size();
    mesh.clear();
    auto where = [&] {
        int index = -1;
        if (LoftingGroups)
            for (size_t i = 0; i < LoftingGroups->size(); ++i)
                if ((*LoftingGroups)[i] && (*LoftingGroups)[i]->ResultMesh.get() == &mesh) index = static_cast<int>(i);
        return "spline \"" + gameObject().name() + "\", lofting group " + std::to_string(index) + ": ";
    };
    if (nv > static_cast<size_t>(kMaxVertices)) {
        // Only start or end pieces larger than the segment mesh get here.
        kb::log::error(where() + std::to_string(nv) + " vertices, more than the " + std::to_string(kMaxVertices) +
                       " a mesh can hold; the result is left empty");
        mesh.recalculateBounds();
        return;
    }
    mesh.setVertices(std::move(combined.vertices));
    mesh.setTriangles(std::move(combined.triangles));
    // A channel that some copies lack cannot describe the combined vertices: the mesh goes without it.
    auto channel = [&](const char* name, auto& data, auto set) {
        if (data.empty() || data.size() == nv) {
            set(std::move(data));
        } else {
            kb::log::warning(where() + std::to_string(data.size()) + " " + name + " for " + std::to_string(nv) +
                             " vertices (a start, end or segment mesh lacks them); the result has no " + name);
        }
    };
    channel("uv", combined.uv, [&](auto&& d) { mesh.setUv(std::move(d)); });
    channel("normals", combined.normals, [&](auto&& d) { mesh.setNormals(std::move(d)); });
    channel("tangents", combined.tangents, [&](auto&& d) { mesh.setTangents(std::move(d)); });
    mesh.recalculateBounds();
}

// ---------------------------------------------------------------- unit box

kb::MeshPtr SplineFormer::DummyBox() {
    if (_dummyBox) return _dummyBox;
    const kb::Vector3 normals[6] = {kb::Vector3::down(), kb::Vector3::left(),  kb::Vector3::forward(),
                                    kb::Vector3::back(), kb::Vector3::right(), kb::Vector3::up()};
    const kb::Vector3 corners[6][4] = {
        {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}},
        {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}},
        {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}},
        {{0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}},
        {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}},
    };
    const kb::Vector2 faceUv[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    std::vector<kb::Vector3> vertices, vertexNormals;
    std::vector<kb::Vector2> uv;
    std::vector<int> triangles;
    for (int f = 0; f < 6; ++f) {
        for (int j = 0; j < 4; ++j) {
            vertices.push_back(corners[f][j]);
            vertexNormals.push_back(normals[f]);
            uv.push_back(faceUv[j]);
        }
        const int base = 4 * f;
        for (int index : {base + 3, base + 1, base + 0, base + 3, base + 2, base + 1}) triangles.push_back(index);
    }
    auto box = kb::Mesh::create("DummyBox");
    box->clear();
    box->setVertices(std::move(vertices));
    box->setNormals(std::move(vertexNormals));
    box->setUv(std::move(uv));
    box->setTriangles(std::move(triangles));
    box->recalculateBounds();
    _dummyBox = box;
    return _dummyBox;
}
