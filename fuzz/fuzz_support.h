// What the fuzz targets share: a private working folder with a small valid
// scene and its pictures, and a scene played on the headless platform with
// the program's fatal end caught, as a defined end of one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk::fuzz {

// Enters the folder (made once per process) and writes the fixture files:
// s.3ds (two squares, ten keyframer frames), map.pcx (a 256x256 texture),
// x.pcx and y.pcx (coordinate maps), spot.pcx, sprfume.pcx, logo.pcx,
// bg320.pcx and bg640.pcx.
void enter_fixture();

void write(const std::string& name, const uint8_t* data, size_t size);

// Plays run_scene with argv[1..] = words, frames at `fps` virtual frames a
// second and a key press at `key_at` hundredths; returns the exit status,
// or -1 when the scene returned.
int play(const std::vector<std::string>& words, int fps = 35, uint32_t key_at = 10);

}  // namespace tk::fuzz
