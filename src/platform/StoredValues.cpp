/*
 * Parses stored text strictly and logs unusable values once per run, tracking those already
 * reported in a mutex-guarded set.
 */
#include "platform/StoredValues.h"

#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/Log.h"

namespace kb::stored {

namespace {
constexpr size_t kShownValue = 40;  // a long value is shown by its start
}

void warnOnce(std::string_view key, std::string_view value, std::string_view problem, std::string_view fallback) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> warned;
    std::string shown(value.substr(0, kShownValue));
    if (value.size() > kShownValue) shown += "...";
    {
        std::lock_guard lock(mutex);
        // The set holds the shortened text, so long values of one key sharing their first 40
        // characters warn once.
        if (!warned.insert(std::string(key) + '\n' + shown).second) return;
    }
    log::warning("Stored \"" + std::string(key) + "\" = \"" + shown + "\" " + std::string(problem) + "; using " +
                 std::string(fallback));
}

std::optional<float> number(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    try {
        const std::string s(text);
        size_t used = 0;
        const float v = std::stof(s, &used);
        // stof stops at the first character it can't use: "12px" gives used = 2 against size 4, so
        // it is refused.
        if (used == s.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace kb::stored
