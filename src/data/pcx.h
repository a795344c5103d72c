// 8-bit run-length PCX pictures: the decoder, the loading sequence every
// picture goes through, and the mapping texture's 256x256 pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tk {

struct Context;

constexpr size_t PCX_HEADER_BYTES = 128;
constexpr size_t PCX_PALETTE_BYTES = 768;
constexpr size_t PCX_MIN_BYTES = PCX_HEADER_BYTES + 1 + PCX_PALETTE_BYTES;

// Decodes a file image into dest (at most capacity bytes) and its palette,
// shifted to 6 bits, into current_palette.  Returns false, with nothing
// written, for an image too short to hold a header, a marker and a palette.
bool decode_pcx(Context& ctx, const uint8_t* image, size_t length, uint8_t* dest, size_t capacity);

// Reads the picture through the archive (or as a plain file) and decodes it.
void load_picture(Context& ctx, const std::string& archive, const std::string& name, uint8_t* dest,
                  size_t capacity);

// The scene's mapping texture, decoded from page 0 onward; fills
// texture_pages 0 to 10 and points blur_table at page 10.
void load_texture(Context& ctx, const std::string& name);

// The end for a picture that decode_pcx refused.
[[noreturn]] void bad_picture(Context& ctx, const std::string& name);

}  // namespace tk
