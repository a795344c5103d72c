/*
 * Reads and writes the settings file. load_settings parses it line by line, all or nothing: any
 * line it cannot read brings back the defaults and a message. save_settings first makes any
 * missing folders, then writes the whole text to a temporary file beside the target and renames it
 * over the target.
 */
#include "port/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "port/options.h"

namespace tk::port {
namespace {

std::string trim(const std::string& s) {
  // Carriage returns are trimmed too, so a file with CRLF line ends reads the same.
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool make_folders(const std::string& path) {
  // Each prefix ending before a slash is made in turn. For "/h/.config/thekrova/thekrova.conf"
  // these are "/h", "/h/.config" and "/h/.config/thekrova"; starting at 1 skips the root. Folders
  // that already exist are fine.
  for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at) {
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string settings_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/thekrova/thekrova.conf";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.config/thekrova/thekrova.conf";
  return "";
}

Settings load_settings(const std::string& path, std::string& problem) {
  Settings s;
  problem.clear();
  if (path.empty()) return s;
  std::ifstream in(path);
  if (!in) return s;
  // Values go into a separate record, so a bad line returns the untouched defaults in s rather
  // than a half-filled record.
  Settings read;
  bool device = false, rate = false, channels = false;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? line : trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
    // A line without "=" is never a setting.
    bool ok = eq != std::string::npos;
    if (ok && key == "device") {
      ok = !value.empty();
      read.device = value;
      device = true;
    } else if (ok && key == "rate") {
      ok = whole_number(value, 8000, 96000, read.rate);
      rate = true;
    } else if (ok && key == "channels") {
      ok = whole_number(value, 1, 2, read.channels);
      channels = true;
    } else if (ok && key == "fullscreen") {
      ok = value == "yes" || value == "no";
      read.fullscreen = value == "yes";
    } else if (ok && key == "window") {
      ok = size_value(value, read.window_width, read.window_height);
    } else {
      ok = false;
    }
    if (!ok) {
      // n counts blank and comment lines too, so it matches the file's own line numbers.
      problem = path + ", line " + std::to_string(n) + ": \"" + line + "\" is not a setting";
      return s;
    }
  }
  // The sound answers count only when all three keys were seen. A repeated key keeps its last
  // value.
  read.has_sound = device && rate && channels;
  return read;
}

bool save_settings(const std::string& path, const Settings& s, std::string& problem) {
  if (path.empty()) {
    problem = "no home folder for the settings";
    return false;
  }
  if (!make_folders(path)) {
    problem = "cannot make the folder of " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << "# thekrova's settings: remembered answers of the sound set-up and the\n"
          "# window.  Delete this file, or start with --setup, to be asked again.\n";
  // Without sound answers no device, rate or channels lines are written, so the file reloads with
  // has_sound false.
  if (s.has_sound) text << "device = " << s.device << "\nrate = " << s.rate << "\nchannels = " << s.channels << "\n";
  text << "fullscreen = " << (s.fullscreen ? "yes" : "no") << "\n";
  if (s.window_width > 0 && s.window_height > 0) text << "window = " << s.window_width << "x" << s.window_height << "\n";
  const std::string bytes = text.str();
  // mkstemp replaces the six X's with a unique name in the same folder. The rename then swaps the
  // file in one step, so a reader sees either the old text or the new.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool closed = ::close(fd) == 0;
  // On any failure the temporary file is removed and the old settings file stays as it was.
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace tk::port
