// Every scene of the generated show played again and again with /loop on
// the headless platform, under the address and leak checkers: the memory
// in use stays what it was after the first pass, loop after loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "sequencer/demo.h"
#include "sequencer/scene_player.h"
#include "support.h"

// The checker's own count of the bytes the program holds (its runtime has
// it; GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace tk {
namespace {

constexpr int LOOPS = 20;

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, MemoryInUseDoesNotGrowFromLoopToLoop) {
  const ShowStep& step = SHOW_STEPS[GetParam()];
  test::TempDir dir;
  for (const char* name : {"THEKROVA.ZOL", "VUZUROZA.VI"})
    ASSERT_EQ(::symlink((std::string(SHOW_DIR) + "/" + name).c_str(), name), 0);
  test::Harness h(HeadlessPlatform::Settings{4});
  // The show's own list, quiet, with the restart; the library as the show has it.
  std::vector<const char*> argv = {""};
  for (const char* slot : step.slots)
    if (slot) argv.push_back(slot);
  for (const char* extra : {"/loop", "/demomode", "/lib", "THEKROVA.ZOL"}) argv.push_back(extra);
  argv.push_back(nullptr);
  std::vector<size_t> at_restart;
  at_restart.reserve(LOOPS + 2);  // the record itself must not allocate as it grows
  uint32_t start = 0;
  bool started = false;
  h.platform.on_frame = [&](const uint8_t*, const uint8_t*) {
    if (started && h->player.scene_start_clock == start) return;
    started = true;
    start = h->player.scene_start_clock;
    at_restart.push_back(__sanitizer_get_current_allocated_bytes());
    if (at_restart.size() == LOOPS + 1) h.platform.press_key_at(h.platform.clock());
  };
  ASSERT_EQ(test::status_of([&] { run_scene(*h, static_cast<int>(argv.size()) - 1, argv.data()); }), -1)
      << h.output();
  ASSERT_EQ(at_restart.size(), LOOPS + 1u) << "the scene did not loop";
  for (size_t loop = 2; loop < at_restart.size(); ++loop)
    EXPECT_EQ(at_restart[loop], at_restart[1]) << "loop " << loop;
}

std::vector<int> scene_steps() {
  std::vector<int> steps;
  for (int i = 0; i < SHOW_STEP_COUNT; ++i)
    if (SHOW_STEPS[i].kind == StepKind::Scene) steps.push_back(i);
  return steps;
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Soak, ::testing::ValuesIn(scene_steps()),
                         [](const ::testing::TestParamInfo<int>& info) { return "step" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace tk
