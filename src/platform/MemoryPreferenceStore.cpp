/*
 * Keeps each key's value as either an int or a string in one map, so a set replaces both value and
 * type, and a get of a missing key gives 0 or an empty string.
 */
#include "platform/MemoryPreferenceStore.h"

#include "platform/StoredValues.h"

namespace kb {

int MemoryPreferenceStore::getInt(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // A string under this key is reported, then read as 0, since the int lookup below finds
    // nothing.
    if (const std::string* text = std::get_if<std::string>(&it->second))
        stored::warnOnce(key, *text, "is not a whole number", "0");
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
}

void MemoryPreferenceStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
}

std::string MemoryPreferenceStore::getString(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    // A stored int reads as an empty string here, without a warning.
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::string(value));
    else
        it->second = std::string(value);
}

}  // namespace kb
