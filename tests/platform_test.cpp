// The platform layer: text screen conversion and escapes, the headless
// clock and keys, and the display operations' effects.
#include <gtest/gtest.h>

#include <numeric>

#include "display/vga.h"
#include "platform/audio_clock.h"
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
  // The old lines scroll into the terminal's history; nothing is erased.
  EXPECT_EQ(c.out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(c.out.find("\x1b[3J"), std::string::npos);
  EXPECT_NE(c.out.find("\n\n\x1b[H"), std::string::npos);
  c.out.clear();
  c.screen.set_row_attribute(0, 0x2F);
  c.screen.write("banner");
  // Bright white on green around the banner, plain again afterwards.
  EXPECT_NE(c.out.find("\x1b[0;97;42mbanner"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.substr(c.out.size() - 4), "\x1b[0m");
}

// The last line of output is ended for a shell prompt on a terminal only,
// and never in the transcript.
TEST(TextScreen, EndOfOutputOnAFreshLineOnlyOnATerminal) {
  struct Case {
    bool terminal;
    const char* text;
    const char* tail;
  };
  for (const Case& c : {Case{true, "\nfin", "fin\n"}, Case{true, "fin\n", "fin\n"}, Case{false, "\nfin", "\nfin"}}) {
    Captured cap(c.terminal);
    cap.screen.write(c.text);
    cap.screen.end_output();
    const std::string plain = std::string(c.tail);
    EXPECT_EQ(cap.out.substr(cap.out.size() - plain.size()), plain);
    EXPECT_EQ(cap.out.find("fin\n\n"), std::string::npos);
    EXPECT_EQ(cap.screen.transcript(), c.text);
  }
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

// A fake device at 48 kHz asks for 512 frames whenever one buffer has
// played, and sounds a frame one buffer after it was handed over (plus what
// its server keeps).  Read at any moment between callbacks, the position
// is what the device is playing, within a millisecond.
TEST(AudioClock, PositionReadIsWhatTheDevicePlays) {
  constexpr uint64_t RATE = 48000, BUFFER = 512, MICROS = 1000000;
  for (uint64_t server : {uint64_t{0}, uint64_t{1024}}) {
    SCOPED_TRACE(server);
    AudioClock clock(RATE, BUFFER, BUFFER + server, MICROS);
    const uint64_t start = 5000;  // the device starts playing (silence) here
    // Frame f sounds at start + (f + BUFFER + server) / RATE.
    auto playing_at = [&](uint64_t t) -> int64_t {
      return static_cast<int64_t>((t - start) * RATE / MICROS) - static_cast<int64_t>(BUFFER + server);
    };
    EXPECT_EQ(clock.frames_played(start), 0u);
    for (uint64_t k = 0; k < 200; ++k) {
      const uint64_t callback_at = start + k * BUFFER * MICROS / RATE;
      clock.on_callback(callback_at, BUFFER);
      for (uint64_t step = 0; step < 10; ++step) {
        const uint64_t t = callback_at + step * BUFFER * MICROS / RATE / 10;
        const int64_t model = std::max<int64_t>(0, playing_at(t));
        const int64_t read = static_cast<int64_t>(clock.frames_played(t));
        ASSERT_LE(std::abs(read - model), static_cast<int64_t>(RATE / 1000)) << "buffer " << k << " at " << t;
      }
    }
  }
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
