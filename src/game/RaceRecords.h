#pragma once
// Best times and stars, kept per level and car class: "Best_Time_<level>_<class>" holds the best finish time in
// hundredths of a second and "Stars_<level>_<class>" the stars of that finish (1..3). A level of the build is
// named by its build index ("Best_Time_9_C"), a player's track by its name ("Best_Time_track:Dunes_C"). A level's
// stars come from the time against its target: 3 within the target, 2 within 1.25 x the target, 1 otherwise.
// Cars fall in three classes by their car index: "C" (0-3), "B" (4-6), "A" (7-9). A stored value out of its
// range reads as no record, with one warning.
// Coins at the finish reward progress, not repeats: 100 for each star above the level's best so far (in this
// car class) and 200 for a new best time; a finish that improves neither earns nothing (docs/rewards.md).
#include <optional>
#include <string>

namespace kb {
class PreferenceStore;
class World;
}  // namespace kb

struct RaceRecord {
    int centiseconds = 0;
    int stars = 0;
};

class RaceRecords {
public:
    static std::string carClass(int carIndex);
    static int starsFor(float seconds, float targetSeconds);
    // The slowest time that still earns `stars` (2 or 3); 1 star needs only a finish.
    static float starTime(int stars, float targetSeconds);
    static constexpr int kCoinsPerNewStar = 100;
    static constexpr int kCoinsForRecord = 200;
    static int coinsFor(int oldStars, int newStars, bool newRecord);
    // The briefing's lines: the time of each star, and the coin rule.
    static std::string medalsText(float targetSeconds);
    // The finish panel's line: the stars reached, and how much faster the next one was.
    static std::string nextMedalText(float seconds, float targetSeconds);
    static int toCentiseconds(float seconds);
    // "1:05.42": minutes, seconds and hundredths.
    static std::string format(int centiseconds);
    static std::string formatSeconds(float seconds) { return format(toCentiseconds(seconds)); }

    // How a level is named in the keys: its build index, or "track:" and a player's track's name.
    static std::string levelName(int buildIndex) { return std::to_string(buildIndex); }
    static std::string trackLevelName(const std::string& trackName) { return "track:" + trackName; }
    // The running scene's: a player's track (played from its file) by its name, a level by its build index.
    static std::string levelOf(const kb::World& world);

    static std::string timeKey(const std::string& level, const std::string& carClass);
    static std::string starsKey(const std::string& level, const std::string& carClass);
    static std::string timeKey(int buildIndex, const std::string& c) { return timeKey(levelName(buildIndex), c); }
    static std::string starsKey(int buildIndex, const std::string& c) { return starsKey(levelName(buildIndex), c); }
    static std::optional<RaceRecord> best(kb::PreferenceStore& store, const std::string& level,
                                          const std::string& carClass);
    static std::optional<RaceRecord> best(kb::PreferenceStore& store, int buildIndex, const std::string& c) {
        return best(store, levelName(buildIndex), c);
    }
    // Keeps the finish when it beats the stored best (or there is none); true when it did.
    static bool record(kb::PreferenceStore& store, const std::string& level, const std::string& carClass, float seconds,
                       float targetSeconds);
    // Forgets every record of these levels.
    static void erase(kb::PreferenceStore& store, int firstBuildIndex, int lastBuildIndex);
};
