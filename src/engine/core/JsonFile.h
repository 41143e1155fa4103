#pragma once
// JSON files into Value trees. Errors name the file, the line and the column.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace kb {

Value parseJsonFile(const std::filesystem::path& file);  // throws SceneFileError
Value parseJsonText(std::string_view text, const std::string& name);
std::string toJsonText(const Value& value, int indent = 2);

}  // namespace kb
