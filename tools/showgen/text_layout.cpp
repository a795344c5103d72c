/*
 * Lays out the lines of text drawn onto the show's pictures, one TextLayout per picture, each a
 * list of positioned runs. Positions come from Canvas::measure, which gives a run's ink extent
 * around its pen x and baseline. The helpers turn a wanted ink position into a pen position and
 * shrink a size until the ink fits. The greetings pages search sizes and line breaks until two
 * columns of names fit, and throw if none does. text_layout builds every layout once and finds one
 * by picture name, and draw renders it with a vertical offset.
 */
#include "text_layout.h"

#include <algorithm>
#include <stdexcept>

namespace tk::showgen {

Box ink_box(const TextRun& run) {
  const TextExtent e = Canvas::measure(run.text, run.size, run.font);
  // The extent is relative to the pen x and baseline, so adding them gives the ink rectangle in
  // layout coordinates; its fourth field, read as y1 later, is the ink bottom.
  return {run.x + e.left, run.baseline + e.top, run.x + e.right, run.baseline + e.bottom};
}

void draw(Canvas& canvas, const TextLayout& layout, int page_top) {
  // Baselines are relative to the picture's top; page_top moves the whole layout down the canvas,
  // so a page_top of 200 puts baseline 34 at row 234.
  for (const TextRun& r : layout.runs)
    canvas.text(r.text, r.x, page_top + r.baseline, r.size, r.first, r.last, r.font);
}

namespace {

constexpr int M = TEXT_EDGE_MARGIN;

// Pictures are 320 x 200 unless stated otherwise; the credits pages pass 256 x 256.
TextLayout empty(const std::string& picture, int width = 320, int height = 200) {
  TextLayout l;
  l.picture = picture;
  l.width = width;
  l.height = height;
  return l;
}

int ink_width(const std::string& text, int size, const char* font) {
  const TextExtent e = Canvas::measure(text, size, font);
  return e.right - e.left;
}

// The largest size up to `size` at which the text's ink is no wider than `width`.
int fitting_size(const std::string& text, int size, const char* font, int width) {
  while (size > 6 && ink_width(text, size, font) > width) --size;
  // The loop stops at size 6 even if the text is still too wide, and never grows it: a size that
  // already fits comes back unchanged.
  return size;
}

// A line whose ink is centred on `centre_x`, made smaller if the picture is
// too narrow for it, and kept inside the margins.
TextRun centred(const TextLayout& l, const std::string& text, int centre_x, int baseline, int size, const char* font,
                uint8_t first, uint8_t last) {
  TextRun r{text, 0, baseline, fitting_size(text, size, font, l.width - 2 * M), font, first, last};
  const TextExtent e = Canvas::measure(text, r.size, font);
  // x centres the ink rather than the pen advance: ink from 0 to 100 past the pen, centred on 160,
  // gives x = 110. The clamp then keeps the ink's left edge at M or more and its right edge at
  // width - M or less.
  r.x = std::clamp(centre_x - (e.left + e.right) / 2, M - e.left, l.width - M - e.right);
  // The same clamp applies vertically, keeping the ink's top and bottom inside the margins.
  r.baseline = std::clamp(baseline, M - e.top, l.height - M - e.bottom);
  return r;
}

// A line whose ink starts at column `left`.
TextRun at_left(const std::string& text, int left, int baseline, int size, const char* font, uint8_t first,
                uint8_t last) {
  // Subtracting the ink's left bearing makes the visible ink, not the pen, start at left.
  return {text, left - Canvas::measure(text, size, font).left, baseline, size, font, first, last};
}

// A name as one line, or as two broken at the space that makes the wider
// half narrowest.
std::vector<std::string> broken(const std::string& name, int size, const char* font) {
  std::vector<std::string> best = {name};
  int widest = ink_width(name, size, font);
  // The space itself is dropped from both halves. A split wins only if its wider half is strictly
  // narrower than the best so far, starting from the whole name, so a name with no space stays one
  // line, as does one with no narrower split.
  for (size_t at = name.find(' '); at != std::string::npos; at = name.find(' ', at + 1)) {
    const std::string a = name.substr(0, at), b = name.substr(at + 1);
    const int w = std::max(ink_width(a, size, font), ink_width(b, size, font));
    if (w < widest) {
      widest = w;
      best = {a, b};
    }
  }
  return best;
}

TextLayout title_layout() {
  TextLayout l = empty("titre.pcx");
  // Positions assume the 320-wide picture, so a centre x of 160 is its middle.
  l.runs.push_back(centred(l, "THEKROVA", 160, 108, 44, FONT_SERIF_BOLD, 128, 191));
  l.runs.push_back(centred(l, "une d\xC3\xA9mo des Fous du Pixel", 160, 150, 14, FONT_SANS_BOLD, 192, 255));
  l.runs.push_back(centred(l, "musique \xE2\x96\xA0 images \xE2\x96\xA0 code", 160, 172, 11, FONT_SANS_BOLD, 200, 240));
  return l;
}

TextLayout flower_layout() {
  TextLayout l = empty("fleur49.pcx");
  l.runs.push_back(centred(l, "fleur n\xC2\xB0" "49", 160, 188, 16, FONT_SERIF_BOLD, 192, 255));
  return l;
}

TextLayout ending_layout() {
  TextLayout l = empty("fin.pcx");
  l.runs.push_back(centred(l, "FIN", 160, 90, 64, FONT_SERIF_BOLD, 64, 127));
  l.runs.push_back(centred(l, "THEKROVA \xE2\x96\xA0 Les Fous du Pixel", 160, 130, 14, FONT_SANS_BOLD, 128, 255));
  l.runs.push_back(centred(l, "merci d'avoir regard\xC3\xA9", 160, 160, 12, FONT_SANS_BOLD, 128, 230));
  return l;
}

TextLayout logo_layout() {
  TextLayout l = empty("logo.pcx");
  l.runs.push_back(centred(l, "THEKROVA", 160, 190, 30, FONT_SERIF_BOLD, 200, 255));
  return l;
}

// A credits texture's first page: a title over three names, one under the other.
TextLayout credits_layout(const std::string& picture, const std::string& title, const std::vector<std::string>& names) {
  // The picture is square with centre 128, and names start at baseline 120, 44 apart: three names
  // sit at 120, 164 and 208.
  TextLayout l = empty(picture, 256, 256);
  l.runs.push_back(centred(l, title, 128, 58, 34, FONT_SERIF_BOLD, 64, 127));
  int y = 120;
  for (const std::string& n : names) {
    l.runs.push_back(centred(l, n, 128, y, 24, FONT_SANS_BOLD, 192, 255));
    y += 44;
  }
  return l;
}

}  // namespace

TextLayout greeting_layout(const std::string& picture, const std::string& heading,
                           const std::vector<std::string>& names, int indent) {
  TextLayout l = empty(picture);
  const int avail = l.width - 2 * M;
  const char* heading_font = FONT_SERIF_BOLD;
  const char* font = FONT_SANS_BOLD;
  // The heading is fitted to the width less indent and placed first, at baseline 34, moved right
  // by indent.
  const int heading_size = fitting_size(heading, 22, heading_font, avail - indent);
  l.runs.push_back(at_left(heading, M + 6 + indent, 34, heading_size, heading_font, 64, 127));

  // Names in pairs, one pair a row: the first of each pair on the left.
  const int first_baseline = 66;
  // Sizes 15 down to 8 are tried, and at each size whole names come before broken ones; the first
  // arrangement that fits both across and down is returned, so names are broken only when whole
  // names do not fit at that size.
  for (int size = 15; size >= 8; --size) {
    for (bool wrap : {false, true}) {
      std::vector<std::vector<std::string>> lines;
      int widths[2] = {0, 0};
      for (size_t i = 0; i < names.size(); ++i) {
        // Only a name wider than half of what remains after the column gap is passed to broken,
        // which may still return it whole.
        lines.push_back(wrap && ink_width(names[i], size, font) > (avail - TEXT_COLUMN_GAP) / 2
                            ? broken(names[i], size, font)
                            : std::vector<std::string>{names[i]});
        // Even-indexed names fill the left column and odd ones the right, and each column's width
        // is its widest line.
        for (const std::string& s : lines.back()) widths[i % 2] = std::max(widths[i % 2], ink_width(s, size, font));
      }
      const int need = widths[0] + TEXT_COLUMN_GAP + widths[1];
      if (need > avail) continue;
      // At size 15 a line step is 19 and the gap between pairs is 10 (15 / 2 + 3), so a pair where
      // one name took two lines moves the next pair down 2 x 19 + 10 = 48.
      const int line_step = size + 4, row_gap = size / 2 + 3;
      // indent applies only as far as the spare width allows: with 10 spare and an indent of 24,
      // the columns move right by 10.
      const int shift = std::clamp(avail - need, 0, indent);
      const int left = M + shift;
      // The second column at the middle of what is left, or right after the
      // first where the first is wide.
      const int second = std::min(std::max(left + widths[0] + TEXT_COLUMN_GAP, left + (avail - shift) / 2),
                                  l.width - M - widths[1]);
      // Copying l keeps the heading run, so the fit test below checks the heading as well.
      TextLayout candidate = l;
      int baseline = first_baseline;
      for (size_t i = 0; i < lines.size(); i += 2) {
        size_t n = 0;
        for (size_t c = 0; c < 2 && i + c < lines.size(); ++c) {
          int y = baseline;
          for (const std::string& s : lines[i + c]) {
            candidate.runs.push_back(at_left(s, c == 0 ? left : second, y, size, font, 192, 255));
            y += line_step;
          }
          n = std::max(n, lines[i + c].size());
        }
        // The next pair starts below the taller of the two cells in this one.
        baseline += static_cast<int>(n) * line_step + row_gap;
      }
      // Width was already checked through need, so this test checks only that every run's ink
      // bottom stays above the bottom margin.
      if (std::all_of(candidate.runs.begin(), candidate.runs.end(),
                      [&](const TextRun& r) { return ink_box(r).y1 <= l.height - M; }))
        return candidate;
    }
  }
  // This is reached only when even size 8 with broken names does not fit.
  throw std::runtime_error("the greetings of " + picture + " do not fit");
}

std::vector<TextLayout> text_layouts() {
  return {
      title_layout(),
      flower_layout(),
      ending_layout(),
      logo_layout(),
      credits_layout("musique.pcx", "MUSIQUE", {"Mirla", "sur FastTracker", "et libxmp"}),
      credits_layout("gfx.pcx", "GRAPHISMES", {"Ondine", "Zed", "objets 3D"}),
      credits_layout("code.pcx", "CODE", {"Kovac", "moteur Falgor", "Pix, portage"}),
      greeting_layout("greet1.pcx", "Salutations \xC3\xA0",
                      {"Les Rats du Blitter", "Octet Noir", "Mode Treize", "Les Pixels Sauvages", "Copper Club",
                       "Raster Nomade"},
                      0),
      greeting_layout("greet2.pcx", "et aussi \xC3\xA0",
                      {"Tracker Nocturne", "Les Vecteurs", "Bit Rouge", "Sinus Dentaire", "Palette Perdue",
                       "Double Buffer"},
                      12),
      greeting_layout("greet3.pcx", "sans oublier",
                      {"Flat Shade", "Les Gouraud", "Demi-Octet", "Zone Rouge", "VGA Forever", "vous, qui regardez"},
                      24),
  };
}

const TextLayout& text_layout(const std::string& picture) {
  // The list is built on the first call, once even with several threads, and lives for the whole
  // program, so the returned references stay valid.
  static const std::vector<TextLayout> all = text_layouts();
  // The search is linear on the exact picture name; if two layouts share a name the earlier one
  // wins, and an unknown name throws.
  for (const TextLayout& l : all)
    if (l.picture == picture) return l;
  throw std::runtime_error("no text layout for " + picture);
}

}  // namespace tk::showgen
