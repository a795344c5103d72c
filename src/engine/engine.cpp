/*
 * Builds the Engine around a platform and prints formatted text to its text screen.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tk {

Engine::Engine(Platform& p) : platform(p) {}

Engine::~Engine() = default;

void print(Engine& engine, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  // Failed or empty formatting prints nothing; longer text is cut to 1023 characters.
  if (n <= 0) return;
  engine.platform.text().write(std::string_view(buf, std::min<size_t>(n, sizeof buf - 1)));
}

}  // namespace tk
