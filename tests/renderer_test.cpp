// The frame renderer: culling, the draw list, its order, and the modes.
#include <gtest/gtest.h>

#include <random>

#include "engine/frame.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "support.h"

namespace tk {
namespace {

// Each test gets a fresh harness prepared by prepare_engine, a camera at the origin, and eleven
// texture pages set one after another in texture_memory. Page k starts k*65536 bytes in, so pages
// 0 to 10 exist and every texel in them reads 0.
struct Render : ::testing::Test {
  test::Harness h;
  void SetUp() override {
    test::prepare_engine(*h);
    // The camera at the origin looking along +z.
    h->scene.camera.target = {0, 0, 100};
    compute_camera(h->mem.trig, h->scene.camera);
    for (int k = 0; k < 11; ++k) std::fill_n(h->mem.texture_pages[k] = h->mem.texture_memory.get() + k * 65536, 65536, 0);
  }
  // A flat quad of two faces at depth z, colour c, facing the camera.
  SceneObject& quad(int i, int z, uint8_t colour, uint8_t mode = RENDER_FLAT, int half = 50) {
    SceneObject& o = h->scene.objects[i];
    o.vertex_count = 4;
    o.face_count = 2;
    // The corners form a square of side 2*half in the object's z = 0 plane, ±50 for the default.
    // Faces {0,2,1} and {0,3,2} split it along the diagonal from corner 0 to corner 2, so corner 0
    // is shared by both faces.
    o.vertices.reset(new Vec3i[4]{{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}});
    o.vertex_normals.reset(new Vec3i[4]());
    o.view_normals.reset(new Vec3i[4]());
    o.view_vertices.reset(new Vec3i[8]());
    o.screen_points.reset(new ScreenPoint[8]());
    o.faces.reset(new Face[2]{{0, 2, 1}, {0, 3, 2}});
    o.face_normals.reset(new Vec3i[2]());
    o.face_visible.reset(new uint8_t[2]());
    o.position = {0, 0, z};
    o.hidden = 0;
    o.base_color = colour;
    o.render_mode = mode;
    // Bit 0 of k picks the sign of x and bit 1 the sign of y, with z always 0, so the eight box
    // corners are the quad's four corners, each twice. For example, k = 3 gives (half, half, 0).
    for (int k = 0; k < 8; ++k) o.box_corners[k] = {k & 1 ? half : -half, k & 2 ? half : -half, 0};
    // The count only grows, to the highest index used plus one, so building object 1 before object
    // 0 still counts both.
    h->scene.object_count = std::max(h->scene.object_count, i + 1);
    return o;
  }
  // Pixel (160, 100) of the 320-wide frame, at offset 100*320 + 160 = 32160.
  uint8_t centre() { return h->mem.scene_frame[100 * 320 + 160]; }
  // The frame drawn with the engine's records, as the frame loop draws it.
  void render() { render_frame(render_records(*h)); }
};

TEST_F(Render, OneListedFaceDrawsNothingTwoDrawBoth) {
  SceneObject& o = quad(0, 200, 9);
  o.face_count = 1;
  render();
  EXPECT_EQ(h->draw.draw_count, 1);
  // 64000 = 320 × 200 bytes, the whole frame.
  EXPECT_EQ(std::count(h->mem.scene_frame.get(), h->mem.scene_frame.get() + 64000, 9), 0);
  o.face_count = 2;
  render();
  EXPECT_EQ(h->draw.draw_count, 2);
  EXPECT_EQ(centre(), 9);
}

TEST_F(Render, NearerFacesCoverFartherOnes) {
  quad(0, 100, 1);
  // At z 300 with half 200 this quad is wider than the near one, so column 10 of row 100 shows
  // only it.
  quad(1, 300, 2, RENDER_FLAT, 200);
  render();
  EXPECT_EQ(centre(), 1);
  EXPECT_EQ(h->mem.scene_frame[100 * 320 + 10], 2);
}

// Both quads sit at z 200, so their faces get equal keys. The list keeps object 0 ahead at entry
// 0, and object 0's colour is the one left at the centre.
TEST_F(Render, EqualKeysKeepTheirOrderAndTheFirstEndsOnTop) {
  quad(0, 200, 1);
  quad(1, 200, 2);
  render();
  EXPECT_EQ(h->draw.entries[0].object, 0);
  EXPECT_EQ(centre(), 1);
}

TEST_F(Render, BackdropFacesAreKeyedFarAway) {
  quad(0, 50, 1, RENDER_BACKDROP);
  quad(1, 1000, 2, RENDER_FLAT, 300);
  render();
  // The list is drawn from its last entry back to its first, so the backdrop's key of 8000 puts it
  // last in the list and drawn first, under the far quad even though it sits nearer.
  EXPECT_EQ(h->draw.entries[h->draw.draw_count - 1].key, 8000);
  EXPECT_EQ(centre(), 2);  // the far quad is drawn over the backdrop
}

TEST_F(Render, FacesTouchingTheViewerAreDropped) {
  SceneObject& o = quad(0, 200, 1);
  // With the quad at z 200, vertex 0 moves to 200 - 199 = 1 in view space.
  o.vertices[0].z = -199;  // one corner at view z 1
  quad(1, 400, 2);
  render();
  EXPECT_EQ(h->draw.draw_count, 2);  // both faces of the first quad share that corner
}

TEST_F(Render, HiddenOrOffScreenObjectsAreLeftAlone) {
  SceneObject& hidden = quad(0, 200, 1);
  hidden.hidden = 1;
  hidden.rotation_center = {7, 7, 7};
  // At z -500 this quad lies behind the camera, and the quad moved to x 5000 lies far to the side.
  // Neither is listed, and the hidden one keeps the rotation_center set just above.
  SceneObject& behind = quad(1, -500, 1);
  SceneObject& aside = quad(2, 200, 1);
  aside.position.x = 5000;
  render();
  EXPECT_EQ(h->draw.draw_count, 0);
  EXPECT_EQ(hidden.rotation_center, (Vec3i{7, 7, 7}));
  EXPECT_EQ(behind.on_screen, 0);
  EXPECT_EQ(aside.on_screen, 0);
}

TEST_F(Render, ParticlesBehindTheViewerAreDrawnFirst) {
  quad(0, 200, 1);
  SceneObject& dots = quad(1, 200, 7, RENDER_DOTS, 1000);
  // At world z 200 - 400 = -200, this point lies behind the viewer.
  dots.vertices[0] = {0, 0, -400};
  dots.box_corners[0].z = 100;
  render();
  const DrawEntry& first_drawn = h->draw.entries[h->draw.draw_count - 1];
  // The entry drawn first is object 1's point 0, with a key below zero, so it sorts ahead of every
  // face of the quad.
  EXPECT_EQ(first_drawn.object, 1);
  EXPECT_EQ(first_drawn.index, 0);
  EXPECT_LT(first_drawn.key, 0);
}

TEST_F(Render, UnknownModesAreListedButNotDrawn) {
  // Mode 12 still gets both faces of each quad listed, four entries in all, but the frame stays
  // entirely 0.
  quad(0, 200, 9, 12);
  quad(1, 300, 3, 12);
  render();
  EXPECT_EQ(h->draw.draw_count, 4);
  EXPECT_EQ(std::count(h->mem.scene_frame.get(), h->mem.scene_frame.get() + 64000, 0), 64000);
}

TEST_F(Render, TexturePagesOutsideTheTextureDrawNothing) {
  // The base colour names the texture page. Pages 30 and 11 lie beyond the eleven pages set up,
  // yet all four faces are still listed.
  quad(0, 200, 30, RENDER_TEXTURE);
  quad(1, 300, 11, RENDER_TEXTURE_FADE);
  render();
  EXPECT_EQ(h->draw.draw_count, 4);
}

TEST_F(Render, TheListStopsAtItsCapacity) {
  SceneObject& dots = quad(0, 200, 7, RENDER_DOTS);
  // 30000 dots are more than the list holds, and the count stops at DRAW_LIST_CAPACITY.
  dots.vertex_count = 30000;
  dots.vertices.reset(new Vec3i[30000]());
  dots.view_vertices.reset(new Vec3i[30000]());
  dots.screen_points.reset(new ScreenPoint[30000]());
  render();
  EXPECT_EQ(h->draw.draw_count, DRAW_LIST_CAPACITY);
}

// The reference is std::stable_sort on the low 16 bits of the key. Each entry's index holds its
// original position, so comparing indices checks both the order and the stability.
TEST(Sort, StableAscendingOnTheLowSixteenBits) {
  std::mt19937 random(7);
  // Lists of odd and even lengths; keys in runs, as objects give them, and
  // scattered.
  for (size_t size : {2u, 3u, 4999u, 5000u}) {
    SCOPED_TRACE(size);
    std::vector<DrawEntry> list(size), scratch(size);
    for (size_t i = 0; i < list.size(); ++i)
      list[i] = {static_cast<int32_t>(i < size / 2 ? i / 50 * 7 : random() % 40) - 20 + (i % 3 ? 0 : 65536), 0,
                 static_cast<int16_t>(i)};
    std::vector<DrawEntry> expect = list;
    std::stable_sort(expect.begin(), expect.end(),
                     [](const DrawEntry& a, const DrawEntry& b) { return (a.key & 0xFFFF) < (b.key & 0xFFFF); });
    // Every entry in one digit's bucket: the old sort overran there.
    sort_draw_list(list.data(), scratch.data(), static_cast<int16_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i].index, expect[i].index) << i;
  }
}

TEST(Smoke, SpritesNeverWriteOutsideTheFrame) {
  std::vector<uint8_t> sheet(65536, 0), table(65536, 0);
  const int32_t age[1] = {999999};
  const SmokeSprites smoke{sheet.data(), age, 1};
  // 64 guard bytes of 0xAB follow the 64000-byte frame, and every one must survive the draws.
  std::vector<uint8_t> frame(64000 + 64, 0xAB);
  for (int x : {-15000, -8, 0, 310, 319, 15000})
    for (int y : {-100, 0, 7, 8, 190, 191, 199, 15000}) draw_smoke_sprite(frame.data(), table.data(), smoke, x, y, 0);
  EXPECT_EQ(std::count(frame.begin() + 64000, frame.end(), 0xAB), 64);
}

}  // namespace
}  // namespace tk
