#pragma once
// JSON files into Value trees. Errors name the file, the line and the column.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/InputFile.h"
#include "platform/Value.h"

namespace kb {

// Deeper nesting than any file of ours needs is refused, in scenes and in every other JSON the program reads
// (meshes too): the trees are walked and freed recursively, here and in other parsers.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Read through readInputFile (InputFile.h): a regular file within the size of its kind and, with `folder` set,
// inside that folder. Throws SceneFileError ("cannot open the file" when it is missing).
Value parseJsonFile(const std::filesystem::path& file, InputKind kind = InputKind::Scene,
                    const std::filesystem::path& folder = {});
// The file's text as parseJsonFile reads it.
std::string readJsonFileText(const std::filesystem::path& file, InputKind kind = InputKind::Scene,
                             const std::filesystem::path& folder = {});
Value parseJsonText(std::string_view text, const std::string& name);
// Throws SceneFileError "NAME: at line L, column C: JSON nested deeper than 256 levels" at the first bracket
// past the limit, for JSON handed to a parser of its own.
void checkJsonDepth(std::string_view text, const std::string& name);
std::string toJsonText(const Value& value, int indent = 2);

}  // namespace kb
