// Indexed PNG pictures through libpng: the native 320x200 frames with
// their 6-bit palette, and RGB pictures such as contact sheets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk::png {

// pixels: width x height palette indices; rgb6: 256 x (r, g, b), 0..63.
bool write_indexed(const std::string& path, const uint8_t* pixels, int width, int height, const uint8_t* rgb6);

// rgb: width x height x 3 bytes.
bool write_rgb(const std::string& path, const uint8_t* rgb, int width, int height);

struct Indexed {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> rgb6;  // 768 bytes
};

// Reads a picture written by write_indexed; false when it cannot.
bool read_indexed(const std::string& path, Indexed& out);

// A 6-bit component widened to 8 bits, 63 becoming 255.
inline uint8_t widen(uint8_t v6) { return static_cast<uint8_t>((v6 & 63) * 255 / 63); }

}  // namespace tk::png
