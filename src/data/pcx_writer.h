// Writes standard 8-bit single-plane PCX files: a 128-byte header with the
// picture's size and bytes per line equal to the width, run-length data
// line by line, the 0x0C marker and a 768-byte palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk {

// rgb8 holds 256 x (red, green, blue), 8 bits each.
std::vector<uint8_t> encode_pcx(const uint8_t* pixels, int width, int height, const uint8_t* rgb8);

// The same from a 6-bit palette, widened so that decoding gives it back.
std::vector<uint8_t> encode_pcx_6bit(const uint8_t* pixels, int width, int height, const uint8_t* rgb6);

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tk
