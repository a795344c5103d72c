// Backgrounds, screen remaps and the special scene modes.
#include <gtest/gtest.h>

#include <numeric>

#include "display/backgrounds.h"
#include "display/scene_modes.h"
#include "sequencer/scene_player.h"
#include "play_scene.h"
#include "support.h"

namespace tk {
namespace {

// Each test draws into a zeroed 320 x 200 frame. SetUp points the engine's draw target there and
// splits the texture memory into 11 pages of 256 x 256.
struct Effects : ::testing::Test {
  test::Harness h;
  std::vector<uint8_t> target = std::vector<uint8_t>(64000, 0);
  void SetUp() override {
    test::prepare_engine(*h);
    h->mem.draw_target = target.data();
    // Assumes texture_memory holds at least 11 x 65536 bytes.
    for (int k = 0; k < 11; ++k) h->mem.texture_pages[k] = h->mem.texture_memory.get() + k * 65536;
  }
  uint8_t* page() { return h->mem.texture_pages[0]; }
  // One frame of the credits cycle, as the frame loop takes it.
  void step() { step_credits_animation(h->special, h->mem.draw_target, h.platform.tick_clock()); }
  uint8_t* maps(size_t size = 128000) {
    // Zero-filled. The default 128000 bytes hold two 64000-byte maps, each with one byte per
    // screen pixel.
    h->mem.background_memory.reset(new uint8_t[size]());
    return h->mem.background_memory.get();
  }
};

TEST_F(Effects, DeformationReadsThePageThroughTheMaps) {
  uint8_t* m = maps();
  for (int i = 0; i < 64000; ++i) {
    // The first map gives the texture column as screen x mod 256, so x 300 reads column 44; the
    // second map gives the row as the screen y.
    m[i] = static_cast<uint8_t>(i % 320 % 256);
    m[64000 + i] = static_cast<uint8_t>(i / 320);
  }
  for (int i = 0; i < 65536; ++i) page()[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  draw_deformed_background(target.data(), m, page(), 0, 0);
  // Pixel (100, 5) reads page (100, 5), since the page is 256 wide.
  EXPECT_EQ(target[5 * 320 + 100], page()[5 * 256 + 100]);
  EXPECT_EQ(target[199 * 320 + 300], page()[199 * 256 + 44]);
  m[0] = 250;
  // With an offset of 10, map column 250 wraps to 260 - 256 = 4.
  draw_deformed_background(target.data(), m, page(), 10, 0);
  EXPECT_EQ(target[0], page()[4]);
}

TEST_F(Effects, ScrollWindowRunsIntoTheNextRowAndStaysInsideMemory) {
  // 512000 bytes, but only the first 256000, which are 400 rows of a 640-wide picture, are filled;
  // the rest stays zero.
  uint8_t* bg = maps(512000);
  // Column 639 holds 255 and every other column c holds c / 3, so a run into the next row shows.
  for (int i = 0; i < 256000; ++i) bg[i] = static_cast<uint8_t>(i % 640 == 639 ? 255 : (i % 640) / 3);
  draw_scroll_background(target.data(), bg, 639, 0);
  EXPECT_EQ(target[0], 255);  // picture row 2, column 639
  EXPECT_EQ(target[1], 0);    // then row 3 from column 0
  // Screen x 319 reads picture column 318, and 318 / 3 = 106.
  EXPECT_EQ(target[319], 318 / 3);
  // No result is checked here: these offsets of 5000 rows past either end only have to be drawn
  // without reading outside the buffer.
  draw_scroll_background(target.data(), bg, 0, 640 * 5000);
  draw_scroll_background(target.data(), bg, 0, -640 * 5000);
}

TEST_F(Effects, OverlayZeroIsTransparent) {
  h->mem.overlay_frame.reset(new uint8_t[64000]());
  h->mem.overlay_frame[1] = 4;
  target[0] = target[1] = 4;
  target[2] = 8;
  // Where the overlay is 0, at pixels 0 and 2, the frame keeps what it had.
  draw_logo_overlay(target.data(), h->mem.overlay_frame.get());
  EXPECT_EQ(target[0], 4);
  EXPECT_EQ(target[1], 4);
  EXPECT_EQ(target[2], 8);
}

TEST_F(Effects, FloorLightBlendsThroughTheTable) {
  h->mem.overlay_frame.reset(new uint8_t[64000]());
  h->mem.overlay_frame[7] = 3;
  // The table is indexed by the frame pixel times 256 plus the overlay pixel: 9 x 256 + 3.
  h->mem.transparency_table[9 * 256 + 3] = 77;
  target[7] = 9;
  blend_floor_light(target.data(), h->mem.overlay_frame.get(), h->mem.transparency_table.get());
  EXPECT_EQ(target[7], 77);
}

TEST_F(Effects, MagnifierOffsets) {
  uint8_t* m = maps();
  std::vector<uint8_t> block(65536);
  // block[i] is i mod 256, so each result gives the low byte of the index read.
  std::iota(block.begin(), block.end(), 0);
  h->mem.loupe_frame = block.data();
  m[0] = 254;
  m[64000] = 180;
  m[1] = 255;
  m[64001] = 180;
  // The two pixels have u values of 254 and 255 at the same v, and they read entries one apart.
  apply_loupe(target.data(), m, h->mem.loupe_frame);
  EXPECT_EQ(target[0], static_cast<uint8_t>(57854));
  EXPECT_EQ(target[1], static_cast<uint8_t>(57855));
}

TEST_F(Effects, CreditsPicturesFollowTheClock) {
  // 22 frames, each marked by its index in its first byte.
  for (int j = 0; j < 22; ++j) h->special.anim_frames[j].reset(new uint8_t[64000]());
  for (int j = 0; j < 22; ++j) h->special.anim_frames[j][0] = static_cast<uint8_t>(j);
  // advance counts microseconds, so 100000 is a tenth of a second.
  h.platform.advance(100000);  // 10 hundredths
  step();
  EXPECT_EQ(target[0], 1);
  // There is no new tick, so the picture stays the same.
  step();  // within the same tick
  EXPECT_EQ(target[0], 1);
  // From index 20, the next step shows frame 0 again, closing the cycle.
  h->special.anim_frame_index = 20;
  h.platform.advance(30000);
  step();
  EXPECT_EQ(target[0], 0);
}

// The cycle moves once a timer tick (about 18.2 a second) whenever frames
// come faster than the ticks, and once a frame when they come slower.
TEST_F(Effects, CreditsPicturesAdvanceWithTheTimerTicks) {
  struct Case {
    int fps;
    int low, high;  // advances over ten virtual seconds
  };
  // 18.2 ticks a second over ten seconds is about 182, and 172 to 192 are allowed. At 10 frames a
  // second only 100 frames come, with one advance each.
  for (const Case& c : {Case{30, 172, 192}, Case{70, 172, 192}, Case{200, 172, 192}, Case{10, 100, 100}}) {
    SCOPED_TRACE(c.fps);
    // A fresh harness for each case, so the clock and the cycle start over.
    test::Harness run;
    test::prepare_engine(*run);
    run->mem.draw_target = target.data();
    for (int j = 0; j < 22; ++j) run->special.anim_frames[j].reset(new uint8_t[64000]());
    int advances = 0;
    int16_t last = run->special.anim_frame_index;
    for (int frame = 0; frame < 10 * c.fps; ++frame) {
      run.platform.advance(1000000 / c.fps);
      step_credits_animation(run->special, run->mem.draw_target, run.platform.tick_clock());
      // Every change of index counts, a wrap back to 0 included.
      if (run->special.anim_frame_index != last) ++advances;
      last = run->special.anim_frame_index;
    }
    EXPECT_GE(advances, c.low);
    EXPECT_LE(advances, c.high);
  }
}

TEST_F(Effects, SmokeStartsAgainAboveItsTop) {
  h->scene.object_count = 1;
  h->scene.smoke_object = 0;
  SceneObject& o = h->scene.objects[0];
  o.vertex_count = 1;
  o.vertices.reset(new Vec3i[1]{{5, -299, 5}});
  h->special.smoke_age.reset(new int32_t[1]{40});
  h->special.smoke_count = 1;
  // Find a generator state whose second number makes the particle rise by 2.
  for (uint32_t seed = 1;; ++seed) {
    SpecialState probe;
    probe.random_state = seed;
    // The first number is thrown away; only the second decides the rise.
    random15(probe);
    if ((random15(probe) >> 12) == 2) {
      h->special.random_state = seed;
      break;
    }
  }
  smoke_step(h->special, o);
  // Past its top, the particle starts again at the origin with age 0.
  EXPECT_EQ(o.vertices[0], (Vec3i{0, 0, 0}));
  EXPECT_EQ(h->special.smoke_age[0], 0);
}

TEST_F(Effects, CaptureShrinksTheScreenIntoPageZero) {
  std::vector<uint8_t> screen(64000);
  // Each pixel holds x + y, so different places differ.
  for (int i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>(i / 320 + i % 320);
  h.platform.show_frame(screen.data());
  // Shrinks 320 x 200 to 256 x 256, scaling x by 320/256 = 1.25 and y by 200/256.
  capture_screen(page(), h.platform.screen());
  EXPECT_EQ(page()[0], screen[0]);
  // For page (255, 255), 255 x 1.25 = 318.75 gives column 318 and 255 x 200 / 256 = 199.2 gives
  // row 199.
  EXPECT_EQ(page()[255 * 256 + 255], screen[199 * 320 + 318]);
  // For page (128, 128), 128 x 1.25 = 160 and 128 x 200 / 256 = 100.
  EXPECT_EQ(page()[128 * 256 + 128], screen[100 * 320 + 160]);
}

// Pre-calculated playback of the play scene, 40 frames of keys = 400 hundredths.
struct Precalc : ::testing::Test {
  test::TempDir dir;
  test::Harness h;
  int play(const char* rate) {
    test::write_play_scene();
    // Six arguments come before the terminator, matching the count passed to run_scene; rate is
    // the frames per second.
    const char* argv[] = {"", "s.3ds", "map.pcx", "/demomode", "/precalc", rate, nullptr};
    return test::status_of([&] { run_scene(*h, 6, argv); });
  }
};

TEST_F(Precalc, FramesAtTheirTimes) {
  std::vector<uint32_t> shown;
  uint32_t start = 0;
  h.platform.on_frame = [&](const uint8_t*, const uint8_t*) {
    // Times are measured from the scene's start clock, read when the first frame is shown.
    if (shown.empty()) start = h->player.scene_start_clock;
    shown.push_back(h.platform.clock());
  };
  ASSERT_EQ(play("25"), -1);
  // 400 hundredths at 25 frames a second is 4 seconds x 25 = 100 frames.
  ASSERT_EQ(shown.size(), 100u);
  // Frame f is shown once 4 x f hundredths have passed (the show itself
  // takes one frame period).
  for (size_t f = 0; f < shown.size(); ++f) EXPECT_GE(shown[f] - start, 4 * f) << f;
  // Frame 50 may be at most 3 hundredths late, less than one frame period.
  EXPECT_LE(shown[50] - start, 4u * 50 + 3);
}

TEST_F(Precalc, RateZeroShowsNothing) {
  ASSERT_EQ(play("0"), -1);
  EXPECT_EQ(h.platform.frames_shown(), 0u);
}

TEST_F(Precalc, MoreThanTwoHundredFramesIsRefused) {
  // Exactly 200 frames is still allowed.
  EXPECT_EQ(play("50"), -1);  // 400 hundredths at 50 a second: exactly 200
  // 41 frames of keys make 410 hundredths, which is 205 frames at 50 a second.
  test::write_bytes("long.3ds", s3d::write(test::scene_of({test::square("a", 10, 0)}, 41)));
  const char* argv[] = {"", "long.3ds", "map.pcx", "/precalc", "50", nullptr};
  test::Harness fresh;
  // Refused with status 0 and the memory error in the output.
  EXPECT_EQ(test::status_of([&] { run_scene(*fresh, 5, argv); }), 0);
  EXPECT_NE(fresh.output().find("\nErreur : Pas assez de m\202moire :("), std::string::npos);
}

}  // namespace
}  // namespace tk
