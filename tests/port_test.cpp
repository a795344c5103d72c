// The port's controls around the show: options, remembered settings, the
// pause and pictures of the screen, on the headless platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "mini_show.h"
#include "platform/headless.h"
#include "png/png_io.h"
#include "port/options.h"
#include "port/screenshot.h"
#include "port/settings.h"
#include "sequencer/music/music.h"
#include "support.h"

namespace tk {
namespace {

TEST(PortOptions, WordsAndValues) {
  struct Case {
    std::vector<std::string> words;
    std::string error;  // empty: understood
  };
  const Case cases[] = {
      {{"anything", "/b2", "-x"}, ""},  // the show's command line is still ignored
      {{"--fullscreen", "--window", "960x720", "--rate=48000", "--start", "12", "--audio-offset", "-40"}, ""},
      {{"--window", "960"}, "--window takes a size such as 960x720"},
      {{"--start", "26"}, "--start takes a step from 1 to 25"},
      {{"--rate"}, "--rate takes a rate from 8000 to 96000"},
      {{"--audio-offset", "12ms"}, "--audio-offset takes milliseconds from -1000 to 1000"},
      {{"--loud"}, "unknown option --loud"},
  };
  // A case passes when the error text matches exactly; an empty text means the words were
  // understood.
  for (const Case& c : cases) EXPECT_EQ(port::parse_options(c.words).error, c.error) << c.words[0];
  // The second case's words, all understood, are checked value by value.
  const port::Options o = port::parse_options(cases[1].words).options;
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.window_width, 960);
  EXPECT_EQ(o.window_height, 720);
  EXPECT_EQ(o.rate, 48000);
  EXPECT_EQ(o.start, 12);
  EXPECT_EQ(o.audio_offset_ms, -40);
}

TEST(PortSettings, RoundTripAndDamagedFilesAreIgnoredWithAMessage) {
  test::TempDir dir;
  const std::string path = dir.path() + "/config/thekrova/thekrova.conf";
  port::Settings s;
  s.has_sound = true;
  s.device = "Speakers (USB)";
  s.rate = 48000;
  s.channels = 1;
  s.fullscreen = true;
  s.window_width = 1280;
  s.window_height = 960;
  std::string problem;
  ASSERT_TRUE(port::save_settings(path, s, problem)) << problem;
  const port::Settings back = port::load_settings(path, problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(back.has_sound);
  EXPECT_EQ(back.device, s.device);
  EXPECT_EQ(back.rate, 48000);
  EXPECT_EQ(back.channels, 1);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_EQ(back.window_width, 1280);

  // A bad value, a key with no value, binary bytes, and a good rate line followed by an unknown
  // key: each gives the defaults, so even rate = 44100 is dropped and rate reads 48000.
  for (const char* damaged : {"rate = fast\n", "device\n", "\x01\x02\xff", "rate = 44100\nvolume = 11\n"}) {
    std::ofstream(path) << damaged;
    const port::Settings d = port::load_settings(path, problem);
    // The message names the file that was ignored.
    EXPECT_NE(problem.find(path), std::string::npos) << damaged;
    EXPECT_FALSE(d.has_sound);
    EXPECT_EQ(d.rate, 48000);
  }
  // A file that does not exist gives the defaults with no message.
  EXPECT_FALSE(port::load_settings(dir.path() + "/none.conf", problem).has_sound);
  EXPECT_EQ(problem, "");
}

// A pause stops the clock and the music together: after it, both read as
// they would have without it, at the same running time.
TEST(PortPause, ClockAndMusicStandTogetherAndGoOnInStep) {
  struct Run {
    test::TempDir dir;
    test::Harness h;
    MusicModule* module = nullptr;
    explicit Run(bool pause) {
      test::write_bytes("m.xm", xm::write(test::test_module(4, 6, 125)));
      // The rate is set before music_init, and each Run has its own folder and harness, so both
      // songs start alike.
      h->music.output.rate = 8000;
      music_init(*h);
      music_setup(*h);
      module = music_load(*h, "m.xm");
      music_start(*h, module);
      if (pause) {
        // Pause pressed at 300 and again at 800 hundredths: 500 hundredths, the five seconds the
        // clock later shows as standing still.
        h.platform.press_port_key_at(300, PortKey::Pause);
        h.platform.press_port_key_at(800, PortKey::Pause);
      }
    }
    ~Run() {
      music_stop(*h);
      music_free(*h, module);
    }
    void run_until(uint32_t hundredths) {
      while (h.platform.clock() < hundredths) {
        // key_waiting is polled each step because port keys such as the pause are taken during
        // that poll, as the screenshot test below also relies on.
        h.platform.key_waiting();
        h.platform.idle();
      }
    }
  };
  Run plain(false), paused(true);
  plain.run_until(640);
  paused.run_until(640);
  EXPECT_EQ(paused.h.platform.micros(), plain.h.platform.micros() + 5000000);  // five seconds stood still
  EXPECT_EQ(paused.h.platform.clock(), plain.h.platform.clock());
  EXPECT_EQ(song_order(*paused.h), song_order(*plain.h));
  EXPECT_EQ(song_row(*paused.h), song_row(*plain.h));
  // The song must have moved past row 20, so the matching rows are not both at the start.
  EXPECT_GT(song_row(*plain.h), 20);
}

TEST(PortScreenshot, KeepsTheFrameShownAtBothSizes) {
  test::TempDir dir;
  HeadlessPlatform platform;
  std::string saved;
  platform.on_screenshot = [&](const uint8_t* screen, const uint8_t* palette) {
    std::string problem;
    saved = port::save_screenshot(dir.path(), screen, palette, problem);
  };
  std::vector<uint8_t> frame(64000), palette(768);
  for (int i = 0; i < 64000; ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  platform.set_graphics_mode();
  platform.set_palette(palette.data());
  platform.show_frame(frame.data());
  // Pressed at the current clock, so the next poll takes it.
  platform.press_port_key_at(platform.clock(), PortKey::Screenshot);
  // The screenshot is handled inside key_waiting, which reports no key and has already saved the
  // file.
  EXPECT_FALSE(platform.key_waiting());  // the show never sees it
  ASSERT_EQ(saved, dir.path() + "/thekrova-0001.png");
  png::Indexed small, big;
  ASSERT_TRUE(png::read_indexed(saved, small));
  EXPECT_EQ(small.pixels, frame);
  EXPECT_EQ(small.rgb6, palette);
  ASSERT_TRUE(png::read_indexed(dir.path() + "/thekrova-0001-4x3.png", big));
  // Each pixel becomes a 5 by 6 block: 320 × 5 = 1600 and 200 × 6 = 1200.
  ASSERT_EQ(big.width, 1600);
  ASSERT_EQ(big.height, 1200);
  // Columns 4 and 5 and rows 5 and 6 sit on either side of a block edge.
  for (int y : {0, 5, 6, 1199})
    for (int x : {0, 4, 5, 1599}) EXPECT_EQ(big.pixels[y * 1600 + x], frame[(y / 6) * 320 + x / 5]);
  platform.press_port_key_at(platform.clock(), PortKey::Screenshot);
  platform.key_waiting();
  // A second picture takes the next number.
  EXPECT_EQ(saved, dir.path() + "/thekrova-0002.png");
}

}  // namespace
}  // namespace tk
