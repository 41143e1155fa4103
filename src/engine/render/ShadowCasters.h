#pragma once
// Splits a frame's shadow casters into those that have stood still for a while and those that move, and gives
// the still set a fingerprint. A shadow map of the still casters can then be kept from frame to frame and
// redrawn only when the fingerprint changes; the moving ones are drawn over a copy of it every frame.
//
// A caster is still once its model matrix, mesh and mesh version have stayed the same for kStillFrames calls
// in a row; it moves again from the first call that sees a change. The fingerprint changes whenever a caster
// joins or leaves the still set, in whatever order they come.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"

namespace kb::render {

class ShadowCasters {
public:
    static constexpr int kStillFrames = 30;

    struct Split {
        std::vector<const MeshItem*> still, moving;
        std::uint64_t stillFingerprint = 0;
    };

    // Call once per frame with that frame's casters (renderers seen in no call are forgotten).
    Split split(const std::vector<const MeshItem*>& casters);

private:
    struct Seen {
        Matrix4x4 model;
        const Mesh* mesh = nullptr;
        std::uint64_t version = 0;
        long long since = 0;     // call from which it has been unchanged
        long long lastSeen = 0;  // call that last saw it
    };
    std::unordered_map<const MeshRenderer*, Seen> seen_;
    long long call_ = 0;
};

}  // namespace kb::render
