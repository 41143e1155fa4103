#pragma once
// Standard base64 (RFC 4648, with padding): bytes carried in text (a .gltf's embedded buffers, a recorded run in
// the preference store).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// The bytes, or nothing when the text is not base64 (a character outside the alphabet, a length that is not a
// multiple of 4, padding anywhere but at the end).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace kb
