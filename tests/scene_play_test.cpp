// Every scene option played from its set-up to its end, built with the
// address, leak and undefined-behaviour checkers.
#include <gtest/gtest.h>

#include "play_scene.h"
#include "sequencer/scene_player.h"
#include "support.h"

namespace tk {
namespace {

// Each value is one parametrised case. The name becomes the test's suffix through the lambda at
// the end of the instantiation, and the words follow the scene and map arguments.
struct Options {
  const char* name;
  std::vector<const char*> words;
  uint32_t key_at = 0;  // a key press at this time, 0 for none
};

class Play : public ::testing::TestWithParam<Options> {};

TEST_P(Play, FromSetUpToTheEnd) {
  test::TempDir dir;
  test::write_play_scene();
  test::Harness h(HeadlessPlatform::Settings{35});
  // The program name, the scene and the map are the two required arguments plus argv[0]. The
  // option words are appended after them.
  std::vector<const char*> argv = {"falgor", "s.3ds", "map.pcx"};
  argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
  // argv ends with a null pointer, as main's does, and the count passed excludes it, hence size()
  // - 1.
  argv.push_back(nullptr);
  if (GetParam().key_at) h.platform.press_key_at(GetParam().key_at);
  const int status = test::status_of([&] { run_scene(*h, static_cast<int>(argv.size()) - 1, argv.data()); });
  EXPECT_EQ(status, 0) << h.output();
  // The played scene must report 14 objects in its statistics, whatever option is chosen.
  EXPECT_NE(h.output().find("NOMBRE D'OBJETS : 14"), std::string::npos) << h.output();
  EXPECT_GT(h.platform.frames_shown(), 0u);
}

// The cases cover every option alone and a few combinations. The /loop case gets a key at 900 so
// the looping run ends.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, Play,
    ::testing::Values(Options{"plain", {}}, Options{"f1", {"/f1", "bg320.pcx"}}, Options{"f2", {"/f2", "bg640.pcx"}},
                      Options{"f3", {"/f3", "x.pcx", "y.pcx"}}, Options{"f4", {"/f4", "x.pcx", "y.pcx"}},
                      Options{"passe", {"/passe", "x.pcx", "y.pcx"}}, Options{"loupe", {"/loupe", "x.pcx", "y.pcx"}},
                      Options{"scene1", {"/scene1", "logo.pcx"}}, Options{"b1", {"/b1", "4"}}, Options{"b2", {"/b2"}},
                      Options{"credits", {"/credits"}}, Options{"capture", {"/capture"}},
                      Options{"precalc", {"/precalc", "10"}},
                      Options{"precalc_b2_f2", {"/precalc", "10", "/b2", "/f2", "bg640.pcx"}},
                      Options{"loop_until_a_key", {"/loop"}, 900},
                      Options{"b2_loupe_focale", {"/b2", "/loupe", "x.pcx", "y.pcx", "/focale", "120"}},
                      Options{"creeinfo", {"/creeinfo", "s.inf"}}),
    [](const ::testing::TestParamInfo<Options>& info) { return std::string(info.param.name); });

// One harness runs four scenes in a row, each in demo mode or after a /credits run. Every run must
// end with status -1, and after the last one the first credits picture must be released.
TEST(PlayInDemoMode, SeveralScenesInARowGiveEverythingBack) {
  test::TempDir dir;
  test::write_play_scene();
  test::Harness h(HeadlessPlatform::Settings{35});
  const std::vector<std::vector<const char*>> lists = {
      {"/demomode", "/credits"}, {"/credits", "/b2"}, {"/credits", "/f2", "bg640.pcx"}, {"/passe", "x.pcx", "y.pcx"}};
  for (const auto& words : lists) {
    std::vector<const char*> argv = {"", "s.3ds", "map.pcx"};
    argv.insert(argv.end(), words.begin(), words.end());
    argv.push_back(nullptr);
    ASSERT_EQ(test::status_of([&] { run_scene(*h, static_cast<int>(argv.size()) - 1, argv.data()); }), -1);
  }
  EXPECT_FALSE(h->special.anim_frames[0]);
}

}  // namespace
}  // namespace tk
