// The desktop icon: the group's emblem (the first scene's ring of crates)
// as the engine draws it, cut square and enlarged to 256x256.
#pragma once

#include <string>

namespace tk::showgen {

// Plays the emblem's scene from the archive in `folder` on the headless
// platform and writes the icon as a PNG; false when it cannot.
bool make_icon(const std::string& folder, const std::string& png_path);

}  // namespace tk::showgen
