// The music component on the virtual clock: written modules play through
// libxmp, positions follow what is heard, and the waits use them.
#include <gtest/gtest.h>

#include <xmp.h>

#include "mini_show.h"
#include "sequencer/music/music.h"
#include "sequencer/waits.h"
#include "support.h"

namespace tk {
namespace {

struct Music : ::testing::Test {
  test::TempDir dir;
  test::Harness h;
  MusicModule* module = nullptr;
  // Six ticks of 20 ms a row, 64 rows an order.
  void start(int orders, int restart = 0) {
    test::write_bytes("m.xm", xm::write(test::test_module(orders, 6, 125, restart)));
    h->music.output.rate = 8000;
    music_init(*h);
    music_setup(*h);
    module = music_load(*h, "m.xm");
    ASSERT_EQ(h->music.music_error, 0);
    ASSERT_EQ(music_start(*h, module), 0);
  }
  void run_to(int order, int row) {
    while (!(song_order(*h) == order && song_row(*h) == row)) h.platform.idle();
  }
  void TearDown() override {
    music_stop(*h);
    music_free(*h, module);
  }
};

TEST_F(Music, WrittenModuleLoadsInLibxmp) {
  test::write_bytes("m.xm", xm::write(test::test_module(3, 6, 125)));
  xmp_test_info info;
  ASSERT_EQ(xmp_test_module("m.xm", &info), 0);
  EXPECT_STREQ(info.type, "Fast Tracker II");
}

TEST_F(Music, PositionsFollowTheVirtualClock) {
  EXPECT_EQ(song_order(*h), 0);
  EXPECT_EQ(song_row(*h), 0);
  start(4);
  // Each row lasts 12 hundredths: order 1, row 2 sounds from 64 + 2 rows on.
  h.platform.advance((64 + 2) * 120000 + 10000);
  EXPECT_EQ(song_order(*h), 1);
  EXPECT_EQ(song_row(*h), 3);
  h.platform.advance(120000);
  EXPECT_EQ(song_row(*h), 4);
}

TEST_F(Music, SongPositionWaitIsNotAComparisonOfPositions) {
  start(4);
  wait_song_position(*h, 0, 0);
  EXPECT_EQ(song_row(*h), 0);  // nothing heard yet, and no wait
  run_to(1, 7);
  wait_song_position(*h, 1, 8);
  EXPECT_EQ(song_order(*h), 1);
  EXPECT_EQ(song_row(*h), 8);
  run_to(2, 3);
  const uint32_t before = h.platform.clock();
  wait_song_position(*h, 1, 8);
  EXPECT_EQ(song_order(*h), 2);
  EXPECT_EQ(song_row(*h), 8);
  EXPECT_GE(h.platform.clock() - before, 5u * 12);
}

TEST_F(Music, AWaitForAPositionTheModuleNeverReachesEndsAtItsLoop) {
  start(3, 1);
  wait_song_position(*h, 5, 0);
  EXPECT_EQ(song_loops(*h), 1);
  EXPECT_EQ(song_order(*h), 1);  // back at the restart position
}

TEST_F(Music, StopEndsPlaying) {
  start(2);
  EXPECT_TRUE(music_playing(*h));
  music_stop(*h);
  EXPECT_FALSE(music_playing(*h));
  wait_song_position(*h, 9, 9);  // returns: nothing plays
}

// A module that libxmp plays with a tempo of 0 (no channels, a speed of 0,
// an order naming a pattern it lacks) gives ticks of no length: it ends at
// once instead of keeping the player, and every wait for it, busy for ever.
TEST_F(Music, TicksOfNoLengthEndTheModule) {
  std::vector<uint8_t> bytes;
  auto text = [&](const std::string& t) { bytes.insert(bytes.end(), t.begin(), t.end()); };
  auto u16 = [&](uint16_t v) { bytes.push_back(v & 0xFF), bytes.push_back(v >> 8); };
  text("Extended Module: " + std::string(20, 'x') + "\x1a" + std::string(20, 'y'));
  u16(0x104);
  u16(276), u16(0);                              // header size
  for (uint16_t v : {8, 0, 0, 0, 0, 0, 0, 247}) u16(v);  // length, restart, channels, patterns,
                                                  // instruments, flags, speed, tempo
  bytes.push_back(197);
  bytes.resize(bytes.size() + 255, 0);
  test::write_bytes("m.xm", bytes);
  h->music.output.rate = 8000;
  music_init(*h);
  music_setup(*h);
  module = music_load(*h, "m.xm");
  ASSERT_NE(module, nullptr);
  music_start(*h, module);
  wait_song_position(*h, 1, 8);
  EXPECT_FALSE(music_playing(*h));
}

TEST(MusicErrors, ANonModuleIsRefused) {
  test::TempDir dir;
  test::Harness h;
  test::write_bytes("bad.xm", std::vector<uint8_t>(100, 7));
  music_init(*h);
  EXPECT_EQ(music_load(*h, "bad.xm"), nullptr);
  EXPECT_EQ(h->music.music_error, MUSIC_BAD_MODULE);
}

}  // namespace
}  // namespace tk
