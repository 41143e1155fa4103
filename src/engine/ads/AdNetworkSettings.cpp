/*
 * Turns the text of the `--ads` option into AdNetworkSettings. parseAdSettings cuts the text at
 * commas, trims each piece and splits it at its first equals sign, then hands it to applyItem,
 * which picks the setting by key and treats an unknown key as a unit property. The item carries
 * its own text and position, so whichever reader refuses a value can throw an error that names it.
 * Items apply in order, so a later one overwrites an earlier value of the same setting.
 */
#include "engine/ads/AdNetworkSettings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kb::engine {

// These names double as keys of AdNetworkSettings::units, where a load looks up its format's
// entry; a changed name would stop existing settings text from matching.
std::string_view adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::RewardedVideo: return "rewarded";
    }
    return "banner";
}

namespace {
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole text must be one finite number: the end check refuses "0.5x", and isfinite refuses
// "inf" and "nan", which from_chars reads without error.
bool parseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    // from_chars accepts a leading minus but no plus, so a plus is dropped first.
    if (s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// A number too large for long long comes back as an error from from_chars. A minus sign is read,
// so the range check is what refuses negatives. Callers pick max so that their later cast keeps
// the value.
bool parseCount(std::string_view s, long long max, long long& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0 && out <= max;
}

// One KEY=VALUE item of the text: reads its values, or fails naming the item and its place in the text.
struct AdSettingsItem {
    // Counts from 1 and includes empty items: in "fill=1,,x" the item "x" is number 3.
    size_t index = 0;
    std::string_view item;
    std::string_view key;
    std::string_view value;

    [[noreturn]] void fail(const std::string& why) const {
        throw std::invalid_argument("--ads item " + std::to_string(index) + " \"" + std::string(item) + "\": " + why);
    }
    double rate(std::string_view v) const {
        double r = 0;
        if (!parseDouble(v, r) || r < 0.0 || r > 1.0) fail("the fill rate must be a number from 0 to 1");
        return r;
    }
    // The "ms" ending is tried before "s", since "500ms" ends in both; it gives 500 * 0.001 = 0.5.
    // The limit is checked after scaling, so "60000ms" passes as 60 seconds.
    double seconds(std::string_view v) const {
        double scale = 1.0;
        if (v.size() > 2 && v.substr(v.size() - 2) == "ms") {
            v.remove_suffix(2);
            scale = 0.001;
        } else if (v.size() > 1 && v.back() == 's') {
            v.remove_suffix(1);
        }
        double s = 0;
        if (!parseDouble(trim(v), s) || s < 0.0 || s * scale > kMaxAdSeconds)
            fail("expected seconds from 0 to 3600 (\"0.5\", \"0.5s\" or \"500ms\")");
        return s * scale;
    }
    // "always" becomes -1, the value of AdUnitSettings::fail for a unit whose loads keep failing.
    int failCount(std::string_view v) const {
        if (v == "always") return -1;
        long long n = 0;
        if (!parseCount(v, 1000000, n)) fail("the failure count must be \"always\" or a whole number from 0");
        return static_cast<int>(n);
    }
    long long count(long long max, const std::string& why) const {
        long long n = 0;
        if (!parseCount(value, max, n)) fail(why);
        return n;
    }
};

bool parseSwitch(const AdSettingsItem& it) {
    const std::string_view v = it.value;
    if (v == "on" || v == "1" || v == "true") return true;
    if (v == "off" || v == "0" || v == "false") return false;
    it.fail("expected shuffle=on or shuffle=off");
}

int parseThreads(const AdSettingsItem& it) {
    long long n = 0;
    if (!parseCount(it.value, AdNetworkSettings::kMaxThreads, n) || n < 1)
        it.fail("the threads must be a whole number from 1 to " + std::to_string(AdNetworkSettings::kMaxThreads));
    return static_cast<int>(n);
}

// fail=UNIT or fail=UNIT:COUNT.
void applyFail(AdNetworkSettings& settings, const AdSettingsItem& it) {
    std::string_view unit = it.value;
    int count = -1;
    // The last colon splits off the count, so a unit may itself contain colons: "a:b:3" is unit
    // "a:b" with 3 failures. Without a colon the count stays -1.
    if (const size_t colon = it.value.rfind(':'); colon != std::string_view::npos) {
        unit = trim(it.value.substr(0, colon));
        count = it.failCount(trim(it.value.substr(colon + 1)));
    }
    if (unit.empty()) it.fail("expected fail=UNIT or fail=UNIT:COUNT");
    settings.units[std::string(unit)].fail = count;
}

// UNIT.fill, UNIT.latency, UNIT.fail.
void applyUnitProperty(AdNetworkSettings& settings, const AdSettingsItem& it) {
    // The last dot separates the property, so identifiers may contain dots: "a.b.latency" sets the
    // latency of unit "a.b". A dot in front leaves no unit and is refused.
    const size_t dot = it.key.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        it.fail("unknown setting \"" + std::string(it.key) +
                "\"; expected fill, latency, watch, seed, fail, jitter, late, shuffle, threads or UNIT.fill, "
                "UNIT.latency, UNIT.fail");
    // The entry is created on first use and filled in by later items, so
    // "banner.fill=0.5,banner.latency=1" gives one override with both fields set and fail left to
    // the defaults.
    AdUnitOverride& unit = settings.units[std::string(trim(it.key.substr(0, dot)))];
    const std::string_view property = it.key.substr(dot + 1);
    if (property == "fill")
        unit.fillRate = it.rate(it.value);
    else if (property == "latency")
        unit.latency = it.seconds(it.value);
    else if (property == "fail")
        unit.fail = it.failCount(it.value);
    else
        it.fail("unknown property \"" + std::string(property) + "\"; expected fill, latency or fail");
}

void applyItem(AdNetworkSettings& settings, const AdSettingsItem& it) {
    const std::string_view key = it.key;
    if (key == "fill")
        settings.defaults.fillRate = it.rate(it.value);
    else if (key == "latency")
        settings.defaults.latency = it.seconds(it.value);
    else if (key == "watch")
        settings.rewardedSeconds = it.seconds(it.value);
    else if (key == "jitter")
        settings.jitter = it.seconds(it.value);
    else if (key == "late")
        settings.lateFrames = static_cast<int>(it.count(100000, "the frames must be a whole number from 0 to 100000"));
    else if (key == "shuffle")
        settings.shuffle = parseSwitch(it);
    else if (key == "threads")
        settings.threads = parseThreads(it);
    else if (key == "seed")
        settings.seed = static_cast<std::uint64_t>(
            it.count(std::numeric_limits<long long>::max(), "the seed must be a whole number from 0"));
    else if (key == "fail")
        applyFail(settings, it);
    else
        applyUnitProperty(settings, it);
}
}  // namespace

AdNetworkSettings parseAdSettings(std::string_view text) {
    AdNetworkSettings settings;
    size_t index = 0;
    size_t pos = 0;
    // The loop still runs when pos equals the size, which makes an empty text or a trailing comma
    // one last empty item that is skipped. After the final item pos is size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        AdSettingsItem it;
        it.item = trim(text.substr(pos, comma - pos));
        it.index = ++index;
        pos = comma + 1;
        if (it.item.empty()) continue;
        const size_t eq = it.item.find('=');
        if (eq == std::string_view::npos) it.fail("expected KEY=VALUE");
        it.key = trim(it.item.substr(0, eq));
        it.value = trim(it.item.substr(eq + 1));
        if (it.value.empty()) it.fail("missing value");
        applyItem(settings, it);
    }
    return settings;
}

}  // namespace kb::engine
