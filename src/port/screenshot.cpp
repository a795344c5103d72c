/*
 * Writes the 320x200 indexed frame as two PNG files. screenshot_folder prefers the start folder
 * when it is writable, and otherwise pictures_folder reads XDG_PICTURES_DIR from user-dirs.dirs.
 * save_screenshot first claims a free numbered name by exclusive creation, then builds the scaled
 * copy and writes both images, removing both files when either write fails.
 */
#include "port/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "png/png_io.h"

namespace tk::port {
namespace {

constexpr int WIDTH = 320, HEIGHT = 200;
// Each pixel becomes a 5 by 6 block: 320x200 grows to 1600x1200, which is 4:3.
constexpr int BLOCK_X = 5, BLOCK_Y = 6;

// The XDG pictures folder from user-dirs.dirs, else ~/Pictures.
std::string pictures_folder() {
  const char* home = std::getenv("HOME");
  // A missing or relative HOME gives an empty folder, which save_screenshot refuses.
  if (!home || *home != '/') return "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs = (config && *config == '/' ? std::string(config) : std::string(home) + "/.config") +
                           "/user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The short-circuit skips back() on an empty line, since rfind has already failed there.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // "$HOME/Photos" becomes HOME followed by "/Photos".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::string(home) + "/Pictures";
}

}  // namespace

std::string screenshot_folder(const std::string& start_folder) {
  if (!start_folder.empty() && ::access(start_folder.c_str(), W_OK) == 0) return start_folder;
  return pictures_folder();
}

std::string save_screenshot(const std::string& folder, const uint8_t* screen, const uint8_t* rgb6,
                            std::string& problem) {
  if (folder.empty()) {
    problem = "no folder to write to";
    return "";
  }
  // The first free number, claimed by creating the file, so that two
  // pictures in a row never share one.
  std::string path;
  // O_EXCL makes creation fail with EEXIST when a number is taken, so the loop moves on; the empty
  // file holds the name until the PNG is written over it.
  for (int n = 1; n <= 9999 && path.empty(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/thekrova-%04d.png", n);
    const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      path = folder + name;
    } else if (errno != EEXIST) {
      problem = "cannot write in " + folder + ": " + std::strerror(errno);
      return "";
    }
  }
  if (path.empty()) {
    problem = "every picture number is taken in " + folder;
    return "";
  }
  std::vector<uint8_t> big(static_cast<size_t>(WIDTH * BLOCK_X) * HEIGHT * BLOCK_Y);
  for (int y = 0; y < HEIGHT * BLOCK_Y; ++y)
    for (int x = 0; x < WIDTH * BLOCK_X; ++x)
      big[static_cast<size_t>(y) * WIDTH * BLOCK_X + x] = screen[(y / BLOCK_Y) * WIDTH + x / BLOCK_X];
  // "thekrova-0003.png" loses its four-character ".png" and becomes "thekrova-0003-4x3.png".
  const std::string wide = path.substr(0, path.size() - 4) + "-4x3.png";
  if (!png::write_indexed(path, screen, WIDTH, HEIGHT, rgb6) ||
      !png::write_indexed(wide, big.data(), WIDTH * BLOCK_X, HEIGHT * BLOCK_Y, rgb6)) {
    problem = "cannot write " + path;
    ::unlink(path.c_str());
    ::unlink(wide.c_str());
    return "";
  }
  return path;
}

}  // namespace tk::port
