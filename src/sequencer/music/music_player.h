// The replay behind the music component: libxmp renders the module tick by
// tick into whatever audio output the platform gives, and each tick leaves
// a marker (sample count, order, row) so that the position reported is the
// one being heard.
#pragma once

#include <xmp.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tk {

class MusicPlayer : public AudioSource {
 public:
  MusicPlayer();
  ~MusicPlayer() override;

  struct Position {
    uint16_t order = 0;
    uint16_t row = 0;
    int loops = 0;
  };

  bool load(const std::string& file, std::string& error);
  // Opens the output; false (with the reason) when the device failed.
  bool open(Platform& platform, const AudioRequest& request, std::string& error);
  // Starts the module playing, from its beginning or from an order and row.
  bool start(int order = 0, int row = 0);
  void stop();
  void release();

  Position heard();
  bool playing();
  // Sound systems that hold the sound longer than they report: the
  // position read is that of this many milliseconds earlier.
  void set_heard_delay(int milliseconds) { delay_ms_ = milliseconds; }

  void fill(int16_t* out, int frames) override;

 private:
  struct Marker {
    uint64_t at;  // output frame at which the tick starts to sound
    Position position;
  };
  bool render_tick();

  xmp_context xmp_;
  bool loaded_ = false;
  bool started_ = false;
  int channels_ = 2;
  int rate_ = 44100;
  int delay_ms_ = 0;
  const std::atomic<bool>* paused_ = nullptr;  // the platform's pause
  // Started at a later row: its first tick, already played ahead.
  bool skipped_to_ = false;
  xmp_frame_info skipped_tick_{};
  std::unique_ptr<AudioOut> out_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ended_{false};
  // Touched by the output's thread only, once running.
  std::vector<int16_t> tick_;
  size_t tick_pos_ = 0;
  uint64_t handed_ = 0;
  // Shared with the readers.
  std::mutex mutex_;
  std::array<Marker, 256> markers_{};
  size_t marker_count_ = 0;
  uint64_t end_at_ = 0;
};

}  // namespace tk
