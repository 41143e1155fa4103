#pragma once
// How the simulated ad network serves: fill rate, latency and injected failures per ad unit, the length of a
// rewarded video, and a hostile mode for tests. Also the compact text form of the `--ads` option.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AdSdk.h"

namespace kb::engine {

struct AdUnitSettings {
    double fillRate = 1.0;  // chance that a load is served (0..1)
    double latency = 0.3;   // wall-clock seconds from a load to its outcome
    int fail = 0;           // loads that fail outright: 0 none, N the first N, -1 every one
};

// Settings of one ad unit that differ from the defaults.
struct AdUnitOverride {
    std::optional<double> fillRate;
    std::optional<double> latency;
    std::optional<int> fail;
};

struct AdNetworkSettings {
    static constexpr int kMaxThreads = 16;

    AdUnitSettings defaults;
    // By format ("banner", "interstitial", "rewarded") or by exact ad unit identifier; an identifier's
    // entry wins over its format's.
    std::map<std::string, AdUnitOverride, std::less<>> units;
    double rewardedSeconds = 10.0;  // length of a rewarded video
    std::uint64_t seed = 1;         // fill draws repeat from run to run

    // A hostile network (all off by default): outcomes late, out of order and raised from several threads.
    // One ad's showing events (the reward, then the close) keep their order, as that ad raises them; load
    // outcomes are free to overtake each other.
    double jitter = 0.0;   // extra wall-clock latency of each outcome, drawn from 0..jitter seconds
    int lateFrames = 0;    // a raised outcome waits a further 0..lateFrames frames before delivery
    bool shuffle = false;  // the outcomes delivered in one frame come in a random order
    int threads = 1;       // network threads that raise outcomes, 1..kMaxThreads
};

// Beyond this a wait is a typo, and clock arithmetic would overflow.
constexpr double kMaxAdSeconds = 3600.0;

// "banner", "interstitial", "rewarded".
std::string_view adFormatName(AdFormat format);

// Parses the compact form of `--ads`: comma-separated items
//   fill=F          fill rate of every unit, 0..1
//   latency=S       load latency of every unit in seconds ("0.5", "0.5s" or "500ms")
//   watch=S         length of a rewarded video
//   seed=N          seed of the fill draws
//   fail=UNIT       every load of UNIT fails; fail=UNIT:N fails its first N loads
//   UNIT.fill=F, UNIT.latency=S, UNIT.fail=N|always
//   jitter=S        extra latency of each outcome, drawn from 0..S
//   late=N          outcomes wait a further 0..N frames before delivery
//   shuffle=on|off  each frame's outcomes in a random order
//   threads=N       outcomes raised from N network threads (1..16)
// where UNIT is banner, interstitial, rewarded or an ad unit identifier. Example:
// "fill=0.8,latency=0.5,fail=banner". Throws std::invalid_argument naming the item at fault.
AdNetworkSettings parseAdSettings(std::string_view text);

}  // namespace kb::engine
