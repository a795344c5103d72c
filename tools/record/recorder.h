// thekrova-record's work without its command line: plays the show (or one
// engine scene) on the headless backend's virtual clock and writes what
// was asked for.  Tests drive it the way the program does.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "film.h"

namespace tk::record {

struct Options {
  int fps = 0;   // 0: 60 for a film, 70 otherwise
  int rate = 0;  // 0: 48000 for a film, 22050 otherwise
  std::string png_dir;
  int every = 1;
  std::string sheet;
  std::string hashes;
  std::vector<uint32_t> keys;
  std::string video;
  std::string video_size = "1600x1200";
  std::string wav;
  std::vector<std::string> engine;  // after --
  int start_step = 1;               // the show seen from this step
  bool engine_mode = false;
  bool pace_as_film = false;  // no film written, but played as for one

  // A film (--video or --wav) paces frames on its own grid: the same
  // options give the same sound with or without the pictures.
  bool film() const { return pace_as_film || !video.empty() || !wav.empty(); }
  int frames_per_second() const { return fps ? fps : film() ? 60 : 70; }
  int mixing_rate() const { return rate ? rate : film() ? 48000 : 22050; }
};

// Where a run has got to.
struct Progress {
  int step = 0;              // of the show; 1 for an engine scene
  uint32_t hundredths = 0;   // virtual time
  uint64_t shown = 0;        // frames the program showed
  int64_t film_frames = 0;   // frames of the film made
};

// The title of a show step: "12 sdm0.3ds".
std::string step_title(int step);

class Recorder {
 public:
  explicit Recorder(Options options);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Tries every output path and opens the files, before anything is
  // played: false with a message naming the one that fails.
  bool open(std::string& error);
  // Plays and records.  The program's exit status; 1 with a message when
  // an output failed during the run.
  int run(std::string& error);

  // Called after every change of the display.
  std::function<void(const Progress&)> on_progress;
  // Also given the film as it is made (tests).
  FilmSink* extra_sink = nullptr;
  // Nonzero once a signal asks to stop: the run ends at the next frame
  // and every file is closed so that what was written plays.
  const volatile std::sig_atomic_t* stop = nullptr;
  // The program's text to standard output, as the show prints it.
  bool echo = true;

  bool interrupted() const { return interrupted_; }
  uint64_t end_micros() const { return end_micros_; }
  int64_t film_frames() const;
  const std::vector<Chapter>& chapters() const;

 private:
  struct Impl;
  Options o_;
  std::unique_ptr<Impl> impl_;
  bool interrupted_ = false;
  uint64_t end_micros_ = 0;
};

// The length of a run in film frames, found by playing it once with no
// output (a few seconds for the whole show); -1 when stopped.
int64_t measure_film(const Options& options, const volatile std::sig_atomic_t* stop);

}  // namespace tk::record
