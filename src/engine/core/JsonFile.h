#pragma once
// JSON files into Value trees. Errors name the file, the line and the column.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace kb {

// Deeper nesting than any file of ours needs is refused, in scenes and in every other JSON the program reads
// (meshes too): the trees are walked and freed recursively, here and in other parsers.
inline constexpr std::size_t kMaxJsonDepth = 256;

Value parseJsonFile(const std::filesystem::path& file);  // throws SceneFileError
// The file's text as parseJsonFile reads it; throws SceneFileError when it cannot be opened.
std::string readJsonFileText(const std::filesystem::path& file);
Value parseJsonText(std::string_view text, const std::string& name);
// Throws SceneFileError "NAME: at line L, column C: JSON nested deeper than 256 levels" at the first bracket
// past the limit, for JSON handed to a parser of its own.
void checkJsonDepth(std::string_view text, const std::string& name);
std::string toJsonText(const Value& value, int indent = 2);

}  // namespace kb
