// 8-bit run-length PCX pictures: the decoder, and the reading of a picture
// that lies in a plain file of bounded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/failure.h"

namespace tk {

constexpr size_t PCX_HEADER_BYTES = 128;
constexpr size_t PCX_PALETTE_BYTES = 768;
constexpr size_t PCX_MIN_BYTES = PCX_HEADER_BYTES + 1 + PCX_PALETTE_BYTES;

// Decodes a file image into dest (at most capacity bytes) and its palette,
// shifted to 6 bits, into palette (unless null).  Returns false, with
// nothing written, for an image too short to hold a header, a marker and a
// palette.
bool decode_pcx(const uint8_t* image, size_t length, uint8_t* dest, size_t capacity, uint8_t* palette);

// Reads a plain file whole, up to file_capacity bytes, into the file buffer
// and decodes it into dest as decode_pcx does.  FileMissing when it cannot
// be opened, BadPicture when what was read is too short.
Failure read_plain_picture(const std::string& name, uint8_t* file, size_t file_capacity, uint8_t* dest,
                           size_t capacity, uint8_t* palette);

}  // namespace tk
