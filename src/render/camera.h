// The per-frame camera, the object-to-view transform, the projection and
// the front-face test.  All integer except the camera's two arc cosines.
#pragma once

#include <cstdint>

#include "render/trig.h"
#include "scene/model.h"

namespace tk {

constexpr double RAD_TO_ANGLE = 1303.81084556717;
constexpr int32_t PROJECT_CLAMP = 15000;

void compute_camera(const TrigTables& trig, Camera& camera);
void transform_points(const TrigTables& trig, const Vec3i* src, Vec3i* dst, int16_t count, int16_t ax, int16_t ay,
                      int16_t az, int16_t cx, int16_t cy, int16_t cz, const Camera& camera);
void project_points(int32_t focal_length, int16_t count, const Vec3i* view, ScreenPoint* screen);
// The source moved by the offset, then transform_points and project_points,
// in one sweep.
void place_points(const TrigTables& trig, const Vec3i* src, int16_t count, const Vec3i& offset, int16_t ax,
                  int16_t ay, int16_t az, int16_t cx, int16_t cy, int16_t cz, const Camera& camera, int32_t focal_length,
                  Vec3i* view, ScreenPoint* screen);
void mark_front_faces(const Face* faces, const ScreenPoint* screen, uint8_t* visible, int16_t count);

}  // namespace tk
