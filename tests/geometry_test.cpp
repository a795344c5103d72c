// Normals, grid texture coordinates, pivots, bounding boxes and morph copies.
#include <gtest/gtest.h>

#include "scene/geometry.h"
#include "support.h"

namespace tk {
namespace {

// Gives slot i the vertices and faces, with every array a mesh has.
SceneObject& make(Context& ctx, int i, std::vector<Vec3i> v, std::vector<Face> f) {
  SceneObject& o = ctx.scene.objects[i];
  // Face arrays and vertex arrays get at least one entry, so an object with no faces or no
  // vertices still has buffers, while the counts keep the true sizes, which may be zero.
  const size_t n = v.size(), m = f.size() ? f.size() : 1;
  o.vertex_count = static_cast<uint16_t>(n);
  o.face_count = static_cast<uint16_t>(f.size());
  o.vertices.reset(new Vec3i[n ? n : 1]());
  o.vertex_normals.reset(new Vec3i[n ? n : 1]());
  o.view_normals.reset(new Vec3i[n ? n : 1]());
  // The view and screen arrays get at least eight entries, whatever the vertex count.
  o.view_vertices.reset(new Vec3i[std::max<size_t>(n, 8)]());
  o.screen_points.reset(new ScreenPoint[std::max<size_t>(n, 8)]());
  o.faces.reset(new Face[m]());
  o.face_normals.reset(new Vec3i[m]());
  o.face_visible.reset(new uint8_t[m]());
  std::copy(v.begin(), v.end(), o.vertices.get());
  std::copy(f.begin(), f.end(), o.faces.get());
  // The object count only grows to cover slot i, so filling slot 0 after slot 1 leaves it at 2.
  ctx.scene.object_count = std::max(ctx.scene.object_count, i + 1);
  return o;
}

TEST(Normals, FaceNormalsFollowTheCornerOrder) {
  test::Harness h;
  // The second face lists the first face's corners in reverse and gets the opposite normal; the
  // third repeats corner 0 and so has no area.
  SceneObject& o = make(*h, 0, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 1}, {0, 0, 1}});
  compute_normals(h->scene);
  EXPECT_EQ(o.face_normals[0], (Vec3i{0, 0, 128}));
  EXPECT_EQ(o.face_normals[1], (Vec3i{0, 0, -128}));
  EXPECT_EQ(o.face_normals[2], (Vec3i{0, 0, 0}));  // no area
}

TEST(Normals, VertexNormalsAreTruncatedAverages) {
  test::Harness h;
  // Vertex 0 is shared by a face facing +z and one facing +x; the third
  // face keeps the object above two faces.
  SceneObject& o = make(*h, 0, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, -10}, {50, 50, 50}},
                        {{0, 1, 2}, {0, 2, 3}, {4, 4, 4}});
  compute_normals(h->scene);
  EXPECT_EQ(o.face_normals[1], (Vec3i{-128, 0, 0}));
  // Vertex 0 averages {0, 0, 128} from face 0 and {-128, 0, 0} from face 1: x is -128 / 2 = -64
  // and z is 128 / 2 = 64; vertex 4 lies only on the degenerate face and stays zero.
  EXPECT_EQ(o.vertex_normals[0], (Vec3i{-64, 0, 64}));
  EXPECT_EQ(o.vertex_normals[1], (Vec3i{0, 0, 128}));
  EXPECT_EQ(o.vertex_normals[4], (Vec3i{0, 0, 0}));
}

TEST(Normals, OpposedFacesCancel) {
  test::Harness h;
  SceneObject& o = make(*h, 0, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 1}, {0, 1, 2}});
  compute_normals(h->scene);
  EXPECT_EQ(o.vertex_normals[2], (Vec3i{0, 0, 42}));  // (128 - 128 + 128) / 3
  // In the second object vertex 0 lies only on the two opposed faces, so z is (128 - 128) / 2 = 0;
  // the second call also recomputes object 0.
  SceneObject& p = make(*h, 1, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {9, 9, 9}}, {{0, 1, 2}, {0, 2, 1}, {3, 3, 3}});
  compute_normals(h->scene);
  EXPECT_EQ(p.vertex_normals[0], (Vec3i{0, 0, 0}));
}

TEST(Normals, GridCoordinates) {
  for (int count : {16, 20}) {
    test::Harness h;
    std::vector<Vec3i> v(count, Vec3i{0, 0, 0});
    SceneObject& o = make(*h, 0, v, {});
    o.grid_mapped = 1;
    for (int i = 0; i < count; ++i) o.vertex_normals[i] = {7, 7, 7};
    compute_normals(h->scene);
    // The first sixteen normals become a 4 by 4 grid whose x and y step by 85 from 0 to 255,
    // keeping the z that was already there.
    const int expect[4] = {0, 85, 170, 255};
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(o.vertex_normals[j * 4 + k], (Vec3i{expect[j], expect[k], 7}));
    if (count == 20) {
      // With twenty vertices, vertex 19 keeps the normal it was given before the call.
      EXPECT_EQ(o.vertex_normals[19], (Vec3i{7, 7, 7}));
    }
  }
  test::Harness h;
  // A lone vertex still takes x 0 from the grid.
  SceneObject& one = make(*h, 0, {{1, 2, 3}}, {});
  one.grid_mapped = 1;
  compute_normals(h->scene);
  EXPECT_EQ(one.vertex_normals[0].x, 0);
}

TEST(Boxes, BoundsStartAtZeroAndThirtyTwoThousand) {
  test::Harness h;
  make(*h, 0, {{5, 1, 1}, {9, 1, 1}}, {});
  make(*h, 1, {{-9, 1, 1}, {-5, 1, 1}}, {});
  make(*h, 2, {{32001, 1, 1}, {32009, 1, 1}}, {});
  compute_bounding_boxes(h->scene);
  auto x_range = [&](int i) { return std::make_pair(h->scene.objects[i].box_corners[0].x, h->scene.objects[i].box_corners[4].x); };
  EXPECT_EQ(x_range(0), std::make_pair(5, 9));
  // Minima start at 32000 and maxima at 0, so an object wholly below zero reports 0 as its top x,
  // and one wholly above 32000 reports 32000 as its bottom x.
  EXPECT_EQ(x_range(1), std::make_pair(-9, 0));
  EXPECT_EQ(x_range(2), std::make_pair(32000, 32009));
  const Vec3i* c = h->scene.objects[0].box_corners;
  // Corner 1 carries the minimum x and corner 5 the maximum, each with the y and z of 1 that every
  // vertex shares.
  EXPECT_EQ(c[1], (Vec3i{5, 1, 1}));
  EXPECT_EQ(c[5], (Vec3i{9, 1, 1}));
}

TEST(Pivots, VerticesBecomeRelativeToTheOrigin) {
  test::Harness h;
  SceneObject& o = make(*h, 0, {{5, 6, 7}}, {});
  o.position = {1, 2, 3};
  subtract_pivots(h->scene);
  // The position is subtracted from each vertex, {5, 6, 7} - {1, 2, 3} = {4, 4, 4}, and the
  // position itself is kept.
  EXPECT_EQ(o.vertices[0], (Vec3i{4, 4, 4}));
  EXPECT_EQ(o.position, (Vec3i{1, 2, 3}));
}

TEST(MorphCopies, KeepTheLoadedShapeHidden) {
  test::Harness h;
  SceneObject& a = make(*h, 0, {{1, 2, 3}, {4, 5, 6}}, {{0, 1, 1}});
  a.morphing = 1;
  a.render_mode = RENDER_ENVMAP;
  a.base_color = 4;
  a.vertex_normals[1] = {9, 9, 9};
  make(*h, 1, {{0, 0, 0}}, {});
  // Only object 0 morphs, so one copy is appended at the first free slot, 2; an empty result means
  // success.
  ASSERT_FALSE(create_morph_bases(h->scene));
  ASSERT_EQ(h->scene.object_count, 3);
  const SceneObject& copy = h->scene.objects[2];
  EXPECT_EQ(a.morph_base, 2);
  EXPECT_EQ(copy.hidden, 1);
  EXPECT_EQ(copy.morphing, 0);
  EXPECT_EQ(copy.base_color, 4);
  EXPECT_EQ(copy.render_mode, RENDER_ENVMAP);
  EXPECT_EQ(copy.vertices[1], (Vec3i{4, 5, 6}));
  EXPECT_EQ(copy.vertex_normals[1], (Vec3i{9, 9, 9}));
}

TEST(MorphCopies, NoRoomLeftInTheTableIsMemory) {
  test::Harness h;
  make(*h, 0, {{1, 2, 3}}, {}).morphing = 1;
  h->scene.object_count = MAX_OBJECTS;
  // With the table already full no copy is made, the failure is a memory one and the count stays
  // as it was.
  EXPECT_EQ(create_morph_bases(h->scene).kind, FailureKind::Memory);
  EXPECT_EQ(h->scene.object_count, MAX_OBJECTS);
}

}  // namespace
}  // namespace tk
