// thekrova-record: plays the show (or, after "--", one engine scene) on the
// headless backend's virtual clock, exactly as thekrova or falgor would but
// without a window, and records what it shows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/context.h"
#include "main/run.h"
#include "platform/headless.h"
#include "png/png_io.h"
#include "sequencer/demo.h"
#include "sequencer/scene_player.h"
#include "hash_line.h"
#include "sheet.h"

using namespace tk;

namespace {

// The text printed by --help, and after the message for an unknown option.
const char* const USAGE =
    "usage: thekrova-record [options] [-- ENGINE ARGUMENTS...]\n"
    "Plays the show from the current folder's data (or, after --, one engine scene\n"
    "as falgor would) on a virtual clock, and records it.\n"
    "  --fps N          virtual frames per second (default 70)\n"
    "  --png DIR        the 320x200 picture of each chosen frame, numbered in order\n"
    "  --every N        every Nth shown frame for --png (default 1)\n"
    "  --sheet FILE     a contact sheet: one labelled picture per step, from its middle\n"
    "  --hashes FILE    one line per shown frame: number, virtual time, step, hash\n"
    "  --keys T,...     key presses at these virtual times (hundredths of a second)\n"
    "  --rate HZ        the music's mixing rate (default 22050)\n"
    "  --help           this text\n";

// The parsed command line; an empty path means that output is not wanted.
struct Options {
  int fps = 70;
  std::string png_dir;
  int every = 1;
  std::string sheet;
  std::string hashes;
  std::vector<uint32_t> keys;
  int rate = 22050;
  std::vector<std::string> engine;  // after --
  bool engine_mode = false;
};

// Accepts only a whole decimal string within [low, high], so "12x", "" and 5000 for the range
// 1..1000 all fail; out is set even when false is returned.
bool number(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0' && end != text && out >= low && out <= high;
}

// Returns -1 to continue with the parsed options, 0 after --help, and 2 on a bad argument; main
// returns any status of 0 or more directly.
int parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long v = 0;
    // Takes the next argument as the option's value and moves i past it, or gives null when the
    // option is last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (a == "--") {
      o.engine_mode = true;
      // Everything after -- belongs to the engine, so parsing stops here even when those words
      // look like options.
      o.engine.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--fps" || a == "--every" || a == "--rate") {
      const char* t = value();
      // The accepted ranges are 4000..96000 for --rate, 1..1000 for --fps and 1..1000000 for
      // --every.
      const long high = a == "--rate" ? 96000 : a == "--fps" ? 1000 : 1000000;
      const long low = a == "--rate" ? 4000 : 1;
      if (!t || !number(t, low, high, v)) {
        std::fprintf(stderr, "thekrova-record: %s needs a number from %ld to %ld\n", a.c_str(), low, high);
        return 2;
      }
      (a == "--fps" ? o.fps : a == "--every" ? o.every : o.rate) = static_cast<int>(v);
    } else if (a == "--png" || a == "--sheet" || a == "--hashes") {
      const char* t = value();
      if (!t) {
        std::fprintf(stderr, "thekrova-record: %s needs a path\n", a.c_str());
        return 2;
      }
      (a == "--png" ? o.png_dir : a == "--sheet" ? o.sheet : o.hashes) = t;
    } else if (a == "--keys") {
      const char* t = value();
      // A missing value leaves an empty stream, so the loop does nothing and the check after it
      // returns 2.
      std::stringstream list(t ? t : "");
      std::string item;
      // Each comma-separated item must be a number from 0 to 2000000000; "500,1200" gives key
      // presses at 500 and 1200.
      while (t && std::getline(list, item, ',')) {
        if (!number(item.c_str(), 0, 2000000000, v)) {
          std::fprintf(stderr, "thekrova-record: --keys takes times in hundredths, such as 500,1200\n");
          return 2;
        }
        o.keys.push_back(static_cast<uint32_t>(v));
      }
      if (!t) return 2;
    } else {
      std::fprintf(stderr, "thekrova-record: unknown option %s\n%s", a.c_str(), USAGE);
      return 2;
    }
  }
  return -1;
}

// A progress line on standard error when it is a terminal.
class Progress {
 public:
  // Draws only when standard error is a terminal, so redirected output gets no carriage-return
  // lines.
  explicit Progress(bool engine_mode) : on_(isatty(STDERR_FILENO) != 0), engine_(engine_mode) {}
  void update(int step, uint32_t hundredths, uint64_t frames) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most every 200 ms of real time, however fast the virtual clock runs.
    if (now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    // A 30-cell bar filled in proportion to the step, and left empty for an engine scene; step 10
    // of 20 fills 15 cells.
    const int done = engine_ ? 0 : step * 30 / SHOW_STEP_COUNT;
    // The time is shown as minutes:seconds from hundredths, so 12345 hundredths reads 2:03.
    std::fprintf(stderr, "\r  [%.*s%*s] step %2d/%d  %3u:%02u virtual  %7llu frames", done,
                 "##############################", 30 - done, "", step, engine_ ? 1 : SHOW_STEP_COUNT,
                 hundredths / 6000, hundredths / 100 % 60, static_cast<unsigned long long>(frames));
  }
  void finish() {
    // Returns to the start of the line and clears it, so later output starts on a clean line.
    if (on_) std::fputs("\r\x1b[K", stderr);
  }

 private:
  bool on_;
  bool engine_;
  std::chrono::steady_clock::time_point last_{};
};

// What a step shows, for the sheet's labels.
std::string step_label(int step) {
  // Step 0 or below gets a generic label, because SHOW_STEPS is indexed from step 1.
  if (step <= 0) return "scene";
  const ShowStep& s = SHOW_STEPS[step - 1];
  // Scene steps are named after their first slot, and other steps after their first picture.
  const char* name = s.kind == StepKind::Scene ? s.slots[0] : s.pictures[0];
  return std::to_string(step) + "  " + name;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const int status = parse(argc, argv, o); status >= 0) return status;
  // Without an error_code argument, create_directories throws when it fails.
  if (!o.png_dir.empty()) std::filesystem::create_directories(o.png_dir);

  HeadlessPlatform::Settings settings;
  settings.fps = o.fps;
  settings.echo = true;
  settings.terminal = isatty(STDOUT_FILENO) != 0;
  HeadlessPlatform platform(settings);
  // Key presses are scheduled on the virtual clock before the program starts.
  for (uint32_t t : o.keys) platform.press_key_at(t);
  auto ctx = std::make_unique<Context>(platform);
  ctx->music.output.rate = o.rate;

  // Opened before the run, so an unwritable path exits with status 2 before anything plays.
  std::FILE* hashes = o.hashes.empty() ? nullptr : std::fopen(o.hashes.c_str(), "w");
  if (!o.hashes.empty() && !hashes) {
    std::fprintf(stderr, "thekrova-record: cannot write %s\n", o.hashes.c_str());
    return 2;
  }
  // One sheet cell per show step, or a single cell for an engine scene.
  record::Sheet sheet(o.engine_mode ? 1 : SHOW_STEP_COUNT);
  Progress progress(o.engine_mode);
  uint64_t frame = 0;
  // In engine mode every frame counts as step 1, so the sheet and the hash log always have a step.
  auto step_now = [&] { return o.engine_mode ? 1 : ctx->seq.step; };
  platform.on_frame = [&](const uint8_t* screen, const uint8_t* palette) {
    const int step = step_now();
    if (hashes) std::fputs(record::hash_line(frame, platform.clock(), step, screen, palette).c_str(), hashes);
    // With --every N only frames 0, N, 2N and so on are written, and they are numbered
    // consecutively: with N = 3, frame 6 becomes frame000002.png.
    if (!o.png_dir.empty() && frame % static_cast<uint64_t>(o.every) == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame%06llu.png", static_cast<unsigned long long>(frame / o.every));
      png::write_indexed(o.png_dir + name, screen, 320, 200, palette);
    }
    if (!o.sheet.empty() && step > 0) sheet.offer(step, screen, palette);
    // Incremented after use, so the first shown frame is number 0.
    ++frame;
    progress.update(step, platform.clock(), frame);
  };
  // A palette change between frames also changes what is seen, so it is offered to the sheet too,
  // but only in graphics mode.
  platform.on_palette = [&](const uint8_t* palette) {
    const int step = step_now();
    if (!o.sheet.empty() && step > 0 && platform.graphics_mode()) sheet.offer(step, platform.screen(), palette);
  };

  const int status = run_program(*ctx, [&] {
    if (o.engine_mode) {
      // The scene gets an argv as falgor would: the program name first, then the engine words,
      // ended by a null pointer that argc does not count.
      std::vector<const char*> args = {"falgor"};
      for (const std::string& a : o.engine) args.push_back(a.c_str());
      args.push_back(nullptr);
      run_scene(*ctx, static_cast<int>(args.size()) - 1, args.data());
    } else {
      demo_main(*ctx);
    }
  });
  // Clears the progress line before anything else goes to standard error.
  progress.finish();
  if (hashes) std::fclose(hashes);
  if (!o.sheet.empty()) {
    std::vector<std::string> labels;
    for (int s = 1; s <= (o.engine_mode ? 1 : SHOW_STEP_COUNT); ++s)
      labels.push_back(o.engine_mode ? (o.engine.empty() ? "scene" : o.engine[0]) : step_label(s));
    // A sheet that cannot be written is reported but does not change the exit status.
    if (!sheet.write(o.sheet, labels)) std::fprintf(stderr, "thekrova-record: cannot write %s\n", o.sheet.c_str());
  }
  return status;
}
