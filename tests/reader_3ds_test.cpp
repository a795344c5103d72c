// The 3DS reader: axes, visibility, tracks, materials, limits, and files
// that are cut short or corrupted.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/loading.h"
#include "engine/options.h"
#include "scene/reader_3ds.h"
#include "support.h"

namespace tk {
namespace {

struct Reader : ::testing::Test {
  test::TempDir dir;
  test::Harness h;
  // Loads the scene as the set-up would, from a plain file.
  int load(const s3d::Scene& scene) { return load_bytes(s3d::write(scene)); }
  // Every load goes through s.3ds in the temporary folder; in these tests a scene read to the end
  // gives status -1 and a refusal 0.
  int load_bytes(const std::vector<uint8_t>& bytes) {
    test::write_bytes("s.3ds", bytes);
    h->options.scene_file = "s.3ds";
    h->options.quiet = true;
    // Objects from an earlier load are cleared first, as several tests load again in a loop.
    reset_scene_objects(h->scene);
    return test::status_of([&] { load_scene_3ds(*h); });
  }
  SceneObject& object(int i) { return h->scene.objects[i]; }
};

std::string name_of_sum(int sum) { return s3d::material_with_sum(sum); }

TEST(NameHash, ShiftsEachByteByThreeTimesItsPlace) {
  // 97 + (98 << 3) + (99 << 6) = 97 + 784 + 6336 = 7217; "ab" and "ia" both give 881.
  EXPECT_EQ(name_hash("abc"), 7217u);
  EXPECT_EQ(name_hash("ab"), name_hash("ia"));
  EXPECT_EQ(name_byte_sum(name_of_sum(370).c_str()), 370);
}

TEST_F(Reader, MeshAndCameraAxes) {
  s3d::Mesh m;
  m.name = "m";
  m.vertices = {{1.9f, -2.5f, 3.99f}};
  m.translation = {-2.7f, 1, 0};
  s3d::Scene s = test::scene_of({m});
  s.eye = {1.9f, -2.5f, 3.99f};
  s.nodes.clear();
  ASSERT_EQ(load(s), -1);
  // Mesh coordinates truncate toward zero and map (x, y, z) to (x, -z, y): 3.99 gives y = -3 and
  // -2.5 gives z = -2.
  EXPECT_EQ(object(0).vertices[0], (Vec3i{1, -3, -2}));
  EXPECT_EQ(object(0).position, (Vec3i{-2, 0, 1}));
  // The eye maps to (x, z, y) with no sign change, giving 1, 3, -2.
  EXPECT_EQ(h->scene.camera.eye, (Vec3i{1, 3, -2}));
}

TEST_F(Reader, HiddenFlagsOfObjectNodes) {
  // In these cases an object is hidden only when 0x4000 and 0x0800 are both set and 0x0100 is
  // clear; 0x0200 changes nothing.
  const std::pair<uint16_t, int> cases[] = {{0x4800, 1}, {0x4A00, 1}, {0x4000, 0}, {0x0800, 0}, {0x4900, 0}};
  for (const auto& [flags, hidden] : cases) {
    s3d::Scene s = test::scene_of({test::square("a", 10, 0), test::square("b", 10, 0)});
    s.nodes[0].flags = flags;
    s.nodes.erase(s.nodes.begin() + 1);  // b has no node at all
    ASSERT_EQ(load(s), -1);
    EXPECT_EQ(object(0).hidden, hidden) << std::hex << flags;
    EXPECT_EQ(object(1).hidden, 1);
  }
}

TEST_F(Reader, RotationKeys) {
  s3d::Scene s = test::scene_of({test::square("a", 10, 0)});
  s.nodes[0].rotations = {{0, 2.0f, {0, 0, 1}}, {10, 1.0f, {0, 0, 1}}, {20, 1.0f, {1, 0, 0}}, {30, 1.0f, {0, 1, 0}}};
  ASSERT_EQ(load(s), -1);
  const TrackKey* k = object(0).rotation_keys;
  // The first key is zero despite its angle of 2; later keys are about 1303.8 per unit angle,
  // truncated to 1303, with axis z on y, x on negative x and y on negative z.
  EXPECT_EQ(k[0].value, (Vec3i{0, 0, 0}));
  EXPECT_EQ(k[1].value, (Vec3i{0, 1303, 0}));
  EXPECT_EQ(k[2].value, (Vec3i{-1303, 0, 0}));
  EXPECT_EQ(k[3].value, (Vec3i{0, 0, -1303}));
}

TEST(ReaderArithmetic, FloatToIntTruncatesAndSaturatesOnlyPastThirtyTwoBits) {
  struct Case {
    float in;
    int32_t out;
  };
  // Truncation toward zero; 2147483520, the largest float below 2^31, stays exact, larger
  // magnitudes clamp, and NaN gives 0.
  for (const Case& c : {Case{-2.7f, -2}, Case{2147483520.0f, 2147483520}, Case{2147483648.0f, INT32_MAX},
                        Case{-2147483648.0f, INT32_MIN}, Case{-1e20f, INT32_MIN}, Case{NAN, 0}})
    EXPECT_EQ(float_to_int(c.in), c.out) << c.in;
}

TEST(ReaderArithmetic, RotationScaleUsesTheDoubleNearestTheInverseOfTheShortPi) {
  // At these angles a long double constant gives a different last bit.
  EXPECT_EQ(rotation_key_scale(0.0025f), 3.2594931616664509);
  EXPECT_EQ(rotation_key_scale(3.0f), 3911.3918814261624);
  EXPECT_EQ(rotation_key_scale(0.01f), 13.037972646665803);
}

TEST_F(Reader, KeyTimesAndTheClosingKey) {
  s3d::Scene s = test::scene_of({test::square("a", 10, 0)}, 30);
  s.nodes[0].positions = {{0, {1, 0, 0}}, {10, {2, 0, 0}}, {20, {3, 0, 0}}};
  ASSERT_EQ(load(s), -1);
  const TrackKey* k = object(0).position_keys;
  // Thirty frames give an end time of 300, so key times are frames times ten; a closing key at 301
  // repeats the last value.
  EXPECT_EQ(h->scene.scene_end_time, 300);
  EXPECT_EQ(k[1].time, 100);
  EXPECT_EQ(k[2].time, 200);
  EXPECT_EQ(k[3].time, 301);
  EXPECT_EQ(k[3].value, (Vec3i{3, 0, 0}));
}

TEST_F(Reader, NodesDriveTheLastMeshOfAName) {
  s3d::Scene s = test::scene_of({test::square("ab", 10, 0), test::square("ia", 10, 0)});
  s.nodes.erase(s.nodes.begin() + 1);
  s.nodes[0].positions = {{0, {5, 0, 0}}};
  // "ab" and "ia" share the hash 881, so the one remaining node drives the later mesh, object 1,
  // and object 0 is left without a node and hidden.
  ASSERT_EQ(load(s), -1);
  EXPECT_EQ(object(0).hidden, 1);
  EXPECT_EQ(object(1).hidden, 0);
  EXPECT_EQ(object(1).position_keys[0].value.x, 5);
}

TEST_F(Reader, NodesNamingNoMeshDriveNothing) {
  s3d::Scene s = test::scene_of({test::square("a", 10, 0)});
  s.nodes[0].name = "dummy";
  s.nodes[0].positions = {{0, {5, 0, 0}}};
  ASSERT_EQ(load(s), -1);
  // A node whose name matches no mesh is dropped: the mesh stays hidden and its position key keeps
  // 0.
  EXPECT_EQ(object(0).hidden, 1);
  EXPECT_EQ(object(0).position_keys[0].value.x, 0);
}

TEST_F(Reader, MaterialsChooseTheRenderMode) {
  struct Case {
    int sum;
    int mode;
    int grid;
    int transparency;
  };
  // 299 and 371 both give mode 0 but only 299 is grid-mapped, and 370 alone marks the smoke
  // object.
  const Case cases[] = {{299, 0, 1, 0},  {295, 3, 0, 0},  {272, 4, 0, 0}, {764, 5, 0, 0}, {850, 7, 0, 1},
                        {571, 4, 1, 0},  {1181, 2, 1, 0}, {853, 8, 1, 1}, {380, 1, 0, 0}, {430, 6, 0, 1},
                        {238, 9, 1, 0},  {362, 10, 1, 1}, {370, 11, 0, 1}, {371, 0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(load(test::scene_of({test::square("a", 10, 0, name_of_sum(c.sum))})), -1);
    EXPECT_EQ(object(0).render_mode, c.mode) << c.sum;
    EXPECT_EQ(object(0).grid_mapped, c.grid) << c.sum;
    EXPECT_EQ(h->scene.uses_transparency, c.transparency) << c.sum;
    EXPECT_EQ(h->scene.has_smoke_object, c.sum == 370) << c.sum;
    // Cleared by hand so the smoke flag set by the 370 case is not checked again with the next
    // case.
    h->scene.has_smoke_object = 0;
  }
}

TEST_F(Reader, MorphKeysNameTheirShapes) {
  s3d::Scene s = test::scene_of({test::square("a", 10, 0), test::square("b", 20, 0)});
  s.nodes[0].morphs = {{0, "b"}, {10, "a"}, {20, "nothing"}};
  ASSERT_EQ(load(s), -1);
  const MorphKey* k = object(0).morph_keys;
  EXPECT_EQ(object(0).morphing, 1);
  EXPECT_EQ(k[0].object, 1);
  EXPECT_EQ(k[1].object, 0);
  EXPECT_EQ(k[2].object, 0);  // no such mesh: the object's own shape
  EXPECT_EQ(k[3].time, h->scene.scene_end_time + 1);
}

TEST_F(Reader, ObjectTableLimit) {
  std::vector<s3d::Mesh> meshes;
  for (int i = 0; i < 399; ++i) meshes.push_back(test::square("m" + std::to_string(i), 10, 0));
  s3d::Scene s = test::scene_of(meshes);
  s.nodes.clear();
  EXPECT_EQ(load(s), -1);
  EXPECT_EQ(h->scene.object_count, 399);
  // 399 objects fit; a 400th makes the load fail with status 0 and the memory message.
  s.meshes.push_back(test::square("last", 10, 0));
  EXPECT_EQ(load(s), 0);
  EXPECT_EQ(h.output(), "\nErreur : Pas assez de m\202moire :(");
}

TEST_F(Reader, NotA3dsFile) {
  // The first chunk id reads 0x4E4D, not the main chunk 0x4D4D, so the file is refused before
  // graphics mode is set.
  EXPECT_EQ(load_bytes({0x4D, 0x4E, 6, 0, 0, 0}), 0);
  EXPECT_EQ(h.output(), "Ce n'est pas un fichier 3DS.\n");
  EXPECT_FALSE(h.platform.graphics_mode());
}

TEST_F(Reader, ReadsFromInsideAnArchive) {
  test::pack("L.ZOL", {{"pad", std::vector<uint8_t>(777, 1)},
                       {"s.3ds", s3d::write(test::scene_of({test::square("a", 10, 0)}))}});
  h->options.library_file = "L.ZOL";
  h->options.scene_file = "s.3ds";
  h->options.quiet = true;
  ASSERT_EQ(test::status_of([&] { load_scene_3ds(*h); }), -1);
  EXPECT_EQ(h->scene.object_count, 1);
  EXPECT_EQ(object(0).face_count, 2);
}

// Offsets of every chunk header in a written file.
std::vector<size_t> chunk_starts(const std::vector<uint8_t>& f) {
  std::vector<size_t> starts;
  // Containers whose sub-chunks follow their header directly.
  const uint16_t containers[] = {0x4D4D, 0x3D3D, 0x4100, 0xB000, 0xB002, 0xB003, 0xB004};
  // Each header is a little-endian 16-bit id and a 32-bit length that counts the header; the walk
  // records every header, descends into containers and skips other chunks whole.
  std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
    while (at + 6 <= end) {
      starts.push_back(at);
      const uint16_t id = f[at] | f[at + 1] << 8;
      const uint32_t len = f[at + 2] | f[at + 3] << 8 | f[at + 4] << 16 | static_cast<uint32_t>(f[at + 5]) << 24;
      size_t first = at + 6;
      if (id == 0x4000) first = std::find(f.begin() + static_cast<long>(at + 6), f.end(), 0) - f.begin() + 1;
      if (id == 0x4000 || std::find(std::begin(containers), std::end(containers), id) != std::end(containers))
        walk(first, at + len);
      at += len;
    }
  };
  walk(0, f.size());
  return starts;
}

TEST_F(Reader, DamagedFilesEndWithAMessage) {
  s3d::Scene s = test::scene_of({test::square("a", 10, 0, name_of_sum(380)), test::square("b", 10, 0)});
  s.nodes[0].rotations = {{0, 1, {0, 0, 1}}, {10, 1, {0, 0, 1}}};
  s.nodes[0].morphs = {{0, "b"}};
  const std::vector<uint8_t> good = s3d::write(s);
  int checked = 0;
  auto check = [&](const std::vector<uint8_t>& bad, const std::string& what) {
    const int status = load_bytes(bad);
    EXPECT_TRUE(status == -1 || status == 0 || status == 1) << what;
    ++checked;
  };
  const std::vector<size_t> starts = chunk_starts(good);
  ASSERT_GT(starts.size(), 20u);
  // For every chunk: the file cut at its header, cut three bytes into it, and with its length set
  // to 0, to 5 (less than a header), or to huge values.
  for (size_t at : starts) {
    check(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(at)), "cut at " + std::to_string(at));
    check(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(at + 3)), "cut in header");
    for (uint32_t len : {0u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      auto bad = good;
      std::memcpy(bad.data() + at + 2, &len, 4);
      check(bad, "length " + std::to_string(len) + " at " + std::to_string(at));
    }
  }
  EXPECT_GT(checked, 100);
}

TEST_F(Reader, RefusedContents) {
  struct Case {
    std::function<void(s3d::Scene&)> damage;
    const char* reason;
  };
  // A face naming vertex 4 of the square, and one hundred more position keys at frames 0 to 99 of
  // a 200-frame scene.
  const Case cases[] = {
      {[](s3d::Scene& s) { s.meshes[0].faces[1][2] = 4; }, "face hors limites"},
      {[](s3d::Scene& s) {
         for (uint32_t f = 0; f < 100; ++f) s.nodes[0].positions.push_back({f, {0, 0, 0}});
       },
       "trop de cl\202s"},
  };
  for (const Case& c : cases) {
    s3d::Scene s = test::scene_of({test::square("a", 10, 0)}, 200);
    c.damage(s);
    test::Harness fresh;
    EXPECT_EQ(load(s), 0);
    EXPECT_NE(h.output().find(c.reason), std::string::npos) << h.output();
    h.platform.text().clear_transcript();
  }
}

// The reader only reports: the kind, the file and the rule it broke.
TEST_F(Reader, ReportsWithoutSpeaking) {
  s3d::Scene s = test::scene_of({test::square("a", 10, 0)});
  s.meshes[0].faces[1][2] = 4;
  // read_scene_3ds returns what went wrong and prints nothing, as the empty output shows.
  const Failure f = read_scene_3ds(s3d::write(s), "s.3ds", h->scene);
  EXPECT_EQ(f.kind, FailureKind::Bad3ds);
  EXPECT_EQ(f.name, "s.3ds");
  EXPECT_EQ(f.reason, "face hors limites");
  EXPECT_EQ(read_scene_3ds({0x4D, 0x4E, 6, 0, 0, 0}, "n.3ds", h->scene).kind, FailureKind::Not3ds);
  EXPECT_EQ(h.output(), "");
}

TEST_F(Reader, HugeCountsAndEndlessNamesAreRefused) {
  auto bytes = s3d::write(test::scene_of({test::square("a", 10, 0)}));
  for (size_t at : chunk_starts(bytes)) {
    if ((bytes[at] | bytes[at + 1] << 8) != 0x4110) continue;
    // The count is the 16-bit word right after the vertex chunk's 6-byte header; 0x80 in its high
    // byte makes it at least 32768.
    bytes[at + 7] = 0x80;  // 32768 vertices or more
  }
  EXPECT_EQ(load_bytes(bytes), 0);
  EXPECT_NE(h.output().find("trop de sommets"), std::string::npos);
  // main, editor, named object whose name never ends inside its chunk
  const std::vector<uint8_t> endless = {0x4D, 0x4D, 21, 0, 0, 0, 0x3D, 0x3D, 15, 0, 0, 0,
                                        0x00, 0x40, 9,  0, 0, 0, 'a',  'b',  'c'};
  // The main chunk is 21 bytes, the editor 15 and the named object 9: its 6-byte header plus abc
  // with no closing zero.
  EXPECT_EQ(load_bytes(endless), 0);
  EXPECT_NE(h.output().find("nom sans fin"), std::string::npos);
}

}  // namespace
}  // namespace tk
