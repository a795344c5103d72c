/*
 * Plays the show or one engine scene on a HeadlessPlatform and feeds each requested output:
 * numbered PNGs, the hash log and the contact sheet directly from the display hooks, and video and
 * WAV through a Film that wraps those hooks. open() tries every path and opens the files before
 * anything plays. run() builds the platform and Context, installs the hooks, attaches the film,
 * runs the program and then finishes and closes every output whatever ended the run. Exceptions
 * thrown from inside hooks (Interrupted, OutputFailed, std::exception) unwind out of run_program
 * and become the run's status and message. measure_film plays once with every output cleared to
 * learn the length in film frames.
 */
#include "recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hash_line.h"
#include "main/run.h"
#include "sequencer/context.h"
#include "platform/headless.h"
#include "png/png_io.h"
#include "sequencer/demo.h"
#include "sequencer/scene_player.h"
#include "sheet.h"
#include "video.h"
#include "wav.h"

namespace tk::record {
namespace {

// Thrown from a frame hook once a stop is asked for.
struct Interrupted {};

// Steps are numbered from 1, so step must be at least 1 to index SHOW_STEPS.
const char* step_name(int step) {
  const ShowStep& s = SHOW_STEPS[step - 1];
  return s.kind == StepKind::Scene ? s.slots[0] : s.pictures[0];
}

// A file the run will write, tried now so that a bad path is refused before
// the run rather than after it; a file made only for the trial is removed.
bool can_write_file(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  // Remembered so that only a file created by this trial is removed again; "ab" appends, so an
  // existing file keeps its contents.
  const bool existed = std::filesystem::exists(path, ec);
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  if (!existed) std::filesystem::remove(path, ec);
  return true;
}

bool can_write_folder(const std::string& path, std::string& error) {
  std::error_code ec;
  // The error comes back in ec instead of being thrown; a folder that already exists is not an
  // error.
  std::filesystem::create_directories(path, ec);
  std::string why;
  if (ec)
    why = ec.message();
  else if (!std::filesystem::is_directory(path, ec))
    why = "it is not a folder";
  else if (access(path.c_str(), W_OK | X_OK) != 0)
    why = std::strerror(errno);
  if (why.empty()) return true;
  error = "cannot write pictures into " + path + ": " + why;
  return false;
}

}  // namespace

// For example, step 12 gives "12 " followed by the step's first slot or picture name.
std::string step_title(int step) { return std::to_string(step) + " " + step_name(step); }

struct Recorder::Impl {
  std::unique_ptr<HeadlessPlatform> platform;
  VideoWriter video;
  WavWriter wav;
  bool video_open = false;
  bool wav_open = false;
  std::FILE* hashes = nullptr;
  std::unique_ptr<Sheet> sheet;
  std::unique_ptr<Film> film;
  std::unique_ptr<Context> ctx;

  ~Impl() {
    ctx.reset();  // stops the music while the film still listens
    if (hashes) std::fclose(hashes);
  }
};

Recorder::Recorder(Options options) : o_(std::move(options)), impl_(std::make_unique<Impl>()) {}
Recorder::~Recorder() = default;

// Zero before run has made a film, or when no film was asked for.
int64_t Recorder::film_frames() const { return impl_->film ? impl_->film->frames() : 0; }

const std::vector<Chapter>& Recorder::chapters() const {
  // A shared empty list, so a reference can be returned when there is no film.
  static const std::vector<Chapter> none;
  return impl_->film ? impl_->film->chapters() : none;
}

bool Recorder::open(std::string& error) {
  Impl& m = *impl_;
  if (!o_.png_dir.empty() && !can_write_folder(o_.png_dir, error)) return false;
  // Every file path is tried before any output is opened, so one bad path stops the run with
  // nothing half-written.
  for (const std::string* path : {&o_.sheet, &o_.hashes, &o_.wav, &o_.video})
    if (!path->empty() && !can_write_file(*path, error)) return false;
  if (!o_.video.empty()) {
    VideoSettings v;
    if (!parse_video_size(o_.video_size, v, error)) return false;
    v.path = o_.video;
    v.fps = o_.frames_per_second();
    v.rate = o_.mixing_rate();
    // The video title is "Falgor: " plus the scene's first engine argument, or "Thekrova" for the
    // show.
    v.title = o_.engine_mode ? "Falgor: " + (o_.engine.empty() ? std::string("scene") : o_.engine[0]) : "Thekrova";
    if (!m.video.open(v, error)) return false;
    m.video_open = true;
  }
  if (!o_.wav.empty()) {
    if (!m.wav.open(o_.wav, o_.mixing_rate(), 2, error)) return false;
    m.wav_open = true;
  }
  if (!o_.hashes.empty()) {
    // "w" truncates here, where the trial in can_write_file only appended.
    m.hashes = std::fopen(o_.hashes.c_str(), "w");
    if (!m.hashes) {
      error = "cannot write " + o_.hashes + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!o_.sheet.empty()) m.sheet = std::make_unique<Sheet>(o_.engine_mode ? 1 : SHOW_STEP_COUNT);
  return true;
}

int Recorder::run(std::string& error) {
  Impl& m = *impl_;
  HeadlessPlatform::Settings settings;
  settings.fps = o_.frames_per_second();
  settings.echo = echo;
  settings.terminal = echo && isatty(STDOUT_FILENO) != 0;
  // With a film, the platform paces its frames on the film's grid, so sound comes out the same
  // with or without pictures.
  settings.frame_grid = o_.film();
  m.platform = std::make_unique<HeadlessPlatform>(settings);
  HeadlessPlatform& platform = *m.platform;
  for (uint32_t t : o_.keys) platform.press_key_at(t);
  m.ctx = std::make_unique<Context>(platform);
  Context& ctx = *m.ctx;
  ctx.music.output.rate = o_.mixing_rate();
  ctx.seq.start_step = o_.start_step;

  uint64_t frame = 0;
  auto step_now = [&] { return o_.engine_mode ? 1 : ctx.seq.step; };
  // Shared by both hooks: it tells the listener, then throws Interrupted out of the hook so
  // run_program unwinds at the next display change.
  auto report = [&](int step) {
    if (on_progress) on_progress({step, platform.clock(), frame, m.film ? m.film->frames() : 0});
    if (stop && *stop) throw Interrupted{};
  };
  platform.on_frame = [&](const uint8_t* screen, const uint8_t* palette) {
    const int step = step_now();
    if (m.hashes)
      std::fputs(hash_line(frame, platform.clock(), step, screen, palette).c_str(), m.hashes);
    // PNG names use the shown frame number itself, so with --every 3 the files are frame000000,
    // frame000003 and so on.
    if (!o_.png_dir.empty() && frame % static_cast<uint64_t>(o_.every) == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame%06llu.png", static_cast<unsigned long long>(frame));
      // Throwing ends the run; the catch below turns it into the run's error message.
      if (!png::write_indexed(o_.png_dir + name, screen, 320, 200, palette))
        throw OutputFailed{"cannot write " + o_.png_dir + name};
    }
    if (m.sheet && step > 0) m.sheet->offer(step, screen, palette);
    ++frame;
    report(step);
  };
  platform.on_palette = [&](const uint8_t* palette) {
    const int step = step_now();
    if (m.sheet && step > 0 && platform.graphics_mode()) m.sheet->offer(step, platform.screen(), palette);
    report(step);
  };

  // The film is set up after the hooks above because attach wraps them and keeps calling them
  // first.
  if (o_.film()) {
    m.film = std::make_unique<Film>(o_.frames_per_second(), o_.mixing_rate(), ctx.music.output.channels);
    if (m.video_open) m.film->add_sink(&m.video);
    if (m.wav_open) m.film->add_sink(&m.wav);
    if (extra_sink) m.film->add_sink(extra_sink);
    m.film->attach(platform);
    // An engine scene is one chapter from now on; the show opens a chapter each time the sequencer
    // starts a step.
    if (o_.engine_mode)
      m.film->chapter(o_.engine.empty() ? "scene" : o_.engine[0]);
    else
      ctx.seq.on_step = [&](int step) { m.film->chapter(step_title(step)); };
  }

  int status = 0;
  bool failed = false;
  // Only the first failure's message is kept; later failures just keep failed set.
  auto failure = [&](const std::string& message) {
    if (!failed) error = message;
    failed = true;
  };
  try {
    status = run_program(ctx, [&] {
      if (o_.engine_mode) {
        std::vector<const char*> args = {"falgor"};
        for (const std::string& a : o_.engine) args.push_back(a.c_str());
        args.push_back(nullptr);
        run_scene(ctx, static_cast<int>(args.size()) - 1, args.data());
      } else {
        demo_main(ctx);
      }
    });
  } catch (const Interrupted&) {
    // A stop is not a failure: the status is left as it was, and the files are still closed below.
    interrupted_ = true;
  } catch (const OutputFailed& e) {
    failure(e.message);
  } catch (const std::exception& e) {
    failure(e.what());
  }
  // The virtual time at the end, which measure_film turns into a frame count.
  end_micros_ = platform.micros();

  // Whatever happened, the files are finished so that they play.
  if (m.film) {
    try {
      // After a failure the film is not brought up to the present, only let go of; finish itself
      // can throw OutputFailed from a sink.
      if (!failed) m.film->finish();
    } catch (const OutputFailed& e) {
      failure(e.message);
    }
    // After a successful finish, this only sets finished again, since finish has already put the
    // hooks back.
    m.film->detach();
  }
  // The hooks refer to this call's locals; the program is over.
  ctx.seq.on_step = nullptr;
  // These lambdas capture this call's locals by reference, so they must not outlive run.
  platform.on_frame = nullptr;
  platform.on_palette = nullptr;
  platform.on_audio = nullptr;
  std::string message;
  // A video is open only when o_.film() is true, so m.film exists here; the chapters are written
  // along with it.
  if (m.video_open && !m.video.close(m.film->chapters(), message)) failure(message);
  if (m.wav_open && !m.wav.close(message)) failure(message);
  if (m.hashes) {
    // ferror is read before fclose so that failures of earlier writes count as well as a failed
    // close.
    const bool ok = !std::ferror(m.hashes);
    if (std::fclose(m.hashes) != 0 || !ok) failure("cannot write " + o_.hashes);
    m.hashes = nullptr;
  }
  // The sheet is written only after a run that neither failed nor was stopped.
  if (m.sheet && !failed && !interrupted_) {
    std::vector<std::string> labels;
    for (int s = 1; s <= (o_.engine_mode ? 1 : SHOW_STEP_COUNT); ++s)
      labels.push_back(o_.engine_mode ? (o_.engine.empty() ? "scene" : o_.engine[0])
                                      : std::to_string(s) + "  " + step_name(s));
    if (!m.sheet->write(o_.sheet, labels)) failure("cannot write " + o_.sheet);
  }
  // An output failure overrides the program's own exit status.
  return failed ? 1 : status;
}

int64_t measure_film(const Options& options, const volatile std::sig_atomic_t* stop) {
  Options o = options;
  o.fps = options.frames_per_second();
  o.rate = options.mixing_rate();
  o.png_dir.clear();
  o.sheet.clear();
  o.hashes.clear();
  o.video.clear();
  o.wav.clear();
  // With every output cleared, pace_as_film keeps film() true, so the frame grid, fps and rate
  // match the real film's.
  o.pace_as_film = true;
  Recorder dry(o);
  dry.echo = false;
  dry.stop = stop;
  std::string error;
  // Any error is ignored; only the end time is wanted.
  dry.run(error);
  if (dry.interrupted()) return -1;
  // For example, an end at 2500000 microseconds at 60 fps gives (150000000 + 999999) / 1000000 =
  // 150 frames.
  return Film::first_frame_at(dry.end_micros(), o.fps);
}

}  // namespace tk::record
