// Frames of the generated show as its scene player draws them.  Each scene
// of the show's table is set up from the built show's archive through the
// engine, as the show sets it up, and one benchmark run draws every frame
// of one pass of the scene at 70 frames a second, at the frames' times:
// the same draw lists, backgrounds and passes the show draws, in order.
// The figure is the mean cost of a frame of the scene, in frame copies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program_exit.h"
#include "engine/engine.h"
#include "engine/frame.h"
#include "engine/scene_mode_setup.h"
#include "engine/setup.h"
#include "frame_copy.h"
#include "platform/headless.h"
#include "display/scene_modes.h"
#include "sequencer/demo.h"

namespace tk {
namespace {

constexpr int FPS = 70;
const std::string ARCHIVE = std::string(SHOW_DIR) + "/THEKROVA.ZOL";

// The step's argument list as the show passes it, with the archive.
std::vector<const char*> arguments(const ShowStep& step) {
  std::vector<const char*> argv = {""};
  for (const char* slot : step.slots) argv.push_back(slot ? slot : "");
  argv.push_back("/lib");
  argv.push_back(ARCHIVE.c_str());
  return argv;
}

struct Scene {
  HeadlessPlatform platform;
  Engine engine{platform};
  explicit Scene(const ShowStep& step) {
    const std::vector<const char*> argv = arguments(step);
    setup_scene(engine, ArgList{static_cast<int>(argv.size()) - 1, argv.data()});
    if (engine.scene.has_smoke_object) smoke_setup(engine);
  }
  ~Scene() { release_scene(engine); }
  int frames() const {
    int n = 0;
    while (n * 100 / FPS < engine.scene.scene_end_time) ++n;
    return n;
  }
};

void BM_ShowScene(benchmark::State& state, int step_index) {
  Scene scene(SHOW_STEPS[step_index]);
  Engine& e = scene.engine;
  WavePhases waves;
  int frame = 0;
  bench::CopyRatio ratio;
  for (auto _ : state) {
    e.scene.scene_time = static_cast<int16_t>(frame * 100 / FPS);
    draw_scene_frame(e, waves);
    benchmark::DoNotOptimize(e.mem.draw_target[32000]);
    scene.platform.advance(1000000 / FPS);
    if (e.scene.has_smoke_object) smoke_step(e.special, e.scene.objects[e.scene.smoke_object]);
    ++frame;
  }
  ratio.report(state);
  state.counters["frames"] = frame;
}

// The scene's name from its 3DS file, with the step number.
std::string scene_name(int step_index) {
  std::string file = SHOW_STEPS[step_index].slots[0];
  return "BM_ShowScene/step" + std::to_string(step_index + 1) + "_" + file.substr(0, file.find('.'));
}

}  // namespace
}  // namespace tk

int main(int argc, char** argv) {
  using namespace tk;
  benchmark::Initialize(&argc, argv);
  if (!std::filesystem::exists(ARCHIVE)) {
    std::fprintf(stderr, "%s is missing: build the show_data target first\n", ARCHIVE.c_str());
    return 1;
  }
  for (int i = 0; i < SHOW_STEP_COUNT; ++i) {
    if (SHOW_STEPS[i].kind != StepKind::Scene) continue;
    int frames = 0;
    try {
      frames = Scene(SHOW_STEPS[i]).frames();
    } catch (const ProgramExit& e) {
      std::fprintf(stderr, "step %d could not be set up (status %d)\n", i + 1, e.status);
      return 1;
    }
    // Exactly one pass of the scene per run.
    benchmark::RegisterBenchmark(scene_name(i).c_str(), BM_ShowScene, i)
        ->Iterations(frames)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
