// A scene that exercises the engine: textured, flat, keyed, blended,
// environment-mapped and dot objects, a morph, the smoke emitter, a moving
// camera; with every picture the options ask for, as plain files.
#pragma once

#include <string>
#include <vector>

namespace tk::test {

// Writes s.3ds, map.pcx and the option pictures into the current folder.
void write_play_scene();

// A name whose bytes add up to the sum (materials choose render modes).
std::string material_of_sum(int sum);

}  // namespace tk::test
