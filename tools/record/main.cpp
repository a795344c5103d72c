// thekrova-record: plays the show (or, after "--", one engine scene) on the
// headless backend's virtual clock, exactly as thekrova or falgor would but
// without a window, and records what it shows: hashes, pictures, a
// contact sheet, or the whole show as a film with its sound.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "port/data_folder.h"
#include "recorder.h"
#include "sequencer/demo.h"
#include "video.h"

using namespace tk;

namespace {

const char* const VERSION = "thekrova-record 1.2 (thekrova)";

const char* const USAGE =
    "usage: thekrova-record [options] [-- ENGINE ARGUMENTS...]\n"
    "Plays the show from the current folder's data (or, after --, one engine scene\n"
    "as falgor would) on a virtual clock, and records it.\n"
    "  --fps N          virtual frames per second (default 70; 60 with --video or --wav)\n"
    "  --png DIR        the 320x200 picture of each chosen frame, named by its number\n"
    "  --every N        every Nth shown frame for --png (default 1)\n"
    "  --sheet FILE     a contact sheet: one labelled picture per step, from its middle\n"
    "  --hashes FILE    one line per shown frame: number, virtual time, step, hash\n"
    "  --keys T,...     key presses at these virtual times (hundredths of a second)\n"
    "  --rate HZ        the music's mixing rate (default 22050; 48000 with --video or --wav)\n"
    "  --video FILE     the show as a film with its sound; the name's ending picks the\n"
    "                   format: .mkv (FFV1 and FLAC, lossless), .mp4 (H.264 and AAC),\n"
    "                   .webm (VP9 and Opus); a chapter for every step\n"
    "  --video-size S   the film's picture: WIDTHxHEIGHT, enlarged by nearest neighbour\n"
    "                   (default 1600x1200: each pixel a 5x6 block), or native for\n"
    "                   320x200; marked to show at 4:3 either way\n"
    "  --wav FILE       the film's sound alone, as 16-bit stereo WAVE\n"
    "  --start N        the show seen from step N, the steps before played ahead\n"
    "  -h, --help       this text\n"
    "  --version        the program's version\n"
    "Every output is checked before the run starts.  Ctrl+C or SIGTERM stops a\n"
    "recording at the next frame and closes its files so that they play.\n";

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) { stop_signal = signal; }

void stop_on_signals() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  // A second one, while the files are being closed, ends the program.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool number(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && end && *end == '\0' && end != text && out >= low && out <= high;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "thekrova-record: %s\n", message.c_str());
  return 2;
}

int parse(int argc, char** argv, record::Options& o) {
  bool size_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long v = 0;
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s\n", VERSION);
      return 0;
    } else if (a == "--") {
      o.engine_mode = true;
      o.engine.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--fps" || a == "--every" || a == "--rate") {
      const char* t = value();
      const long high = a == "--rate" ? 96000 : a == "--fps" ? 1000 : 1000000;
      const long low = a == "--rate" ? 4000 : 1;
      if (!t || !number(t, low, high, v))
        return usage_error(a + " needs a number from " + std::to_string(low) + " to " + std::to_string(high));
      (a == "--fps" ? o.fps : a == "--every" ? o.every : o.rate) = static_cast<int>(v);
    } else if (a == "--png" || a == "--sheet" || a == "--hashes" || a == "--video" || a == "--wav") {
      const char* t = value();
      if (!t || !*t) return usage_error(a + " needs a path");
      (a == "--png" ? o.png_dir : a == "--sheet" ? o.sheet : a == "--hashes" ? o.hashes : a == "--video" ? o.video : o.wav) =
          t;
    } else if (a == "--start") {
      const char* t = value();
      if (!t || !number(t, 1, SHOW_STEP_COUNT, v)) return usage_error("--start takes a step from 1 to 25");
      o.start_step = static_cast<int>(v);
    } else if (a == "--video-size") {
      const char* t = value();
      record::VideoSettings check;
      std::string error;
      if (!t) return usage_error("--video-size needs native or WIDTHxHEIGHT");
      if (!record::parse_video_size(t, check, error)) return usage_error(error);
      o.video_size = t;
      size_given = true;
    } else if (a == "--keys") {
      const char* t = value();
      if (!t) return usage_error("--keys needs a list of times");
      std::stringstream list(t);
      std::string item;
      while (std::getline(list, item, ',')) {
        if (!number(item.c_str(), 0, 2000000000, v))
          return usage_error("--keys takes times in hundredths, such as 500,1200");
        o.keys.push_back(static_cast<uint32_t>(v));
      }
    } else {
      std::fprintf(stderr, "thekrova-record: unknown option %s\n%s", a.c_str(), USAGE);
      return 2;
    }
  }
  if (size_given && o.video.empty()) return usage_error("--video-size goes with --video");
  return -1;
}

std::string clock_text(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// A progress line on standard error when it is a terminal: for a film its
// share done, the encoding speed and the time left; otherwise the show's
// steps as a bar, or an engine scene's virtual time and frames.
class ProgressLine {
 public:
  ProgressLine(bool engine_mode, int64_t film_total)
      : on_(isatty(STDERR_FILENO) != 0), engine_(engine_mode), total_(film_total),
        start_(std::chrono::steady_clock::now()) {}
  bool on() const { return on_; }

  void update(const record::Progress& p) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const auto shown = static_cast<unsigned long long>(p.shown);
    const uint32_t t = p.hundredths;
    if (total_ > 0) {
      const double elapsed = std::chrono::duration<double>(now - start_).count();
      const double fps = elapsed > 0 ? static_cast<double>(p.film_frames) / elapsed : 0;
      const double share = std::min(1.0, static_cast<double>(p.film_frames) / static_cast<double>(total_));
      const int done = static_cast<int>(share * 30);
      const std::string left =
          fps > 0 ? clock_text(static_cast<double>(total_ - p.film_frames) / fps) + " left" : "";
      std::fprintf(stderr, "\r  [%.*s%*s] %3d%%  %lld/%lld frames  %5.1f fps  %s\x1b[K", done,
                   "##############################", 30 - done, "", static_cast<int>(share * 100),
                   static_cast<long long>(p.film_frames), static_cast<long long>(total_), fps, left.c_str());
    } else if (engine_) {
      std::fprintf(stderr, "\r  scene  %3u:%02u.%02u virtual  %7llu frames", t / 6000, t / 100 % 60, t % 100, shown);
    } else {
      const int done = p.step * 30 / SHOW_STEP_COUNT;
      std::fprintf(stderr, "\r  [%.*s%*s] step %2d/%d  %3u:%02u virtual  %7llu frames", done,
                   "##############################", 30 - done, "", p.step, SHOW_STEP_COUNT, t / 6000,
                   t / 100 % 60, shown);
    }
  }
  void note(const char* text) {
    if (on_) std::fprintf(stderr, "\r  %s\x1b[K", text);
  }
  void finish() {
    if (on_) std::fputs("\r\x1b[K", stderr);
  }

 private:
  bool on_;
  bool engine_;
  int64_t total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
};

int record_run(const record::Options& o) {
  record::Recorder recorder(o);
  std::string error;
  if (!recorder.open(error)) return usage_error(error);
  stop_on_signals();

  // A film's length is known only by playing it: once without output,
  // for the share done and the time left.
  int64_t total = 0;
  if (o.film() && isatty(STDERR_FILENO)) {
    ProgressLine measuring(o.engine_mode, 0);
    measuring.note("finding the length of the film...");
    total = record::measure_film(o, &stop_signal);
    measuring.finish();
  }
  ProgressLine progress(o.engine_mode, total);
  recorder.on_progress = [&](const record::Progress& p) { progress.update(p); };
  recorder.stop = &stop_signal;
  // Stopped already, the run ends at its first frame and still closes its files.
  const int status = recorder.run(error);
  progress.finish();
  if (!error.empty()) std::fprintf(stderr, "thekrova-record: %s\n", error.c_str());
  if (stop_signal) {
    const std::string kept = o.video.empty() ? o.wav : o.video;
    const double seconds = static_cast<double>(recorder.film_frames()) / o.frames_per_second();
    if (!kept.empty())
      std::fprintf(stderr, "thekrova-record: stopped; %s holds the first %lld frames (%.2f s)\n", kept.c_str(),
                   static_cast<long long>(recorder.film_frames()), seconds);
    else
      std::fprintf(stderr, "thekrova-record: stopped\n");
    return 128 + stop_signal;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    record::Options o;
    if (const int status = parse(argc, argv, o); status >= 0) return status;
    // The show may come from the installed data; the outputs stay where
    // the user asked, relative to the folder the program was started in.
    const std::string start_folder = port::enter_data_folder();
    for (std::string* path : {&o.png_dir, &o.sheet, &o.hashes, &o.video, &o.wav})
      if (!path->empty() && (*path)[0] != '/' && !start_folder.empty()) *path = start_folder + "/" + *path;
    return record_run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "thekrova-record: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "thekrova-record: an unexpected error ended the run\n");
  }
  return 1;
}
