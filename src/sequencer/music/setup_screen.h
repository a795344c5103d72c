// The sound set-up screen: a small menu in the terminal where the user
// picks the output device, the mixing rate and mono or stereo.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tk {

// Fills the request and the device's name.  False when the user left
// with Esc.  Without a terminal on standard input, takes the defaults;
// `asked` tells whether the user answered.
bool choose_output(Platform& platform, AudioRequest& request, std::string& device_name, bool* asked = nullptr);

}  // namespace tk
