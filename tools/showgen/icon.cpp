/*
 * Plays the first show step's scene on a headless platform and keeps the first frame drawn at or
 * after AT hundredths, along with its palette. It then crops that frame to a square around its
 * non-zero pixels, enlarges the crop to SIZE×SIZE and writes it as an RGB PNG.
 */
#include "icon.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/program_exit.h"
#include "platform/headless.h"
#include "png/png_io.h"
#include "sequencer/context.h"
#include "sequencer/demo.h"
#include "sequencer/scene_player.h"

namespace tk::showgen {

bool make_icon(const std::string& folder, const std::string& png_path) {
  constexpr int SIZE = 256;
  constexpr uint32_t AT = 250;  // hundredths into the scene: the ring turned a little
  std::vector<uint8_t> frame(SCREEN_BYTES), palette(PALETTE_BYTES);
  bool caught = false;
  {
    HeadlessPlatform platform;
    auto ctx = std::make_unique<Context>(platform);
    // Once the clock reaches AT, the callback copies one frame and presses a key at that moment so
    // the scene stops early; later frames change nothing.
    platform.on_frame = [&](const uint8_t* screen, const uint8_t* rgb6) {
      if (caught || platform.clock() < AT) return;
      std::copy(screen, screen + SCREEN_BYTES, frame.begin());
      std::copy(rgb6, rgb6 + PALETTE_BYTES, palette.begin());
      caught = true;
      platform.press_key_at(platform.clock());
    };
    const ShowStep& emblem = SHOW_STEPS[0];
    // Element 0 stands in the program-name slot. The trailing nullptr ends the list but is left
    // out of the count passed to run_scene.
    std::vector<const char*> argv = {""};
    for (const char* slot : emblem.slots)
      if (slot && *slot) argv.push_back(slot);
    argv.push_back("/lib");
    argv.push_back(ARCHIVE_NAME);
    argv.push_back(nullptr);
    std::vector<char> previous(4096);
    // The archive name is relative, so the scene runs from inside folder; the previous directory
    // is restored afterwards.
    if (!::getcwd(previous.data(), previous.size()) || ::chdir(folder.c_str()) != 0) return false;
    try {
      run_scene(*ctx, static_cast<int>(argv.size()) - 1, argv.data());
    } catch (const ProgramExit&) {
      // If the engine exits through ProgramExit, any frame already caught is dropped, so the
      // function returns false.
      caught = false;
    }
    if (::chdir(previous.data()) != 0) return false;
  }
  if (!caught) return false;
  // The drawn part's bounds, then a square around them: a pixel of the
  // picture is 5 wide for 6 tall on the 4:3 screen.
  int left = SCREEN_WIDTH, right = 0, top = SCREEN_HEIGHT, bottom = 0;
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x)
      if (frame[y * SCREEN_WIDTH + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (left > right) return false;
  const double cx = (left + right + 1) / 2.0, cy = (top + bottom + 1) / 2.0;
  // For example, bounds 100 wide by 60 tall give max(500, 360) × 1.08 = 540 units, which is 108
  // screen pixels across.
  const double side = std::max((right - left + 1) * 5.0, (bottom - top + 1) * 6.0) * 1.08;  // in 4:3 units
  std::vector<uint8_t> rgb(static_cast<size_t>(SIZE) * SIZE * 3);
  for (int v = 0; v < SIZE; ++v)
    for (int u = 0; u < SIZE; ++u) {
      const int x = static_cast<int>(cx + ((u + 0.5) / SIZE - 0.5) * side / 5.0);
      const int y = static_cast<int>(cy + ((v + 0.5) / SIZE - 0.5) * side / 6.0);
      // Samples that land off the screen use palette index 0, the same index as the undrawn
      // background.
      const uint8_t index = x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT ? frame[y * SCREEN_WIDTH + x] : 0;
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(v) * SIZE + u) * 3 + c] = png::widen(palette[index * 3 + c]);
    }
  return png::write_rgb(png_path, rgb.data(), SIZE, SIZE);
}

}  // namespace tk::showgen
