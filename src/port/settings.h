// Settings remembered between runs: the sound set-up's answers, full
// screen and the window's size, in $XDG_CONFIG_HOME/thekrova/thekrova.conf
// (or ~/.config/...), a plain "key = value" file.
#pragma once

#include <string>

namespace tk::port {

struct Settings {
  bool has_sound = false;  // the sound questions were answered
  std::string device;      // "default", "none" or a device's name
  int rate = 48000;
  int channels = 2;
  bool fullscreen = false;
  int window_width = 0, window_height = 0;
};

// The settings file's path; empty when neither variable gives a home.
std::string settings_path();

// Reads the file.  A missing file gives the defaults quietly; a damaged
// one gives the defaults and, in `problem`, what is wrong with it.
Settings load_settings(const std::string& path, std::string& problem);

// Writes the file (through a temporary file and a rename); false and the
// reason when it cannot.
bool save_settings(const std::string& path, const Settings& settings, std::string& problem);

}  // namespace tk::port
