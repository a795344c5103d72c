/*
 * Encodes an 8-bit picture and its palette into PCX bytes in memory, and writes a byte vector to a
 * file.
 */
#include "data/pcx_writer.h"

#include <cstdio>

namespace tk {
namespace {

void put16(std::vector<uint8_t>& v, size_t at, int value) {
  v[at] = static_cast<uint8_t>(value & 0xFF);
  v[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> encode_pcx(const uint8_t* pixels, int width, int height, const uint8_t* rgb8) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version with a 256-colour palette
  out[2] = 1;   // run-length encoding
  out[3] = 8;   // bits per pixel
  // Header offsets 8 and 10 hold the last column and row, hence width - 1 and height - 1.
  put16(out, 8, width - 1);
  put16(out, 10, height - 1);
  put16(out, 12, 72);
  put16(out, 14, 72);
  out[65] = 1;  // one plane
  put16(out, 66, width);
  put16(out, 68, 1);  // colour palette
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
      // A lone byte of 192 or more still gets a count of 193, or the decoder would read it as a
      // count.
      if (run > 1 || row[x] >= 192) out.push_back(static_cast<uint8_t>(192 + run));
      out.push_back(row[x]);
      x += run;
    }
  }
  out.push_back(12);
  out.insert(out.end(), rgb8, rgb8 + 768);
  return out;
}

std::vector<uint8_t> encode_pcx_6bit(const uint8_t* pixels, int width, int height, const uint8_t* rgb6) {
  uint8_t rgb8[768];
  // The 6 bits are widened by repeating their top bits: 32 gives 128 | 2 = 130, and 130 >> 2 is 32
  // again; 63 gives 255.
  for (int i = 0; i < 768; ++i) rgb8[i] = static_cast<uint8_t>((rgb6[i] & 63) << 2 | (rgb6[i] & 63) >> 4);
  return encode_pcx(pixels, width, height, rgb8);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace tk
