// Scene set-up and clean-up, and the scene information file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "display/color_tables.h"
#include "engine/setup.h"
#include "play_scene.h"
#include "support.h"

namespace tk {
namespace {

// Builds argv as the scene player does, with an empty program name, the scene, map.pcx and the
// option words. It passes setup_scene a count that excludes the trailing null and returns the
// status the call ends with.
int setup(Context& ctx, std::vector<const char*> words, const char* scene = "s.3ds") {
  std::vector<const char*> argv = {"", scene, "map.pcx"};
  argv.insert(argv.end(), words.begin(), words.end());
  argv.push_back(nullptr);
  return test::status_of([&] { setup_scene(ctx, ArgList{static_cast<int>(argv.size()) - 1, argv.data()}); });
}

// Two meshes of 8 vertices and 10 faces each, the second with `material`.
void write_two_meshes(const std::string& material = "") {
  std::vector<s3d::Mesh> meshes;
  for (int m = 0; m < 2; ++m) {
    s3d::Mesh mesh;
    mesh.name = "m" + std::to_string(m);
    for (int i = 0; i < 8; ++i)
      mesh.vertices.push_back({static_cast<float>(i * 10 % 30), static_cast<float>(i * 7 % 13), static_cast<float>(i * 3)});
    for (int f = 0; f < 10; ++f)
      mesh.faces.push_back({static_cast<uint16_t>(f % 8), static_cast<uint16_t>((f + 1) % 8), static_cast<uint16_t>((f + 3) % 8)});
    mesh.material = m == 1 ? material : "";
    meshes.push_back(mesh);
  }
  test::write_bytes("s.3ds", s3d::write(test::scene_of(meshes)));
  // The map is a 256×256 picture of a single colour index, 3, over a grey palette.
  test::write_bytes("map.pcx", test::flat_pcx(256, 256, 3, test::grey_palette()));
}

// Each test runs in its own temporary directory with a fresh harness.
struct Setup : ::testing::Test {
  test::TempDir dir;
  test::Harness h;
};

TEST_F(Setup, TooFewArgumentsShowTheBannerAndTheUsage) {
  // Only two words, one short of the scene and map needed, so setup stops with status 1 before
  // loading anything.
  const char* argv[] = {"falgor", "absent.3ds", nullptr};
  EXPECT_EQ(test::status_of([&] { setup_scene(*h, ArgList{2, argv}); }), 1);
  const std::string& out = h.output();
  EXPECT_EQ(out.rfind(ENGINE_BANNER, 0), 0u);
  const std::string usage = "\nUSAGE: FALGOR <fichier.3DS> <fichier.PCX> [options]\n";
  EXPECT_EQ(out.substr(std::string(ENGINE_BANNER).size(), usage.size()), usage);
  // The text cell at row 0, column 79 carries attribute 0x2F after the banner.
  EXPECT_EQ(h.platform.text().attribute(0, 79), 0x2F);
  EXPECT_EQ(h->scene.object_count, 0);
}

TEST_F(Setup, ProgressLinesInOrder) {
  // Without /demomode every progress line shows, in this order, and the setup ends in graphics
  // mode after exactly one palette upload.
  write_two_meshes(test::material_of_sum(853));
  ASSERT_EQ(setup(*h, {}), -1);
  EXPECT_EQ(h.output(), std::string(ENGINE_BANNER) +
                            "\n \376 Chargement fichier 3DS : s.3ds"
                            "\n \376 Chargement mappings    : map.pcx"
                            "\n \376 Calculs normales & coordonees mappings"
                            "\n \376 Precalcule la table de blur (long...)"
                            "\n \376 Precalcule la table de transparence (long...)");
  EXPECT_TRUE(h.platform.graphics_mode());
  EXPECT_EQ(h.platform.palette_uploads(), 1u);
}

TEST_F(Setup, DemoModePrintsOnlyTheLinesThatAlwaysShow) {
  test::write_play_scene();
  // In demo mode only the magnifier and information-file lines are printed, and graphics mode is
  // never entered.
  ASSERT_EQ(setup(*h, {"/demomode", "/loupe", "x.pcx", "y.pcx", "/creeinfo", "s.inf"}), -1);
  EXPECT_EQ(h.output(), "\n \376 Chargement de la loupe\n \376 Cree le fichier d'informations");
  EXPECT_FALSE(h.platform.graphics_mode());
}

TEST_F(Setup, MissingMagnifierMapIsFileNotFound) {
  test::write_play_scene();
  EXPECT_EQ(setup(*h, {"/demomode", "/loupe", "none.pcx", "y.pcx"}), 0);
  EXPECT_EQ(h.output(), "\n \376 Chargement de la loupe\nErreur : Fichier introuvable :(");
}

TEST_F(Setup, InformationFileSizes) {
  write_two_meshes();
  ASSERT_EQ(setup(*h, {"/demomode", "/creeinfo", "a.inf"}), -1);
  // The information file holds 432 bytes of its own. With the material and /b2 it also holds
  // 131072 = 2 × 65536 bytes: the transparency table first, then the blur table.
  EXPECT_EQ(test::read_bytes("a.inf").size(), 432u);
  write_two_meshes(test::material_of_sum(853));
  ASSERT_EQ(setup(*h, {"/demomode", "/creeinfo", "b.inf", "/b2"}), -1);
  const auto b = test::read_bytes("b.inf");
  ASSERT_EQ(b.size(), 432u + 131072u);
  EXPECT_TRUE(std::equal(b.begin() + 432, b.begin() + 432 + 65536, h->mem.transparency_table.get()));
  EXPECT_TRUE(std::equal(b.begin() + 432 + 65536, b.end(), h->mem.blur_table));
}

TEST_F(Setup, ReadingAndWritingTheFileReproducesIt) {
  write_two_meshes(test::material_of_sum(853));
  ASSERT_EQ(setup(*h, {"/demomode", "/creeinfo", "first.inf", "/b2"}), -1);
  h.platform.text().clear_transcript();
  // Both options name one file: it is read, then written again.
  test::write_bytes("same.inf", test::read_bytes("first.inf"));
  // The same name is given to /info and /creeinfo, so the file written must equal the one read.
  // Since both tables come from the file, neither "long..." line appears.
  ASSERT_EQ(setup(*h, {"/b2", "/info", "same.inf", "/creeinfo", "same.inf"}), -1);
  EXPECT_EQ(test::read_bytes("first.inf"), test::read_bytes("same.inf"));
  // Read from the file: neither table is announced.
  EXPECT_EQ(h.output().find("long..."), std::string::npos);
}

TEST_F(Setup, BlurTableFromTheFileOrBuilt) {
  write_two_meshes();
  std::vector<uint8_t> file(432 + 65536);
  // After a 432-byte header of zeros, the file holds 65536 bytes of (i*13) mod 256, which must
  // become the blur table unchanged.
  for (size_t i = 432; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13);
  test::write_bytes("c.inf", file);
  ASSERT_EQ(setup(*h, {"/demomode", "/b2", "/info", "c.inf"}), -1);
  EXPECT_TRUE(std::equal(file.begin() + 432, file.end(), h->mem.blur_table));
  ASSERT_EQ(setup(*h, {"/demomode", "/b2"}), -1);
  // Built instead of read, the table maps colour 5 blended with itself back to 5.
  EXPECT_EQ(h->mem.blur_table[5 * 256 + 5], 5);
}

TEST_F(Setup, ShortInformationFileIsRefused) {
  write_two_meshes();
  // 431 bytes is one short of the 432-byte header, which is refused with status 1.
  test::write_bytes("short.inf", std::vector<uint8_t>(431, 0));
  EXPECT_EQ(setup(*h, {"/demomode", "/info", "short.inf"}), 1);
  EXPECT_EQ(h.output(), "\nErreur : fichier d'informations short.inf trop court\n");
}

TEST_F(Setup, UnwritableInformationFile) {
  write_two_meshes();
  // A path inside a folder that does not exist cannot be created, so setup ends with status 0 and
  // the file-not-found message.
  EXPECT_EQ(setup(*h, {"/demomode", "/creeinfo", "no/such/folder.inf"}), 0);
  EXPECT_EQ(h.output(), "\n \376 Cree le fichier d'informations\nErreur : Fichier introuvable :(");
}

TEST_F(Setup, CreditsPicturesLiveAcrossThreeScenes) {
  test::write_play_scene();
  // The credits pictures are made by the first setup, and the next two setups reuse the same
  // memory, keeping the same pointer. credits_count reaches 3, and the third release frees the
  // pictures along with the frame and the meshes.
  ASSERT_EQ(setup(*h, {"/demomode", "/credits"}), -1);
  const uint8_t* first = h->special.anim_frames[0].get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], 1);
  release_scene(*h);
  ASSERT_EQ(setup(*h, {"/credits"}), -1);
  EXPECT_EQ(h->special.anim_frames[0].get(), first);
  release_scene(*h);
  ASSERT_EQ(setup(*h, {"/credits"}), -1);
  EXPECT_EQ(h->options.credits_count, 3);
  release_scene(*h);
  EXPECT_FALSE(h->special.anim_frames[0]);
  EXPECT_FALSE(h->mem.scene_frame);
  EXPECT_FALSE(h->scene.objects[0].vertices);
}

TEST_F(Setup, MissingSceneFile) {
  test::write_bytes("map.pcx", test::flat_pcx(256, 256, 3, test::grey_palette()));
  // A missing scene ends with status 1 and a message naming the file, without the banner.
  EXPECT_EQ(setup(*h, {"/demomode"}, "none.3ds"), 1);
  EXPECT_EQ(h.output(), "none.3ds : fichier introuvable");
}

// A directory or a FIFO where a file is named reads as a file that cannot
// be read: the same message and status as when nothing is there.
TEST(SetupFiles, ANameThatIsNotARegularFileIsAMissingFile) {
  struct Case {
    const char* name;  // the file made into a directory or a FIFO
    std::vector<const char*> words;
    const char* scene;
  };
  // Each case turns one file into a directory or a FIFO: the scene, the map, an /f3 map, an /info
  // file, a /lib file or a magnifier map.
  const Case cases[] = {
      {"d.3ds", {"/demomode"}, "d.3ds"},
      {"map.pcx", {"/demomode"}, "s.3ds"},
      {"mx.pcx", {"/demomode", "/f3", "mx.pcx", "my.pcx"}, "s.3ds"},
      {"i.inf", {"/demomode", "/info", "i.inf"}, "s.3ds"},
      {"a.zol", {"/demomode", "/lib", "a.zol"}, "s.3ds"},
      {"lx.pcx", {"/demomode", "/loupe", "lx.pcx", "ly.pcx"}, "s.3ds"},
  };
  for (const Case& c : cases) {
    for (const char* kind : {"directory", "fifo"}) {
      SCOPED_TRACE(std::string(c.name) + " as a " + kind);
      test::TempDir dir;
      write_two_meshes();
      test::write_bytes("my.pcx", test::flat_pcx(320, 200, 1, test::grey_palette()));
      test::write_bytes("ly.pcx", test::flat_pcx(320, 200, 1, test::grey_palette()));
      ::unlink(c.name);
      test::Harness missing;
      const int missing_status = setup(*missing, c.words, c.scene);
      if (std::string(kind) == "directory")
        ASSERT_EQ(::mkdir(c.name, 0755), 0);
      else
        ASSERT_EQ(::mkfifo(c.name, 0644), 0);
      test::Harness odd;
      // The run with the directory or FIFO must match the baseline run in both status and output.
      EXPECT_EQ(setup(*odd, c.words, c.scene), missing_status);
      EXPECT_EQ(odd.output(), missing.output());
    }
  }
}

}  // namespace
}  // namespace tk
