// The show's pauses and its orderly end.
#pragma once

#include <cstdint>

namespace tk {

struct Context;

constexpr int END_SCREEN_LINES = 27;
constexpr int END_SCREEN_WIDTH = 60;
extern const char* const END_SCREEN[END_SCREEN_LINES];

void wait_seconds(Context& ctx, int32_t seconds);
void wait_song_position(Context& ctx, int32_t order, int32_t row);
[[noreturn]] void demo_exit(Context& ctx);

}  // namespace tk
