#pragma once
// RGBA8 images: PNG files for screenshots and textures, and the checks the screenshot tools make.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kb::render {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
};

// Throws std::runtime_error naming the file when it cannot be written.
void writePng(const std::filesystem::path& file, const Image& image);
// Images wider or taller than this are refused before they are decoded: a 31 KB PNG can claim 16000x16000
// pixels, a gigabyte once decoded.
inline constexpr int kMaxImageSide = 8192;

// Any format stb reads, as RGBA; nullopt (with the reason in `why`) when the file cannot be read. The file is
// read as an input file (InputFile.h; inside `folder` when given) and its size in pixels is checked against
// `maxSide` before decoding.
std::optional<Image> readImage(const std::filesystem::path& file, std::string* why = nullptr,
                               const std::filesystem::path& folder = {}, int maxSide = kMaxImageSide);

struct ImageSummary {
    int distinctColors = 0;      // counted up to 256
    double luminanceSpread = 0;  // standard deviation of luminance, 0..255
    bool blank() const { return distinctColors <= 1; }
};
ImageSummary summarize(const Image& image);

}  // namespace kb::render
