#pragma once
// Replaces a file so that a crash at any moment leaves either the old file or the whole new one: the bytes go to a
// temporary file in the same folder, are synced, and are renamed over the target. A file reached through a
// symbolic link is replaced where it lives and keeps its permissions. Throws std::runtime_error naming the file.
#include <filesystem>
#include <string_view>

namespace kb {

void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kb
