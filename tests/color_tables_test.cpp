// Nearest colours, the blur and transparency tables, and the blur passes.
#include <gtest/gtest.h>

#include <random>

#include "display/color_tables.h"
#include "reference_tables.h"
#include "support.h"

namespace tk {
namespace {

struct Tables : ::testing::Test {
  test::Harness h;
  std::vector<uint8_t> palette = test::grey_palette();
  void SetUp() override {
    test::prepare_engine(*h);
    // Places the blur table 10*65536 bytes into texture memory, so it uses no allocation of its
    // own.
    h->mem.blur_table = h->mem.texture_memory.get() + 10 * 65536;
  }
  void use(const std::vector<uint8_t>& p) {
    palette = p;
    h->current_palette = palette.data();
  }
  uint8_t* blur() { return h->mem.blur_table; }
  uint8_t* transparency() { return h->mem.transparency_table.get(); }
};

TEST_F(Tables, NearestColourTakesTheLowestIndexOnATie) {
  auto p = test::grey_palette();
  EXPECT_EQ(find_nearest_color(p.data(), 0, 0, 0), 0);
  p[0] = p[1] = p[2] = 5;
  p[7 * 3] = p[7 * 3 + 1] = p[7 * 3 + 2] = 0;
  p[9 * 3] = p[9 * 3 + 1] = p[9 * 3 + 2] = 0;
  // Colours 7 and 9 are both exact matches for black once colour 0 is moved to 5, and the lower
  // index, 7, wins.
  EXPECT_EQ(find_nearest_color(p.data(), 0, 0, 0), 7);
  EXPECT_EQ(find_nearest_color(p.data(), 30, 31, 30), 30);
}

TEST_F(Tables, BlurOneDarkensEachPixelsPartner) {
  use(test::grey_palette());
  build_blur1_table(blur(), h->current_palette, 4);
  auto entry = [&](int first, int second) {
    // The index is the word second<<8 | first, with two output bytes for each word.
    const int w = second << 8 | first;
    return std::make_pair(blur()[w * 2], blur()[w * 2 + 1]);
  };
  using Pair = std::pair<uint8_t, uint8_t>;
  // Each output is the partner's grey lowered by 4 and floored at 0: (0,10) gives 10-4 = 6 and 0,
  // and (10,3) gives 0 and 6.
  EXPECT_EQ(entry(0, 10), Pair(6, 0));
  EXPECT_EQ(entry(3, 0), Pair(0, 0));
  EXPECT_EQ(entry(10, 3), Pair(0, 6));
}

TEST_F(Tables, BlurOneLowersAColourThatKeepsFindingItself) {
  // Only black and one bright colour: every darker query finds the bright
  // colour itself until the components have come down far enough.
  std::vector<uint8_t> p(768, 63);
  p[0] = p[1] = p[2] = 0;
  use(p);
  build_blur1_table(blur(), h->current_palette, 1);
  const int w = 1 << 8;  // second pixel colour 1
  EXPECT_EQ(blur()[w * 2], 0);
}

TEST_F(Tables, BlurTwoIsSymmetricAndMixesHalfAndHalf) {
  use(test::grey_palette());
  build_blur2_table(blur(), h->current_palette);
  // Half and half: (10+20)/2 = 15, whichever pixel comes first.
  EXPECT_EQ(blur()[10 * 256 + 20], 15);
  EXPECT_EQ(blur()[20 * 256 + 10], 15);
  EXPECT_EQ(blur()[70 * 256 + 70], 6);  // colour 70 repeats grey 6, found first at 6
}

TEST_F(Tables, TransparencyTowardsWhiteAndBlack) {
  use(test::grey_palette());
  transparency_table_build(transparency(), h->current_palette, 63, 63, 63);
  for (int c : {0, 17, 255}) EXPECT_EQ(transparency()[c * 256 + 255], 62) << c;
  EXPECT_EQ(transparency()[63 * 256 + 0], 62);  // 255/256 of the colour, not all of it
  transparency_table_build(transparency(), h->current_palette, 0, 0, 0);
  EXPECT_EQ(transparency()[40 * 256 + 255], 0);
  // Components above 63 are limited to 63, so 200 acts as full white.
  transparency_table_build(transparency(), h->current_palette, 200, 200, 200);  // limited to 63
  EXPECT_EQ(transparency()[0 * 256 + 255], 63);
}

TEST_F(Tables, FastBuildsEqualThePlainSearch) {
  std::mt19937 random(1234);
  std::vector<std::vector<uint8_t>> palettes;
  palettes.push_back(test::grey_palette());
  std::vector<uint8_t> p(768);
  for (auto& v : p) v = static_cast<uint8_t>(random() % 64);
  palettes.push_back(p);
  // Only five levels repeat across all 256 colours, so ties and the lowest-index rule are tested
  // heavily.
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i / 3) % 5 * 15);  // many duplicates
  palettes.push_back(p);
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(random() % 2 ? 63 : random() % 8);
  palettes.push_back(p);
  for (const auto& palette_under_test : palettes) {
    use(palette_under_test);
    build_blur2_table(blur(), h->current_palette);
    EXPECT_EQ(std::vector<uint8_t>(blur(), blur() + 65536), reference::blur2_table(palette.data()));
    // Components below 0 and above 63 as well, so limiting at both ends is compared with the
    // reference.
    for (auto [r, g, b] : {std::tuple{63, 63, 63}, std::tuple{0, 0, 0}, std::tuple{10, 50, 30}, std::tuple{-5, 300, 7}}) {
      transparency_table_build(transparency(), h->current_palette, r, g, b);
      EXPECT_EQ(std::vector<uint8_t>(transparency(), transparency() + 65536),
                reference::transparency_table(palette.data(), r, g, b));
    }
  }
}

TEST_F(Tables, BlurPasses) {
  use(test::grey_palette());
  build_blur2_table(blur(), h->current_palette);
  h->mem.blur_frame.reset(new uint8_t[64000]);
  std::fill_n(h->mem.scene_frame.get(), 64000, 40);
  std::fill_n(h->mem.blur_frame.get(), 64000, 20);
  blur2_pass(h->mem.scene_frame.get(), h->mem.blur_frame.get(), blur());
  // Each pixel mixes with the matching blur_frame pixel: (40+20)/2 = 30.
  EXPECT_EQ(h->mem.scene_frame[12345], 30);
  build_blur1_table(blur(), h->current_palette, 4);
  uint8_t* f = h->mem.scene_frame.get();
  f[0] = 10;
  f[1] = 20;
  blur1_pass(f, blur());
  // The pair swaps through the table: f[0] gets 20-4 = 16, and f[1] gets 10-4 = 6.
  EXPECT_EQ(f[0], 16);
  EXPECT_EQ(f[1], 6);
}

}  // namespace
}  // namespace tk
