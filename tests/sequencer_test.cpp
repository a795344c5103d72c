// The show's spine: the scene player's loop, the 25 steps, the waits and
// the end.
#include <gtest/gtest.h>

#include "mini_show.h"
#include "sequencer/demo.h"
#include "sequencer/music/music.h"
#include "sequencer/scene_player.h"
#include "sequencer/waits.h"
#include "support.h"

namespace tk {
namespace {

// Writes one scene of the given length and its texture as plain files.
void write_scene(uint32_t frames) {
  test::write_bytes("s.3ds", s3d::write(test::scene_of({test::square("sq", 100, 0)}, frames)));
  test::write_bytes("t.pcx", test::flat_pcx(256, 256, 5, test::grey_palette()));
}

int play(Context& ctx, std::vector<const char*> extra = {"/demomode"}) {
  std::vector<const char*> v = {"falgor", "s.3ds", "t.pcx"};
  v.insert(v.end(), extra.begin(), extra.end());
  v.push_back(nullptr);
  return test::status_of([&] { run_scene(ctx, static_cast<int>(v.size()) - 1, v.data()); });
}

TEST(FrameLoop, KeyWaitingAtTheStartEndsTheSceneAfterItsSetUp) {
  test::TempDir dir;
  write_scene(30);
  test::Harness h;
  h.platform.press_key_at(0);
  EXPECT_EQ(play(*h), -1);
  EXPECT_EQ(h.platform.frames_shown(), 0u);
  EXPECT_EQ(h.platform.palette_uploads(), 1u);  // the set-up ran to its end
  EXPECT_TRUE(h.platform.key_waiting());        // left for the caller
}

TEST(FrameLoop, NoFrameWhenTheSceneHasNoLength) {
  test::TempDir dir;
  write_scene(0);
  test::Harness h;
  EXPECT_EQ(play(*h), -1);
  EXPECT_EQ(h.platform.frames_shown(), 0u);
}

TEST(FrameLoop, LastFrameIsAtOrPastTheEnd) {
  test::TempDir dir;
  write_scene(3);  // 30 hundredths
  test::Harness h;
  std::vector<int16_t> times;
  h.platform.on_frame = [&](const uint8_t*, const uint8_t*) { times.push_back(h->scene.scene_time); };
  EXPECT_EQ(play(*h), -1);
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times.front(), 0);
  EXPECT_GE(times.back(), 30);
  EXPECT_LT(times[times.size() - 2], 30);
}

TEST(FrameLoop, WithoutDemoModeTheStatisticsEndTheProgram) {
  test::TempDir dir;
  write_scene(2);
  test::Harness h;
  EXPECT_EQ(play(*h, {}), 0);
  const std::string& out = h.output();
  EXPECT_NE(out.find("\nNOMBRE D'OBJETS : 1\nNOMBRE DE FACES : 2"), std::string::npos) << out;
  EXPECT_FALSE(h.platform.graphics_mode());
}

TEST(FrameLoop, LoopRestartsUntilAKey) {
  test::TempDir dir;
  write_scene(2);
  test::Harness h;
  h.platform.press_key_at(200);
  EXPECT_EQ(play(*h, {"/loop", "/demomode"}), -1);
  EXPECT_GT(h.platform.clock(), 199u);
  EXPECT_GT(h->player.frame_count, 100);
}

struct Show : ::testing::Test {
  test::TempDir dir;
  test::Harness h{[] {
    HeadlessPlatform::Settings s;
    s.fps = 35;
    return s;
  }()};
  std::vector<int> steps;
  void SetUp() override {
    test::write_mini_show();
    h->music.output.rate = 8000;
    h->seq.on_step = [this](int step) { steps.push_back(step); };
  }
};

TEST_F(Show, WalksAllStepsInOrderToTheEndScreen) {
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  std::vector<int> all(25);
  for (int i = 0; i < 25; ++i) all[i] = i + 1;
  EXPECT_EQ(steps, all);
  const std::string& out = h.output();
  EXPECT_EQ(out.rfind("Output device: virtual clock\r", 0), 0u);
  EXPECT_NE(out.find(END_SCREEN[26]), std::string::npos);
  EXPECT_FALSE(h.platform.graphics_mode());
  EXPECT_EQ(std::string(h.platform.palette(), h.platform.palette() + 768), std::string(768, '\0'));
}

TEST_F(Show, AKeyAfterASceneEndsTheShowAndDemoExitReadsIt) {
  h.platform.press_key_at(700);  // during the third step's scene
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  ASSERT_FALSE(steps.empty());
  EXPECT_LT(steps.back(), 25);
  EXPECT_EQ(h.platform.keys_read(), 1u);
  EXPECT_NE(h.output().find(END_SCREEN[13]), std::string::npos);
}

TEST_F(Show, AKeyDuringAMusicWaitIsTakenAtTheNextCheck) {
  // Pressed during the title's wait: the wait runs out, the next scene is
  // set up but shows nothing, and the check after it ends the show.
  int frames_in_step3 = -1;
  h.platform.on_frame = [&](const uint8_t*, const uint8_t*) {
    if (h->seq.step == 3) ++frames_in_step3;
  };
  h->seq.on_step = [&](int step) {
    steps.push_back(step);
    if (step == 2) h.platform.press_key_at(h.platform.clock() + 1);
  };
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  EXPECT_EQ(steps.back(), 3);
  EXPECT_EQ(frames_in_step3, -1);
}

TEST_F(Show, AKeyDuringTheFirstWaitEndsBeforeTheMusicStarts) {
  h.platform.press_key_at(50);
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(music_playing(*h));
}

// On the virtual clock, as in the recorder, the music starts after the two
// seconds of the start-up and its waits return at the module's own time
// from there: here a row lasts speed x 2.5 / BPM = 3 x 2.5 / 125 s, and the
// title waits for order 1, row 8 (the 72nd row, heard 71 rows in).
TEST(ShowTiming, MusicWaitsCountFromTheStartAfterTwoSeconds) {
  test::TempDir dir;
  test::MiniShow show;
  show.speed = 3;
  show.bpm = 125;
  test::write_mini_show(show);
  test::Harness h;
  h->music.output.rate = 8000;
  uint32_t step1 = 0, step3 = 0;
  h->seq.on_step = [&](int step) {
    if (step == 1) {
      step1 = h.platform.clock();
      EXPECT_EQ(song_order(*h), 0);
      EXPECT_EQ(song_row(*h), 0);
    }
    if (step == 3) {
      step3 = h.platform.clock();
      h.platform.press_key_at(step3);
    }
  };
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  EXPECT_EQ(step1, 200u);
  const uint32_t row_hundredths = 3 * 250 / 125;
  EXPECT_GE(step3, 200 + 71 * row_hundredths);
  EXPECT_LE(step3, 200 + 71 * row_hundredths + 2);
}

// Begun at step 12, the show is seen from step 12 with the music at the
// position step 11 waits for; the earlier steps ran unseen, so what they
// leave (the engine's quiet mode, the dissolve's picture) is there.
TEST_F(Show, BegunAtALaterStepWithTheMusicWhereThatStepFindsIt) {
  h->seq.start_step = 12;
  int first_step_seen = 0;
  uint16_t order = 0, row = 0;
  h.platform.on_frame = [&](const uint8_t*, const uint8_t*) {
    if (first_step_seen) return;
    first_step_seen = h->seq.step;
    order = song_order(*h);
    row = song_row(*h);
  };
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  EXPECT_EQ(first_step_seen, 12);
  const SongPosition at = position_before_step(12);
  EXPECT_EQ(at.order, 29);
  EXPECT_EQ(at.row, 15);
  EXPECT_EQ(order, 29);
  EXPECT_GE(row, 16);
  std::vector<int> all(25);
  for (int i = 0; i < 25; ++i) all[i] = i + 1;
  EXPECT_EQ(steps, all);  // every step told, the early ones while playing ahead
  EXPECT_NE(h.output().find(END_SCREEN[26]), std::string::npos);
}

TEST_F(Show, DissolveEndsOnThePicture) {
  std::vector<uint8_t> last;
  int copies = 0;  // the 256 copies of the dissolve; the blank after them follows
  h.platform.on_frame = [&](const uint8_t* screen, const uint8_t*) {
    if (h->seq.step == 11 && ++copies == 256) last.assign(screen, screen + 64000);
  };
  h->seq.on_step = [&](int step) {
    if (step == 12) h.platform.press_key_at(h.platform.clock());
  };
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  EXPECT_EQ(copies, 257);
  EXPECT_EQ(last, test::mini_picture_pixels("fleur49.pcx"));
}

TEST_F(Show, GreetingOverlayKeepsTheSceneWhereTheGreetingIsZero) {
  std::vector<uint8_t> before, after;
  h.platform.on_frame = [&](const uint8_t* screen, const uint8_t*) {
    if (h->seq.step != 20) return;
    before = after;
    after.assign(screen, screen + 64000);
  };
  h->seq.on_step = [&](int step) {
    if (step == 21) h.platform.press_key_at(h.platform.clock());
  };
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  const std::vector<uint8_t> greeting = test::mini_picture_pixels("greet1.pcx");
  ASSERT_EQ(after.size(), 64000u);
  size_t kept = 0;
  for (size_t i = 0; i < 64000; ++i) {
    ASSERT_EQ(after[i], greeting[i] ? greeting[i] : before[i]) << i;
    kept += greeting[i] == 0;
  }
  EXPECT_GT(kept, 1000u);
}

TEST(ShowStart, MissingModuleEndsBeforeAnyGraphics) {
  test::TempDir dir;
  test::Harness h;
  EXPECT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  EXPECT_EQ(h.output(), "Music module not found: VUZUROZA.VI must lie in the current directory.\n");
  EXPECT_FALSE(h.platform.graphics_mode());
  EXPECT_EQ(h.platform.frames_shown(), 0u);
}

TEST(Waits, SecondsEndAtTheFirstReadingPastTheTarget) {
  test::Harness h;
  h.platform.advance(1230000);
  const uint32_t c = h.platform.clock();
  wait_seconds(*h, 2);
  EXPECT_EQ(h.platform.clock(), c + 200);
  wait_seconds(*h, 0);
  wait_seconds(*h, -5);
  EXPECT_EQ(h.platform.clock(), c + 200);
}

TEST(Waits, AKeyDuringSecondsEndsTheShow) {
  test::Harness h;
  h.platform.press_key_at(50);
  h.platform.press_key_at(51);
  h.platform.press_key_at(5000);
  EXPECT_EQ(test::status_of([&] { wait_seconds(*h, 10); }), 0);
  EXPECT_EQ(h.platform.clock(), 50u);
  EXPECT_EQ(h.platform.keys_read(), 1u);  // the second key was pressed too late
}

TEST(EndScreen, TwentySevenLinesOfSixtyCharacters) {
  test::Harness h;
  EXPECT_EQ(test::status_of([&] { demo_exit(*h); }), 0);
  const std::string& out = h.output();
  size_t lines = 0;
  for (size_t at = 0; at < out.size(); at += 61, ++lines) {
    ASSERT_EQ(out[at], '\n');
    ASSERT_EQ(out.find('\n', at + 1) == std::string::npos ? out.size() - at - 1 : out.find('\n', at + 1) - at - 1,
              60u) << "line " << lines + 1;
  }
  EXPECT_EQ(lines, 27u);
  auto line = [&](int n) { return out.substr((n - 1) * 61 + 1, 60); };
  EXPECT_EQ(line(5)[26], '\311');
  EXPECT_EQ(line(5).substr(27, 23), std::string(23, '\315'));
  EXPECT_EQ(line(5)[50], '\273');
  EXPECT_EQ(line(7)[26], '\272');
  EXPECT_EQ(line(7)[50], '\272');
  EXPECT_EQ(line(9)[26], '\310');
  EXPECT_EQ(line(9)[50], '\274');
  EXPECT_EQ(line(12), std::string(29, ' ') + "first presented at" + std::string(13, ' '));
  EXPECT_EQ(line(16).substr(31, 14), std::string(14, '\304'));
  EXPECT_EQ(line(19).substr(10, 11), "Kovac      ");
  EXPECT_EQ(line(19).substr(37, 13), "Mirla      : ");
  EXPECT_NE(line(23).find("libxmp"), std::string::npos);
  EXPECT_NE(line(24).find("SDL2"), std::string::npos);
}

}  // namespace
}  // namespace tk
