/*
 * Remembers each renderer's last matrix, mesh and mesh version between calls, sorts the casters by
 * how long that state has held, and hashes the still ones.
 */
#include "engine/render/ShadowCasters.h"

#include <cstring>

namespace kb::render {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

template <typename T>
std::uint64_t bitsOf(const T* p) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

ShadowCasters::Split ShadowCasters::split(const std::vector<const MeshItem*>& casters) {
    ++call_;
    Split out;
    // Still casters are combined without regard to order (a sum of per-caster hashes), so a scene that
    // reorders its objects keeps its map.
    std::uint64_t sum = 0, count = 0;
    for (const MeshItem* m : casters) {
        auto [it, fresh] = seen_.try_emplace(m->renderer);
        Seen& s = it->second;
        const bool same = !fresh && s.mesh == m->mesh && s.version == m->mesh->version() &&
                          std::memcmp(s.model.m, m->model.m, sizeof(s.model.m)) == 0;
        if (!same) {
            s.model = m->model;
            s.mesh = m->mesh;
            s.version = m->mesh->version();
            s.since = call_;
        }
        s.lastSeen = call_;
        // A caster unchanged since call 1 counts as moving up to call 29 and as still from call
        // 30, where 30 - 1 + 1 reaches kStillFrames.
        if (call_ - s.since + 1 < kStillFrames) {
            out.moving.push_back(m);
            continue;
        }
        out.still.push_back(m);
        // With since in the hash, a caster that moves and comes to rest in its old place still
        // alters the fingerprint.
        std::uint64_t h = mix(mix(mix(bitsOf(m->renderer), bitsOf(m->mesh)), s.version), s.since);
        sum += mix(h, 0x51ED27u);
        ++count;
    }
    // A renderer absent from one call loses its history and counts afresh when it returns.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.lastSeen != call_) {
            it = seen_.erase(it);
        } else {
            ++it;
        }
    }
    out.stillFingerprint = mix(sum, count);
    return out;
}

}  // namespace kb::render
