#pragma once
// The best run of each level and car class, kept beside its best time ("Ghost_<level>_<class>", as RaceRecords
// names levels and classes): the path, the finish time and the splits in one text (GhostRun), so one write
// replaces all of it and a reader never sees half of one run and half of another. A stored run that does not
// read (damaged, cut short, over its size) is refused with one warning and read as none; nothing else is
// touched, and the next record writes over it. Whether the ghost is drawn is the player's choice ("Ghost_Shown":
// "1" or "0", on when never set).
#include <optional>
#include <string>

#include "game/GhostRun.h"

namespace kb {
class PreferenceStore;
}

class BestRun {
public:
    static constexpr const char* kShownKey = "Ghost_Shown";

    static std::string key(const std::string& level, const std::string& carClass);
    static std::optional<GhostRun> load(kb::PreferenceStore& store, const std::string& level,
                                        const std::string& carClass);
    static void keep(kb::PreferenceStore& store, const std::string& level, const std::string& carClass,
                     const GhostRun& run);
    // Forgets the best runs of these build indices (every class).
    static void erase(kb::PreferenceStore& store, int firstBuildIndex, int lastBuildIndex);

    static bool ghostShown(kb::PreferenceStore& store);
    static void setGhostShown(kb::PreferenceStore& store, bool shown);
};
