// The frame every layer draws into: 320x200 palette indices, row by row.
#pragma once

namespace tk {

constexpr int FRAME_WIDTH = 320;
constexpr int FRAME_HEIGHT = 200;
constexpr int FRAME_BYTES = FRAME_WIDTH * FRAME_HEIGHT;

}  // namespace tk
