/*
 * Builds an XM file in one pass. First comes the fixed header with a 256-byte order table, then
 * each pattern packed from its row-by-row cells, then each instrument with its single 16-bit
 * sample. Cells are read using the module's channel count, so every pattern needs rows × channels
 * cells, which add_pattern provides.
 */
#include "xm_writer.h"

#include <algorithm>
#include <cstring>

#include "byte_writer.h"

namespace tk::xm {
namespace {

// Each cell starts with a flag byte whose top bit marks packing, and only nonzero fields follow.
// An empty cell costs just 0x80; note 49 with instrument 1 becomes 0x83, 49, 1.
std::vector<uint8_t> pack(const Pattern& p, int channels) {
  std::vector<uint8_t> out;
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < channels; ++c) {
      const Note& n = p.cells[static_cast<size_t>(r) * channels + c];
      uint8_t flags = 0x80;
      if (n.note) flags |= 1;
      if (n.instrument) flags |= 2;
      if (n.volume) flags |= 4;
      if (n.effect) flags |= 8;
      if (n.param) flags |= 16;
      out.push_back(flags);
      if (n.note) out.push_back(n.note);
      if (n.instrument) out.push_back(n.instrument);
      if (n.volume) out.push_back(n.volume);
      if (n.effect) out.push_back(n.effect);
      if (n.param) out.push_back(n.param);
    }
  return out;
}

}  // namespace

std::vector<uint8_t> write(const Module& m) {
  ByteWriter o;
  o.text("Extended Module: ", 17);
  o.text(m.name, 20);
  o.u8(0x1A);
  o.text("thekrova xm writer", 20);
  o.u16(0x0104);
  o.u32(276);
  o.u16(static_cast<int>(m.orders.size()));
  o.u16(m.restart);
  o.u16(m.channels);
  o.u16(static_cast<int>(m.patterns.size()));
  o.u16(static_cast<int>(m.instruments.size()));
  o.u16(1);  // linear frequencies
  o.u16(m.speed);
  o.u16(m.bpm);
  // The table is always 256 bytes, zero after the last order.
  for (int i = 0; i < 256; ++i) o.u8(i < static_cast<int>(m.orders.size()) ? m.orders[i] : 0);
  for (const Pattern& p : m.patterns) {
    const std::vector<uint8_t> data = pack(p, m.channels);
    // Pattern header: its own length 9, packing type 0, the row count, then the packed size.
    o.u32(9);
    o.u8(0);
    o.u16(p.rows);
    o.u16(static_cast<int>(data.size()));
    o.bytes.insert(o.bytes.end(), data.begin(), data.end());
  }
  for (const Instrument& in : m.instruments) {
    o.u32(263);
    o.text(in.name, 22);
    o.u8(0);
    o.u16(1);   // one sample
    o.u32(40);  // sample header size
    o.zeros(96);  // every note plays sample 0
    const auto& env = in.volume_envelope.points;
    // Exactly 12 points are always written; points past 12 are dropped, and the stored count is
    // capped to match.
    for (size_t i = 0; i < 12; ++i) {
      o.u16(i < env.size() ? env[i].first : 0);
      o.u16(i < env.size() ? env[i].second : 0);
    }
    o.zeros(48);  // no panning envelope
    o.u8(static_cast<int>(std::min<size_t>(env.size(), 12)));
    o.u8(0);
    // A sustain of -1 is stored as point 0, with the sustain bit left clear in the flags below.
    o.u8(std::max(0, in.volume_envelope.sustain));
    o.u8(0);
    o.u8(0);
    o.u8(0);
    o.u8(0);
    o.u8(0);
    // Bit 1 turns the envelope on and bit 2 adds sustain; an empty envelope stays off.
    o.u8(env.empty() ? 0 : (1 | (in.volume_envelope.sustain >= 0 ? 2 : 0)));
    o.u8(0);
    o.zeros(4);  // no vibrato
    o.u16(in.fadeout);
    o.zeros(22);
    const Sample& s = in.sample;
    // Sample counts these in 16-bit values, but the file wants bytes, hence the doubling.
    o.u32(static_cast<uint32_t>(s.data.size() * 2));
    o.u32(static_cast<uint32_t>(s.loop_start * 2));
    o.u32(static_cast<uint32_t>(s.loop_length * 2));
    o.u8(s.volume);
    o.u8(static_cast<uint8_t>(s.finetune));
    o.u8(0x10 | (s.loop ? 1 : 0));  // 16-bit samples
    o.u8(s.panning);
    o.u8(static_cast<uint8_t>(s.relative_note));
    o.u8(0);
    o.text(s.name, 22);
    // Each value is stored as its difference from the one before, wrapping in 16 bits: 100 then 90
    // are written as 100 and 0xFFF6 (-10).
    int16_t previous = 0;
    for (int16_t v : s.data) {
      o.u16(static_cast<uint16_t>(v - previous));
      previous = v;
    }
  }
  return o.bytes;
}

}  // namespace tk::xm
