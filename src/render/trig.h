// Fixed-point trigonometry: 8192 angle steps per turn, values scaled by 1024.
#pragma once

#include <cstdint>
#include <memory>

namespace tk {

constexpr int ANGLE_STEPS = 8192;
constexpr int TRIG_SCALE = 1024;
constexpr int TRIG_TABLE_BYTES = ANGLE_STEPS * 4;

using Matrix3 = int32_t[3][3];

// ANGLE_STEPS entries each, allocated by the set-up.
struct TrigTables {
  std::unique_ptr<int32_t[]> sin;
  std::unique_ptr<int32_t[]> cos;
};

void build_trig_tables(TrigTables& tables);

// v modulo 8192 in 0..8191.
inline int32_t reduce_angle(int32_t v) {
  int32_t r = v % ANGLE_STEPS;
  return r < 0 ? r + ANGLE_STEPS : r;
}

// The transpose of the rotation about x by a, then y by b, then z by c.
void angle_matrix(const TrigTables& tables, int32_t a, int32_t b, int32_t c, Matrix3& m);

}  // namespace tk
