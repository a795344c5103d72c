/*
 * Paints an 8-bit indexed picture whose palette entries are 6-bit colours clamped to 0..63, and
 * whose shapes clip at the edges. Text goes through lay_out, which decodes UTF-8, loads each glyph
 * from a cached FreeType face, applies kerning and passes each rendered glyph with its pen
 * position to a callback. text_width, measure and text all share that walk, so the width, the ink
 * box and the drawn text agree for the same string, size and font.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace tk::showgen {

const char* const FONT_SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const FONT_SERIF_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const char* const FONT_MONO_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

void Palette::set(int i, Rgb c) {
  rgb6_[i * 3] = static_cast<uint8_t>(std::clamp(c.r, 0, 63));
  rgb6_[i * 3 + 1] = static_cast<uint8_t>(std::clamp(c.g, 0, 63));
  rgb6_[i * 3 + 2] = static_cast<uint8_t>(std::clamp(c.b, 0, 63));
}

// Integer blend: a ramp from 0 to 63 over indices 0..3 gives 0, 21, 42 and 63. n is at least 1, so
// when first equals last that entry gets colour a.
void Palette::ramp(int first, int last, Rgb a, Rgb b) {
  const int n = std::max(1, last - first);
  for (int i = first; i <= last; ++i) {
    const int t = i - first;
    set(i, {a.r + (b.r - a.r) * t / n, a.g + (b.g - a.g) * t / n, a.b + (b.b - a.b) * t / n});
  }
}

Rgb Palette::at(int i) const { return {rgb6_[i * 3], rgb6_[i * 3 + 1], rgb6_[i * 3 + 2]}; }

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::rect(int x, int y, int w, int h, uint8_t c) {
  for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) at(i, j) = c;
}

// Every point within the radius, edge included, is painted through put, which drops points off the
// canvas.
void Canvas::disc(int cx, int cy, int radius, uint8_t c) {
  for (int j = -radius; j <= radius; ++j)
    for (int i = -radius; i <= radius; ++i)
      if (i * i + j * j <= radius * radius) put(cx + i, cy + j, c);
}

namespace {

// One FreeType library and a face per font file, for the generator's life.
class Fonts {
 public:
  static Fonts& get() {
    static Fonts fonts;
    return fonts;
  }
  // Faces are cached by path, and each call sets the pixel size on the shared face, so that size
  // holds only until the next call.
  FT_Face face(const char* path, int size) {
    auto it = faces_.find(path);
    if (it == faces_.end()) {
      FT_Face f;
      if (FT_New_Face(library_, path, 0, &f) != 0) throw std::runtime_error(std::string("cannot open font ") + path);
      it = faces_.emplace(path, f).first;
    }
    FT_Set_Pixel_Sizes(it->second, 0, static_cast<FT_UInt>(size));
    return it->second;
  }

 private:
  Fonts() {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType does not start");
  }
  FT_Library library_{};
  std::map<std::string, FT_Face> faces_;
};

// Code points of a UTF-8 text.
std::vector<uint32_t> decode(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    // The lead byte sets the number of continuation bytes, and the mask keeps its payload bits.
    // "é" (C3 A9) gives extra 1 and cp = C3 & 0x1F = 3, then 3<<6 | 0x29 = 0xE9. A sequence cut
    // off at the end keeps the bits read so far.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

template <class Glyph>
int lay_out(const std::string& utf8, int size, const char* font, Glyph glyph) {
  FT_Face face = Fonts::get().face(font ? font : FONT_SANS_BOLD, size);
  int pen = 0;
  FT_UInt previous = 0;
  for (uint32_t cp : decode(utf8)) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
      // Kerning comes in 26.6 fixed point; shifting by 6 gives whole pixels.
      pen += static_cast<int>(k.x >> 6);
    }
    // A glyph that fails to load is skipped: the pen does not move and it does not count as the
    // previous glyph for kerning.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
    glyph(face->glyph, pen);
    pen += static_cast<int>(face->glyph->advance.x >> 6);
    previous = index;
  }
  return pen;
}

}  // namespace

int Canvas::text_width(const std::string& utf8, int size, const char* font) {
  return lay_out(utf8, size, font, [](FT_GlyphSlot, int) {});
}

TextExtent Canvas::measure(const std::string& utf8, int size, const char* font) {
  TextExtent e;
  bool inked = false;
  // The first inked glyph starts the box. Glyphs with an empty bitmap, such as spaces, only
  // advance, and a text with no ink keeps a box of zeros.
  e.advance = lay_out(utf8, size, font, [&](FT_GlyphSlot g, int pen) {
    const FT_Bitmap& b = g->bitmap;
    if (b.width == 0 || b.rows == 0) return;
    const int l = pen + g->bitmap_left, r = l + static_cast<int>(b.width);
    const int t = -g->bitmap_top, bo = t + static_cast<int>(b.rows);
    if (!inked) e = {0, l, r, t, bo};
    e.left = std::min(e.left, l);
    e.right = std::max(e.right, r);
    e.top = std::min(e.top, t);
    e.bottom = std::max(e.bottom, bo);
    inked = true;
  });
  return e;
}

int Canvas::text(const std::string& utf8, int x, int baseline, int size, uint8_t first, uint8_t last,
                 const char* font) {
  return lay_out(utf8, size, font, [&](FT_GlyphSlot g, int pen) {
    const FT_Bitmap& b = g->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        const int coverage = b.buffer[row * b.pitch + col];
        // Coverage under 24 is left unpainted. The rest maps linearly onto first..last: with first
        // 16, last 31 and coverage 128, the colour is 16 + 15*128/255 = 23.
        if (coverage < 24) continue;
        const int colour = first + (last - first) * coverage / 255;
        put(x + pen + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row),
            static_cast<uint8_t>(colour));
      }
  });
}

void Canvas::text_centred(const std::string& utf8, int centre_x, int baseline, int size, uint8_t first,
                          uint8_t last, const char* font) {
  // The width is halved with integer division, so a text of odd width sits half a pixel left of
  // the centre.
  text(utf8, centre_x - text_width(utf8, size, font) / 2, baseline, size, first, last, font);
}

}  // namespace tk::showgen
