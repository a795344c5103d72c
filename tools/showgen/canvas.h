// An 8-bit indexed picture to paint the show's pictures on: shapes, ramps
// and text set with FreeType, with the palette kept in 6-bit components.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk::showgen {

// Where a text's ink lies, from FreeType's glyph boxes and advances:
// columns from the pen's start, rows from the baseline (up is negative).
struct TextExtent {
  int advance = 0;        // the pen's travel, kerning included
  int left = 0, right = 0;  // ink columns [left, right)
  int top = 0, bottom = 0;  // ink rows [top, bottom)
};

struct Rgb {
  int r, g, b;  // 0..63
};

// 256 colours, built from ramps: index ranges that blend between colours.
class Palette {
 public:
  Palette() : rgb6_(768, 0) {}
  void set(int index, Rgb c);
  // Colours first..last (inclusive) going from a to b.
  void ramp(int first, int last, Rgb a, Rgb b);
  Rgb at(int index) const;
  const uint8_t* data() const { return rgb6_.data(); }

 private:
  std::vector<uint8_t> rgb6_;
};

class Canvas {
 public:
  Canvas(int width, int height, uint8_t fill = 0);
  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  uint8_t get(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void put(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) at(x, y) = c;
  }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { return pixels_; }

  void rect(int x, int y, int w, int h, uint8_t c);
  void disc(int cx, int cy, int radius, uint8_t c);

  // Text in the font at a pixel size; coverage picks a colour between
  // `first` (faint) and `last` (solid), so anti-aliasing follows a ramp of
  // the palette.  Returns the width drawn.
  int text(const std::string& utf8, int x, int baseline, int size, uint8_t first, uint8_t last,
           const char* font = nullptr);
  // The same centred on a column.
  void text_centred(const std::string& utf8, int centre_x, int baseline, int size, uint8_t first, uint8_t last,
                    const char* font = nullptr);
  static int text_width(const std::string& utf8, int size, const char* font = nullptr);
  static TextExtent measure(const std::string& utf8, int size, const char* font = nullptr);

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// The fonts the pictures use, from Debian's DejaVu package.
extern const char* const FONT_SANS_BOLD;
extern const char* const FONT_SERIF_BOLD;
extern const char* const FONT_MONO_BOLD;

}  // namespace tk::showgen
