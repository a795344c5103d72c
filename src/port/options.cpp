/*
 * Turns the words after the program's name into an Options record, stopping at the first bad
 * option with its message in Parsed::error. whole_number and size_value check a value's text
 * against fixed ranges and write their result only when it passes. parse_options uses them for
 * each option that takes a value, which comes either after "=" in the same word or as the next
 * word.
 */
#include "port/options.h"

#include <cstdlib>

namespace tk::port {

bool whole_number(const std::string& text, long low, long high, int& out) {
  // Without this check, empty text would pass as 0: strtol leaves end at the terminator.
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The terminator test refuses trailing text such as "12px". An overflowing number comes back as
  // LONG_MAX or LONG_MIN, which falls outside every range here, so the cast to int never
  // truncates.
  if (*end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

bool size_value(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  // The text splits at its first 'x', so "960x720" gives 960 and 720. "960x" fails because the
  // height's text is empty.
  return whole_number(text.substr(0, x), 64, 16384, width) && whole_number(text.substr(x + 1), 48, 16384, height);
}

const char* const OPTIONS_HELP =
    "  --fullscreen        start in full screen (F11 or Alt+Enter switches)\n"
    "  --window WxH        the window's size in pixels\n"
    "  --no-sound          play without sound, asking nothing\n"
    "  --rate HZ           the music's mixing rate (8000 to 96000)\n"
    "  --setup             ask the sound questions again\n"
    "  --start N           begin at show step N (1 to 25)\n"
    "  --audio-offset MS   read the music this much later (-1000 to 1000), for\n"
    "                      sound systems that hold the sound longer\n"
    "  --help, --version\n";

std::string version_line(const std::string& program) { return program + " 2.0"; }

Parsed parse_options(const std::vector<std::string>& words) {
  Parsed p;
  Options& o = p.options;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // rfind at position 0 is a prefix test, so only words starting with "--" reach the option
    // names.
    if (w.rfind("--", 0) != 0) {
      if (w == "-h") o.help = true;
      continue;  // the show's own command line is ignored
    }
    std::string name = w, value;
    bool has_value = false;
    if (const size_t eq = w.find('='); eq != std::string::npos) {
      name = w.substr(0, eq);
      value = w.substr(eq + 1);
      has_value = true;
    }
    // The value is the text after "=" when there was one; otherwise the next word, with i advanced
    // so the loop does not read it again. The result is false when no word is left.
    auto take = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= words.size()) return false;
      value = words[++i];
      return true;
    };
    // The Parsed returned keeps the options read before the bad one.
    auto fail = [&](const std::string& why) {
      p.error = why;
      return p;
    };
    if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--no-sound") {
      o.no_sound = true;
    } else if (name == "--setup") {
      o.setup = true;
    } else if (name == "--window") {
      if (!take() || !size_value(value, o.window_width, o.window_height))
        return fail("--window takes a size such as 960x720");
    } else if (name == "--rate") {
      if (!take() || !whole_number(value, 8000, 96000, o.rate)) return fail("--rate takes a rate from 8000 to 96000");
    } else if (name == "--start") {
      if (!take() || !whole_number(value, 1, 25, o.start)) return fail("--start takes a step from 1 to 25");
    } else if (name == "--audio-offset") {
      if (!take() || !whole_number(value, -1000, 1000, o.audio_offset_ms))
        return fail("--audio-offset takes milliseconds from -1000 to 1000");
    } else if (name == "--") {
      // Later words are not read, even "--help".
      break;
    } else {
      return fail("unknown option " + name);
    }
  }
  return p;
}

}  // namespace tk::port
