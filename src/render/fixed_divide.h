// The fillers' one division: a 16-bit difference made 16.16 fixed point
// and divided by a row or column count, (d * 65536) / n truncated towards
// zero, as the engine's 32-bit signed division gives it.  Counts below
// RECIPROCAL_COUNTS take a multiplication by a reciprocal instead, exact
// for every such numerator, which is many times cheaper than the division
// at a few spans per triangle.
#pragma once

#include <array>
#include <cstdint>

namespace tk {

constexpr int RECIPROCAL_COUNTS = 1024;

// ceil(2^48 / n).  For a numerator A = |d| x 65536 <= 2^31 and n < 2^16,
// A x (that - 2^48 / n) < 2^48, so (|d| x that) >> 32 is exactly floor(A / n);
// |d| <= 32768 keeps the product inside 64 bits.
inline constexpr std::array<uint64_t, RECIPROCAL_COUNTS> FIXED_RECIPROCALS = [] {
  std::array<uint64_t, RECIPROCAL_COUNTS> r{};
  for (uint64_t n = 1; n < RECIPROCAL_COUNTS; ++n) r[n] = ((uint64_t{1} << 48) + n - 1) / n;
  return r;
}();

// The same reciprocals in two 32-bit halves, for vector gathers.
inline constexpr std::array<uint32_t, RECIPROCAL_COUNTS> FIXED_RECIPROCALS_HIGH = [] {
  std::array<uint32_t, RECIPROCAL_COUNTS> r{};
  for (int n = 0; n < RECIPROCAL_COUNTS; ++n) r[n] = static_cast<uint32_t>(FIXED_RECIPROCALS[n] >> 32);
  return r;
}();
inline constexpr std::array<uint32_t, RECIPROCAL_COUNTS> FIXED_RECIPROCALS_LOW = [] {
  std::array<uint32_t, RECIPROCAL_COUNTS> r{};
  for (int n = 0; n < RECIPROCAL_COUNTS; ++n) r[n] = static_cast<uint32_t>(FIXED_RECIPROCALS[n]);
  return r;
}();

// d is a 16-bit value; 1 <= n <= 65535.
inline int32_t fixed_divide(int32_t d, int32_t n) {
  if (n >= RECIPROCAL_COUNTS) [[unlikely]]
    return d * 65536 / n;
  const uint64_t magnitude = static_cast<uint64_t>(d < 0 ? -d : d);
  const uint32_t q = static_cast<uint32_t>((magnitude * FIXED_RECIPROCALS[n]) >> 32);
  return static_cast<int32_t>(d < 0 ? 0u - q : q);
}

}  // namespace tk
