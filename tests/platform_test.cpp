// The platform layer: text screen conversion and escapes, the headless
// clock and keys, and the display operations' effects.
#include <gtest/gtest.h>

#include <numeric>

#include "display/vga.h"
#include "support.h"

namespace tk {
namespace {

struct Captured {
  std::string out;
  TextScreen screen;
  explicit Captured(bool terminal)
      : screen([this](const char* s, size_t n) { out.append(s, n); }, terminal) {}
};

TEST(TextScreen, WritesCp437AsUtf8WithoutEscapesWhenNotATerminal) {
  Captured c(false);
  c.screen.clear();
  c.screen.set_row_attribute(0, 0x2F);
  c.screen.write("d\202form\202 \376\n\311\315\273");
  EXPECT_EQ(c.out, "déformé ■\n╔═╗");
  EXPECT_EQ(c.screen.transcript(), "d\202form\202 \376\n\311\315\273");
  EXPECT_EQ(c.screen.attribute(0, 5), 0x2F);
}

TEST(TextScreen, OnATerminalClearsAndColoursTheBannerRow) {
  Captured c(true);
  c.screen.clear();
  EXPECT_NE(c.out.find("\x1b[2J"), std::string::npos);
  c.out.clear();
  c.screen.set_row_attribute(0, 0x2F);
  c.screen.write("banner");
  // Bright white on green around the banner, plain again afterwards.
  EXPECT_NE(c.out.find("\x1b[0;97;42mbanner"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.substr(c.out.size() - 4), "\x1b[0m");
}

TEST(TextScreen, LineFeedsScrollAfterTwentyFiveRows) {
  Captured c(false);
  for (int i = 0; i < 27; ++i) c.screen.write("\nline" + std::to_string(i));
  EXPECT_EQ(c.screen.cursor_row(), 24);
  EXPECT_EQ(c.screen.row_text(24).substr(0, 6), "line26");
  EXPECT_EQ(c.screen.row_text(0).substr(0, 6), "line2 ");
}

TEST(TextScreen, LongLinesWrapOnTheScreenButReachAPipeAsPrinted) {
  Captured c(false);
  const std::string line(100, 'x');
  c.screen.write(line);
  EXPECT_EQ(c.out, line);
  EXPECT_EQ(c.screen.cursor_row(), 1);
  EXPECT_EQ(c.screen.cursor_column(), 20);
}

TEST(Headless, ClockMovesWithFramesIdlePollsAndRetraces) {
  HeadlessPlatform p(HeadlessPlatform::Settings{50});
  EXPECT_EQ(p.clock(), 0u);
  std::vector<uint8_t> frame(64000, 7);
  p.show_frame(frame.data());
  EXPECT_EQ(p.clock(), 2u);  // 1/50 s
  p.idle();
  EXPECT_EQ(p.clock(), 3u);
  const uint64_t before = p.micros();
  p.wait_retrace();
  EXPECT_GT(p.micros(), before);
  EXPECT_LE(p.micros() - before, 1000000u / 70 + 1);
}

TEST(Headless, ScriptedKeyWaitsUnreadUntilTaken) {
  HeadlessPlatform p;
  p.press_key_at(5, 'x');
  EXPECT_FALSE(p.key_waiting());
  for (int i = 0; i < 5; ++i) p.idle();
  EXPECT_TRUE(p.key_waiting());
  EXPECT_TRUE(p.key_waiting());  // testing leaves it there
  EXPECT_EQ(p.read_key(), 'x');
  EXPECT_FALSE(p.key_waiting());
}

TEST(Display, ShowFrameThenReadScreenGivesTheFrameBack) {
  test::Harness h;
  std::vector<uint8_t> frame(64000);
  std::iota(frame.begin(), frame.end(), 0);
  set_graphics_mode(h.platform);
  show_frame(h.platform, frame.data());
  std::vector<uint8_t> back(64000, 0);
  read_screen(h.platform, back.data());
  EXPECT_EQ(back, frame);
}

TEST(Display, SetPaletteUploadsAllEntriesAndOnlyThenChangesColours) {
  test::Harness h;
  set_graphics_mode(h.platform);
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) & 63);
  h->current_palette = palette.data();
  palette[0] = 33;
  EXPECT_NE(h.platform.palette()[0], 33);  // the decoder's palette is not the display's
  set_palette(h.platform, h->current_palette);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), h.platform.palette()));
}

TEST(Display, ClearFrameShowsEntryZeroOfTheHeldPalette) {
  test::Harness h;
  set_graphics_mode(h.platform);
  std::vector<uint8_t> frame(64000, 9);
  clear_frame(frame.data());
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 64000);
  show_frame(h.platform, frame.data());
  EXPECT_EQ(h.platform.screen()[31999], 0);
}

}  // namespace
}  // namespace tk
