#pragma once
// What the readers of the preference store do with a value they cannot use: one warning per key and value in
// the run ("Stored "KEY" = "VALUE" PROBLEM; using FALLBACK"), then the default. Values are read again and again
// (every frame for some), so the warning is said once; the stored value is left as it is.
#include <optional>
#include <string>
#include <string_view>

namespace kb::stored {

void warnOnce(std::string_view key, std::string_view value, std::string_view problem, std::string_view fallback);

// A number that is the whole text (no unit, no trailing characters) and finite, or nothing.
std::optional<float> number(std::string_view text);

}  // namespace kb::stored
