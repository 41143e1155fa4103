#pragma once
// A preference store that lives only in memory: for unit tests of game code.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/PreferenceStore.h"

namespace kb {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    int getInt(std::string_view key) override;
    void setInt(std::string_view key, int value) override;
    std::string getString(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;

private:
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

}  // namespace kb
