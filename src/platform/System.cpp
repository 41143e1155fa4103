/*
 * Formats the host's clock as local text through the reentrant localtime_r, and hands out one
 * shared character list built on first use.
 */
#include "platform/System.h"

#include <ctime>

namespace kb::system {

std::string localDateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

const std::vector<char>& invalidFileNameChars() {
    static const std::vector<char> chars = {'\0', '/'};
    return chars;
}

}  // namespace kb::system
