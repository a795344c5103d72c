#include "music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tk::showgen {

double row_seconds() { return SONG_SPEED * 2.5 / SONG_BPM; }

double seconds_at(int order, int row) { return (order * ROWS + std::max(row - 1, 0)) * row_seconds(); }

namespace {

constexpr double RATE = 33452.0;  // samples play at this rate for C-4
constexpr double TWO_PI = 6.283185307179586;

// Deterministic noise and choices.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed) {}
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  double unit() { return (next() & 0xFFFF) / 65535.0; }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

std::vector<int16_t> to_pcm(const std::vector<double>& v, double gain) {
  double peak = 1e-9;
  for (double x : v) peak = std::max(peak, std::fabs(x));
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int16_t>(std::lround(v[i] / peak * gain * 32000));
  return out;
}

xm::Instrument instrument(const char* name, std::vector<int16_t> data, bool loop, uint8_t volume = 64) {
  xm::Instrument in;
  in.name = name;
  in.sample.name = name;
  in.sample.data = std::move(data);
  in.sample.loop = loop;
  in.sample.loop_length = loop ? static_cast<int>(in.sample.data.size()) : 0;
  in.sample.volume = volume;
  in.sample.relative_note = 24;  // generated at four times the C-4 rate
  return in;
}

std::vector<int16_t> kick() {
  std::vector<double> v(static_cast<size_t>(RATE * 0.35));
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / RATE;
    const double f = 45 + 110 * std::exp(-t * 28);
    phase += TWO_PI * f / RATE;
    v[i] = std::sin(phase) * std::exp(-t * 7) + (t < 0.004 ? 0.6 * (1 - t / 0.004) : 0);
  }
  return to_pcm(v, 0.95);
}

std::vector<int16_t> snare() {
  Random r(7);
  std::vector<double> v(static_cast<size_t>(RATE * 0.25));
  double low = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / RATE;
    const double noise = r.unit() * 2 - 1;
    low += (noise - low) * 0.35;
    v[i] = (noise - low * 0.6) * std::exp(-t * 16) + 0.6 * std::sin(TWO_PI * 185 * t) * std::exp(-t * 30);
  }
  return to_pcm(v, 0.8);
}

std::vector<int16_t> hat(double length, double decay, uint32_t seed) {
  Random r(seed);
  std::vector<double> v(static_cast<size_t>(RATE * length));
  double previous = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double noise = r.unit() * 2 - 1;
    v[i] = (noise - previous) * std::exp(-(i / RATE) * decay);  // a first difference keeps the highs
    previous = noise;
  }
  return to_pcm(v, 0.45);
}

// One loop holding whole cycles of every partial: 261.34 Hz at C-4.
std::vector<double> additive(size_t length, int cycles, const std::vector<double>& partials) {
  std::vector<double> v(length, 0);
  for (size_t i = 0; i < length; ++i) {
    const double x = TWO_PI * cycles * static_cast<double>(i) / static_cast<double>(length);
    for (size_t k = 0; k < partials.size(); ++k) v[i] += partials[k] * std::sin((k + 1) * x);
  }
  return v;
}

std::vector<int16_t> bass() {
  std::vector<double> partials;
  for (int k = 1; k <= 10; ++k) partials.push_back((k % 2 ? 1.0 : 0.55) / k * std::exp(-k * 0.12));
  return to_pcm(additive(2048, 16, partials), 0.9);
}

std::vector<int16_t> pad() {
  // Two saws a few cents apart: 128 and 129 cycles in one loop.
  std::vector<double> partials;
  for (int k = 1; k <= 14; ++k) partials.push_back(1.0 / k * std::exp(-k * 0.18));
  std::vector<double> a = additive(16384, 128, partials), b = additive(16384, 129, partials);
  for (size_t i = 0; i < a.size(); ++i) a[i] += 0.8 * b[i];
  return to_pcm(a, 0.6);
}

std::vector<int16_t> lead() {
  std::vector<double> partials;
  for (int k = 1; k <= 12; ++k) partials.push_back(std::sin(k * 0.785398) / k);  // a quarter-width pulse
  return to_pcm(additive(2048, 16, partials), 0.7);
}

std::vector<int16_t> pluck() {
  // A plucked string: a burst of noise fed back through a short delay.
  Random r(99);
  const int period = 128;  // 261.3 Hz at the generation rate
  std::vector<double> line(period), v(static_cast<size_t>(RATE * 0.9));
  for (double& x : line) x = r.unit() * 2 - 1;
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t a = i % period, b = (i + 1) % period;
    v[i] = line[a];
    line[a] = 0.4985 * (line[a] + line[b]);
  }
  return to_pcm(v, 0.7);
}

std::vector<int16_t> steam() {
  Random r(3);
  std::vector<double> v(static_cast<size_t>(RATE * 0.6));
  double low = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / RATE;
    const double noise = r.unit() * 2 - 1;
    low += (noise - low) * 0.15;
    v[i] = low * std::min(1.0, t * 30) * std::exp(-t * 4);
  }
  return to_pcm(v, 0.6);
}

std::vector<int16_t> bell() {
  std::vector<double> v(static_cast<size_t>(RATE * 1.2));
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / RATE;
    const double f = 261.34;
    v[i] = std::sin(TWO_PI * f * t + 2.0 * std::exp(-t * 3) * std::sin(TWO_PI * f * 3.5 * t)) * std::exp(-t * 3.2);
  }
  return to_pcm(v, 0.6);
}

enum Ins : uint8_t { KICK = 1, SNARE, HAT, OPEN_HAT, BASS, PAD, LEAD, PLUCK, STEAM, BELL };
enum Ch { C_KICK, C_SNARE, C_HAT, C_BASS, C_PAD1, C_PAD2, C_PAD3, C_LEAD, C_ARP, C_FX, CHANNELS };

// A chord as semitones above C, root first; notes are XM notes (49 = C-4).
struct Chord {
  int root;    // 0..11
  bool minor;
};

enum class Drums { None, Light, Four, Break, Half, Roll };

struct Section {
  int first, last;  // orders
  Chord chords[4];  // one a bar
  Drums drums;
  bool bass, pad, lead, arp, steam, bells;
  int base;         // a melody's lowest note
  uint32_t seed;
};

// Sections change where the scenes start.
const Section SECTIONS[] = {
    {0, 0, {{9, true}, {5, false}, {0, false}, {7, false}}, Drums::None, false, true, false, true, false, true, 57, 1},
    {1, 4, {{2, true}, {10, false}, {5, false}, {0, false}}, Drums::Light, true, true, true, false, false, false, 62, 2},
    {5, 7, {{2, true}, {2, true}, {10, false}, {0, false}}, Drums::Four, true, true, false, true, true, false, 62, 3},
    {8, 17, {{9, true}, {2, true}, {4, true}, {9, true}}, Drums::Break, true, true, true, false, false, false, 57, 4},
    {18, 19, {{9, true}, {5, false}, {7, false}, {4, true}}, Drums::Four, true, false, true, true, false, false, 64, 5},
    {20, 28, {{5, false}, {0, false}, {9, true}, {7, false}}, Drums::None, false, true, false, true, false, true, 60, 6},
    {29, 42, {{9, true}, {5, false}, {0, false}, {7, false}}, Drums::Four, true, true, true, true, false, false, 64, 7},
    {43, 44, {{2, true}, {9, true}, {10, false}, {4, true}}, Drums::Break, true, true, true, false, false, false, 62, 8},
    {45, 47, {{5, false}, {4, true}, {2, true}, {4, false}}, Drums::Half, true, true, false, true, false, true, 60, 9},
    {48, 54, {{9, true}, {5, false}, {0, false}, {7, false}}, Drums::Four, true, true, true, true, false, false, 64, 10},
    {55, 64, {{2, false}, {9, false}, {11, true}, {7, false}}, Drums::Four, true, true, true, false, false, true, 62, 11},
    {65, 72, {{9, true}, {2, true}, {7, false}, {0, false}}, Drums::Break, true, true, true, true, false, false, 57, 12},
    {73, 73, {{9, true}, {9, true}, {5, false}, {7, false}}, Drums::Roll, true, true, false, false, false, false, 57, 13},
    {74, 79, {{9, true}, {5, false}, {0, false}, {7, false}}, Drums::Four, true, true, true, true, false, true, 64, 14},
};

const int MINOR_SCALE[] = {0, 2, 3, 5, 7, 8, 10};

// The note of scale step `step` (may be negative) in A minor from `base`.
int scale_note(int base, int step) {
  const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
  const int degree = step - octave * 7;
  return base + octave * 12 + MINOR_SCALE[degree];
}

void drums(xm::Pattern& p, Drums style, bool last_of_section, int intensity) {
  auto put = [&](int row, int ch, uint8_t ins, int vol) {
    p.at(row, ch, CHANNELS) = {49, ins, static_cast<uint8_t>(0x10 + std::clamp(vol, 0, 64)), 0, 0};
  };
  for (int bar = 0; bar < 4; ++bar) {
    const int r = bar * 16;
    switch (style) {
      case Drums::None:
        break;
      case Drums::Light:
        put(r, C_KICK, KICK, 48);
        if (bar % 2 == 1) put(r + 10, C_KICK, KICK, 36);
        for (int h = 4; h < 16; h += 8) put(r + h, C_HAT, HAT, 30 + intensity * 4);
        break;
      case Drums::Four:
        for (int k = 0; k < 16; k += 4) put(r + k, C_KICK, KICK, 60);
        put(r + 4, C_SNARE, SNARE, 52);
        put(r + 12, C_SNARE, SNARE, 54);
        for (int h = 2; h < 16; h += 4) put(r + h, C_HAT, OPEN_HAT, 34 + intensity * 3);
        for (int h = 0; h < 16; h += 4) put(r + h, C_HAT, HAT, 26);
        break;
      case Drums::Break:
        put(r, C_KICK, KICK, 62);
        put(r + 10, C_KICK, KICK, 52);
        if (bar % 2) put(r + 14, C_KICK, KICK, 40);
        put(r + 4, C_SNARE, SNARE, 56);
        put(r + 12, C_SNARE, SNARE, 58);
        put(r + 7, C_SNARE, SNARE, 18);
        for (int h = 0; h < 16; h += 2) put(r + h, C_HAT, HAT, h % 4 ? 22 : 34);
        break;
      case Drums::Half:
        put(r, C_KICK, KICK, 60);
        put(r + 8, C_SNARE, SNARE, 56);
        for (int h = 0; h < 16; h += 4) put(r + h, C_HAT, HAT, 28);
        break;
      case Drums::Roll:
        put(r, C_KICK, KICK, 60);
        for (int s = 0; s < 16; s += (bar < 2 ? 4 : bar == 2 ? 2 : 1)) put(r + s, C_SNARE, SNARE, 24 + bar * 10 + s);
        break;
    }
  }
  if (last_of_section && style != Drums::None && style != Drums::Roll)
    for (int s = 56; s < 64; ++s) put(s, C_SNARE, SNARE, 20 + (s - 56) * 5);  // a fill into the next section
}

void harmony(xm::Pattern& p, const Section& sec, int order_in_section, Random& random) {
  for (int bar = 0; bar < 4; ++bar) {
    const Chord c = sec.chords[bar];
    const int r = bar * 16;
    const int root = 37 + c.root;  // octave 3
    const int third = root + (c.minor ? 3 : 4), fifth = root + 7;
    const bool quiet_section = sec.drums == Drums::None;  // pads and plucks carry it alone: louder
    if (sec.pad && (bar == 0 || sec.chords[bar].root != sec.chords[bar - 1].root || order_in_section == 0)) {
      const int vol = quiet_section ? 44 : 28;
      p.at(r, C_PAD1, CHANNELS) = {static_cast<uint8_t>(root + 12), PAD, static_cast<uint8_t>(0x10 + vol), 0, 0};
      p.at(r, C_PAD2, CHANNELS) = {static_cast<uint8_t>(third + 12), PAD, static_cast<uint8_t>(0x10 + vol), 0, 0};
      p.at(r, C_PAD3, CHANNELS) = {static_cast<uint8_t>(fifth + 12), PAD, static_cast<uint8_t>(0x10 + vol - 4), 0, 0};
    }
    if (sec.bass) {
      const bool driving = sec.drums == Drums::Four || sec.drums == Drums::Roll;
      for (int s = 0; s < 16; s += driving ? 2 : 4) {
        const int note = (s == 6 || s == 14) && !driving ? root - 12 + 7 : root - 12 + (s % 8 == 4 && driving ? 12 : 0);
        p.at(r + s, C_BASS, CHANNELS) = {static_cast<uint8_t>(note), BASS, static_cast<uint8_t>(0x10 + (s % 4 ? 40 : 52)), 0, 0};
      }
    }
    if (sec.arp) {
      const int tones[4] = {root + 12, third + 12, fifth + 12, root + 24};
      for (int s = 0; s < 16; s += 2)
        p.at(r + s, C_ARP, CHANNELS) = {static_cast<uint8_t>(tones[(s / 2 + bar) % 4] + (random.below(5) == 0 ? 12 : 0)),
                                        PLUCK, static_cast<uint8_t>(0x10 + (quiet_section ? 36 : 22) + (s == 0 ? 10 : 0)), 0, 0};
    }
    if (sec.bells && bar % 2 == 0)
      p.at(r, C_FX, CHANNELS) = {static_cast<uint8_t>(fifth + 24), BELL, 0x10 + 30, 0, 0};
    if (sec.steam)
      for (int s = 0; s < 16; s += 4)
        p.at(r + s + 2, C_FX, CHANNELS) = {49, STEAM, static_cast<uint8_t>(0x10 + 14 + s), 0, 0};
  }
}

// A two-bar motif per section, answered with a variation; each order of
// the section plays it again with a little change.
void melody(xm::Pattern& p, const Section& sec, int order_in_section) {
  if (!sec.lead) return;
  Random motif_random(sec.seed * 7919);
  struct Step {
    int row, degree, length;
  };
  std::vector<Step> motif;
  int row = 0, degree = 2;
  while (row < 32) {
    const int length = 2 + 2 * motif_random.below(3);
    motif.push_back({row, degree, length});
    degree = std::clamp(degree + motif_random.below(5) - 2, -2, 9);
    row += length;
  }
  Random variation(sec.seed * 31 + order_in_section);
  for (int half = 0; half < 2; ++half) {
    for (const Step& s : motif) {
      const int r = half * 32 + s.row;
      if (r >= 64) break;
      int d = s.degree;
      if (half == 1 && s.row >= 16) d += (order_in_section % 2 ? 2 : -1);  // the answer
      if (variation.below(6) == 0) d += 1;
      p.at(r, C_LEAD, CHANNELS) = {static_cast<uint8_t>(scale_note(sec.base, d)), LEAD, 0x10 + 40, 0x04, 0x34};
      if (s.length >= 4 && r + s.length - 1 < 64)
        p.at(r + s.length - 1, C_LEAD, CHANNELS) = {xm::NOTE_OFF, 0, 0, 0, 0};
    }
  }
}

}  // namespace

xm::Module compose() {
  xm::Module m;
  m.name = "vuzuroza";
  m.channels = CHANNELS;
  m.speed = SONG_SPEED;
  m.bpm = SONG_BPM;
  m.restart = 0;

  m.instruments.push_back(instrument("kick", kick(), false));
  m.instruments.push_back(instrument("snare", snare(), false));
  m.instruments.push_back(instrument("hat", hat(0.05, 90, 11), false));
  m.instruments.push_back(instrument("open hat", hat(0.22, 18, 12), false));
  xm::Instrument b = instrument("bass", bass(), true);
  b.volume_envelope = {{{0, 64}, {6, 48}, {30, 34}, {60, 0}}, -1};
  m.instruments.push_back(b);
  xm::Instrument pd = instrument("pad", pad(), true, 48);
  pd.volume_envelope = {{{0, 0}, {24, 48}, {60, 40}, {200, 36}, {320, 0}}, -1};
  m.instruments.push_back(pd);
  xm::Instrument ld = instrument("lead", lead(), true, 40);
  ld.volume_envelope = {{{0, 0}, {2, 60}, {12, 44}, {40, 40}}, 3};
  ld.fadeout = 2000;
  m.instruments.push_back(ld);
  m.instruments.push_back(instrument("pluck", pluck(), false));
  m.instruments.push_back(instrument("steam", steam(), false));
  m.instruments.push_back(instrument("bell", bell(), false, 44));

  for (const Section& sec : SECTIONS) {
    Random random(sec.seed);
    for (int o = sec.first; o <= sec.last; ++o) {
      xm::Pattern& p = m.add_pattern(ROWS);
      const int in_section = o - sec.first;
      Drums style = sec.drums;
      if (o == 28 || o == 54) style = Drums::Roll;  // builds into the main themes
      drums(p, style, o == sec.last, std::min(in_section, 6));
      harmony(p, sec, in_section, random);
      melody(p, sec, in_section);
      if (o == SONG_ORDERS - 1)  // the last order fades away: global volume down
        for (int r = 32; r < ROWS; r += 2) {
          xm::Note& n = p.at(r, C_FX, CHANNELS);
          n.effect = 0x11;
          n.param = 0x01;
        }
      m.orders.push_back(static_cast<uint8_t>(m.patterns.size() - 1));
    }
  }
  return m;
}

}  // namespace tk::showgen
