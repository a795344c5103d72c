// Where the show's texts go on their pictures.  Every text is placed from
// the font's measured advances and ink boxes, so that no text comes near a
// picture's edge or another text: the pictures draw these runs, and the
// tests check the same runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace tk::showgen {

constexpr int TEXT_EDGE_MARGIN = 8;  // pixels of free picture around every text
constexpr int TEXT_COLUMN_GAP = 12;  // pixels between texts side by side
constexpr int TEXT_LINE_GAP = 2;     // pixels between texts one above the other

// One line of text: the pen starts at x on the baseline.
struct TextRun {
  std::string text;
  int x = 0, baseline = 0, size = 12;
  const char* font = nullptr;
  uint8_t first = 0, last = 255;  // the palette ramp of its anti-aliasing
};

struct Box {
  int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

// The pixels a run's glyphs cover, in picture coordinates.
Box ink_box(const TextRun& run);

// The texts of one picture, laid out in the area of it that is shown: a
// texture's text lies on one 256 x 256 page.
struct TextLayout {
  std::string picture;
  int width = 320, height = 200;
  std::vector<TextRun> runs;
};

// Every picture of the show that carries text.
std::vector<TextLayout> text_layouts();
const TextLayout& text_layout(const std::string& picture);

void draw(Canvas& canvas, const TextLayout& layout, int page_top = 0);

// The greetings: a heading over names in two columns.  Names too long
// for a column are broken at a space; the block steps right by `indent`
// where the names leave room for it.
TextLayout greeting_layout(const std::string& picture, const std::string& heading,
                           const std::vector<std::string>& names, int indent);

}  // namespace tk::showgen
