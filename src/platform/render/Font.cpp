/*
 * Turns text into the rectangles that draw it and measures it without needing a window. Measuring
 * and layout both clean the text first, split it at newlines and take each line's width from the
 * same stb_easy_font call, so a measured block and its drawn quads agree. The glyph table covers
 * only printable ASCII, so nothing may reach stb without passing through the cleaning step.
 */
#include "platform/render/Font.h"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace kb::font {
namespace {

// Starts with one line, so the result is never empty: "" gives one empty line and "a\n" gives "a"
// and "".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

}  // namespace

std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n' || (c >= 32 && c <= 126))
            out += ch;
        else if (c == '\t')
            out += ' ';
        else if (c == '\r')
            continue;
        else if ((c & 0xC0) == 0x80)
            continue;  // UTF-8 continuation byte: one '?' per character
        else
            out += '?';
    }
    return out;
}

// A newline counts as a space here, which keeps the result the width of a single line. The local
// copy also gives stb the writable, null-terminated buffer it takes.
float lineWidth(std::string_view line) {
    std::string s = sanitize(line);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return static_cast<float>(stb_easy_font_width(s.data()));
}

Vector2 measure(std::string_view text, float lineSpacing) {
    const std::vector<std::string> lines = splitLines(sanitize(text));
    float w = 0.0f;
    for (const std::string& l : lines) w = std::max(w, lineWidth(l));
    if (text.empty()) return {0.0f, 0.0f};
    // The first line has full height and spacing scales only the steps after it: three lines at
    // spacing 1.5 give 12 * (1 + 2 * 1.5) = 48.
    const float h = kLineHeight * (1.0f + static_cast<float>(lines.size() - 1) * lineSpacing);
    return {w, h};
}

std::vector<Quad> layout(std::string_view text, Align align, float lineSpacing) {
    std::vector<Quad> quads;
    const std::vector<std::string> lines = splitLines(sanitize(text));
    float blockWidth = 0.0f;
    for (const std::string& l : lines) blockWidth = std::max(blockWidth, lineWidth(l));
    std::vector<char> buffer;
    float y = 0.0f;
    for (std::string line : lines) {
        if (!line.empty()) {
            const float w = lineWidth(line);
            const float x = align == Align::Left ? 0.0f : (align == Align::Center ? (blockWidth - w) * 0.5f : blockWidth - w);
            // About 270 bytes per character; 64 bytes per quad.
            buffer.assign(line.size() * 64 * 12 + 64, 0);
            const int n = stb_easy_font_print(x, y, line.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
            for (int q = 0; q < n; ++q) {
                const float* v = reinterpret_cast<const float*>(buffer.data() + q * 64);
                // Vertices are 16 bytes apart: x, y, z, colour; corners 0 and 2 are opposite.
                const float ax = v[0], ay = v[1], bx = v[8], by = v[9];
                // Taking min and max orders the corners whatever way round stb emits them.
                quads.push_back({std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)});
            }
        }
        // Empty lines advance y too, matching the height from measure().
        y += kLineHeight * lineSpacing;
    }
    return quads;
}

}  // namespace kb::font
