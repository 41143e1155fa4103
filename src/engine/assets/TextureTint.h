#pragma once
// A texture with a material's colour multiplied in, as the game's shader multiplies them: for readers that
// take a texture in place of the colour (OBJ readers drop Kd when map_Kd is given).
#include "engine/assets/ExportTextures.h"
#include "platform/Math.h"

namespace kb {

// `image` with its red, green and blue multiplied by `tint`'s, as a PNG (alpha and size kept). Returns false,
// with one warning naming `file` and `image` left as it was, when the image cannot be decoded or is larger
// than kMaxTintPixels.
bool tintTexture(const std::filesystem::path& file, const Color& tint, TextureImage& image);

inline constexpr long long kMaxTintPixels = 8192LL * 8192LL;

}  // namespace kb
