// The engine's switches, filled from an argument list in command-line form:
// entry 1 the 3DS scene, entry 2 the mapping texture, then slash words.
#pragma once

#include <cstdint>
#include <string>

namespace tk {

struct Engine;

// An argument count and the texts; entries up to and including the count
// are read.  Entries past the list, or null ones, read as empty.
struct ArgList {
  int count = 0;
  const char* const* vector = nullptr;
  const char* operator[](int i) const;
};

struct EngineOptions {
  std::string scene_file;
  std::string texture_file;
  std::string library_file;  // empty: plain files
  bool clear_each_frame = true;
  bool blur1 = false;
  int16_t blur1_strength = 0;  // kept across scenes
  bool blur2 = false;
  int32_t focal_length = 256;
  int16_t transp_red = 63, transp_green = 63, transp_blue = 63;
  bool bg_static = false;
  bool bg_scroll = false;
  bool bg_deform = false;
  bool bg_wave = false;
  bool floor_mode = false;
  std::string background_file;
  std::string map_x_file, map_y_file;
  bool loop = false;
  bool precalc = false;
  int16_t precalc_rate = 0;  // kept across scenes
  bool logo_overlay = false;
  bool write_info = false;
  bool read_info = false;
  std::string info_file;
  bool loupe = false;
  bool capture = false;
  bool credits = false;
  int16_t credits_count = 0;  // counts every /credits of the run
  bool quiet = false;         // once set, stays set for the run
};

// Back to the defaults, except the fields that live for the whole run.
void reset_options(EngineOptions& options);

// Fills the options from entries 3 to count; returns where the scan stopped.
int parse_options(Engine& engine, const ArgList& args);

// The decimal value of a text as a signed 16-bit number; any character
// other than a digit ends the engine with bad parameters.
int16_t parse_number(Engine& engine, const char* text);

// Prints the usage text and ends the program with status 1.
[[noreturn]] void print_usage(Engine& engine);

// The engine's banner, printed on the green top row.
extern const char* const ENGINE_BANNER;

}  // namespace tk
