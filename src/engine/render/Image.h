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
// Any format stb reads, as RGBA; nullopt (with the reason in `why`) when the file cannot be read.
std::optional<Image> readImage(const std::filesystem::path& file, std::string* why = nullptr);

struct ImageSummary {
    int distinctColors = 0;      // counted up to 256
    double luminanceSpread = 0;  // standard deviation of luminance, 0..255
    bool blank() const { return distinctColors <= 1; }
};
ImageSummary summarize(const Image& image);

}  // namespace kb::render
