/*
 * Converts bytes to padded Base64 text and back, moving three bytes or four digits at a time
 * through a 24-bit value. Decoding returns no value for a wrong length or a character outside the
 * alphabet, while empty text gives an empty vector.
 */
#include "platform/Base64.h"

namespace kb {

namespace {
constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0u,
                            c = i + 2 < bytes.size() ? bytes[i + 2] : 0u;
        // Missing bytes count as zero and their digits become '=': the bytes 4D 61 pack to 4D6100
        // and give "TWE=".
        const std::uint32_t v = (a << 16) | (b << 8) | c;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Only the one or two '=' at the very end stand for zero digits; one anywhere else
            // gets -1 from digitValue and rejects the whole text.
            const bool pad = i + k >= text.size() - padding;
            const int d = pad ? 0 : digitValue(text[i + k]);
            if (d < 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // Only the last group can be short: "TWE=" has padding 1 and keeps 2 bytes, "TQ==" keeps
        // 1.
        const std::size_t keep = i + 4 == text.size() ? 3 - padding : 3;
        for (std::size_t k = 0; k < keep; ++k) out.push_back(static_cast<std::uint8_t>(v >> (16 - 8 * k)));
    }
    return out;
}

}  // namespace kb
