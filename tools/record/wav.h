// The film's sound alone as a RIFF WAVE file: 16-bit PCM, the header's
// sizes filled in when the file is closed.
#pragma once

#include <cstdio>
#include <string>

#include "film.h"

namespace tk::record {

class WavWriter : public FilmSink {
 public:
  WavWriter() = default;
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file and writes a header; false with a message naming it.
  bool open(const std::string& path, int rate, int channels, std::string& error);
  void sound(const int16_t* samples, int frames) override;
  // Fills in the sizes; the file plays however far the sound went.
  bool close(std::string& error);

 private:
  bool header(uint32_t data_bytes);
  std::string path_;
  std::FILE* file_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace tk::record
