/*
 * Writes and reads RGBA images through stb and measures how varied a picture is. Reading loads the
 * whole file into memory, checks the size in its header and only then decodes; failures there come
 * back as a reason, while writing throws.
 */
#include "engine/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/InputFile.h"

namespace kb::render {

void writePng(const std::filesystem::path& file, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::runtime_error(file.string() + ": no image to write");
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
        throw std::runtime_error(file.string() + ": cannot write the PNG file (" + std::strerror(errno) + ")");
}

std::optional<Image> readImage(const std::filesystem::path& file, std::string* why, const std::filesystem::path& folder,
                               int maxSide) {
    auto refuse = [&](const std::string& what) -> std::optional<Image> {
        if (why) *why = file.string() + ": " + what;
        return std::nullopt;
    };
    std::string bytes;
    try {
        bytes = readInputFile(file, InputKind::Texture, folder);
    } catch (const InputFileError& e) {
        return refuse(e.detail());
    }
    // stb takes the length as an int, so a larger file would overflow the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return refuse("too large");
    const auto* raw = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // Parses only the header, so the size is known before memory for the pixels is allocated.
    if (!stbi_info_from_memory(raw, length, &w, &h, &n))
        return refuse(stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
    if (w > maxSide || h > maxSide)
        return refuse("is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; an image may be at most " +
                      std::to_string(maxSide) + "x" + std::to_string(maxSide));
    // The final 4 forces four channels; n still receives the file's own count, so it must not be
    // used to size the copy.
    stbi_uc* data = stbi_load_from_memory(raw, length, &w, &h, &n, 4);
    if (!data) return refuse(stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}

ImageSummary summarize(const Image& image) {
    ImageSummary s;
    std::unordered_set<std::uint32_t> colors;
    double sum = 0, sumSq = 0;
    const size_t pixels = image.rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        // Alpha is left out, so pixels differing only in alpha count as one colour. The set stops
        // growing at 256, which bounds the work on large pictures.
        if (colors.size() < 256)
            colors.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        const double l = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        sum += l;
        sumSq += l * l;
    }
    s.distinctColors = static_cast<int>(colors.size());
    if (pixels > 0) {
        const double mean = sum / static_cast<double>(pixels);
        // Mean of the squares less the square of the mean. Rounding can push a flat picture
        // slightly below zero, where sqrt would give NaN, hence the max. Half black and half white
        // gives 127.5.
        s.luminanceSpread = std::sqrt(std::max(0.0, sumSq / static_cast<double>(pixels) - mean * mean));
    }
    return s;
}

}  // namespace kb::render
