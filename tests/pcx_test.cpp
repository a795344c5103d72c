// The PCX decoder, picture loading and the texture pages.
#include <gtest/gtest.h>

#include "data/pcx.h"
#include "data/pcx_writer.h"
#include "engine/loading.h"
#include "support.h"

namespace tk {
namespace {

// A file image: 128-byte header, the given data, the marker, a palette.
std::vector<uint8_t> image(const std::vector<uint8_t>& data, uint8_t marker = 12, uint8_t palette_byte = 0) {
  // Everything starts as palette_byte and the header is then zeroed, so image({1}) is 898 bytes:
  // 128 zeros, the pixel 1, the marker 12 at size minus 769, then 768 zero palette bytes.
  std::vector<uint8_t> f(128 + data.size() + 1 + 768, palette_byte);
  std::fill_n(f.begin(), 128, 0);
  std::copy(data.begin(), data.end(), f.begin() + 128);
  f[128 + data.size()] = marker;
  return f;
}

// Each test decodes into 16 bytes preset to 0xEE, so any byte the decoder does not write still
// reads 0xEE.
struct Decode : ::testing::Test {
  uint8_t palette[768] = {};
  std::vector<uint8_t> out = std::vector<uint8_t>(16, 0xEE);
  bool run(const std::vector<uint8_t>& f) { return decode_pcx(f.data(), f.size(), out.data(), out.size(), palette); }
};

TEST_F(Decode, RunsAndLiterals) {
  // A run of 0 writes nothing; 191 is a literal; 192+ only as runs.
  ASSERT_TRUE(run(image({192, 5, 191, 193, 200, 195, 7})));
  // Traced: 192 gives no copies of 5, 191 one literal, 193 one 200, 195 three 7s; five bytes in
  // all, so the sixth keeps 0xEE.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), (std::vector<uint8_t>{191, 200, 7, 7, 7, 0xEE}));
}

TEST_F(Decode, PaletteIsTheLast768BytesShiftedToSixBits) {
  // The marker is 99, not 12, yet the decode succeeds and fills the palette.
  auto f = image({1}, 99);
  f[f.size() - 768] = 3;
  f[f.size() - 767] = 4;
  f.back() = 255;
  ASSERT_TRUE(run(f));
  // Shifted right by two: 3 gives 0, 4 gives 1 and 255 gives 63.
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[1], 1);
  EXPECT_EQ(palette[767], 63);
}

TEST_F(Decode, OutputStopsAtTheDestinationsEnd) {
  ASSERT_TRUE(run(image({255, 9, 255, 9})));  // 126 pixels into 16 bytes
  // Each 255 asks for a run of 63, 126 bytes in all; all 16 get 9 and the decode still reports
  // success.
  EXPECT_EQ(std::count(out.begin(), out.end(), 9), 16);
}

TEST_F(Decode, FilesTooShortAreRefused) {
  // 896 bytes is one short of the 897 that a header, a marker and a palette take (128 + 1 + 768).
  std::vector<uint8_t> tiny(896, 0);
  EXPECT_FALSE(run(tiny));
  EXPECT_EQ(out[0], 0xEE);
}

TEST_F(Decode, EncoderRoundTrip) {
  std::vector<uint8_t> pixels(320 * 200);
  // Runs of seven equal pixels whose values wrap through the whole byte range, so values of 192
  // and above must be written as runs.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 7) * 13);
  const auto pal = test::grey_palette();
  const auto file = test::pcx(320, 200, pixels, pal);
  std::vector<uint8_t> frame(64000);
  ASSERT_TRUE(decode_pcx(file.data(), file.size(), frame.data(), frame.size(), palette));
  EXPECT_EQ(frame, pixels);
  EXPECT_TRUE(std::equal(pal.begin(), pal.end(), palette));
  // A standard header: 8 bits, one plane, the size, bytes per line = width.
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(file[65], 1);
  EXPECT_EQ(file[8] | file[9] << 8, 319);
  EXPECT_EQ(file[10] | file[11] << 8, 199);
  EXPECT_EQ(file[66] | file[67] << 8, 320);
  EXPECT_EQ(file[file.size() - 769], 12);
}

TEST(Pictures, SecondPictureLeavesItsPalette) {
  test::TempDir dir;
  test::Harness h;
  auto a = test::grey_palette(), b = test::grey_palette();
  b[0] = 40;
  test::pack("L.ZOL", {{"a.pcx", test::flat_pcx(320, 200, 1, a)}, {"b.pcx", test::flat_pcx(320, 200, 2, b)}});
  uint8_t palette[768];
  // The decoded palette goes where current_palette points, so this local array shows which
  // picture's palette was kept.
  h->current_palette = palette;
  std::vector<uint8_t> frame(64000);
  load_picture(*h, "L.ZOL", "a.pcx", frame.data(), frame.size());
  load_picture(*h, "L.ZOL", "b.pcx", frame.data(), frame.size());
  EXPECT_EQ(frame[63999], 2);
  EXPECT_EQ(palette[0], 40);
}

TEST(Pictures, MissingPlainPictureShowsBothMessages) {
  test::TempDir dir;
  test::Harness h;
  std::vector<uint8_t> frame(64000);
  // An empty archive name reads gone.pcx as a plain file; its absence ends with status 1 and the
  // not-found line appears twice.
  EXPECT_EQ(test::status_of([&] { load_picture(*h, "", "gone.pcx", frame.data(), frame.size()); }), 1);
  EXPECT_EQ(h.output(), "gone.pcx : fichier introuvable\ngone.pcx : fichier introuvable");
}

TEST(Pictures, ShortPictureIsRefused) {
  test::TempDir dir;
  test::Harness h;
  test::write_bytes("cut.pcx", std::vector<uint8_t>(500, 0));
  std::vector<uint8_t> frame(64000);
  EXPECT_EQ(test::status_of([&] { load_picture(*h, "", "cut.pcx", frame.data(), frame.size()); }), 1);
  EXPECT_EQ(h.output(), "\nErreur : image cut.pcx invalide\n");
}

TEST(Texture, PagesFollowEachOther) {
  test::TempDir dir;
  test::Harness h;
  test::prepare_engine(*h);
  std::vector<uint8_t> pixels(256 * 512);
  // Rows 0 to 255 hold 1 and rows 256 to 511 hold 2, so the first 65536-byte page is all 1 and the
  // second all 2.
  for (int r = 0; r < 512; ++r) std::fill_n(pixels.begin() + r * 256, 256, static_cast<uint8_t>(r / 256 + 1));
  test::write_bytes("t.pcx", test::pcx(256, 512, pixels, test::grey_palette()));
  load_texture(*h, "t.pcx");
  EngineMemory& m = h->mem;
  // Pages are consecutive 65536-byte slices: entries 0 to 10 are set, entry 11 is null, and the
  // blur table is page 10.
  EXPECT_EQ(m.texture_pages[1], m.texture_pages[0] + 65536);
  EXPECT_EQ(m.texture_pages[10], m.texture_pages[0] + 10 * 65536);
  EXPECT_EQ(m.texture_pages[11], nullptr);
  EXPECT_EQ(m.blur_table, m.texture_pages[10]);
  EXPECT_EQ(m.texture_pages[0][65535], 1);
  EXPECT_EQ(m.texture_pages[1][0], 2);
}

TEST(Texture, MissingPlainTextureIsReportedAsMemory) {
  test::TempDir dir;
  test::Harness h;
  test::prepare_engine(*h);
  EXPECT_EQ(test::status_of([&] { load_texture(*h, "none.pcx"); }), 0);
  EXPECT_EQ(h.output(), "none.pcx : fichier introuvable\nErreur : Pas assez de m\202moire :(");
}

}  // namespace
}  // namespace tk
