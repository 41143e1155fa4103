/*
 * Turns finish times into stars, coins, texts and stored bests. Records are compared and kept as
 * whole hundredths of a second, so raw seconds go through toCentiseconds before a finish is
 * judged. record asks best for the old entry, which reports absent and damaged values alike as
 * none, then overwrites time and stars together. A caller that pays coins for new stars therefore
 * has to read the old stars before it calls record.
 */
#include "game/RaceRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/StoredValues.h"
#include "platform/World.h"

namespace {
// A day: no finish takes longer, and the hundredths stay far from the 32-bit limit.
constexpr int kLongestCentiseconds = 24 * 3600 * 100;
}  // namespace

std::string RaceRecords::carClass(int carIndex) { return carIndex >= 7 ? "A" : carIndex >= 4 ? "B" : "C"; }

// Any count below 3 gets the wider limit, so 1 must not be asked for: it has no limit of its own.
float RaceRecords::starTime(int stars, float targetSeconds) {
    return stars >= 3 ? targetSeconds : targetSeconds * 1.25f;
}

// Both limits are inclusive: with a target of 60 s, 60 gives 3 stars, 75 gives 2 and 75.5 gives 1.
int RaceRecords::starsFor(float seconds, float targetSeconds) {
    if (seconds <= starTime(3, targetSeconds)) return 3;
    if (seconds <= starTime(2, targetSeconds)) return 2;
    return 1;
}

int RaceRecords::coinsFor(int oldStars, int newStars, bool newRecord) {
    // A negative old count is taken as no stars. Going from 1 star to 3 with a new record pays 2 x
    // 100 + 200 = 400.
    const int more = newStars > oldStars ? newStars - std::max(oldStars, 0) : 0;
    return more * kCoinsPerNewStar + (newRecord ? kCoinsForRecord : 0);
}

std::string RaceRecords::medalsText(float targetSeconds) {
    return "3 stars within " + formatSeconds(starTime(3, targetSeconds)) + ", 2 within " +
           formatSeconds(starTime(2, targetSeconds)) +
           ", 1 for any finish.\nCoins: " + std::to_string(kCoinsPerNewStar) + " for each new star, " +
           std::to_string(kCoinsForRecord) + " for a new best time.";
}

std::string RaceRecords::nextMedalText(float seconds, float targetSeconds) {
    // Judged on the rounded time, as record does, so the panel and the stored stars agree. With a
    // target of 60 s, a finish of 70 s has 2 stars and reads "3 stars were 0:10.00 faster".
    const int stars = starsFor(static_cast<float>(toCentiseconds(seconds)) / 100.0f, targetSeconds);
    const std::string reached = std::to_string(stars) + (stars == 1 ? " star" : " stars");
    if (stars >= 3) return reached + ": every star of the level";
    const int next = stars + 1;
    const int behind = toCentiseconds(seconds) - toCentiseconds(starTime(next, targetSeconds));
    return reached + "; " + std::to_string(next) + " stars were " + format(behind) + " faster";
}

int RaceRecords::toCentiseconds(float seconds) {
    // Zero stands for "no time"; record refuses it.
    if (!std::isfinite(seconds) || seconds <= 0.0f) return 0;
    // Rounds down, so 65.509 s becomes 6550. The cap is applied while the value is still a double,
    // before the cast could overflow.
    const double cs = std::floor(static_cast<double>(seconds) * 100.0 + 1e-6);
    return cs >= kLongestCentiseconds ? kLongestCentiseconds : static_cast<int>(cs);
}

std::string RaceRecords::format(int centiseconds) {
    if (centiseconds < 0) centiseconds = 0;
    char buf[32];
    // Minutes are not carried into hours: the longest time, 8640000, reads "1440:00.00".
    std::snprintf(buf, sizeof buf, "%d:%02d.%02d", centiseconds / 6000, centiseconds / 100 % 60, centiseconds % 100);
    return buf;
}

std::string RaceRecords::levelOf(const kb::World& world) {
    const int index = world.activeSceneBuildIndex();
    // Scenes played from a file share one build index, so only their names keep their records
    // apart.
    return index == kb::World::kSceneFileBuildIndex ? trackLevelName(world.activeSceneName()) : levelName(index);
}

std::string RaceRecords::timeKey(const std::string& level, const std::string& c) {
    return "Best_Time_" + level + "_" + c;
}

std::string RaceRecords::starsKey(const std::string& level, const std::string& c) { return "Stars_" + level + "_" + c; }

std::optional<RaceRecord> RaceRecords::best(kb::PreferenceStore& store, const std::string& level,
                                            const std::string& c) {
    const std::string tk = timeKey(level, c), sk = starsKey(level, c);
    const int time = store.getInt(tk), stars = store.getInt(sk);
    // Also the state that erase leaves behind, hence no warning.
    if (time == 0 && stars == 0) return std::nullopt;  // never written
    if (time <= 0 || time > kLongestCentiseconds || stars < 1 || stars > 3) {
        // When both values are bad, the warning names the time.
        const bool badTime = time <= 0 || time > kLongestCentiseconds;
        kb::stored::warnOnce(badTime ? tk : sk, std::to_string(badTime ? time : stars),
                             badTime ? "is no finish time" : "is not 1 to 3 stars", "no record for the level");
        return std::nullopt;
    }
    return RaceRecord{time, stars};
}

bool RaceRecords::record(kb::PreferenceStore& store, const std::string& level, const std::string& c, float seconds,
                         float targetSeconds) {
    const int cs = toCentiseconds(seconds);
    if (cs <= 0) return false;
    const std::optional<RaceRecord> old = best(store, level, c);
    // An equal time is not a new record. A damaged entry came back as none, so any valid finish
    // replaces it.
    if (old && old->centiseconds <= cs) return false;
    store.setInt(timeKey(level, c), cs);
    // Uses the rounded time: 60.004 s against a target of 60 is stored as 6000 and earns 3 stars.
    store.setInt(starsKey(level, c), starsFor(static_cast<float>(cs) / 100.0f, targetSeconds));
    return true;
}

// Both ends are included, and a last below first erases nothing. Tracks stored by name are not
// touched. The letters must match those carClass returns.
void RaceRecords::erase(kb::PreferenceStore& store, int first, int last) {
    for (int i = first; i <= last; ++i)
        for (const char* c : {"A", "B", "C"}) {
            store.setInt(timeKey(i, c), 0);
            store.setInt(starsKey(i, c), 0);
        }
}
