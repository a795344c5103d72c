/*
 * Builds the run's Context around a platform and prints formatted text to the platform's text
 * screen.
 */
#include "engine/context.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>

namespace tk {

Context::Context(Platform& p) : platform(p) {}

Context::~Context() = default;

void print(Context& ctx, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  // A formatting error or empty text writes nothing.
  if (n <= 0) return;
  // Longer text is cut to the 1023 characters the buffer holds before its terminator.
  ctx.platform.text().write(std::string_view(buf, std::min<size_t>(n, sizeof buf - 1)));
}

int random15(SpecialState& s) {
  // The linear congruential generator of the C standard's example.
  s.random_state = s.random_state * 1103515245u + 12345u;
  // The state's bits 16 to 30, so 0 to 32767.
  return static_cast<int>((s.random_state / 65536u) % 32768u);
}

}  // namespace tk
