// Pictures of the screen (F12): the 320x200 frame as it is, and the same
// frame at 4:3 (each pixel a 5 x 6 block, 1600x1200), both as PNG.
#pragma once

#include <cstdint>
#include <string>

namespace tk::port {

// The folder pictures go to: the folder the program was started in when
// it can be written, else the XDG pictures folder.
std::string screenshot_folder(const std::string& start_folder);

// Writes FOLDER/thekrova-NNNN.png and FOLDER/thekrova-NNNN-4x3.png with the
// first free number.  Returns the first path, or empty with the reason.
std::string save_screenshot(const std::string& folder, const uint8_t* screen, const uint8_t* rgb6,
                            std::string& problem);

}  // namespace tk::port
