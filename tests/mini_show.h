// A miniature show for tests: every file of the table in THEKROVA.ZOL,
// each scene a single square lasting a few frames, and a short fast
// module reaching every music position the table waits for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/xm_writer.h"

namespace tk::test {

struct MiniShow {
  uint32_t scene_frames = 2;  // keyframer frames of 10 hundredths
  int orders = 80;
  int speed = 1;
  int bpm = 255;
};

// A module of `orders` orders of 64-row patterns, one tone per row.
xm::Module test_module(int orders, int speed, int bpm, int restart = 0);

// Writes THEKROVA.ZOL and VUZUROZA.VI into the current folder.
void write_mini_show(const MiniShow& show = {});

// The picture written for a name: 320x200 with a pattern of its own.
std::vector<uint8_t> mini_picture_pixels(const std::string& name);

}  // namespace tk::test
