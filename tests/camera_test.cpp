// Fixed-point tables, the camera, the object transform, the projection
// and the front-face test.
#include <gtest/gtest.h>

#include <random>

#include "render/camera.h"
#include "render/geometry_kernels.h"
#include "render/trig.h"
#include "support.h"

namespace tk {
namespace {

struct Trig : ::testing::Test {
  test::Harness h;
  // Fills the sine and cosine tables: 8192 steps to a full turn, with values scaled by 1024.
  void SetUp() override { test::prepare_engine(*h); }
  const int32_t* sin_t() { return h->mem.trig.sin.get(); }
  const int32_t* cos_t() { return h->mem.trig.cos.get(); }
};

TEST_F(Trig, Landmarks) {
  // cos of one step is 1023.9997 and sin of one step is 0.785; the table holds 1023 and 0, both
  // below rounding to nearest.
  EXPECT_EQ(cos_t()[0], 1024);
  EXPECT_EQ(cos_t()[1], 1023);
  EXPECT_EQ(sin_t()[1], 0);
  EXPECT_EQ(sin_t()[2048], 1024);
  EXPECT_EQ(sin_t()[4096], 0);
  EXPECT_EQ(sin_t()[6144], -1024);
  EXPECT_EQ(cos_t()[4096], -1024);
  EXPECT_EQ(*std::max_element(sin_t(), sin_t() + 8192), 1024);
  EXPECT_EQ(*std::min_element(cos_t(), cos_t() + 8192), -1024);
}

TEST_F(Trig, Symmetries) {
  // Sine is odd about a full turn, and cosine is sine shifted by a quarter turn of 2048.
  for (int i = 1; i < 8192; ++i) ASSERT_EQ(sin_t()[8192 - i], -sin_t()[i]) << i;
  for (int i = 0; i < 8192; ++i) ASSERT_EQ(cos_t()[i], sin_t()[(i + 2048) % 8192]) << i;
}

TEST_F(Trig, AngleReduction) {
  EXPECT_EQ(reduce_angle(-1), 8191);
  EXPECT_EQ(reduce_angle(8192), 0);
  // 70000 narrowed to int16 is 70000 - 65536 = 4464, and 70000 % 8192 is also 4464, because 65536
  // is a multiple of 8192.
  EXPECT_EQ(reduce_angle(static_cast<int16_t>(70000)), 70000 % 8192);
}

TEST_F(Trig, CameraAngles) {
  struct Case {
    Vec3i direction;
    int16_t pitch, heading;
  };
  // Headings run from +z: a quarter turn (2048) for +x, a half turn (4096) for -z, and 6144 for
  // -x. A direction going down in y gives a positive pitch: {0,-10,10} is an eighth turn (1024).
  // {3,4,5} going up wraps to 7409, below 8192.
  const Case cases[] = {{{0, -10, 10}, 1024, 0},  {{10, 0, 0}, 0, 2048}, {{-10, 0, 0}, 0, 6144},
                        {{0, 0, -10}, 0, 4096},   {{3, 4, 5}, 7409, 704}};
  for (const Case& c : cases) {
    Camera cam;
    // compute_camera flips y first: store the target's y as the flip of the wanted one.
    cam.target = {c.direction.x, -c.direction.y, c.direction.z};
    compute_camera(h->mem.trig, cam);
    EXPECT_EQ(cam.direction, c.direction);
    EXPECT_EQ(cam.pitch, c.pitch) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    EXPECT_EQ(cam.heading, c.heading) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
  }
}

TEST_F(Trig, CameraStraightAboveKeepsItsHeading) {
  Camera cam;
  cam.target = {3, 0, 4};
  compute_camera(h->mem.trig, cam);
  const int16_t heading = cam.heading;
  cam.eye = {0, 0, 0};
  cam.target = {0, 50, 0};
  compute_camera(h->mem.trig, cam);
  EXPECT_EQ(cam.heading, heading);
  // Straight above, the heading cannot be derived, so the previous one is kept. The pitch is a
  // quarter turn. An eye on its target keeps the heading as well.
  EXPECT_EQ(cam.pitch, 2048);
  cam.eye = cam.target = {1, 1, 1};
  compute_camera(h->mem.trig, cam);  // on the target: nothing to divide by
  EXPECT_EQ(cam.heading, heading);
}

// Tens of thousands of units away the sums of squares wrap in 32 bits, so
// dz / h can exceed 1: the arc cosine's argument is held at 1 there.
TEST_F(Trig, CameraFarFromItsTargetGetsADefinedHeading) {
  Camera cam;
  cam.eye = {-65535, 0, 0};
  cam.target = {0, 0, 400};
  compute_camera(h->mem.trig, cam);
  // With the argument held at 1, a target ahead in +z gives heading 0, and one behind in -z gives
  // 4096.
  EXPECT_EQ(cam.heading, 0);
  cam.eye = {-65535, 0, 0};
  cam.target = {0, 0, -400};
  compute_camera(h->mem.trig, cam);
  EXPECT_EQ(cam.heading, 4096);
}

TEST_F(Trig, CallingTwiceFlipsTheEyeBack) {
  Camera cam;
  cam.eye = {0, 5, -100};
  compute_camera(h->mem.trig, cam);
  // compute_camera negates eye.y in place on each call. A second call restores it and so works
  // from a different eye, giving a different pitch.
  EXPECT_EQ(cam.eye.y, -5);
  const int16_t pitch = cam.pitch;
  compute_camera(h->mem.trig, cam);
  EXPECT_EQ(cam.eye.y, 5);
  EXPECT_NE(cam.pitch, pitch);
}

TEST_F(Trig, TransformWithoutRotationIsTheCameraMatrix) {
  Camera cam;
  cam.eye = {10, 20, -300};
  cam.target = {50, -40, 0};
  compute_camera(h->mem.trig, cam);
  cam.eye_view = {0, 0, 0};
  const Vec3i v[2] = {{100, -7, 33}, {-5000, 123, 9}};
  Vec3i out[2];
  transform_points(h->mem.trig, v, out, 2, 0, 0, 0, 0, 0, 0, cam);
  for (int k = 0; k < 2; ++k) {
    // The reference combines a zero rotation with the camera matrix, shifting each row sum right
    // by 10. It then applies the result to the point with one more shift. Only x and z are
    // compared.
    const int32_t(&m)[3][3] = cam.matrix;
    // A zero rotation gives the identity times 1024: one shift per row sum.
    int32_t r[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = (m[i][0] * (j == 0) * 1024 + m[i][1] * (j == 1) * 1024 + m[i][2] * (j == 2) * 1024) >> 10;
    EXPECT_EQ(out[k].x, (r[0][0] * v[k].x + r[0][1] * v[k].y + r[0][2] * v[k].z) >> 10);
    EXPECT_EQ(out[k].z, (r[2][0] * v[k].x + r[2][1] * v[k].y + r[2][2] * v[k].z) >> 10);
  }
}

TEST_F(Trig, ProjectionOfPointsBehindAndFarOut) {
  const Vec3i v[4] = {{10, 0, 0}, {10, 0, -50}, {100000, -100000, 1}, {64, 32, 256}};
  ScreenPoint p[4];
  project_points(h->options.focal_length, 4, v, p);
  // The numbers fit a screen centre of (160,100) and x*focal/z. A depth of 0 or below counts as 1:
  // 160 + 10*256 = 2720. Far-out points are held at ±15000.
  EXPECT_EQ(p[0].x, 2720);
  EXPECT_EQ(p[1].x, 2720);
  EXPECT_EQ(p[2].x, 15000);
  EXPECT_EQ(p[2].y, -15000);
  // 160 + 64*256/256 = 224 and 100 + 32*256/256 = 132, which fits a default focal length of 256.
  // With 128 the x is 160 + 32 = 192.
  EXPECT_EQ(p[3].x, 224);
  EXPECT_EQ(p[3].y, 132);
  project_points(128, 1, v + 3, p);
  EXPECT_EQ(p[0].x, 192);
}

// Every instruction set's point loops give the plain loops' points, on
// random points of every size (products and sums wrap), at every count up
// to a few vectors and in place.
TEST(GeometryKernels, EveryPathGivesThePlainPathsPoints) {
  // A fixed seed, so every run tests the same points.
  std::mt19937 random(5);
  auto any = [&] {
    const uint32_t kind = random() % 4;
    // One value in four spans the full 32 bits, so products and sums wrap. The others are small or
    // medium.
    return static_cast<int32_t>(kind == 0 ? random() : kind == 1 ? random() % 2001 - 1000 : random() % 200001 - 100000);
  };
  Matrix3 r;
  int32_t t[3];
  for (auto& row : r)
    for (int32_t& e : row) e = static_cast<int32_t>(random() % 2049) - 1024;
  for (int32_t& e : t) e = any();
  r[2][2] = static_cast<int32_t>(random());  // and one that overflows
  std::vector<Vec3i> points(53);
  for (Vec3i& p : points) p = {any(), any(), any()};
  const GeometryKernels& plain = *geometry_kernels(VectorPath::Scalar);
  for (VectorPath path : ALL_VECTOR_PATHS) {
    const GeometryKernels* k = geometry_kernels(path);
    // Paths this machine lacks return null and are skipped, as is the scalar path itself.
    if (!k || k == &plain) continue;
    SCOPED_TRACE(path_name(path));
    // Counts just below, at and above 16, plus a long count, exercise both the full-vector loop
    // and its tail.
    for (int count : {1, 15, 16, 17, 53}) {
      SCOPED_TRACE(count);
      // Both outputs are pre-filled with 7s and compared in full, so slots past count must match
      // as well.
      std::vector<Vec3i> expected(points.size(), Vec3i{7, 7, 7}), got = expected;
      plain.transform(points.data(), expected.data(), count, r, t);
      k->transform(points.data(), got.data(), count, r, t);
      EXPECT_EQ(got, expected);
      std::vector<Vec3i> in_place = points;
      // Source and destination are the same array, so each point must be read before it is
      // overwritten.
      k->transform(in_place.data(), in_place.data(), count, r, t);
      EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + count, in_place.begin()));
      for (int32_t focal : {256, 120, 70000}) {
        std::vector<ScreenPoint> want(points.size(), ScreenPoint{3, 3}), have = want;
        plain.project(focal, count, points.data(), want.data());
        k->project(focal, count, points.data(), have.data());
        for (size_t i = 0; i < want.size(); ++i) {
          ASSERT_EQ(have[i].x, want[i].x) << i;
          ASSERT_EQ(have[i].y, want[i].y) << i;
        }
        // The three steps in one sweep, from a moved source.
        const int32_t offset[3] = {any(), any(), any()};
        std::vector<Vec3i> placed(points.size(), Vec3i{7, 7, 7}), placed_plain = placed;
        std::vector<ScreenPoint> on_screen(points.size(), ScreenPoint{3, 3}), on_screen_plain = on_screen;
        // place applies the offset, the transform and the projection in one pass. Both of its
        // outputs must equal the plain path's.
        plain.place(points.data(), count, offset, r, t, focal, placed_plain.data(), on_screen_plain.data());
        k->place(points.data(), count, offset, r, t, focal, placed.data(), on_screen.data());
        EXPECT_EQ(placed, placed_plain);
        for (size_t i = 0; i < on_screen.size(); ++i) {
          ASSERT_EQ(on_screen[i].x, on_screen_plain[i].x) << i;
          ASSERT_EQ(on_screen[i].y, on_screen_plain[i].y) << i;
        }
      }
    }
  }
}

// The face loops of every instruction set against the plain ones: random
// corners on random points, flags that are not only 0 and 1, depths whose
// low 16 bits wrap, a backdrop's fixed key, and lists that fill up.
TEST(GeometryKernels, EveryPathListsThePlainPathsFaces) {
  std::mt19937 random(9);
  constexpr int POINTS = 300, FACES = 77;
  SceneObject o;
  o.vertex_count = POINTS;
  o.face_count = FACES;
  o.faces.reset(new Face[FACES]);
  o.face_visible.reset(new uint8_t[FACES]);
  o.view_vertices.reset(new Vec3i[POINTS]);
  std::vector<ScreenPoint> screen(POINTS);
  for (ScreenPoint& p : screen) p = {static_cast<int16_t>(random()), static_cast<int16_t>(random())};
  // Depths about the near limit of 1, some only in their low 16 bits.
  const int32_t near[] = {0, 1, 2, 3, -1, 65536 + 1, 65536 + 2, -65536 + 2, 32767, 32768};
  for (int i = 0; i < POINTS; ++i)
    o.view_vertices[i] = {0, 0, random() % 3 ? static_cast<int32_t>(random() % 3000) : near[random() % 10]};
  for (int k = 0; k < FACES; ++k)
    o.faces[k] = {static_cast<uint16_t>(random() % POINTS), static_cast<uint16_t>(random() % POINTS),
                  static_cast<uint16_t>(random() % POINTS)};
  const GeometryKernels& plain = *geometry_kernels(VectorPath::Scalar);
  for (VectorPath path : ALL_VECTOR_PATHS) {
    const GeometryKernels* k = geometry_kernels(path);
    if (!k || k == &plain) continue;
    SCOPED_TRACE(path_name(path));
    for (int count : {1, 16, 17, FACES}) {
      // Pre-filled with 9, so entries past count must also stay the same on both paths.
      std::vector<uint8_t> want(FACES, 9), have(FACES, 9);
      plain.mark_front(o.faces.get(), screen.data(), want.data(), count);
      k->mark_front(o.faces.get(), screen.data(), have.data(), count);
      ASSERT_EQ(have, want) << count;
    }
    // Flags of 0, 1 and 2, so visibility is not tested only as a bit.
    for (int i = 0; i < FACES; ++i) o.face_visible[i] = static_cast<uint8_t>(random() % 3);
    for (uint8_t mode : {RENDER_TEXTURE, RENDER_BACKDROP})
      for (int start : {0, DRAW_LIST_CAPACITY - 40, DRAW_LIST_CAPACITY - 3}) {
        SCOPED_TRACE(start);
        o.render_mode = mode;
        std::vector<DrawEntry> want(DRAW_LIST_CAPACITY + 16, DrawEntry{-1, -1, -1}), have = want;
        // list_faces appends from start and returns the new end. Entries are compared from start
        // up to that end.
        const int wanted = plain.list_faces(o, 123, want.data(), start);
        ASSERT_EQ(k->list_faces(o, 123, have.data(), start), wanted);
        for (int i = start; i < wanted; ++i) {
          ASSERT_EQ(have[i].key, want[i].key) << i;
          ASSERT_EQ(have[i].object, want[i].object) << i;
          ASSERT_EQ(have[i].index, want[i].index) << i;
        }
      }
  }
}

TEST(FrontFaces, CounterClockwiseOnScreenIsFront) {
  const ScreenPoint p[5] = {{0, 0}, {10, 0}, {0, 10}, {20, 0}, {0, 0}};
  const Face f[4] = {{0, 2, 1}, {0, 1, 2}, {0, 1, 3}, {0, 4, 1}};
  uint8_t visible[4];
  mark_front_faces(f, p, visible, 4);
  // A face is front only when (b-a)×(c-a) is negative. Face 0 gives 0*0 - 10*10 = -100. A zero
  // product, as with collinear or coinciding corners, is not front.
  EXPECT_EQ(visible[0], 1);
  EXPECT_EQ(visible[1], 0);
  EXPECT_EQ(visible[2], 0);  // collinear
  EXPECT_EQ(visible[3], 0);  // two corners coincide
}

}  // namespace
}  // namespace tk
