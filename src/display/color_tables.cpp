#include "display/color_tables.h"

#include "core/frame.h"
#include "core/vector_path.h"
#include "display/nearest_color.h"
#include "display/pass_kernels.h"

namespace tk {

uint8_t find_nearest_color(const uint8_t* p, uint8_t red, uint8_t green, uint8_t blue) {
  int best = 30000;
  uint8_t index = 0;
  for (int i = 0; i < 256; ++i) {
    const int dr = p[i * 3] - red, dg = p[i * 3 + 1] - green, db = p[i * 3 + 2] - blue;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      index = static_cast<uint8_t>(i);
    }
  }
  return index;
}

void build_blur1_table(uint8_t* t, const uint8_t* p, int16_t s) {
  uint8_t darkened[256];
  for (int c = 0; c < 256; ++c) {
    int r = p[c * 3] > s ? p[c * 3] - s : 0;
    int g = p[c * 3 + 1] > s ? p[c * 3 + 1] - s : 0;
    int b = p[c * 3 + 2] > s ? p[c * 3 + 2] - s : 0;
    uint8_t n = find_nearest_color(p, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    // A colour that still finds itself is lowered further, a unit per
    // component, until another colour answers or black is reached.
    while (n == c && c != 0 && (r > 0 || g > 0 || b > 0)) {
      if (r > 0) --r;
      if (g > 0) --g;
      if (b > 0) --b;
      n = find_nearest_color(p, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    }
    darkened[c] = n;
  }
  // Entry w = (second << 8) | first: low byte darkened(second), high byte
  // darkened(first), stored little-endian.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int w = (y << 8) | x;
      t[w * 2] = darkened[y];
      t[w * 2 + 1] = darkened[x];
    }
}

namespace {

// The answers for a row of query colours, given by their keys.  Whether
// a colour was asked before is as good as random: rather than a branch per
// query, the new colours are listed first, then searched, then every
// answer read.
[[gnu::always_inline]] inline void find_row(NearestColorIndex& index, const int32_t* keys, int count,
                                            uint8_t* out) {
  int32_t fresh[256];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    fresh[n] = keys[i];
    n += !index.known(keys[i]);
  }
  index.learn(fresh, n);
  for (int i = 0; i < count; ++i) out[i] = index.answer(keys[i]);
}

}  // namespace

namespace {

// The query colour of each pair (a, b >= a): the two colours' mean.
[[gnu::always_inline]] inline void build_blur2(uint8_t* t, const uint8_t* p) {
  NearestColorIndex index(p);
  int32_t mixed[256];
  // The table is symmetric: each pair is searched once.
  for (int a = 0; a < 256; ++a) {
    for (int b = a; b < 256; ++b)
      mixed[b] = NearestColorIndex::key(static_cast<uint8_t>((p[a * 3] + p[b * 3]) >> 1),
                                        static_cast<uint8_t>((p[a * 3 + 1] + p[b * 3 + 1]) >> 1),
                                        static_cast<uint8_t>((p[a * 3 + 2] + p[b * 3 + 2]) >> 1));
    find_row(index, mixed + a, 256 - a, t + a * 256 + a);
    for (int b = a + 1; b < 256; ++b) t[b * 256 + a] = t[a * 256 + b];
  }
}

// 255/256 of the component and k/256 of the transparency colour's, for
// k from 0 to 255, limited to 63.
[[gnu::always_inline]] inline uint8_t mix(int32_t component, int32_t k, int32_t towards) {
  const int32_t v = (component * (255 - k) + towards * k) / 256;
  const int32_t low = v & 0xFF;
  return static_cast<uint8_t>(low > 63 ? 63 : low);
}

[[gnu::always_inline]] inline void build_transparency(uint8_t* t, const uint8_t* p, int32_t red, int32_t green,
                                                      int32_t blue) {
  NearestColorIndex index(p);
  int32_t mixed[256];
  // A colour's row goes towards the transparency colour in 256 steps, and
  // its 6-bit components change only every few steps.
  for (int c = 0; c < 256; ++c) {
    for (int k = 0; k < 256; ++k)
      mixed[k] = NearestColorIndex::key(mix(p[c * 3], k, red), mix(p[c * 3 + 1], k, green), mix(p[c * 3 + 2], k, blue));
    find_row(index, mixed, 256, t + c * 256);
  }
}

// The same builds with the query colours worked out eight at a time.
TK_AVX2 void build_blur2_avx2(uint8_t* t, const uint8_t* p) { build_blur2(t, p); }
TK_AVX2 void build_transparency_avx2(uint8_t* t, const uint8_t* p, int32_t red, int32_t green, int32_t blue) {
  build_transparency(t, p, red, green, blue);
}

}  // namespace

void build_blur2_table(uint8_t* t, const uint8_t* p) {
  if (chosen_path() >= VectorPath::Avx2) return build_blur2_avx2(t, p);
  build_blur2(t, p);
}

void transparency_table_build(uint8_t* t, const uint8_t* p, int16_t red, int16_t green, int16_t blue) {
  if (chosen_path() >= VectorPath::Avx2) return build_transparency_avx2(t, p, red, green, blue);
  build_transparency(t, p, red, green, blue);
}

void blur1_pass(uint8_t* f, const uint8_t* t) { chosen_pass_kernels().look_up_words(f, t); }

void blur2_pass(uint8_t* out, const uint8_t* drawn, const uint8_t* t) {
  chosen_pass_kernels().look_up_pairs(out, out, drawn, 0, 0, t);
}

}  // namespace tk
