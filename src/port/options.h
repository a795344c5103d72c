// The port's own options for the show's programs.  The show ignores its
// command line; only words beginning with "--" are the port's, and every
// other word is still ignored.
#pragma once

#include <string>
#include <vector>

namespace tk::port {

struct Options {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  int window_width = 0, window_height = 0;  // 0: not given
  bool no_sound = false;
  int rate = 0;  // 0: not given
  bool setup = false;
  int start = 1;  // the show step to begin with
  int audio_offset_ms = 0;
};

struct Parsed {
  Options options;
  std::string error;  // empty when the words were understood
};

// Parses the words after the program's name.
Parsed parse_options(const std::vector<std::string>& words);

// A decimal number from low to high, the whole text.
bool whole_number(const std::string& text, long low, long high, int& out);
// A window size "WIDTHxHEIGHT".
bool size_value(const std::string& text, int& width, int& height);

// The help text of the options common to the programs.
extern const char* const OPTIONS_HELP;

// "thekrova 2.0", the version line of every program.
std::string version_line(const std::string& program);

}  // namespace tk::port
