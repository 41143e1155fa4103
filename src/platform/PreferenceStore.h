#pragma once
// The key-value store where the game keeps its progress between runs.
// Keys are case-sensitive; a key holds one value, and writing the other kind replaces it.
// The store reports no errors to the game: a key that was never written reads as the default.
#include <string>
#include <string_view>

namespace kb {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual int getInt(std::string_view key) = 0;  // never-written key (or a text key) reads 0
    virtual void setInt(std::string_view key, int value) = 0;
    virtual std::string getString(std::string_view key) = 0;  // never-written key (or an int key) reads ""
    virtual void setString(std::string_view key, std::string_view value) = 0;
    // For the program as it ends, not for the game: writes what the disk refused earlier, and gives false
    // (having logged the loss) when some values are still unsaved. A store that never holds values back has
    // nothing to do.
    virtual bool flushAtClose() { return true; }
};

}  // namespace kb
