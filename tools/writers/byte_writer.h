// Little-endian bytes for the file writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tk {

struct ByteWriter {
  std::vector<uint8_t> bytes;

  void u8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void u16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    u16(static_cast<int>(v >> 16));
  }
  void f32(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    u32(b);
  }
  // A text padded with zeros to a fixed width.
  void text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? s[i] : 0);
  }
  // A zero-terminated text.
  void name(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    u8(0);
  }
  void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

}  // namespace tk
