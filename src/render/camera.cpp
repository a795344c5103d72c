#include "render/camera.h"

#include <cmath>

#include "render/geometry_kernels.h"
#include "render/trig.h"

namespace tk {
namespace {

// An arc cosine in angle units, rounded to single precision and truncated.
// A camera tens of thousands of units from its target wraps the 32-bit sums
// of squares, and the ratio can leave [-1, 1]; it is held at the ends there.
int32_t acos_angle(double x) {
  x = x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x;
  return static_cast<int32_t>(static_cast<float>(std::acos(x) * RAD_TO_ANGLE));
}

}  // namespace

void compute_camera(const TrigTables& trig, Camera& cam) {
  cam.eye.y = -cam.eye.y;
  cam.target.y = -cam.target.y;
  const int32_t dx = cam.target.x - cam.eye.x;
  const int32_t dy = cam.target.y - cam.eye.y;
  const int32_t dz = cam.target.z - cam.eye.z;
  cam.direction = {dx, dy, dz};
  const int32_t hh = dx * dx + dz * dz;
  const int32_t dd = dx * dx + dy * dy + dz * dz;
  const double h = std::sqrt(static_cast<double>(hh));
  const double d = std::sqrt(static_cast<double>(dd));
  // Straight above, below or on the target an angle has no direction: it
  // keeps its previous value.
  if (d > 0 && h <= d) {
    const int32_t t = acos_angle(h / d);
    cam.pitch = static_cast<int16_t>(dy < 0 ? t : -t);
  }
  if (h > 0) {
    const int32_t t = acos_angle(dz / h);
    cam.heading = static_cast<int16_t>(dx < 0 ? -t : t);
  }
  cam.pitch = static_cast<int16_t>(reduce_angle(cam.pitch));
  cam.heading = static_cast<int16_t>(reduce_angle(cam.heading));
  cam.roll = static_cast<int16_t>(reduce_angle(cam.roll));
  angle_matrix(trig, cam.pitch, cam.heading, cam.roll, cam.matrix);
  const int32_t(&m)[3][3] = cam.matrix;
  const Vec3i& e = cam.eye;
  cam.eye_view.x = ((m[0][0] * e.x) >> 10) + ((m[0][1] * e.y) >> 10) + ((m[0][2] * e.z) >> 10);
  cam.eye_view.y = ((m[1][0] * e.x) >> 10) + ((m[1][1] * e.y) >> 10) + ((m[1][2] * e.z) >> 10);
  cam.eye_view.z = ((m[2][0] * e.x) >> 10) + ((m[2][1] * e.y) >> 10) + ((m[2][2] * e.z) >> 10);
}

namespace {

// The object's turn by its angles about the centre, then the camera's:
// one matrix r and translation t.
void object_to_view(const TrigTables& trig, int16_t ax, int16_t ay, int16_t az, int16_t cx, int16_t cy, int16_t cz,
                    const Camera& camera, Matrix3& r, int32_t (&t)[3]) {
  Matrix3 a;
  angle_matrix(trig, reduce_angle(ax), reduce_angle(ay), reduce_angle(az), a);
  const int32_t(&c)[3][3] = camera.matrix;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (c[i][0] * a[j][0] + c[i][1] * a[j][1] + c[i][2] * a[j][2]) >> 10;
  const int32_t ev[3] = {camera.eye_view.x, camera.eye_view.y, camera.eye_view.z};
  for (int i = 0; i < 3; ++i)
    t[i] = ((c[i][0] * cx + c[i][1] * cy + c[i][2] * cz - (r[i][0] * cx + r[i][1] * cy + r[i][2] * cz)) >> 10) - ev[i];
}

}  // namespace

void transform_points(const TrigTables& trig, const Vec3i* src, Vec3i* dst, int16_t count, int16_t ax, int16_t ay,
                      int16_t az, int16_t cx, int16_t cy, int16_t cz, const Camera& camera) {
  if (count <= 0) return;
  Matrix3 r;
  int32_t t[3];
  object_to_view(trig, ax, ay, az, cx, cy, cz, camera, r, t);
  chosen_geometry().transform(src, dst, count, r, t);
}

void place_points(const TrigTables& trig, const Vec3i* src, int16_t count, const Vec3i& offset, int16_t ax,
                  int16_t ay, int16_t az, int16_t cx, int16_t cy, int16_t cz, const Camera& camera, int32_t focal_length,
                  Vec3i* view, ScreenPoint* screen) {
  if (count <= 0) return;
  Matrix3 r;
  int32_t t[3];
  object_to_view(trig, ax, ay, az, cx, cy, cz, camera, r, t);
  const int32_t by[3] = {offset.x, offset.y, offset.z};
  chosen_geometry().place(src, count, by, r, t, focal_length, view, screen);
}

void project_points(int32_t focal, int16_t count, const Vec3i* view, ScreenPoint* screen) {
  if (count > 0) chosen_geometry().project(focal, count, view, screen);
}

void mark_front_faces(const Face* faces, const ScreenPoint* screen, uint8_t* visible, int16_t count) {
  if (count > 0) chosen_geometry().mark_front(faces, screen, visible, count);
}

}  // namespace tk

