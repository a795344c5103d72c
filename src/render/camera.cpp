#include "render/camera.h"

#include <cmath>

#include "render/point_kernels.h"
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

void translate_points(const Vec3i* src, Vec3i* dst, int16_t count, int32_t dx, int32_t dy, int32_t dz) {
  for (int i = 0; i < count; ++i) dst[i] = {src[i].x + dx, src[i].y + dy, src[i].z + dz};
}

void transform_points(const TrigTables& trig, const Vec3i* src, Vec3i* dst, int16_t count, int16_t ax, int16_t ay,
                      int16_t az, int16_t cx, int16_t cy, int16_t cz, const Camera& camera) {
  if (count <= 0) return;
  Matrix3 a;
  angle_matrix(trig, reduce_angle(ax), reduce_angle(ay), reduce_angle(az), a);
  const int32_t(&c)[3][3] = camera.matrix;
  Matrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (c[i][0] * a[j][0] + c[i][1] * a[j][1] + c[i][2] * a[j][2]) >> 10;
  const int32_t ev[3] = {camera.eye_view.x, camera.eye_view.y, camera.eye_view.z};
  int32_t t[3];
  for (int i = 0; i < 3; ++i)
    t[i] = ((c[i][0] * cx + c[i][1] * cy + c[i][2] * cz - (r[i][0] * cx + r[i][1] * cy + r[i][2] * cz)) >> 10) - ev[i];
  chosen_point_kernels().transform(src, dst, count, r, t);
}

void project_points(int32_t focal, int16_t count, const Vec3i* view, ScreenPoint* screen) {
  if (count > 0) chosen_point_kernels().project(focal, count, view, screen);
}

namespace {

void transform_plain(const Vec3i* src, Vec3i* dst, int count, const Matrix3& r, const int32_t (&t)[3]) {
  for (int k = 0; k < count; ++k) {
    const Vec3i v = src[k];
    dst[k].x = t[0] + ((r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z) >> 10);
    dst[k].y = t[1] + ((r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z) >> 10);
    dst[k].z = t[2] + ((r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z) >> 10);
  }
}

void project_plain(int32_t focal, int count, const Vec3i* view, ScreenPoint* screen) {
  auto clamp = [](int32_t v) {
    return static_cast<int16_t>(v > PROJECT_CLAMP ? PROJECT_CLAMP : v < -PROJECT_CLAMP ? -PROJECT_CLAMP : v);
  };
  for (int i = 0; i < count; ++i) {
    const int32_t z = view[i].z <= 0 ? 1 : view[i].z;
    screen[i].x = clamp(view[i].x * focal / z + 160);
    screen[i].y = clamp(view[i].y * focal / z + 100);
  }
}

}  // namespace

const PointKernels SCALAR_POINTS{transform_plain, project_plain};

const PointKernels* point_kernels(VectorPath path) {
  if (!can_run(path)) return nullptr;
  return path == VectorPath::Avx512 ? &AVX512_POINTS : &SCALAR_POINTS;
}

const PointKernels& chosen_point_kernels() {
  static const PointKernels& chosen = *point_kernels(chosen_path());
  return chosen;
}

void mark_front_faces(const Face* faces, const ScreenPoint* screen, uint8_t* visible, int16_t count) {
  for (int i = 0; i < count; ++i) {
    const ScreenPoint a = screen[faces[i].a], b = screen[faces[i].b], c = screen[faces[i].c];
    const int16_t ux = static_cast<int16_t>(b.x - a.x), uy = static_cast<int16_t>(b.y - a.y);
    const int16_t vx = static_cast<int16_t>(c.x - a.x), vy = static_cast<int16_t>(c.y - a.y);
    visible[i] = (ux * vy - uy * vx) < 0 ? 1 : 0;
  }
}

}  // namespace tk

