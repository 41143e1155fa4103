#pragma once
// A recorded run: the car's pose at a fixed rate from the start (position and rotation every `interval`
// seconds), its finish time and its split times, with the car it was driven in. It travels as one text
// (`encode`): a small binary record (positions in centimetres, each a difference from the last; rotations as
// four 16-bit fractions; a checksum over all of it) in base64. A run is bounded: at most kMaxPoses poses (ten
// minutes at the rate the game records), kMaxSplits splits, so its text never grows past kMaxTextBytes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

struct GhostPose {
    kb::Vector3 position;
    kb::Quaternion rotation;
};

struct GhostRun {
    static constexpr float kInterval = 0.1f;
    static constexpr int kMaxPoses = 6000;
    static constexpr int kMaxSplits = 32;
    static constexpr int kMaxCars = 256;
    // A split the run did not pass.
    static constexpr int kNoSplit = -1;

    int carIndex = 0;
    int centiseconds = 0;
    // Centiseconds at each split, by the split's index (kNoSplit where it was not passed).
    std::vector<int> splits;
    // At 0, kInterval, 2 kInterval, ... seconds after the start.
    std::vector<GhostPose> poses;

    float duration() const { return poses.empty() ? 0.0f : static_cast<float>(poses.size() - 1) * kInterval; }
    // Where the run was `seconds` after the start, between the two poses around it; the first or last pose
    // outside the run.
    GhostPose poseAt(float seconds) const;
    // The split's time, or kNoSplit.
    int split(int index) const;
    // When the run passed nearest to `position`: the nearest pose within a window around `cursor` (the pose
    // the last call found, moved to this one's), refined along the path to the next or previous pose. The window
    // follows the car along the path, so a road that crosses itself is not mistaken for the other pass.
    float secondsNear(const kb::Vector3& position, int& cursor) const;
};

namespace GhostCodec {

// The longest text a run within the bounds encodes to.
extern const std::size_t kMaxTextBytes;

std::string encode(const GhostRun& run);
// The run, or nothing with `problem` saying what is wrong ("is not base64", "fails its checksum", ...).
std::optional<GhostRun> decode(std::string_view text, std::string& problem);

}  // namespace GhostCodec
