// The show as a film: the display sampled on a grid of `fps` frames a
// second of virtual time, and the sound placed sample for sample on the
// same clock, so that picture and sound cannot drift apart.
//
// Frame k stands for the virtual time t(k) = ceil(k * 1000000 / fps)
// microseconds and shows the display as it is once everything that
// happened up to t(k) is done.  The sound that goes with the first k
// frames is round(k * rate / fps) sample frames: silence where no music
// was heard, the music's samples where the virtual audio output rendered
// them.  The film ends before the first frame at or after the program's
// end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace tk::record {

// Thrown by whatever writes the film (or the recorder's other outputs)
// when its file cannot be written; the run ends there.
struct OutputFailed {
  std::string message;
};

// Where the film goes.  Frames and sound arrive in order, the sound never
// more than a frame or so ahead of the pictures.
class FilmSink {
 public:
  virtual ~FilmSink() = default;
  // Frame `index`: the 320x200 screen and its 6-bit palette.  `same` says
  // that both are unchanged since the frame before.
  virtual void picture(int64_t index, const uint8_t* screen, const uint8_t* rgb6, bool same) {}
  // The next `frames` sample frames of the sound, interleaved.
  virtual void sound(const int16_t* samples, int frames) {}
};

// A stretch of the film a viewer can jump to, in film frames.
struct Chapter {
  int64_t start = 0;
  int64_t end = 0;
  std::string title;
};

class Film {
 public:
  Film(int fps, int rate, int channels);
  Film(const Film&) = delete;
  Film& operator=(const Film&) = delete;

  void add_sink(FilmSink* sink) { sinks_.push_back(sink); }
  // Follows the platform's display and sound through its hooks; hooks
  // already set there keep being called, before the film's.
  void attach(HeadlessPlatform& platform);
  // A chapter begins at the platform's present time.
  void chapter(const std::string& title);
  // Brings the film to the platform's present time and lets go of its
  // hooks; nothing is added after.
  void finish();
  // Lets go of the hooks without adding anything (after a failure).
  void detach();

  int fps() const { return fps_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }           // pictures made so far
  int64_t samples() const { return released_; }        // sample frames made so far
  const std::vector<Chapter>& chapters() const { return chapters_; }

  // The virtual time of frame k, and the first frame at or after a time.
  static uint64_t frame_time(int64_t k, int fps);
  static int64_t first_frame_at(uint64_t micros, int fps);
  // The sample frames that go with the first k frames.
  static int64_t samples_for(int64_t k, int fps, int rate);

 private:
  void changed();
  void heard(const HeadlessPlatform::AudioBlock& block);
  void pictures_before(uint64_t micros);
  void release_sound(int64_t upto);

  int fps_, rate_, channels_;
  HeadlessPlatform* platform_ = nullptr;
  std::vector<FilmSink*> sinks_;
  std::vector<uint8_t> screen_, palette_;
  bool same_ = false;
  int64_t frames_ = 0;
  // Sound rendered but not yet handed on: sample frames from released_ on.
  std::vector<int16_t> captured_;
  int64_t released_ = 0;
  std::vector<int16_t> silence_;
  std::vector<Chapter> chapters_;
  bool finished_ = false;
  std::function<void()> detach_;
};

}  // namespace tk::record
