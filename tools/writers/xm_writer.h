// Writes FastTracker 2 extended modules (XM) from patterns, instruments and
// samples given in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk::xm {

constexpr uint8_t NOTE_OFF = 97;

struct Note {
  uint8_t note = 0;        // 1 = C-0 ... 96 = B-7, 97 = key off, 0 = none
  uint8_t instrument = 0;  // 1-based, 0 = none
  uint8_t volume = 0;      // volume column: 0x10 + 0..64, 0 = none
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Pattern {
  int rows = 64;
  std::vector<Note> cells;  // rows x channels, row by row
  Note& at(int row, int channel, int channels) { return cells[static_cast<size_t>(row) * channels + channel]; }
};

struct Envelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value 0..64)
  int sustain = -1;
};

struct Sample {
  std::string name;
  std::vector<int16_t> data;  // written as 16-bit delta samples
  int loop_start = 0;
  int loop_length = 0;
  bool loop = false;
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relative_note = 0;
};

struct Instrument {
  std::string name;
  Sample sample;
  Envelope volume_envelope;
  uint16_t fadeout = 0;
};

struct Module {
  std::string name;
  int channels = 8;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;

  Pattern& add_pattern(int rows = 64) {
    patterns.push_back(Pattern{rows, std::vector<Note>(static_cast<size_t>(rows) * channels)});
    return patterns.back();
  }
};

std::vector<uint8_t> write(const Module& module);

}  // namespace tk::xm
