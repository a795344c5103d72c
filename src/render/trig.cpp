/*
 * Builds the fixed-point sine and cosine tables and turns three table angles into a rotation
 * matrix. build_trig_tables must fill both tables before angle_matrix reads them.
 */
#include "render/trig.h"

#include <cmath>

namespace tk {

void build_trig_tables(TrigTables& tables) {
  int32_t* s = tables.sin.get();
  int32_t* c = tables.cos.get();
  // The shortened pi, single-precision rounding and truncation all shape
  // the table values; e.g. sin[2048] is exactly 1024 because of them.
  const double pi = 3.14159265359;
  for (int i = 0; i < ANGLE_STEPS; ++i) {
    // Step i is 2*pi*i/8192 radians, so i = 2048 is a quarter turn.
    const double angle = (2.0 * i) * pi * (1.0 / 8192);
    s[i] = static_cast<int32_t>(static_cast<float>(1024 * std::sin(angle)));
  }
  for (int i = 0; i < ANGLE_STEPS; ++i) {
    const double angle = (2.0 * i) * pi * (1.0 / 8192);
    c[i] = static_cast<int32_t>(static_cast<float>(1024 * std::cos(angle)));
  }
}

void angle_matrix(const TrigTables& tables, int32_t a, int32_t b, int32_t c, Matrix3& m) {
  const int32_t* S = tables.sin.get();
  const int32_t* C = tables.cos.get();
  // The angles index the tables directly, so each must already be in 0..8191, as reduce_angle
  // gives.
  const int32_t sa = S[a], ca = C[a], sb = S[b], cb = C[b], sc = S[c], cc = C[c];
  // A product of two 1024-scaled values is shifted by 10 and one of three by 20, so every entry
  // stays scaled by 1024; e.g. cc = cb = 1024 gives 1024.
  m[0][0] = (cc * cb) >> 10;
  m[0][1] = (sc * cb) >> 10;
  m[0][2] = -sb;
  m[1][0] = ((cc * sb * sa) >> 20) - ((sc * ca) >> 10);
  m[1][1] = ((sc * sb * sa) >> 20) + ((ca * cc) >> 10);
  m[1][2] = (sa * cb) >> 10;
  m[2][0] = ((cc * sb * ca) >> 20) + ((sc * sa) >> 10);
  m[2][1] = ((sc * sb * ca) >> 20) - ((cc * sa) >> 10);
  m[2][2] = (ca * cb) >> 10;
}

}  // namespace tk
