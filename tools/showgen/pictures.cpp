#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas.h"
#include "data/pcx_writer.h"
#include "text_layout.h"

namespace tk::showgen {
namespace {

constexpr float PI = 3.14159265f;

// Smooth value noise from a hashed lattice; `period` makes it tile.
float lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float noise(float x, float y, uint32_t seed, int period = 1 << 20) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int a, int b) { return lattice(((a % period) + period) % period, b, seed); };
  const float top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
  const float bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
  return top + (bottom - top) * sy;
}

float fractal(float x, float y, uint32_t seed, int octaves = 4, int period = 1 << 20) {
  float sum = 0, amp = 0.5f, freq = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise(x * freq, y * freq, seed + o, period * static_cast<int>(freq));
    amp *= 0.5f;
    freq *= 2;
  }
  return sum / 0.9375f;
}

// Smooth value noise in three dimensions, for textures wrapped on spheres:
// sampled on the sphere itself, they meet without a seam.
float lattice3(int x, int y, int z, uint32_t seed) { return lattice(x + 7919 * z, y - 104729 * z, seed); }

float noise3(float x, float y, float z, uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)), zi = static_cast<int>(std::floor(z));
  auto s = [](float f) { return f * f * (3 - 2 * f); };
  const float fx = s(x - xi), fy = s(y - yi), fz = s(z - zi);
  float layer[2];
  for (int k = 0; k < 2; ++k) {
    const float top = lattice3(xi, yi, zi + k, seed) + (lattice3(xi + 1, yi, zi + k, seed) - lattice3(xi, yi, zi + k, seed)) * fx;
    const float bottom =
        lattice3(xi, yi + 1, zi + k, seed) + (lattice3(xi + 1, yi + 1, zi + k, seed) - lattice3(xi, yi + 1, zi + k, seed)) * fx;
    layer[k] = top + (bottom - top) * fy;
  }
  return layer[0] + (layer[1] - layer[0]) * fz;
}

float fractal3(float x, float y, float z, uint32_t seed, int octaves = 5) {
  float sum = 0, amp = 0.5f, freq = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise3(x * freq, y * freq, z * freq, seed + o);
    amp *= 0.5f;
    freq *= 2;
  }
  return sum / (1 - 2 * amp);  // the octaves' weights add up to 1 - 2 amp
}

// A 4 x 4 ordered dither in -0.5 .. 0.5, to break smooth ramps into
// pixels instead of bands where a palette has few steps.
float dither(int x, int y) {
  static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (BAYER[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
}

// Glass seen through the environment map, as an intensity laid over what
// is behind it: clear where it faces the viewer, brighter towards the
// rim, with one soft highlight.  The map's border, which normals seen
// edge-on reach from every side, is the same all round.
uint8_t glass(int u, int v) {
  const float x = (u - 128) / 128.0f, y = (v - 128) / 128.0f;
  const float r = std::min(1.0f, std::sqrt(x * x + y * y));
  const float hx = x + 0.38f, hy = y + 0.42f;
  const float light = 8 + 150 * r * r * r * r + 170 * std::exp(-(hx * hx + hy * hy) * 14);
  return static_cast<uint8_t>(std::clamp(light + 6 * dither(u, v), 0.0f, 235.0f));
}

// An index inside a ramp of 32 colours starting at `base`.
uint8_t shade(int base, float level) { return static_cast<uint8_t>(base + std::clamp(static_cast<int>(level * 31.99f), 0, 31)); }

std::vector<uint8_t> pcx_of(const Canvas& c, const Palette& p) {
  return encode_pcx_6bit(c.pixels().data(), c.width(), c.height(), p.data());
}

// A page inside a texture: (u, v) to colour.
void page(Canvas& c, int index, const std::function<uint8_t(int u, int v)>& texel) {
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) c.at(u, index * 256 + v) = texel(u, v);
}

// A sphere map for environment mapping: the centre faces the viewer.
uint8_t sky_reflection(int base_sky, int base_ground, int u, int v) {
  const float x = (u - 128) / 128.0f, y = (v - 128) / 128.0f;
  const float r = std::min(1.0f, std::sqrt(x * x + y * y));
  if (y < 0.1f) return shade(base_sky, 0.35f + 0.65f * (1 - r) + 0.2f * y);
  return shade(base_ground, 0.15f + 0.5f * (1 - r));
}

// --- Palettes ----------------------------------------------------------

Palette station_palette() {
  Palette p;
  p.ramp(0, 31, {4, 2, 1}, {58, 38, 26});     // brick
  p.ramp(32, 63, {2, 8, 4}, {40, 60, 44});    // livery green
  p.ramp(64, 95, {6, 6, 7}, {62, 62, 60});    // stone
  p.ramp(96, 127, {4, 6, 10}, {63, 63, 63});  // metal
  p.ramp(128, 159, {12, 8, 0}, {63, 58, 36}); // lamp light
  // The sky in sixteen colours, each twice: smoke sprites darken what is
  // behind them by a unit even where they are clear, and steps this wide
  // bring that back to the same colour instead of the next darker one.
  for (int i = 0; i < 16; ++i) {
    const Rgb c{4 + 40 * i / 15, 8 + 48 * i / 15, 20 + 43 * i / 15};
    p.set(160 + 2 * i, c);
    p.set(161 + 2 * i, c);
  }
  p.ramp(192, 223, {10, 2, 2}, {63, 30, 20}); // red
  p.ramp(224, 255, {0, 0, 0}, {63, 63, 63});  // grey
  p.set(0, {0, 0, 0});
  return p;
}

Palette credits_palette() {
  Palette p;
  p.ramp(0, 63, {0, 0, 4}, {20, 6, 40});      // deep violet
  p.ramp(64, 127, {20, 6, 40}, {63, 30, 50}); // pink
  p.ramp(128, 191, {4, 10, 20}, {30, 63, 63});// cyan
  p.ramp(192, 255, {30, 30, 10}, {63, 63, 63});// gold to white
  p.set(0, {0, 0, 0});
  return p;
}

Palette chrome_palette(Rgb tint) {
  Palette p;
  p.ramp(0, 63, {0, 0, 0}, {63, 63, 63});
  p.ramp(64, 127, {tint.r / 6, tint.g / 6, tint.b / 6}, tint);
  p.ramp(128, 159, {0, 4, 12}, {40, 56, 63});
  p.ramp(160, 191, {6, 3, 0}, {63, 50, 20});
  p.ramp(192, 255, {tint.r / 3, tint.g / 3, tint.b / 3}, {63, 63, 63});
  return p;
}

Palette sky_palette() {
  Palette p;
  p.ramp(0, 31, {2, 6, 2}, {30, 44, 16});     // grass
  p.ramp(32, 63, {8, 6, 4}, {50, 44, 36});    // rock
  p.ramp(64, 95, {2, 4, 12}, {50, 58, 63});   // facades, glass
  p.ramp(96, 127, {0, 6, 14}, {30, 50, 60});  // water
  p.ramp(128, 159, {6, 10, 30}, {54, 60, 63});// sky
  p.ramp(160, 191, {40, 16, 4}, {63, 63, 40});// sun, dusk
  p.ramp(192, 223, {4, 4, 6}, {63, 63, 63});  // chrome
  p.ramp(224, 255, {20, 6, 30}, {63, 40, 63});// violet clouds
  p.set(0, {0, 0, 0});
  return p;
}

Palette recurs_palette() {
  Palette p;
  p.ramp(0, 63, {0, 0, 0}, {63, 63, 63});
  p.ramp(64, 127, {8, 0, 10}, {63, 36, 20});
  p.ramp(128, 191, {0, 8, 12}, {30, 63, 50});
  p.ramp(192, 255, {20, 20, 0}, {63, 63, 50});
  return p;
}

Palette stars_palette() {
  Palette p;
  p.ramp(0, 63, {0, 0, 2}, {16, 8, 30});       // nebula
  p.ramp(64, 127, {2, 4, 10}, {20, 40, 63});   // planet ocean
  p.ramp(128, 191, {10, 6, 2}, {60, 50, 30});  // planet land
  p.ramp(192, 254, {6, 6, 10}, {63, 63, 63});  // chrome and stars
  p.set(255, {63, 63, 63});
  p.set(0, {0, 0, 0});
  return p;
}

// --- Station textures ----------------------------------------------------

std::vector<uint8_t> garm(Palette& pal) {
  pal = station_palette();
  Canvas c(256, 10 * 256);
  page(c, GARM_BRICKS, [](int u, int v) {
    const int row = v / 16, x = (u + (row % 2) * 16) % 32;
    const bool mortar = v % 16 < 2 || x < 2;
    const float n = fractal(u / 16.0f, v / 16.0f, 1, 3);
    return mortar ? shade(64, 0.35f + 0.2f * n) : shade(0, 0.35f + 0.45f * n + (row * 7 % 5) * 0.03f);
  });
  page(c, GARM_LIVERY, [](int u, int v) {
    const bool stripe = (v > 110 && v < 122) || (v > 132 && v < 138);
    const bool window = v > 40 && v < 90 && (u % 64) > 10 && (u % 64) < 54;
    if (stripe) return shade(128, 0.8f);
    if (window) return shade(160, 0.3f + v / 300.0f);
    return shade(32, 0.3f + 0.15f * fractal(u / 20.0f, v / 20.0f, 2, 2));
  });
  page(c, GARM_PAVEMENT, [](int u, int v) {
    const bool joint = u % 32 < 1 || v % 32 < 1;
    return joint ? shade(64, 0.15f) : shade(64, 0.4f + 0.3f * fractal(u / 12.0f, v / 12.0f, 3, 3));
  });
  page(c, GARM_FLOOR, [](int u, int v) {
    // The rolling floor: a checker of stone and slate with a lamp-lit
    // centre line.  Both squares are greys, so the floor light, which
    // mixes them towards white, stays on the two grey ramps' fine steps.
    if (u > 120 && u < 136 && (v / 16) % 2) return shade(128, 0.9f);
    const bool checker = ((u / 32) + (v / 32)) % 2;
    return checker ? shade(64, 0.42f + 0.12f * noise(u / 8.0f, v / 8.0f, 4)) : shade(224, 0.16f);
  });
  page(c, GARM_METAL, [](int u, int v) { return shade(96, 0.35f + 0.25f * noise(u / 30.0f, v / 4.0f, 5)); });
  page(c, GARM_METAL + 1, [](int u, int v) {
    // The highlight laid over the metal: bright at the sphere map's top.
    const float x = (u - 128) / 128.0f, y = (v - 100) / 128.0f;
    return static_cast<uint8_t>(std::clamp(110 - 300 * (x * x + y * y), 0.0f, 110.0f));
  });
  page(c, GARM_CHROME, [](int u, int v) { return sky_reflection(160, 0, u, v); });
  page(c, GARM_ROOF, [](int u, int v) {
    const bool beam = u % 64 < 6 || v % 64 < 6;
    return beam ? shade(96, 0.25f) : shade(160, 0.5f + 0.2f * fractal(u / 40.0f, v / 40.0f, 6, 2));
  });
  page(c, GARM_GLASS, glass);
  page(c, GARM_TOWN, [](int u, int v) {
    // What lies round the station, on the inside of a far cylinder: an
    // evening sky over the roofs of the town, the ground below.  Across
    // is the way round, so the first column meets the last.
    const int horizon = 226;
    const int block = u / 16;  // 16 buildings round
    const float roof = 200 + 20 * lattice(block, 0, 91) + 4 * (u % 16 < 3 || u % 16 > 12);
    if (v >= horizon) return shade(64, 0.12f + 0.1f * fractal(u / 32.0f, v / 8.0f, 92, 3, 8) + 0.02f * dither(u, v));
    if (v >= roof) {
      const bool window = (u % 4 == 1) && (v % 4 == 2) && lattice(u, v, 93) > 0.55f;
      return window ? shade(128, 0.75f) : shade(224, 0.06f + 0.04f * lattice(block, 1, 94));
    }
    const float t = v / static_cast<float>(horizon);  // 0 at the top, 1 at the horizon
    // Dusk over one side: a low, warm band under the blue.
    const float glow = std::max(0.0f, t - 0.8f) / 0.2f * (0.5f + 0.5f * std::cos((u / 256.0f) * 2 * PI));
    if (glow + 0.15f * dither(u, v) > 0.6f) return shade(128, 0.15f + 0.35f * glow);
    return shade(160, 0.05f + 0.7f * t * t + 0.08f * dither(u, v));
  });
  return pcx_of(c, pal);
}

// --- The pictures of the credits ----------------------------------------

std::vector<uint8_t> credits_texture(const std::string& picture) {
  const Palette pal = credits_palette();
  Canvas c(256, 512, 0);
  // Page 0: the names; colour 0 lets the background through.
  draw(c, text_layout(picture));
  // Page 1: the glow, as an intensity map.
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) {
      const float x = (u - 128) / 128.0f, yy = (v - 128) / 128.0f;
      c.at(u, 256 + v) = static_cast<uint8_t>(std::clamp(110 * (1 - std::sqrt(x * x + yy * yy)), 0.0f, 110.0f));
    }
  return pcx_of(c, pal);
}

// The credits background: 22 pictures of a turning tunnel of light.
std::vector<PictureFile> credits_animation() {
  const Palette pal = credits_palette();
  std::vector<PictureFile> out;
  for (int j = 0; j < 22; ++j) {
    Canvas c(320, 200);
    const float phase = 2 * PI * (j % 21) / 21.0f;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const float dx = (x - 160) / 160.0f, dy = (y - 100) / 100.0f;
        const float r = std::sqrt(dx * dx + dy * dy) + 0.05f, a = std::atan2(dy, dx);
        const float bands = 0.5f + 0.5f * std::sin(6 * a + phase + 3.0f / r);
        const float rings = 0.5f + 0.5f * std::sin(10 / r - 2 * phase);
        c.at(x, y) = static_cast<uint8_t>(std::clamp(static_cast<int>((bands * 0.6f + rings * 0.4f) * 60 * std::min(1.0f, r)), 1, 63));
      }
    char name[] = "00000.zol";
    name[3] = static_cast<char>('0' + j / 10);
    name[4] = static_cast<char>('0' + j % 10);
    out.push_back({name, pcx_of(c, pal)});
  }
  return out;
}

// --- Maps -------------------------------------------------------------------

void map_pair(std::vector<PictureFile>& out, const std::string& x_name, const std::string& y_name,
              const std::function<std::pair<int, int>(int x, int y)>& at, const Palette& pal) {
  Canvas mx(320, 200), my(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto [u, v] = at(x, y);
      mx.at(x, y) = static_cast<uint8_t>(u & 255);
      my.at(x, y) = static_cast<uint8_t>(v & 255);
    }
  out.push_back({x_name, pcx_of(mx, pal)});
  out.push_back({y_name, pcx_of(my, pal)});
}

// --- Picture steps ---------------------------------------------------------

std::vector<uint8_t> title() {
  Palette pal;
  pal.ramp(0, 127, {0, 0, 6}, {22, 10, 36});
  pal.ramp(128, 191, {30, 20, 4}, {63, 60, 40});
  pal.ramp(192, 255, {10, 10, 16}, {63, 63, 63});
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      c.at(x, y) = static_cast<uint8_t>(std::clamp(static_cast<int>(y * 0.5f + 40 * fractal(x / 40.0f, y / 40.0f, 9, 3)), 0, 127));
  draw(c, text_layout("titre.pcx"));
  return pcx_of(c, pal);
}

std::vector<uint8_t> flower() {
  Palette pal;
  pal.ramp(0, 63, {0, 4, 2}, {10, 40, 16});
  pal.ramp(64, 127, {20, 0, 10}, {63, 30, 50});
  pal.ramp(128, 191, {30, 20, 0}, {63, 63, 20});
  pal.ramp(192, 255, {10, 10, 10}, {63, 63, 63});
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const float dx = (x - 160) / 90.0f, dy = (y - 92) / 90.0f;
      const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      const float petal = 0.55f + 0.45f * std::fabs(std::cos(a * 3.5f));
      if (r < 0.2f) {
        c.at(x, y) = shade(128, 1 - r * 3 + 0.2f * noise(x / 3.0f, y / 3.0f, 5));
        c.at(x, y) = static_cast<uint8_t>(128 + std::clamp(static_cast<int>((1 - r * 3) * 63), 0, 63));
      } else if (r < petal) {
        c.at(x, y) = static_cast<uint8_t>(64 + std::clamp(static_cast<int>((1 - r / petal) * 50 + 13), 0, 63));
      } else {
        c.at(x, y) = static_cast<uint8_t>(std::clamp(static_cast<int>(20 + 30 * fractal(x / 30.0f, y / 30.0f, 8, 3)), 0, 63));
      }
    }
  draw(c, text_layout("fleur49.pcx"));
  return pcx_of(c, pal);
}

std::vector<uint8_t> dissolve_mask() {
  Palette pal;
  pal.ramp(0, 255, {0, 0, 0}, {63, 63, 63});
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const float dx = (x - 160) / 160.0f, dy = (y - 100) / 100.0f;
      const float r = std::sqrt(dx * dx + dy * dy) / 1.42f, a = std::atan2(dy, dx) / (2 * PI) + 0.5f;
      const float v = 0.6f * r + 0.25f * std::fmod(a * 3 + r, 1.0f) + 0.15f * noise(x / 6.0f, y / 6.0f, 11);
      c.at(x, y) = static_cast<uint8_t>(std::clamp(static_cast<int>(v * 255), 0, 255));
    }
  return pcx_of(c, pal);
}

std::vector<uint8_t> greeting(const std::string& picture) {
  const Palette pal = recurs_palette();
  Canvas c(320, 200, 0);
  draw(c, text_layout(picture));
  return pcx_of(c, pal);
}

std::vector<uint8_t> ending() {
  Palette pal;
  pal.ramp(0, 63, {0, 0, 0}, {12, 4, 20});
  pal.ramp(64, 127, {30, 10, 0}, {63, 56, 30});
  pal.ramp(128, 255, {10, 10, 12}, {63, 63, 63});
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      c.at(x, y) = static_cast<uint8_t>(std::clamp(static_cast<int>(10 + 40 * fractal(x / 50.0f, y / 50.0f, 21, 4) * (1 - y / 260.0f)), 0, 63));
  draw(c, text_layout("fin.pcx"));
  return pcx_of(c, pal);
}

// --- The scroll panoramas ------------------------------------------------

// The sky all round, for the flights: a window of it follows the
// camera's heading, so each way a flight goes has a sky of its own.
// Column 160 is straight ahead along +Y, 320 along +X, 480 along -Y and
// 0 along -X: a golden sunset ahead of the sun's canyon, a clear day with
// white clouds over the hills, a violet dusk over the red canyon and a
// grey storm over the sea.  Every ramp is dithered: no bands.
std::vector<uint8_t> sky_panorama() {
  const Palette pal = sky_palette();
  Canvas c(640, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      // Repeats every 640 columns: the window runs into the next row there.
      const float angle = 2 * PI * (x - 160) / 640.0f;
      // How much of each way's weather is here: full straight ahead of it,
      // none a quarter turn away.
      float k[4];
      for (int r = 0; r < 4; ++r) k[r] = std::clamp((std::cos(angle - r * PI / 2) - 0.1f) / 0.7f, 0.0f, 1.0f);
      const float d = dither(x, y) / 31.0f;
      const float t = std::min(1.0f, y / 290.0f);  // 0 at the top, 1 at the horizon
      // The blue sky, low down gold towards the sunset.
      uint8_t colour = shade(128, 0.12f + 0.8f * t + d);
      // The glow is a dome over the sunset, its edge frayed by noise.
      const float dome = std::pow(std::max(0.0f, std::cos(angle)), 1.5f) * std::clamp((t - 0.3f) / 0.7f, 0.0f, 1.0f);
      const float glow = dome + 0.12f * (noise(x / 12.0f, y / 8.0f, 42, 640 / 12) - 0.5f);
      if (glow + d > 0.25f) colour = shade(160, 0.3f + 0.7f * glow + d);
      const float streak = fractal(x / 160.0f, y / 14.0f, 36, 4, 4);
      if (streak > 1 - 0.32f * k[0] && t > 0.4f) colour = shade(160, 0.08f + 0.4f * (1 - streak) + d);
      // Heaped white clouds of the clear day.
      const float heap = fractal(x / 80.0f, y / 30.0f, 31, 5, 8) + 0.2f * t;
      if (heap > 1.0f - 0.45f * k[1]) colour = shade(192, 0.5f + 0.9f * (heap - 0.55f) + d);
      // Violet clouds of the dusk.
      const float veil = fractal(x / 80.0f, y / 40.0f, 38, 4, 8);
      if (veil > 1 - 0.5f * k[2] + 0.1f * t) colour = shade(224, 0.25f + 0.9f * (veil - 0.5f) + d);
      // The storm's low grey cover.
      const float storm = fractal(x / 50.0f, y / 18.0f, 39, 5, 13);
      if (storm > 1.0f - 0.55f * k[3]) colour = shade(192, 0.1f + 0.2f * t + 0.4f * storm + d);
      // The ground under the horizon: dunes, hills, far mountains, the sea.
      int ground = 0;
      for (int r = 1; r < 4; ++r)
        if (k[r] + 0.3f * noise(x / 8.0f, y / 6.0f, 41 + r, 80) > k[ground] + 0.3f * noise(x / 8.0f, y / 6.0f, 41 + ground, 80))
          ground = r;
      const float horizon = ground == 3 ? 296 : 292 + 26 * fractal(x / 60.0f, 0, 33 + ground, 3, 640 / 60);
      if (y >= horizon) {
        const float n = fractal(x / 30.0f, y / 10.0f, 37, 3, 21);
        colour = ground == 0 ? shade(160, 0.25f + 0.15f * n + d)
               : ground == 1 ? shade(0, 0.25f + 0.25f * n + d)
               : ground == 2 ? shade(32, 0.06f + 0.12f * n + d)
                             : shade(96, 0.08f + 0.12f * fractal(x / 20.0f, y / 4.0f, 40, 3, 32) + d);
      }
      c.at(x, y) = colour;
    }
  return pcx_of(c, pal);
}

std::vector<uint8_t> star_panorama() {
  const Palette pal = stars_palette();
  Canvas c(640, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const float n = fractal(x / 90.0f, y / 90.0f, 41, 4, 8);
      c.at(x, y) = static_cast<uint8_t>(std::clamp(static_cast<int>(n * n * 70) - 4, 0, 63));
      if (lattice(x, y, 43) > 0.996f) c.at(x, y) = static_cast<uint8_t>(200 + lattice(x, y, 44) * 54);
    }
  return pcx_of(c, pal);
}

}  // namespace

std::vector<PictureFile> build_pictures() {
  std::vector<PictureFile> out;
  Palette station;
  out.push_back({"garm.pcx", garm(station)});
  out.push_back({"titre.pcx", title()});
  out.push_back({"fondue.pcx", dissolve_mask()});
  out.push_back({"fleur49.pcx", flower()});
  out.push_back({"fin.pcx", ending()});

  // The rolling floor: a perspective plane below the horizon at row 60.
  map_pair(out, "mode7x.pcx", "mode7y.pcx", [](int x, int y) {
    if (y < 62) return std::make_pair(128, 255 - y);
    const float z = 4000.0f / (y - 58);
    return std::make_pair(static_cast<int>((x - 160) * z / 110) + 128, static_cast<int>(z));
  }, station);
  Canvas spot(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const float dx = (x - 160) / 150.0f, dy = (y - 170) / 90.0f;
      // Dithered: the light is a smooth ramp, the palette's mixes are not.
      const float light = 170 * (1 - dx * dx - dy * dy) + 14 * dither(x, y);
      spot.at(x, y) = static_cast<uint8_t>(std::clamp(light, 0.0f, 170.0f) * (y > 62));
    }
  out.push_back({"spot.pcx", pcx_of(spot, station)});

  for (const char* name : {"musique.pcx", "gfx.pcx", "code.pcx"}) out.push_back({name, credits_texture(name)});
  for (PictureFile& f : credits_animation()) out.push_back(std::move(f));

  const Palette pk = chrome_palette({40, 50, 63});
  Canvas pkrova(256, 512);
  page(pkrova, PKROVA_CHROME, [](int u, int v) { return sky_reflection(128, 64, u, v); });
  page(pkrova, PKROVA_GLASS, glass);
  out.push_back({"pkrova.pcx", pcx_of(pkrova, pk)});

  const Palette sky = sky_palette();
  Canvas sdm(256, 10 * 256);
  page(sdm, SDM_TERRAIN, [](int u, int v) {
    // Fields between hedges: greens of every shade, and wheat.
    const int fx = u / 64, fy = (v + 24 * (fx % 2)) / 48;
    const float kind = lattice(fx, fy, 56), n = fractal(u / 16.0f, v / 16.0f, 51, 3, 16);
    const bool hedge = u % 64 < 3 || (v + 24 * (fx % 2)) % 48 < 3;
    if (hedge) return shade(0, 0.08f + 0.1f * n);
    if (kind > 0.75f) return shade(160, 0.35f + 0.15f * n + 0.05f * ((u + v) % 6 < 3));  // wheat, in rows
    return shade(0, 0.3f + 0.45f * kind + 0.2f * n);
  });
  page(sdm, SDM_ROCK, [](int u, int v) { return shade(32, 0.2f + 0.6f * fractal(u / 24.0f, v / 12.0f, 52, 4, 10)); });
  page(sdm, SDM_FACADE, [](int u, int v) {
    const bool window = u % 32 > 6 && u % 32 < 26 && v % 32 > 8 && v % 32 < 24;
    return window ? shade(64, 0.5f + 0.5f * lattice(u / 32, v / 32, 53)) : shade(64, 0.15f);
  });
  page(sdm, SDM_WATER, [](int u, int v) { return shade(96, 0.3f + 0.4f * fractal(u / 16.0f, v / 48.0f, 54, 3, 16)); });
  page(sdm, SDM_CHROME, [](int u, int v) { return sky_reflection(128, 192, u, v); });
  page(sdm, SDM_SUN, [](int u, int v) {
    // For a round mesh: across is the distance from the centre, down the
    // angle.  A white-hot core that reddens to the rim; nothing square.
    const float r = u / 255.0f;
    return shade(160, (r < 0.6f ? 1 - 0.25f * r : 0.85f - 1.1f * (r - 0.6f)) + 0.03f * dither(u, v));
  });
  // Terrain coloured by its slope: for meshes textured from their normals,
  // across is the normal's x and down its y (up is y -128, read as 128).
  auto by_normal = [](int u, int v, float& light, float& flat) {
    const float nx = (u < 128 ? u : u - 256) / 128.0f, ny = (v < 128 ? v : v - 256) / 128.0f;
    flat = std::fabs(ny);            // 1 on level ground, 0 on a wall
    light = 0.7f + 0.3f * nx;  // the sun stands towards +X
  };
  page(sdm, SDM_DUNES, [&](int u, int v) {
    float light, flat;
    by_normal(u, v, light, flat);
    return shade(160, 0.12f + 0.45f * light * (0.6f + 0.4f * flat) + 0.04f * dither(u, v));
  });
  page(sdm, SDM_CANYON, [&](int u, int v) {
    float light, flat;
    by_normal(u, v, light, flat);
    if (flat > 0.8f) return shade(160, 0.08f + 0.2f * light + 0.03f * dither(u, v));  // sand on the level
    // The walls, red with bands that follow the slope.
    const bool band = static_cast<int>(flat * 40) % 3 == 0;
    return shade(160, 0.05f + 0.3f * light * (band ? 0.75f : 1.0f) + 0.03f * dither(u, v));
  });
  page(sdm, SDM_GOLD, [](int u, int v) { return sky_reflection(160, 32, u, v); });
  page(sdm, SDM_STREETS, [](int u, int v) {
    // The city's ground: blocks of roofs between lit streets.
    const bool street = u % 64 < 10 || v % 64 < 10;
    if (street) return (u % 64 == 5 || v % 64 == 5) ? shade(160, 0.6f) : shade(192, 0.2f);
    return shade(64, 0.1f + 0.2f * lattice(u / 16, v / 16, 57));
  });
  out.push_back({"sdmmap.pcx", pcx_of(sdm, sky)});
  Canvas sdm2(256, 512);
  page(sdm2, SDM2_TUNNEL, [](int u, int v) {
    const bool band = (v / 16) % 2;
    return band ? shade(224, 0.3f + 0.5f * noise(u / 8.0f, v / 8.0f, 55)) : shade(160, 0.2f + 0.5f * (u % 64) / 64.0f);
  });
  page(sdm2, SDM2_CHROME, [](int u, int v) { return sky_reflection(128, 224, u, v); });
  out.push_back({"sdmmap2.pcx", pcx_of(sdm2, sky)});
  out.push_back({"ciel.pcx", sky_panorama()});
  // The tunnel of sdm3: angle across, depth down.
  map_pair(out, "deform1.pcx", "deform2.pcx", [](int x, int y) {
    const float dx = x - 160.0f, dy = (y - 100.0f) * 1.2f;
    const float r = std::sqrt(dx * dx + dy * dy) + 1;
    return std::make_pair(static_cast<int>((std::atan2(dy, dx) / PI + 1) * 128), static_cast<int>(4000 / r));
  }, sky);

  const Palette lg = chrome_palette({63, 40, 10});
  Canvas logmap(256, 4 * 256);
  page(logmap, LOGMAP_WAVES, [](int u, int v) {
    const float w = std::sin(u / 20.0f) + std::sin(v / 14.0f) + std::sin((u + v) / 28.0f);
    return static_cast<uint8_t>(64 + std::clamp(static_cast<int>((w + 3) / 6 * 63), 0, 63));
  });
  page(logmap, LOGMAP_TILE, [](int u, int v) {
    const bool edge = u < 12 || v < 12 || u > 243 || v > 243;
    return edge ? shade(192, 0.9f) : shade(160, 0.3f + 0.5f * fractal(u / 20.0f, v / 20.0f, 61, 3));
  });
  page(logmap, LOGMAP_TILE + 1, [](int u, int v) {
    // The fade mask: the tile appears from its centre outward.
    const float x = (u - 128) / 128.0f, y = (v - 128) / 128.0f;
    return static_cast<uint8_t>(std::clamp(std::sqrt(x * x + y * y) * 180 + 40 * noise(u / 10.0f, v / 10.0f, 62), 0.0f, 255.0f));
  });
  page(logmap, LOGMAP_CHROME, [](int u, int v) { return sky_reflection(192, 64, u, v); });
  out.push_back({"logmap.pcx", pcx_of(logmap, lg)});
  map_pair(out, "deform3.pcx", "deform4.pcx", [](int x, int y) {
    return std::make_pair(static_cast<int>(x + 12 * std::sin(y / 15.0f)), static_cast<int>(y + 10 * std::sin(x / 21.0f)));
  }, lg);
  Canvas logo(320, 200, 0);
  logo.rect(0, 162, 320, 2, 255);
  draw(logo, text_layout("logo.pcx"));
  out.push_back({"logo.pcx", pcx_of(logo, lg)});

  const Palette rc = recurs_palette();
  Canvas recurs(256, 512);
  page(recurs, RECURS_PICTURE, [](int u, int v) {
    const float x = (u - 128) / 128.0f, y = (v - 128) / 128.0f;
    return static_cast<uint8_t>(64 + std::clamp(static_cast<int>((0.5f + 0.5f * std::sin(x * y * 12 + x * 3)) * 63), 0, 63));
  });
  page(recurs, RECURS_GLOW, [](int u, int v) {
    const int edge = std::min(std::min(u, 255 - u), std::min(v, 255 - v));
    return static_cast<uint8_t>(edge < 28 ? 200 - edge * 7 : 0);
  });
  out.push_back({"recurs.pcx", pcx_of(recurs, rc)});
  for (const char* name : {"greet1.pcx", "greet2.pcx", "greet3.pcx"}) out.push_back({name, greeting(name)});

  const Palette st = stars_palette();
  Canvas fassaf(256, 512);
  page(fassaf, FASSAF_PLANET, [](int u, int v) {
    // The sphere grid puts latitude across the page and longitude down it:
    // the land is sampled on the sphere, so the last row meets the first.
    const float lat = PI * u / 255.0f, lon = 2 * PI * v / 255.0f;
    const float n = fractal3(3 * std::sin(lat) * std::cos(lon) + 9, 3 * std::sin(lat) * std::sin(lon) + 9,
                             3 * std::cos(lat) + 9, 71);
    const float ice = std::fabs(std::cos(lat));
    if (ice > 0.9f) return static_cast<uint8_t>(200 + std::clamp(static_cast<int>((ice - 0.9f) * 400 + n * 20), 0, 54));
    return n > 0.52f ? static_cast<uint8_t>(128 + std::clamp(static_cast<int>((n - 0.3f) * 90), 0, 63))
                     : static_cast<uint8_t>(64 + std::clamp(static_cast<int>(n * 80), 0, 63));
  });
  page(fassaf, FASSAF_CHROME, [](int u, int v) { return static_cast<uint8_t>(192 + sky_reflection(0, 0, u, v) / 2); });
  out.push_back({"fassaf.pcx", pcx_of(fassaf, st)});
  out.push_back({"stars.pcx", star_panorama()});

  // Smoke puffs by age: sixteen frames of 16x16, growing and thinning.
  Canvas smoke(256, 16, 0);
  for (int f = 0; f < 16; ++f)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const float dx = x - 7.5f, dy = y - 7.5f, radius = 3 + f * 0.3f;
        const float d = std::sqrt(dx * dx + dy * dy) / radius;
        const float density = std::max(0.0f, 1 - d) * (1 - f / 18.0f) * (0.7f + 0.3f * noise(x / 2.0f, y / 2.0f, 81 + f));
        smoke.at(f * 16 + x, y) = static_cast<uint8_t>(std::clamp(density * 230, 0.0f, 230.0f));
      }
  out.push_back({"sprfume.pcx", pcx_of(smoke, station)});
  return out;
}

}  // namespace tk::showgen
