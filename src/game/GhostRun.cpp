/*
 * Looks up a recorded path by time or by place, and turns a run into checked text and back.
 * Encoding checks the run's bounds, gathers a byte record in a Writer, ends it with a hash and
 * wraps it in base64. Decoding goes the other way and tests one layer before it opens the next:
 * length, base64, magic, checksum, then the fields through a Reader. Both directions step from
 * pose to pose in whole centimetres, so the field order and the rules for differences must change
 * on both sides together.
 */
#include "game/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/Base64.h"

namespace {

constexpr std::uint8_t kMagic[] = {'K', 'G', 'R', 1};  // the last byte is the format's version
constexpr int kLongestCentiseconds = 24 * 3600 * 100;
// This is -32768. Differences are kept within 32766 either way, so none can be taken for the
// escape.
constexpr std::int16_t kAbsolute = std::numeric_limits<std::int16_t>::min();  // a jump too long for a difference
constexpr float kRotationScale = 32767.0f;
// magic, car, time, split count, pose count, checksum; each pose at most an escape, three 32-bit positions and
// four 16-bit rotation parts
constexpr std::size_t kFixedBytes = 4 + 2 + 4 + 1 + 4 + 4;
// The worst case is 22 bytes; a pose stored as a difference takes 14.
constexpr std::size_t kMaxPoseBytes = 2 + 12 + 8;

// Unsigned arithmetic wraps modulo 2^32, so the hash comes out the same on every platform.
std::uint32_t fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    // The low byte goes first: 0x1234 is stored as 34 12.
    void u16(unsigned v) { u8(v & 0xff), u8((v >> 8) & 0xff); }
    void u32(std::uint32_t v) { u16(v & 0xffff), u16(v >> 16); }
    void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
};

// Reading past the end yields zeros and sets a flag that stays set, so a caller can read several
// fields and test failed() once. It keeps a reference to the bytes, which must outlive it.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& b, std::size_t end) : bytes_(b), end_(end) {}
    bool failed() const { return failed_; }
    bool done() const { return at_ == end_; }
    unsigned u8() {
        if (at_ >= end_) {
            failed_ = true;
            return 0;
        }
        return bytes_[at_++];
    }
    unsigned u16() { return u8() | (u8() << 8); }
    std::uint32_t u32() { return u16() | (static_cast<std::uint32_t>(u16()) << 16); }
    // The step through 16 bits brings the sign back: 0xFFFE becomes -2.
    int i16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16())); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// Rounds to the nearest, so 1.238 m gives 124. The position limit in checkBounds keeps the result
// within 32 bits.
std::int32_t centimetres(float metres) { return static_cast<std::int32_t>(std::lround(metres * 100.0f)); }

// Clamping keeps a component that rounding has pushed just past 1 from overflowing 16 bits.
void writeRotation(Writer& w, const kb::Quaternion& q) {
    for (float c : {q.x, q.y, q.z, q.w})
        w.i16(static_cast<int>(std::lround(std::clamp(c, -1.0f, 1.0f) * kRotationScale)));
}

// The narrowing casts in encode() rely on these limits: a car index below 256 fits its two bytes,
// and at most 32 splits fit a one-byte count.
void checkBounds(const GhostRun& run) {
    if (run.carIndex < 0 || run.carIndex >= GhostRun::kMaxCars) throw std::invalid_argument("ghost run: car index");
    if (run.centiseconds <= 0 || run.centiseconds > kLongestCentiseconds)
        throw std::invalid_argument("ghost run: finish time");
    if (run.splits.size() > GhostRun::kMaxSplits) throw std::invalid_argument("ghost run: too many splits");
    if (run.poses.empty() || run.poses.size() > GhostRun::kMaxPoses)
        throw std::invalid_argument("ghost run: pose count");
    // The finite test is needed beside the range test, since a NaN compares false with any limit
    // and would pass.
    for (const GhostPose& p : run.poses)
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
            std::fabs(p.position.x) > 1e6f || std::fabs(p.position.y) > 1e6f || std::fabs(p.position.z) > 1e6f)
            throw std::invalid_argument("ghost run: a position out of reach");
}

}  // namespace

GhostPose GhostRun::poseAt(float seconds) const {
    if (poses.empty()) return {};
    // At 0.25 s this is 2.5: halfway between poses 2 and 3. Times before the start count as 0.
    const float at = std::max(0.0f, seconds) / kInterval;
    const std::size_t i = static_cast<std::size_t>(at);
    // Also covers a run of a single pose, which has no second one to blend with.
    if (i + 1 >= poses.size()) return poses.back();
    const float t = at - static_cast<float>(i);
    return {kb::Vector3::lerp(poses[i].position, poses[i + 1].position, t),
            kb::Quaternion::slerp(poses[i].rotation, poses[i + 1].rotation, t)};
}

int GhostRun::split(int index) const {
    return index >= 0 && index < static_cast<int>(splits.size()) ? splits[static_cast<std::size_t>(index)] : kNoSplit;
}

float GhostRun::secondsNear(const kb::Vector3& position, int& cursor) const {
    if (poses.empty()) return 0.0f;
    constexpr int kBehind = 20, kAhead = 60;  // two seconds back (a reset), six ahead
    const int last = static_cast<int>(poses.size()) - 1;
    // Both ends are clamped to the run, so a cursor outside it still gives a usable window.
    const int from = std::clamp(cursor - kBehind, 0, last), to = std::clamp(cursor + kAhead, 0, last);
    // The search starts from the cursor and moves only to a strictly nearer pose, so when poses
    // coincide, as for a car standing still, the cursor does not drift.
    int best = std::clamp(cursor, from, to);
    float bestDistance = (poses[static_cast<std::size_t>(best)].position - position).sqrMagnitude();
    for (int i = from; i <= to; ++i) {
        const float d = (poses[static_cast<std::size_t>(i)].position - position).sqrMagnitude();
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    cursor = best;
    // along the segment on the side the car is on
    float along = 0.0f;
    // The segment ahead is tried first. A positive projection means the car lies on that side;
    // with best at 12, t = 0.5 ahead gives 1.25 s and t = 0.3 behind gives 1.17 s. If neither side
    // fits, the pose's own time stands.
    for (const int next : {best + 1, best - 1}) {
        if (next < 0 || next > last) continue;
        const kb::Vector3 a = poses[static_cast<std::size_t>(best)].position;
        const kb::Vector3 seg = poses[static_cast<std::size_t>(next)].position - a;
        const float length2 = seg.sqrMagnitude();
        // Poses less than a millimetre apart give no direction, and dividing by their length would
        // blow up.
        if (length2 < 1e-6f) continue;
        const float t = kb::Vector3::dot(position - a, seg) / length2;
        if (t > 0.0f) {
            along = std::min(t, 1.0f) * static_cast<float>(next - best);
            break;
        }
    }
    return (static_cast<float>(best) + along) * kInterval;
}

namespace GhostCodec {

// Base64 writes four characters for every three bytes begun, hence the + 2 before dividing. At
// most 19 + 128 + 132000 = 132147 bytes make 176196 characters.
const std::size_t kMaxTextBytes =
    (kFixedBytes + 4 * GhostRun::kMaxSplits + kMaxPoseBytes * GhostRun::kMaxPoses + 2) / 3 * 4;

std::string encode(const GhostRun& run) {
    // Throws std::invalid_argument before anything is written.
    checkBounds(run);
    Writer w;
    for (std::uint8_t m : kMagic) w.u8(m);
    w.u16(static_cast<unsigned>(run.carIndex));
    w.u32(static_cast<std::uint32_t>(run.centiseconds));
    w.u8(static_cast<unsigned>(run.splits.size()));
    for (int s : run.splits) w.i32(s);
    w.u32(static_cast<std::uint32_t>(run.poses.size()));
    std::int32_t last[3] = {0, 0, 0};
    for (std::size_t i = 0; i < run.poses.size(); ++i) {
        const kb::Vector3& p = run.poses[i].position;
        const std::int32_t now[3] = {centimetres(p.x), centimetres(p.y), centimetres(p.z)};
        // The first pose has nothing to differ from and is written in full. Later ones are too
        // when any axis moved more than 327.66 m.
        bool near = i > 0;
        for (int c = 0; c < 3; ++c) near = near && std::abs(now[c] - last[c]) < 32767;
        if (near) {
            for (int c = 0; c < 3; ++c) w.i16(now[c] - last[c]);
        } else {
            w.i16(kAbsolute);
            for (int c = 0; c < 3; ++c) w.i32(now[c]);
        }
        // Keeps the rounded position, the same one the decoder arrives at, so rounding errors do
        // not add up along the path.
        for (int c = 0; c < 3; ++c) last[c] = now[c];
        writeRotation(w, run.poses[i].rotation);
    }
    w.u32(fnv1a(w.bytes.data(), w.bytes.size()));
    return kb::base64Encode(w.bytes);
}

namespace {

// Lets a failing check set the reason and return in one statement.
std::nullopt_t refuse(std::string& problem, const char* why) {
    problem = why;
    return std::nullopt;
}

bool readPoses(Reader& r, GhostRun& run, std::size_t count) {
    // wide enough that no run of differences overflows; a place beyond what a run can reach is refused
    std::int64_t last[3] = {0, 0, 0};
    constexpr std::int64_t kReach = 100000000;  // centimetres: the 1,000 km encode() allows
    // The caller has already held the count to kMaxPoses, so a false count cannot ask for a huge
    // block.
    run.poses.reserve(count);
    for (std::size_t i = 0; i < count && !r.failed(); ++i) {
        // These two bytes are either the escape or the x difference itself.
        const int first = r.i16();
        if (first == kAbsolute) {
            for (int c = 0; c < 3; ++c) last[c] = r.i32();
        } else {
            if (i == 0) return false;
            last[0] += first;
            last[1] += r.i16();
            last[2] += r.i16();
        }
        // Tested at each pose, so the running sums cannot wander off between checks.
        for (std::int64_t v : last)
            if (v > kReach || v < -kReach) return false;
        kb::Quaternion q;
        q.x = static_cast<float>(r.i16()) / kRotationScale;
        q.y = static_cast<float>(r.i16()) / kRotationScale;
        q.z = static_cast<float>(r.i16()) / kRotationScale;
        q.w = static_cast<float>(r.i16()) / kRotationScale;
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A written unit rotation comes back with a length near 1. A much shorter one has no
        // usable direction, and zero could not be divided by.
        if (length < 0.5f) return false;
        // Scaled back to unit length, since rounding to 16 bits leaves it slightly off.
        run.poses.push_back({kb::Vector3(static_cast<float>(last[0]) / 100.0f, static_cast<float>(last[1]) / 100.0f,
                                         static_cast<float>(last[2]) / 100.0f),
                             kb::Quaternion(q.x / length, q.y / length, q.z / length, q.w / length)});
    }
    return !r.failed();
}

// The record's fields, once the checksum has held.
std::optional<GhostRun> readRun(Reader& r, std::string& problem) {
    GhostRun run;
    run.carIndex = static_cast<int>(r.u16());
    // A stored value above the int range turns negative here and is refused below as no finish
    // time.
    run.centiseconds = static_cast<int>(r.u32());
    const unsigned splits = r.u8();
    if (splits > GhostRun::kMaxSplits) return refuse(problem, "has more splits than a run may keep");
    for (unsigned i = 0; i < splits; ++i) run.splits.push_back(r.i32());
    const std::uint32_t poses = r.u32();
    // Tested before the values are judged, or the zeros read past the end would be reported as
    // some other fault.
    if (r.failed()) return refuse(problem, "is cut short");
    if (run.carIndex >= GhostRun::kMaxCars) return refuse(problem, "names no car");
    if (run.centiseconds <= 0 || run.centiseconds > kLongestCentiseconds) return refuse(problem, "has no finish time");
    for (int s : run.splits)
        if (s != GhostRun::kNoSplit && (s <= 0 || s > run.centiseconds))
            return refuse(problem, "has a split outside its run");
    if (poses == 0 || poses > GhostRun::kMaxPoses) return refuse(problem, "has more poses than a run may keep");
    if (!readPoses(r, run, poses)) return refuse(problem, r.failed() ? "is cut short" : "has a pose out of shape");
    if (!r.done()) return refuse(problem, "goes on past its end");
    return run;
}

}  // namespace

std::optional<GhostRun> decode(std::string_view text, std::string& problem) {
    // Refused before decoding, so the work and memory spent on a text stay bounded.
    if (text.size() > kMaxTextBytes) {
        problem = "is " + std::to_string(text.size()) + " bytes, over the " + std::to_string(kMaxTextBytes) +
                  " a recorded run may take";
        return std::nullopt;
    }
    const auto bytes = kb::base64Decode(text);
    if (!bytes) return refuse(problem, "is not base64");
    // The length test comes first: it makes the magic comparison and the subtraction below valid.
    // A record of another format version is refused here too.
    if (bytes->size() < kFixedBytes || !std::equal(std::begin(kMagic), std::end(kMagic), bytes->begin()))
        return refuse(problem, "is not a recorded run");
    const std::size_t end = bytes->size() - 4;
    // Steps over the body to reach the stored checksum in the last four bytes.
    Reader tail(*bytes, bytes->size());
    for (std::size_t i = 0; i < end; ++i) tail.u8();
    if (tail.u32() != fnv1a(bytes->data(), end)) return refuse(problem, "fails its checksum");
    // Ends before the checksum, so done() means that the fields used up exactly the body.
    Reader r(*bytes, end);
    for (std::size_t i = 0; i < sizeof kMagic; ++i) r.u8();
    return readRun(r, problem);
}

}  // namespace GhostCodec
