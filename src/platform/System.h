#pragma once
// What the host platform says about dates and file names.
#include <string>
#include <vector>

namespace kb::system {

// The current local date and time in the culture's general date-and-time form, e.g. "12/23/2026 14:05:09".
std::string localDateTimeText();
// Characters that may not appear in a file name on this platform, in the platform's order: NUL and "/".
const std::vector<char>& invalidFileNameChars();

}  // namespace kb::system
