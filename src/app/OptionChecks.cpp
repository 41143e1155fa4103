/*
 * Builds the option check for a frame time; the lambda answers an empty string to accept the text
 * and a message to refuse it.
 */
#include "app/OptionChecks.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kb::app {

CLI::Validator frameTimeCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double seconds = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            // Parsing may stop early, so "0.5s" is refused: `end` is then at the "s".
            const bool number = ec == std::errc() && end == text.data() + text.size();
            if (number && std::isfinite(seconds) && seconds > 0 && seconds <= kMaxFrameTime) return {};
            return "a frame time must be a number of seconds above 0 and at most " +
                   std::to_string(static_cast<int>(kMaxFrameTime)) + ", got " + text;
        },
        "SECONDS");
}

}  // namespace kb::app
