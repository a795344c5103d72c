// The show generator's own rules: texts laid out clear of the edges and of
// each other on every picture.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "showgen/canvas.h"
#include "showgen/text_layout.h"

namespace tk::showgen {
namespace {

std::string describe(const TextRun& r) {
  const Box b = ink_box(r);
  std::ostringstream s;
  s << '"' << r.text << "\" [" << b.x0 << ',' << b.y0 << " - " << b.x1 << ',' << b.y1 << ')';
  return s.str();
}

// Every rule a layout must keep, checked from the font's metrics.
void expect_clear(const TextLayout& l) {
  SCOPED_TRACE(l.picture);
  ASSERT_FALSE(l.runs.empty());
  for (const TextRun& r : l.runs) {
    const Box b = ink_box(r);
    EXPECT_GE(b.x0, TEXT_EDGE_MARGIN) << describe(r);
    EXPECT_GE(b.y0, TEXT_EDGE_MARGIN) << describe(r);
    EXPECT_LE(b.x1, l.width - TEXT_EDGE_MARGIN) << describe(r);
    EXPECT_LE(b.y1, l.height - TEXT_EDGE_MARGIN) << describe(r);
  }
  for (size_t i = 0; i < l.runs.size(); ++i)
    for (size_t j = i + 1; j < l.runs.size(); ++j) {
      const Box a = ink_box(l.runs[i]), b = ink_box(l.runs[j]);
      const int across = std::max(a.x0 - b.x1, b.x0 - a.x1), down = std::max(a.y0 - b.y1, b.y0 - a.y1);
      EXPECT_TRUE(across >= TEXT_COLUMN_GAP || down >= TEXT_LINE_GAP)
          << describe(l.runs[i]) << " and " << describe(l.runs[j]);
    }
}

TEST(TextLayout, EveryPictureKeepsItsTextsClearOfEdgesAndEachOther) {
  std::set<std::string> pictures;
  for (const TextLayout& l : text_layouts()) {
    expect_clear(l);
    pictures.insert(l.picture);
  }
  for (const char* p : {"titre.pcx", "fin.pcx", "logo.pcx", "gfx.pcx", "greet1.pcx", "greet2.pcx", "greet3.pcx"})
    EXPECT_TRUE(pictures.count(p)) << p;
}

TEST(TextLayout, DrawnInkStaysInsideTheMeasuredBoxes) {
  for (const TextLayout& l : text_layouts()) {
    Canvas c(l.width, l.height, 0);
    draw(c, l);
    std::vector<Box> boxes;
    for (const TextRun& r : l.runs) boxes.push_back(ink_box(r));
    int outside = 0;
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) {
        if (c.get(x, y) == 0) continue;
        bool inside = false;
        for (const Box& b : boxes) inside = inside || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
        outside += !inside;
      }
    EXPECT_EQ(outside, 0) << l.picture;
  }
}

// Names that do not fit side by side are broken or made smaller, never
// cut or run together; the indent gives way first.
TEST(TextLayout, GreetingsMakeRoomForLongNames) {
  const struct {
    std::vector<std::string> names;
    int indent;
  } cases[] = {
      {{"Les Rats du Blitter", "Octet Noir", "Mode Treize", "Les Pixels Sauvages", "Copper Club", "Raster Nomade"}, 0},
      {{"Palette Perdue", "Double Buffer", "VGA Forever", "vous, qui regardez", "A", "B"}, 60},
      {{"Les Amis du Registre de Palette", "Les Chevaliers du Mode Treize", "Z", "Octet Noir", "Ver", "Sinus"}, 24},
      {{"Superlongnomsansespacequinepeutpassecouper", "x", "y", "z", "u", "v"}, 0},
  };
  for (const auto& c : cases) {
    const TextLayout l = greeting_layout("test.pcx", "Salutations", c.names, c.indent);
    expect_clear(l);
    // Reading the runs column by column gives the names back.
    std::string left, right;
    const int middle = ink_box(l.runs[1]).x0;  // the first name starts the left column
    for (size_t i = 1; i < l.runs.size(); ++i) (ink_box(l.runs[i]).x0 == middle ? left : right) += " " + l.runs[i].text;
    std::string expected_left, expected_right;
    for (size_t i = 0; i < c.names.size(); ++i) (i % 2 ? expected_right : expected_left) += " " + c.names[i];
    EXPECT_EQ(left, expected_left);
    EXPECT_EQ(right, expected_right);
  }
}

}  // namespace
}  // namespace tk::showgen
