// An audio output with no device behind it: a thread renders the source in
// real time and drops the samples, so music positions still advance.
#pragma once

#include "platform/platform.h"

namespace tk {

std::unique_ptr<AudioOut> open_null_audio(const AudioRequest& request, AudioSource& source);

}  // namespace tk
