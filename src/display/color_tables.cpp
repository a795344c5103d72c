#include "display/color_tables.h"

#include "core/frame.h"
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

void build_blur2_table(uint8_t* t, const uint8_t* p) {
  NearestColorIndex index(p);
  // The table is symmetric: each pair is searched once.
  for (int a = 0; a < 256; ++a)
    for (int b = a; b < 256; ++b) {
      const uint8_t n = index.find(static_cast<uint8_t>((p[a * 3] + p[b * 3]) >> 1),
                                   static_cast<uint8_t>((p[a * 3 + 1] + p[b * 3 + 1]) >> 1),
                                   static_cast<uint8_t>((p[a * 3 + 2] + p[b * 3 + 2]) >> 1));
      t[a * 256 + b] = n;
      t[b * 256 + a] = n;
    }
}

namespace {

uint8_t mix(int component, int k, int towards) {
  const int v = (component * (255 - k) + towards * k) / 256;
  const int low = v & 0xFF;
  return static_cast<uint8_t>(low > 63 ? 63 : low);
}

}  // namespace

void transparency_table_build(uint8_t* t, const uint8_t* p, int16_t red, int16_t green, int16_t blue) {
  NearestColorIndex index(p);
  for (int k = 0; k < 256; ++k)
    for (int c = 0; c < 256; ++c)
      t[c * 256 + k] = index.find(mix(p[c * 3], k, red), mix(p[c * 3 + 1], k, green), mix(p[c * 3 + 2], k, blue));
}

void blur1_pass(uint8_t* f, const uint8_t* t) { chosen_pass_kernels().look_up_words(f, t); }

void blur2_pass(uint8_t* out, const uint8_t* drawn, const uint8_t* t) {
  chosen_pass_kernels().look_up_pairs(out, out, drawn, 0, 0, t);
}

}  // namespace tk
