/*
 * Writes 16-bit little-endian PCM as a RIFF WAVE file. open writes a header with zero sizes, sound
 * appends sample bytes and counts them, and close seeks back and rewrites the header with the real
 * sizes. A write error, or sound too long for the 32-bit size fields, throws OutputFailed once and
 * marks the writer failed; after that, sound ignores further input.
 */
#include "wav.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace tk::record {
namespace {

// The RIFF size field holds 36 plus the data size, and both must fit in 32 bits.
constexpr uint64_t MAX_DATA = 0xFFFFFFFFull - 36;  // what the 32-bit sizes can say

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void tag(std::vector<uint8_t>& out, const char* four) { out.insert(out.end(), four, four + 4); }

}  // namespace

WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

// The 44-byte header, always written at offset 0; close calls it again with the final data size.
bool WavWriter::header(uint32_t data_bytes) {
  std::vector<uint8_t> h;
  tag(h, "RIFF");
  put32(h, 36 + data_bytes);
  tag(h, "WAVE");
  tag(h, "fmt ");
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, static_cast<uint32_t>(channels_));
  put32(h, static_cast<uint32_t>(rate_));
  // Bytes per second: at 48000 Hz in stereo, 48000*2*2 = 192000.
  put32(h, static_cast<uint32_t>(rate_ * channels_ * 2));
  put16(h, static_cast<uint32_t>(channels_ * 2));
  put16(h, 16);
  tag(h, "data");
  put32(h, data_bytes);
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size();
}

bool WavWriter::open(const std::string& path, int rate, int channels, std::string& error) {
  path_ = path;
  rate_ = rate;
  channels_ = channels;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_ || !header(0)) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void WavWriter::sound(const int16_t* samples, int frames) {
  if (!file_ || failed_) return;
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  if (data_bytes_ + count * 2 > MAX_DATA) {
    failed_ = true;
    throw OutputFailed{"cannot write " + path_ + ": the sound is longer than a WAVE file can hold"};
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(count * 2);
  // Each sample is stored low byte first, whatever the host's byte order.
  for (size_t i = 0; i < count; ++i) put16(bytes, static_cast<uint16_t>(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    throw OutputFailed{"cannot write " + path_ + ": " + std::strerror(errno)};
  }
  data_bytes_ += bytes.size();
}

bool WavWriter::close(std::string& error) {
  if (!file_) return true;
  // The flush and the error flag catch buffered writes that failed after sound returned.
  const bool ok = header(static_cast<uint32_t>(data_bytes_)) && std::fflush(file_) == 0 && !std::ferror(file_);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok || !closed) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tk::record
