/*
 * Multiplies a colour into an encoded image held in memory. The header is measured first, then the
 * pixels are decoded to RGBA, scaled one by one and encoded again as PNG through a callback that
 * collects the bytes. The caller's image is replaced only after the encoding succeeds, which is
 * why every failure can simply return.
 */
#include "engine/assets/TextureTint.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace kb {
namespace {

// Appends instead of assigning, so the result is right however many pieces the encoder delivers.
// `context` is the vector passed beside the callback.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Rounds to nearest: 255 * 0.5 is 127.5 and gives 128, where a plain cast would cut it to 127.
std::uint8_t scaled(std::uint8_t v, float by) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(static_cast<float>(v) * by, 0.0f, 255.0f)));
}

}  // namespace

bool tintTexture(const std::filesystem::path& file, const Color& tint, TextureImage& image) {
    // stb takes the length as an int; a larger size is capped so that it can't turn negative.
    const auto size = static_cast<int>(std::min<std::size_t>(image.bytes.size(), 0x7fffffff));
    int w = 0, h = 0, n = 0;
    // Measured before decoding: a small file can claim a huge image.
    if (!stbi_info_from_memory(image.bytes.data(), size, &w, &h, &n) ||
        static_cast<long long>(w) * h > kMaxTintPixels) {
        log::warning(file.string() + ": cannot tint the texture (" +
                     (w > 0 ? std::to_string(w) + "x" + std::to_string(h) + " pixels, too large" : "not decodable") +
                     "); the OBJ keeps it as it is");
        return false;
    }
    // Asking for 4 channels fixes the layout whatever the file holds; the loop's stride and the
    // row length `w * 4` below depend on it.
    stbi_uc* pixels = stbi_load_from_memory(image.bytes.data(), size, &w, &h, &n, 4);
    if (!pixels) {
        log::warning(file.string() + ": cannot decode the texture to tint it; the OBJ keeps it as it is");
        return false;
    }
    const float r = std::clamp(tint.r, 0.0f, 1.0f), g = std::clamp(tint.g, 0.0f, 1.0f),
                b = std::clamp(tint.b, 0.0f, 1.0f);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < count; ++i) {
        stbi_uc* p = pixels + 4 * i;
        p[0] = scaled(p[0], r);
        p[1] = scaled(p[1], g);
        p[2] = scaled(p[2], b);
    }
    std::vector<std::uint8_t> png;
    const int ok = stbi_write_png_to_func(&appendBytes, &png, w, h, 4, pixels, w * 4);
    // Freed before the result is checked, so both outcomes release the pixels.
    stbi_image_free(pixels);
    if (!ok) {
        log::warning(file.string() + ": cannot encode the tinted texture; the OBJ keeps it as it is");
        return false;
    }
    image.bytes = std::move(png);
    image.mimeType = "image/png";
    return true;
}

}  // namespace kb
