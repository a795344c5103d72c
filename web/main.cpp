// The show in a web page.  The page loads the archive and the module into
// the program's file system, then either plays the show in real time from
// its start button, or, as index.html?record, plays it on the virtual clock
// exactly as `thekrova-record --hashes` does and puts the same lines into
// the page.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/pcx.h"
#include "display/vga.h"
#include "engine/loading.h"
#include "sequencer/context.h"
#include "main/run.h"
#include "platform/headless.h"
#include "platform/web_platform.h"
#include "record/hash_line.h"
#include "sequencer/demo.h"

EM_JS(int, page_record_mode, (), { return Module.page.recordMode ? 1 : 0; });
EM_JS(void, page_ready, (int has_title), { Module.page.ready(has_title); });
EM_ASYNC_JS(void, page_wait_start, (), { await Module.page.started; });
EM_JS(void, page_step, (int step), { Module.page.step(step); });
EM_JS(void, page_ended, (int status), { Module.page.ended(status); });
EM_JS(void, page_record_progress, (double frames, int step), { Module.page.recordProgress(frames, step); });
EM_JS(void, page_record_done, (const char* lines, int status),
      { Module.page.recordDone(UTF8ToString(lines), status); });

namespace {

using namespace tk;

// The recorder's defaults: 70 virtual frames a second, music mixed at
// 22050 Hz (the mixing rate decides where the music's ticks fall, and so
// when the steps that wait for the music start).
constexpr int RECORD_FPS = 70;
constexpr int RECORD_RATE = 22050;
// Hand the page back its turn now and then so that it can show progress.
constexpr uint64_t RECORD_FRAMES_PER_TURN = 700;

int record_show() {
  HeadlessPlatform::Settings settings;
  settings.fps = RECORD_FPS;
  settings.echo = true;
  HeadlessPlatform platform(settings);
  auto ctx = std::make_unique<Context>(platform);
  ctx->music.output.rate = RECORD_RATE;
  std::string lines;
  uint64_t frame = 0;
  platform.on_frame = [&](const uint8_t* screen, const uint8_t* palette) {
    lines += record::hash_line(frame, platform.clock(), ctx->seq.step, screen, palette);
    if (++frame % RECORD_FRAMES_PER_TURN == 0) {
      page_record_progress(static_cast<double>(frame), ctx->seq.step);
      emscripten_sleep(0);
    }
  };
  const int status = run_program(*ctx, [&] { demo_main(*ctx); });
  page_record_done(lines.c_str(), status);
  return status;
}

// The title picture behind the start button, read as the show reads it.
bool paint_title() {
  const char* name = nullptr;
  for (const ShowStep& step : SHOW_STEPS)
    if (step.kind == StepKind::Title && !name) name = step.pictures[0];
  if (!name) return false;
  HeadlessPlatform quiet;
  Context ctx(quiet);
  std::vector<uint8_t> pixels(FRAME_BYTES), palette(768);
  ctx.current_palette = palette.data();
  bool painted = false;
  run_program(ctx, [&] {
    load_picture(ctx, ARCHIVE_NAME, name, pixels.data(), pixels.size());
    WebPlatform::paint(pixels.data(), palette.data());
    painted = true;
  });
  return painted;
}

int play_show() {
  page_ready(paint_title() ? 1 : 0);
  // Browsers let sound start only from a user's gesture: the show waits
  // for the start button, and its clock starts then.
  page_wait_start();
  WebPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  ctx->seq.on_step = [](int step) { page_step(step); };
  const int status = run_program(*ctx, [&] { demo_main(*ctx); });
  platform.show_text();
  page_ended(status);
  return status;
}

}  // namespace

int main() { return page_record_mode() ? record_show() : play_show(); }
