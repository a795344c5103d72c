// Keyframe tracks evaluated at the scene time, one key of advance a frame.
#include <gtest/gtest.h>

#include "scene/animation.h"
#include "support.h"

namespace tk {
namespace {

struct Animate : ::testing::Test {
  test::Harness h;
  SceneModel& s() { return h->scene; }
  // Fills a table with keys (time, x) and repeats the last as the closing key.
  static void keys(TrackKey* table, std::vector<std::pair<int16_t, int32_t>> k, int16_t closing) {
    for (size_t i = 0; i < k.size(); ++i) table[i] = {k[i].first, {k[i].second, 0, 0}};
    for (size_t i = k.size(); i < KEY_SLOTS; ++i) table[i] = {closing, {k.back().second, 0, 0}};
  }
  int32_t at(int16_t time) {
    s().scene_time = time;
    animate_scene(h->scene);
    return s().camera.eye.x;
  }
};

TEST_F(Animate, CameraInterpolatesAndHolds) {
  keys(s().camera_keys, {{0, 0}, {100, 1000}}, 301);
  EXPECT_EQ(at(50), 500);
  EXPECT_EQ(at(150), 1000);
  EXPECT_EQ(s().camera_key_index, 1);
}

TEST_F(Animate, DivisionTruncatesTowardZero) {
  keys(s().camera_keys, {{0, 0}, {100, -10}}, 301);
  EXPECT_EQ(at(33), -3);
}

TEST_F(Animate, OneKeyOfAdvanceAFrame) {
  keys(s().camera_keys, {{0, 0}, {10, 100}, {20, 0}, {30, 100}}, 301);
  EXPECT_EQ(at(0), 0);
  EXPECT_EQ(at(25), -50);
  EXPECT_EQ(s().camera_key_index, 1);
}

TEST_F(Animate, EqualKeyTimesHoldTheCurrentKey) {
  keys(s().camera_keys, {{0, 7}, {0, 9}}, 0);
  EXPECT_EQ(at(0), 7);
}

TEST_F(Animate, ObjectsSkipEmptySpansAndHiddenObjectsStayPut) {
  s().object_count = 2;
  SceneObject& o = s().objects[0];
  o.hidden = 0;
  keys(o.position_keys, {{0, 5}, {10, 5}, {10, 99}}, 301);
  keys(o.rotation_keys, {{0, 0}, {100, 800}}, 301);
  SceneObject& hid = s().objects[1];
  hid.position = {3, 3, 3};
  keys(hid.position_keys, {{0, 50}, {100, 60}}, 301);
  s().scene_time = 5;
  animate_scene(h->scene);
  EXPECT_EQ(o.position.x, 5);
  EXPECT_EQ(o.rotation.x, 40);
  s().scene_time = 15;
  animate_scene(h->scene);  // advances onto the empty span 10..10: the key left behind
  EXPECT_EQ(o.position.x, 5);
  EXPECT_EQ(hid.position, (Vec3i{3, 3, 3}));
  EXPECT_EQ(hid.position_key_index, 0);
}

TEST_F(Animate, MorphBlendsBetweenShapes) {
  s().object_count = 4;
  auto shape = [&](int i, int32_t x) {
    SceneObject& o = s().objects[i];
    o.vertex_count = 2;
    o.vertices.reset(new Vec3i[2]{{x, -x, 1}, {x + 1, 0, 0}});
  };
  shape(0, 0);  // the morphing object, as loaded
  shape(1, 10);
  shape(2, -40);
  shape(3, 0);  // its hidden copy
  SceneObject& o = s().objects[0];
  o.hidden = 0;
  o.morphing = 1;
  o.morph_base = 3;
  o.morph_keys[0] = {0, 1};
  o.morph_keys[1] = {100, 2};
  o.morph_keys[2] = {200, 0};
  for (int i = 3; i < KEY_SLOTS; ++i) o.morph_keys[i] = {301, 0};
  s().scene_time = 50;
  animate_scene(h->scene);
  EXPECT_EQ(o.vertices[0], (Vec3i{-15, 15, 1}));
  s().scene_time = 100;
  animate_scene(h->scene);
  EXPECT_EQ(o.vertices[0], (Vec3i{-40, 40, 1}));
  EXPECT_EQ(o.morph_key_index, 1);
  s().scene_time = 150;
  animate_scene(h->scene);  // towards the object's own shape, kept in its copy
  EXPECT_EQ(o.vertices[0], (Vec3i{-20, 20, 1}));
}

}  // namespace
}  // namespace tk
