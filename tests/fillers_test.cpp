// The span fillers and the dot plotter.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "reference_fillers.h"
#include "render/filler_kernels.h"
#include "render/fillers.h"
#include "render/fixed_divide.h"
#include "support.h"

namespace tk {
namespace {

// A 320 x 200 frame, two 256 x 256 texture pages (the faded filler reads the second), and a blend
// table whose entry b x 256 + a is (b + a) mod 256, so a blended pixel is easy to predict.
struct Fill : ::testing::Test {
  FillState fill;
  std::vector<uint8_t> target = std::vector<uint8_t>(64000, 0);
  std::vector<uint8_t> pages = std::vector<uint8_t>(2 * 65536, 0);
  std::vector<uint8_t> table = std::vector<uint8_t>(65536, 0);
  void SetUp() override {
    fill.fill_texture = pages.data();
    for (int b = 0; b < 256; ++b)
      for (int a = 0; a < 256; ++a) table[b * 256 + a] = static_cast<uint8_t>(b + a);
  }
  void corners(FillVertex a, FillVertex b, FillVertex c) {
    fill.fill_vertices[0] = a;
    fill.fill_vertices[1] = b;
    fill.fill_vertices[2] = c;
  }
  uint8_t at(int x, int y) { return target[y * 320 + x]; }
  // In a zeroed frame, the pixels that are not zero are the ones drawn.
  int filled() { return static_cast<int>(64000 - std::count(target.begin(), target.end(), 0)); }
};

TEST_F(Fill, RowClipTopIsNeverFilledButRow199Is) {
  fill.fill_color = 9;
  // The top edge is at y = -10 and the bottom at 250, past both ends of the frame.
  corners({0, -10, 0, 0}, {319, -10, 0, 0}, {160, 250, 0, 0});
  fill_flat(fill, target.data());
  // Row 0 gets nothing, while the last row, 199, is filled.
  EXPECT_EQ(std::count(target.begin(), target.begin() + 320, 9), 0);
  EXPECT_GT(std::count(target.begin() + 199 * 320, target.end(), 9), 0);
}

TEST_F(Fill, SpansStopBeforeTheirRightEnd) {
  fill.fill_color = 9;
  // The top row, 50, runs from x 10 to 20: 10 to 19 are filled and 20 is left.
  corners({10, 50, 0, 0}, {20, 50, 0, 0}, {10, 60, 0, 0});
  fill_flat(fill, target.data());
  EXPECT_EQ(at(10, 50), 9);
  EXPECT_EQ(at(19, 50), 9);
  EXPECT_EQ(at(20, 50), 0);
  // A span reaching x 400 is cut at the frame's last column, 319.
  corners({300, 10, 0, 0}, {400, 10, 0, 0}, {300, 30, 0, 0});
  fill_flat(fill, target.data());
  EXPECT_EQ(at(319, 11), 9);
}

TEST_F(Fill, TriangleLeftOfTheWindowLeavesEverythingAlone) {
  // The right end is at x 0 and right ends are not filled, so nothing is drawn and the span rows
  // must stay as they were.
  corners({-30, 10, 0, 0}, {0, 10, 0, 0}, {-10, 40, 0, 0});
  const FillState before = fill;
  fill_flat(fill, target.data());
  EXPECT_EQ(filled(), 0);
  EXPECT_EQ(fill.span_first_row, before.span_first_row);
  EXPECT_EQ(fill.span_last_row, before.span_last_row);
}

TEST_F(Fill, TextureCoordinatesWrapAt256) {
  pages[44] = 7;  // texel (44, 0)
  // Every corner is at u = 300, which wraps to 300 - 256 = 44.
  corners({0, 10, 300, 0}, {100, 10, 300, 0}, {0, 20, 300, 0});
  fill_textured(fill, target.data());
  EXPECT_EQ(at(0, 11), 7);
  EXPECT_EQ(at(50, 11), 7);
}

TEST_F(Fill, TexturedSpanInterpolates) {
  for (int u = 0; u < 256; ++u) pages[u] = static_cast<uint8_t>(u);
  // u goes from 0 to 255 across 256 columns.
  corners({0, 10, 0, 0}, {256, 10, 255, 0}, {0, 100, 0, 0});
  fill_textured(fill, target.data());
  EXPECT_EQ(at(0, 11), 0);
  EXPECT_EQ(at(100, 11), 99);  // 100 x 252 / 253 at this row
}

TEST_F(Fill, KeyedSkipsZeroTexels) {
  // Texels at even u hold 5 and those at odd u hold 0.
  for (int u = 0; u < 256; u += 2) pages[u] = 5;
  std::fill(target.begin(), target.end(), 1);
  corners({0, 10, 0, 0}, {256, 10, 256, 0}, {0, 100, 0, 0});  // u = x
  fill_textured_keyed(fill, target.data());
  EXPECT_EQ(at(2, 11), 5);
  // A zero texel leaves the 1 underneath.
  EXPECT_EQ(at(3, 11), 1);
}

TEST_F(Fill, FadeThresholds) {
  std::fill(pages.begin(), pages.begin() + 65536, 4);
  // The second page holds each texel's fade value, here its own u.
  for (int u = 0; u < 256; ++u) pages[65536 + u] = static_cast<uint8_t>(u);
  // Row 11 spans columns 0 to 252 with u = x.
  corners({0, 10, 0, 0}, {256, 10, 256, 0}, {0, 100, 0, 0});
  // Threshold 0 draws only texels whose value is 0 or less, which is column 0 alone.
  fill_textured_faded(fill, target.data(), 0);
  EXPECT_EQ(std::count(target.begin() + 11 * 320, target.begin() + 12 * 320, 4), 1);
  corners({0, 10, 0, 0}, {256, 10, 256, 0}, {0, 100, 0, 0});
  // Threshold 255 draws all 253 columns, 0 to 252.
  fill_textured_faded(fill, target.data(), 255);
  EXPECT_EQ(std::count(target.begin() + 11 * 320, target.begin() + 12 * 320, 4), 253);
}

TEST_F(Fill, BlendedLooksUpBelowAndTexel) {
  std::fill(pages.begin(), pages.begin() + 65536, 3);
  std::fill(target.begin(), target.end(), 10);
  corners({0, 10, 0, 0}, {30, 10, 0, 0}, {0, 20, 0, 0});
  fill_textured_blended(fill, target.data(), table.data());
  // table[10 x 256 + 3] = 13: the pixel below comes first and the texel second.
  EXPECT_EQ(at(1, 11), 13);
}

TEST_F(Fill, MagnifierWindowClipsRightAndBottom) {
  // The bottom limit is a row that is filled, the right limit a column that is not.
  fill.clip_bottom = 180;
  fill.clip_right = 255;
  fill.fill_color = 9;
  corners({0, 0, 0, 0}, {319, 0, 0, 0}, {0, 199, 0, 0});
  fill_flat(fill, target.data());
  // Checks row 1, since row 0 is never filled.
  EXPECT_EQ(at(254, 1), 9);
  EXPECT_EQ(at(255, 1), 0);
  EXPECT_EQ(at(0, 180), 9);
  EXPECT_EQ(at(0, 181), 0);
}

TEST_F(Fill, EdgeTablesOfThePreviousTriangleAreReset) {
  fill.fill_color = 9;
  // A wide triangle first, which leaves its edge tables set for rows 10 to 150.
  corners({0, 10, 0, 0}, {300, 10, 0, 0}, {0, 150, 0, 0});
  fill_flat(fill, target.data());
  std::fill(target.begin(), target.end(), 0);
  corners({0, 100, 0, 0}, {20, 100, 0, 0}, {0, 120, 0, 0});
  fill_flat(fill, target.data());
  // Rows of the first triangle that the second does not cover stay empty.
  EXPECT_EQ(at(50, 50), 0);
  EXPECT_EQ(at(50, 110), 0);
  EXPECT_EQ(at(5, 110), 9);
}

// A scene drawn under the magnifier's window leaves rows reset for it; the
// next scene's set-up restores the full window, and no filler may then keep
// an old left end of 255.
TEST_F(Fill, NoStaleRowsAfterTheWindowChanges) {
  struct Case {
    const char* name;
    void (*fill)(Context&);
  };
  // Each filler as the renderer calls it with the engine's records.
  const Case cases[] = {
      {"flat", [](Context& c) { fill_flat(c.fill, c.mem.draw_target); }},
      {"textured", [](Context& c) { fill_textured(c.fill, c.mem.draw_target); }},
      {"keyed", [](Context& c) { fill_textured_keyed(c.fill, c.mem.draw_target); }},
      {"faded", [](Context& c) { fill_textured_faded(c.fill, c.mem.draw_target, c.player.fade_threshold); }},
      {"blended", [](Context& c) { fill_textured_blended(c.fill, c.mem.draw_target, c.mem.transparency_table.get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Harness run;
    test::prepare_engine(*run);
    // The magnifier's window: rows up to 180 and columns before 255.
    set_clip_window(run->fill, 0, 180, 0, 255);
    run->mem.draw_target = target.data();
    run->fill.fill_texture = pages.data();
    std::fill(pages.begin(), pages.begin() + 65536, 3);
    auto draw = [&](FillVertex a, FillVertex b, FillVertex d) {
      run->fill.fill_vertices[0] = a;
      run->fill.fill_vertices[1] = b;
      run->fill.fill_vertices[2] = d;
      c.fill(*run);
    };
    draw({0, 10, 0, 0}, {200, 10, 0, 0}, {0, 150, 0, 0});
    draw({0, 1, 0, 0}, {20, 1, 0, 0}, {0, 5, 0, 0});  // its reset leaves rows 10..150 at 255
    test::prepare_engine(*run);                        // the next scene
    run->mem.draw_target = target.data();
    run->fill.fill_texture = pages.data();
    // The table is filled with 7 so the blended filler writes a nonzero pixel.
    std::fill_n(run->mem.transparency_table.get(), 65536, 7);
    run->fill.fill_color = 9;
    std::fill(target.begin(), target.end(), 0);
    // A triangle right of column 255, only three rows high.
    draw({270, 100, 0, 0}, {297, 100, 0, 0}, {270, 103, 0, 0});
    EXPECT_EQ(at(269, 101), 0);
    // A stale left end of 255 would fill this row from column 255 on.
    EXPECT_EQ(at(260, 101), 0);
    EXPECT_NE(at(270, 101), 0);
  }
}

// d x 65536 stays within int32 for d from -32768 to 32767, since -32768 x 65536 is exactly -2^31.
// C++ division truncates toward zero, so fixed_divide has to round the same way for negative d.
TEST(FixedDivide, EqualsTheDivisionForEveryNumeratorAndSmallCount) {
  for (int32_t n = 1; n < RECIPROCAL_COUNTS; ++n)
    for (int32_t d = -32768; d <= 32767; ++d)
      if (fixed_divide(d, n) != d * 65536 / n) FAIL() << d << " / " << n;
  // A few larger counts, checked at the most negative numerator.
  for (int32_t n : {1024, 4097, 65535}) EXPECT_EQ(fixed_divide(-32768, n), -32768 * 65536 / n);
}

// Mostly between low and high, some anywhere in 16 bits and some a few
// thousand out.
int16_t random_coordinate(std::mt19937& random, int low, int high) {
  // One time in 16 the value is anywhere in 16 bits, one time in 16 it is in -2000 to 1999, and
  // the other 14 times it is from low up to high - 1.
  const uint32_t kind = random() % 16;
  // The 32-bit number is cut to its low 16 bits.
  if (kind == 0) return static_cast<int16_t>(random());
  if (kind == 1) return static_cast<int16_t>(static_cast<int>(random() % 4000) - 2000);
  return static_cast<int16_t>(low + static_cast<int>(random() % static_cast<uint32_t>(high - low)));
}

// Random triangles, mostly about the screen, some far outside it and some
// with coordinates near the 16-bit limits, through every filler of every
// instruction set this processor runs and both clip windows the engine
// uses, one after another on the same frame.
TEST_F(Fill, EveryFillerDrawsWhatTheDefinitionDraws) {
  // A fixed seed, so a failure repeats with the same triangles.
  std::mt19937 random(77);
  // One texel in four is 0, so the keyed filler's skipping is exercised.
  for (auto& p : pages) p = static_cast<uint8_t>(random() % 4 ? random() : 0);
  for (auto& t : table) t = static_cast<uint8_t>(random());
  auto coordinate = [&](int low, int high) { return random_coordinate(random, low, high); };
  using Draw = void (*)(const FillerKernels&, FillState&, uint8_t*, const uint8_t*);
  using Pixel = void (*)(uint8_t&, const uint8_t*, uint32_t, const uint8_t*);
  struct Filler {
    const char* name;
    Draw fill;
    Pixel pixel;
  };
  constexpr uint8_t THRESHOLD = 100;
  // Each filler is paired with the per-pixel rule the reference applies: d is the frame pixel, p
  // the pages and i the texel index.
  const Filler fillers[] = {
      {"textured", [](const FillerKernels& k, FillState& f, uint8_t* t, const uint8_t*) { k.textured(f, t); },
       [](uint8_t& d, const uint8_t* p, uint32_t i, const uint8_t*) { d = p[i]; }},
      {"keyed", [](const FillerKernels& k, FillState& f, uint8_t* t, const uint8_t*) { k.keyed(f, t); },
       [](uint8_t& d, const uint8_t* p, uint32_t i, const uint8_t*) { d = p[i] ? p[i] : d; }},
      {"faded", [](const FillerKernels& k, FillState& f, uint8_t* t, const uint8_t*) { k.faded(f, t, THRESHOLD); },
       [](uint8_t& d, const uint8_t* p, uint32_t i, const uint8_t*) { d = p[i + 65536] <= THRESHOLD ? p[i] : d; }},
      {"blended", [](const FillerKernels& k, FillState& f, uint8_t* t, const uint8_t* table) { k.blended(f, t, table); },
       [](uint8_t& d, const uint8_t* p, uint32_t i, const uint8_t* table) { d = table[d * 256 + p[i]]; }},
      {"flat", [](const FillerKernels& k, FillState& f, uint8_t* t, const uint8_t*) { k.flat(f, t); },
       [](uint8_t& d, const uint8_t*, uint32_t, const uint8_t*) { d = 42; }},
  };
  for (VectorPath path : ALL_VECTOR_PATHS) {
    const FillerKernels* kernels = filler_kernels(path);
    // Null for a path this processor cannot run, and then skipped.
    if (!kernels) continue;
    for (const Filler& filler : fillers) {
      for (const bool magnifier : {false, true}) {
        SCOPED_TRACE(std::string(path_name(path)) + ", " + filler.name + (magnifier ? ", magnifier's window" : ""));
        FillState state;
        if (magnifier) set_clip_window(state, 0, 180, 0, 255);
        state.fill_texture = pages.data();
        state.fill_color = 42;
        std::vector<uint8_t> expected(64000);
        // The frame starts from a varied pattern, so keyed, faded and blended pixels depend on
        // what lay below.
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 13);
        std::vector<uint8_t> drawn = expected;
        // 3000 triangles go onto one frame with one state, so state left wrong by a filler shows
        // up in later triangles.
        for (int n = 0; n < 3000; ++n) {
          for (FillVertex& v : state.fill_vertices)
            v = {coordinate(-60, 380), coordinate(-40, 240), coordinate(-300, 600), coordinate(-300, 600)};
          reference::fill(state, expected.data(), [&](uint8_t& d, const uint8_t* p, uint32_t i) {
            filler.pixel(d, p, i, table.data());
          });
          filler.fill(*kernels, state, drawn.data(), table.data());
          const auto differ = std::mismatch(drawn.begin(), drawn.end(), expected.begin());
          // Reports the first differing pixel and both values.
          ASSERT_TRUE(differ.first == drawn.end())
              << "triangle " << n << ", pixel " << (differ.first - drawn.begin()) << ": " << int{*differ.first}
              << " instead of " << int{*differ.second};
        }
      }
    }
  }
}

// Batches of every length, of all the fillers mixed, small triangles
// mostly, as a scene's draw list hands them over: each path's batch draws
// what the triangles draw one by one and leaves the same state.
TEST_F(Fill, ABatchDrawsWhatItsTrianglesDrawOneByOne) {
  std::mt19937 random(78);
  for (auto& p : pages) p = static_cast<uint8_t>(random() % 4 ? random() : 0);
  for (auto& t : table) t = static_cast<uint8_t>(random());
  // Fade threshold 100 and the blend table, which both the batch and the one-by-one paths use.
  const FillTables tables{100, table.data()};
  for (VectorPath path : ALL_VECTOR_PATHS) {
    const FillerKernels* kernels = filler_kernels(path);
    if (!kernels) continue;
    for (const bool magnifier : {false, true}) {
      SCOPED_TRACE(std::string(path_name(path)) + (magnifier ? ", magnifier's window" : ""));
      // Both states start the same, with the window when it is set, and must stay the same after
      // every batch.
      FillState expected_state, drawn_state;
      if (magnifier) set_clip_window(expected_state, 0, 180, 0, 255);
      drawn_state = expected_state;
      std::vector<uint8_t> expected(64000);
      for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 13);
      std::vector<uint8_t> drawn = expected;
      FillBatch batch;
      FillKind kind = FillKind::Textured;
      for (int n = 0; n < 300; ++n) {
        batch.count = 0;
        // The first CAPACITY batches take lengths 1 to CAPACITY in turn, and later ones take
        // random lengths in that range.
        const int count = n < FillBatch::CAPACITY ? n + 1 : 1 + static_cast<int>(random() % FillBatch::CAPACITY);
        for (int i = 0; i < count; ++i) {
          // Half of them crowd into one corner of the screen, over each other.
          const bool crowd = random() % 2;
          const int16_t x = crowd ? static_cast<int16_t>(random() % 24) : random_coordinate(random, -20, 340);
          const int16_t y = crowd ? static_cast<int16_t>(random() % 24) : random_coordinate(random, -20, 220);
          // Triangles are mostly 12 wide, and 200 wide one time in 8.
          const int size = random() % 8 ? 12 : 200;
          FillVertex corners[3];
          // Now and then a corner far away, for rows and spans a thousand
          // long, and more rarely one so far that the edges wrap.
          for (FillVertex& v : corners) {
            // 56 in 64 corners land near the crowd point, 7 in 64 about the screen, and 1 in 64
            // anywhere in 16 bits along x.
            const uint32_t far = random() % 64;
            v = far >= 8   ? FillVertex{static_cast<int16_t>(x + static_cast<int>(random() % size)),
                                        static_cast<int16_t>(y + static_cast<int>(random() % size)), 0, 0}
                : far >= 1 ? FillVertex{random_coordinate(random, -60, 380), random_coordinate(random, -40, 240), 0, 0}
                           : FillVertex{random_coordinate(random, -32768, 32767), random_coordinate(random, -40, 240), 0, 0};
          }
          for (FillVertex& v : corners) {
            v.u = random_coordinate(random, -300, 600);
            v.v = random_coordinate(random, -300, 600);
          }
          // Runs of one filler, as an object's faces make them.
          if (random() % 4 == 0) kind = static_cast<FillKind>(random() % 5);
          batch.add(kind, corners, pages.data(), static_cast<uint8_t>(random()));
        }
        // The scalar fillers, one triangle at a time, are the reference for each path's batch.
        fill_one_by_one(SCALAR_FILLERS, expected_state, expected.data(), batch, tables);
        kernels->batch(drawn_state, drawn.data(), batch, tables);
        const auto differ = std::mismatch(drawn.begin(), drawn.end(), expected.begin());
        ASSERT_TRUE(differ.first == drawn.end()) << "batch " << n << ", pixel " << (differ.first - drawn.begin());
        // Vertices, texture, colour and span rows must match too, since the next batch starts from
        // them.
        ASSERT_EQ(std::memcmp(drawn_state.fill_vertices, expected_state.fill_vertices, sizeof(FillVertex) * 3), 0)
            << "batch " << n;
        ASSERT_EQ(drawn_state.fill_texture, expected_state.fill_texture);
        ASSERT_EQ(drawn_state.fill_color, expected_state.fill_color);
        ASSERT_EQ(drawn_state.span_first_row, expected_state.span_first_row) << "batch " << n;
        ASSERT_EQ(drawn_state.span_last_row, expected_state.span_last_row) << "batch " << n;
      }
    }
  }
}

// Sprites whole and cut by the frame's end, running on past the right
// edge into the next row, and reading across the sheet's end.
TEST_F(Fill, SpritesBlendTheirSheetRowsIntoTheFrame) {
  std::mt19937 random(5);
  std::vector<uint8_t> sheet(65536);
  for (auto& b : sheet) b = static_cast<uint8_t>(random());
  for (auto& t : table) t = static_cast<uint8_t>(random());
  const struct {
    int32_t offset, first;
  } sprites[] = {
      {1, 0},
      {100 * 320 + 40, 0x1230},
      {50 * 320 - 6, 65536 - 16 * 256},  // past the right edge; ends at the sheet's end
      {20 * 320 + 300, 65525},           // rows across the sheet's end
      {64000 - 5 * 320 - 7, 777},  // the frame ends in the sixth row
      {64000 - 1, -3},
      {64000 - 15 * 320 + 3, 0x7FFFFF00},
  };
  for (VectorPath path : ALL_VECTOR_PATHS) {
    const FillerKernels* kernels = filler_kernels(path);
    if (!kernels) continue;
    for (const auto& s : sprites) {
      SCOPED_TRACE(std::string(path_name(path)) + ", offset " + std::to_string(s.offset));
      // The frame and 64 bytes after it, which stay as they are.
      std::vector<uint8_t> expected(64000 + 64);
      for (auto& b : expected) b = static_cast<uint8_t>(random());
      std::vector<uint8_t> drawn = expected;
      for (uint32_t r = 0; r < 16; ++r)
        for (uint32_t c = 0; c < 16; ++c) {
          // The sprite is 16 x 16, with frame rows 320 apart and sheet rows 256 apart.
          const uint32_t at = static_cast<uint32_t>(s.offset) + 320 * r + c;
          // Pixels from 64000 on are not drawn, and the 64 bytes after the frame must not change.
          if (at < 64000)
            expected[at] = table[expected[at] * 256 + sheet[(static_cast<uint32_t>(s.first) + 256 * r + c) & 0xFFFF]];
        }
      kernels->sprite(drawn.data(), table.data(), sheet.data(), s.offset, s.first);
      const auto differ = std::mismatch(drawn.begin(), drawn.end(), expected.begin());
      ASSERT_TRUE(differ.first == drawn.end()) << "pixel " << (differ.first - drawn.begin());
    }
  }
}

TEST_F(Fill, Dots) {
  plot_dot(target.data(), 318, 198, 6);
  // A dot covers 2 x 2 pixels, so four pixels of 6 add up to 24.
  EXPECT_EQ(at(318, 198) + at(319, 198) + at(318, 199) + at(319, 199), 24);
  plot_dot(target.data(), 319, 10, 6);
  plot_dot(target.data(), 10, 199, 6);
  plot_dot(target.data(), -1, 10, 6);
  // Dots at x 319, at y 199 or at x -1 would cross an edge, and all three are dropped whole, which
  // leaves only the first dot's four pixels.
  EXPECT_EQ(filled(), 4);
}

}  // namespace
}  // namespace tk
