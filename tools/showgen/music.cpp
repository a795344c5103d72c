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

// A pitched drum: a sine that falls from a knock to its note.
std::vector<int16_t> tom() {
  std::vector<double> v(static_cast<size_t>(RATE * 0.45));
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / RATE;
    phase += TWO_PI * (130 + 90 * std::exp(-t * 18)) / RATE;
    v[i] = std::sin(phase) * std::exp(-t * 6.5);
  }
  return to_pcm(v, 0.9);
}

enum Ins : uint8_t { KICK = 1, SNARE, HAT, OPEN_HAT, BASS, PAD, LEAD, PLUCK, STEAM, BELL, TOM };
enum Ch { C_KICK, C_SNARE, C_HAT, C_BASS, C_PAD1, C_PAD2, C_PAD3, C_LEAD, C_ARP, C_FX, CHANNELS };

// Where each instrument stands, as XM panning (0 left, 128 centre, 255 right):
// the low end in the middle, the pads spread wide, the rest placed around.
constexpr uint8_t PAN_PAD[3] = {0x00, 0xFF, 0x80};
constexpr uint8_t PAN_ARP[2] = {0x20, 0xE0};
constexpr uint8_t PAN_TOM[2] = {0x50, 0xB0};

// A chord as semitones above C, root first; notes are XM notes (49 = C-4).
struct Chord {
  int root;    // 0..11
  bool minor;
};

enum class Drums { None, Light, Four, Break, Half, Roll, Toms };

enum Voices : unsigned { BASS_LINE = 1, PADS = 2, LEAD_LINE = 4, ARP = 8, BELLS = 16 };

struct Section {
  int first, last;  // orders
  int key;          // semitones above the home key, for chords and melody
  Chord chords[4];  // one a bar
  Drums drums;
  unsigned voices;
  float level_from, level_to;  // loudness over the section, 1 = full
  int base;         // a melody's lowest note
  uint32_t seed;
};

constexpr Chord AM{9, true}, DM{2, true}, EM{4, true}, F{5, false}, C{0, false}, G{7, false}, BB{10, false},
    D{2, false}, A{9, false}, BM{11, true};

// Sections change where the scenes start.  The second half gives each
// scene of its own a section: the flights, the tunnel, the logo, the
// greetings and the finale, with breakdowns and builds between the full
// band, and a quiet close under the end picture.
const Section SECTIONS[] = {
    // The emblem and the title.
    {0, 0, 0, {AM, F, C, G}, Drums::None, PADS | ARP | BELLS, 0.75f, 0.75f, 57, 1},
    // The station, then the train leaves.
    {1, 4, 0, {DM, BB, F, C}, Drums::Light, BASS_LINE | PADS | LEAD_LINE, 0.8f, 0.85f, 62, 2},
    {5, 7, 0, {DM, DM, BB, C}, Drums::Four, BASS_LINE | PADS | ARP, 0.9f, 1.0f, 62, 3},
    // The credits, the floor, the chrome shape and the flower.
    {8, 17, 0, {AM, DM, EM, AM}, Drums::Break, BASS_LINE | PADS | LEAD_LINE, 0.85f, 0.9f, 57, 4},
    {18, 19, 0, {AM, F, G, EM}, Drums::Four, BASS_LINE | LEAD_LINE | ARP, 1.0f, 1.0f, 64, 5},
    {20, 28, 0, {F, C, AM, G}, Drums::None, PADS | ARP | BELLS, 0.55f, 0.6f, 60, 6},
    // First flight, over the hills: the full band in the home key.
    {29, 32, 0, {AM, F, C, G}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | ARP, 0.9f, 1.0f, 64, 7},
    // Over the city: a breakdown a third up, a build, the band again.
    {33, 35, 3, {AM, F, C, G}, Drums::None, PADS | BELLS, 0.35f, 0.4f, 64, 21},
    {36, 39, 3, {AM, F, DM, EM}, Drums::Half, BASS_LINE | PADS | ARP, 0.5f, 0.85f, 64, 22},
    {40, 42, 3, {AM, F, C, G}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | ARP, 1.0f, 1.0f, 64, 23},
    // The sea: broken beats, a fourth up from home.
    {43, 44, 5, {AM, EM, F, G}, Drums::Break, BASS_LINE | PADS | ARP, 0.8f, 0.8f, 60, 8},
    // The tunnel: toms instead of the kit, low and dark.
    {45, 47, 5, {AM, AM, F, EM}, Drums::Toms, BASS_LINE | PADS, 0.6f, 0.7f, 57, 9},
    // The canyons: the loudest stretch, a fifth up.
    {48, 50, 7, {AM, F, C, G}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | ARP, 1.0f, 1.0f, 64, 10},
    {51, 54, 7, {F, G, AM, AM}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | ARP | BELLS, 1.0f, 1.0f, 66, 24},
    // The logo: from pads alone back to the band, in a major colour.
    {55, 57, 0, {D, A, BM, G}, Drums::None, PADS | BELLS, 0.35f, 0.45f, 62, 11},
    {58, 61, 0, {D, A, BM, G}, Drums::Half, BASS_LINE | PADS | ARP, 0.55f, 0.9f, 62, 25},
    {62, 64, 0, {D, A, BM, G}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | BELLS, 1.0f, 1.0f, 62, 26},
    // The greetings, one section each, a tone down.
    {65, 67, -2, {AM, DM, G, C}, Drums::Break, BASS_LINE | PADS | LEAD_LINE | ARP, 0.85f, 0.85f, 57, 12},
    {68, 69, -2, {F, C, DM, AM}, Drums::Half, BASS_LINE | PADS | ARP | BELLS, 0.65f, 0.7f, 60, 27},
    {70, 72, -2, {AM, DM, G, C}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | ARP, 0.95f, 0.95f, 57, 28},
    {73, 73, 0, {AM, AM, F, G}, Drums::Roll, BASS_LINE | PADS, 0.8f, 0.9f, 57, 13},
    // The planet, and the end picture: the band once more, then pads alone.
    {74, 77, 0, {AM, F, C, G}, Drums::Four, BASS_LINE | PADS | LEAD_LINE | ARP | BELLS, 1.0f, 1.0f, 64, 14},
    {78, 79, 0, {AM, F, C, AM}, Drums::None, PADS | BELLS, 0.45f, 0.3f, 64, 15},
};

// Steam hisses while the station and the departing train are on screen:
// from the title's wait to the credits' wait (rows counted from 0 here).
bool steam_on_screen(int order, int row) {
  return (order > 1 || (order == 1 && row >= 7)) && (order < 8 || (order == 8 && row < 43));
}

const int MINOR_SCALE[] = {0, 2, 3, 5, 7, 8, 10};

// The note of scale step `step` (may be negative) in the minor key of `base`.
int scale_note(int base, int step) {
  const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
  const int degree = step - octave * 7;
  return base + octave * 12 + MINOR_SCALE[degree];
}

uint8_t volume(int v, float level) { return static_cast<uint8_t>(0x10 + std::clamp(static_cast<int>(std::lround(v * level)), 0, 64)); }

void drums(xm::Pattern& p, Drums style, bool last_of_section, int intensity, float level) {
  auto put = [&](int row, int ch, uint8_t ins, int vol, uint8_t effect = 0, uint8_t param = 0) {
    p.at(row, ch, CHANNELS) = {49, ins, volume(vol, level), effect, param};
  };
  for (int bar = 0; bar < 4; ++bar) {
    const int r = bar * 16;
    switch (style) {
      case Drums::None:
        break;
      case Drums::Light:
        put(r, C_KICK, KICK, 48);
        if (bar % 2 == 1) put(r + 10, C_KICK, KICK, 36);
        for (int h = 4; h < 16; h += 8) put(r + h, C_HAT, HAT, 26 + intensity * 3);
        break;
      case Drums::Four:
        for (int k = 0; k < 16; k += 4) put(r + k, C_KICK, KICK, 62);
        put(r + 4, C_SNARE, SNARE, 54);
        put(r + 12, C_SNARE, SNARE, 56);
        for (int h = 2; h < 16; h += 4) put(r + h, C_HAT, h == 14 ? OPEN_HAT : HAT, h == 14 ? 26 : 30 + intensity * 2);
        break;
      case Drums::Break:
        put(r, C_KICK, KICK, 62);
        put(r + 10, C_KICK, KICK, 52);
        if (bar % 2) put(r + 14, C_KICK, KICK, 40);
        put(r + 4, C_SNARE, SNARE, 56);
        put(r + 12, C_SNARE, SNARE, 58);
        put(r + 7, C_SNARE, SNARE, 16);
        for (int h = 2; h < 16; h += 4) put(r + h, C_HAT, HAT, 26);
        break;
      case Drums::Half:
        put(r, C_KICK, KICK, 60);
        put(r + 8, C_SNARE, SNARE, 54);
        put(r + 6, C_HAT, HAT, 22);
        put(r + 14, C_HAT, HAT, 22);
        break;
      case Drums::Roll:
        put(r, C_KICK, KICK, 60);
        for (int s = 0; s < 16; s += (bar < 2 ? 4 : bar == 2 ? 2 : 1)) put(r + s, C_SNARE, SNARE, 24 + bar * 10 + s);
        break;
      case Drums::Toms:
        put(r, C_KICK, KICK, 58);
        put(r + 10, C_KICK, KICK, 46);
        // Toms walk from one side to the other, falling in pitch.
        for (int t = 0; t < 3; ++t)
          put(r + 4 + t * 3, C_HAT, TOM, 50 - t * 6, 0x08, PAN_TOM[t % 2]);
        p.at(r + 4, C_HAT, CHANNELS).note = 56;
        p.at(r + 7, C_HAT, CHANNELS).note = 52;
        p.at(r + 10, C_HAT, CHANNELS).note = 47;
        put(r + 12, C_SNARE, SNARE, 30);
        break;
    }
  }
  if (last_of_section && style != Drums::None && style != Drums::Roll)
    for (int s = 56; s < 64; ++s) put(s, C_SNARE, SNARE, 20 + (s - 56) * 5);  // a fill into the next section
}

void harmony(xm::Pattern& p, const Section& sec, int order, int order_in_section, float level, Random& random) {
  const bool quiet_section = sec.drums == Drums::None;  // pads and plucks carry it alone: louder
  for (int bar = 0; bar < 4; ++bar) {
    const Chord c = sec.chords[bar];
    const int r = bar * 16;
    const int root = 37 + (c.root + sec.key + 12) % 12;  // octave 3
    const int third = root + (c.minor ? 3 : 4), fifth = root + 7;
    if ((sec.voices & PADS) && (bar == 0 || c.root != sec.chords[bar - 1].root || order_in_section == 0)) {
      const int vol = quiet_section ? 46 : 30;
      const int tones[3] = {root + 12, third + 12, fifth + 12};
      for (int v = 0; v < 3; ++v)
        p.at(r, C_PAD1 + v, CHANNELS) = {static_cast<uint8_t>(tones[v]), PAD, volume(vol - (v == 2 ? 4 : 0), level), 0x08,
                                         PAN_PAD[v]};
    }
    if (sec.voices & BASS_LINE) {
      const bool driving = sec.drums == Drums::Four || sec.drums == Drums::Roll;
      for (int s = 0; s < 16; s += driving ? 2 : 4) {
        const int note = (s == 6 || s == 14) && !driving ? root - 12 + 7 : root - 12 + (s % 8 == 4 && driving ? 12 : 0);
        p.at(r + s, C_BASS, CHANNELS) = {static_cast<uint8_t>(note), BASS, volume(s % 4 ? 40 : 52, level), 0, 0};
      }
    }
    if (sec.voices & ARP) {
      // Plucks bounce between the sides.
      const int tones[4] = {root + 12, third + 12, fifth + 12, root + 24};
      for (int s = 0; s < 16; s += 2)
        p.at(r + s, C_ARP, CHANNELS) = {static_cast<uint8_t>(tones[(s / 2 + bar) % 4] + (random.below(5) == 0 ? 12 : 0)),
                                        PLUCK, volume((quiet_section ? 36 : 24) + (s == 0 ? 10 : 0), level), 0x08,
                                        PAN_ARP[(s / 2) % 2]};
    }
    if ((sec.voices & BELLS) && bar % 2 == 0)
      p.at(r, C_FX, CHANNELS) = {static_cast<uint8_t>(fifth + 24), BELL, volume(32, level), 0x08,
                                 static_cast<uint8_t>(bar == 0 ? 0xD8 : 0x28)};
    for (int s = 2; s < 16; s += 4)
      if (steam_on_screen(order, r + s) && !p.at(r + s, C_FX, CHANNELS).instrument)
        p.at(r + s, C_FX, CHANNELS) = {49, STEAM, volume(16 + s, level), 0x08, static_cast<uint8_t>(0x60 + s * 4)};
  }
}

// A two-bar motif per section, answered with a variation; each order of
// the section plays it again with a little change.
void melody(xm::Pattern& p, const Section& sec, int order_in_section, float level) {
  if (!(sec.voices & LEAD_LINE)) return;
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
      p.at(r, C_LEAD, CHANNELS) = {static_cast<uint8_t>(scale_note(sec.base + sec.key, d)), LEAD, volume(40, level),
                                   0x04, 0x34};
      if (s.length >= 4 && r + s.length - 1 < 64)
        p.at(r + s.length - 1, C_LEAD, CHANNELS) = {xm::NOTE_OFF, 0, 0, 0, 0};
    }
  }
}

xm::Instrument panned(xm::Instrument in, uint8_t pan) {
  in.sample.panning = pan;
  return in;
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
  m.instruments.push_back(panned(instrument("hat", hat(0.05, 90, 11), false), 0xA8));
  m.instruments.push_back(panned(instrument("open hat", hat(0.14, 30, 12), false), 0x58));
  xm::Instrument b = instrument("bass", bass(), true);
  b.volume_envelope = {{{0, 64}, {6, 48}, {30, 34}, {60, 0}}, -1};
  m.instruments.push_back(b);
  xm::Instrument pd = instrument("pad", pad(), true, 48);
  pd.volume_envelope = {{{0, 0}, {24, 48}, {60, 40}, {200, 36}, {320, 0}}, -1};
  m.instruments.push_back(pd);
  xm::Instrument ld = panned(instrument("lead", lead(), true, 40), 0x60);
  ld.volume_envelope = {{{0, 0}, {2, 60}, {12, 44}, {40, 40}}, 3};
  ld.fadeout = 2000;
  m.instruments.push_back(ld);
  m.instruments.push_back(instrument("pluck", pluck(), false));
  m.instruments.push_back(instrument("steam", steam(), false));
  m.instruments.push_back(instrument("bell", bell(), false, 44));
  m.instruments.push_back(instrument("tom", tom(), false));

  for (const Section& sec : SECTIONS) {
    Random random(sec.seed);
    const int length = sec.last - sec.first + 1;
    for (int o = sec.first; o <= sec.last; ++o) {
      xm::Pattern& p = m.add_pattern(ROWS);
      const int in_section = o - sec.first;
      const float level =
          sec.level_from + (sec.level_to - sec.level_from) * (length > 1 ? in_section / float(length - 1) : 0.0f);
      Drums style = sec.drums;
      if (o == 28 || o == 54) style = Drums::Roll;  // builds into the main themes
      drums(p, style, o == sec.last, std::min(in_section, 6), level);
      harmony(p, sec, o, in_section, level, random);
      melody(p, sec, in_section, level);
      if (o == SONG_ORDERS - 1)  // the last order fades away: global volume down
        for (int r = 32; r < ROWS; r += 2) {
          xm::Note& n = p.at(r, C_KICK, CHANNELS);
          n.effect = 0x11;
          n.param = 0x01;
        }
      m.orders.push_back(static_cast<uint8_t>(m.patterns.size() - 1));
    }
  }
  return m;
}

}  // namespace tk::showgen
