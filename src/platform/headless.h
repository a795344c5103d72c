// The headless backend: a virtual clock, scripted keys and captured frames.
// The clock moves only when the program shows a frame, waits for a retrace
// or polls in a wait loop, so the same program and keys give the same
// frames on every run.
#pragma once

#include <deque>
#include <functional>

#include "platform/platform.h"

namespace tk {

class HeadlessPlatform : public Platform {
 public:
  struct Settings {
    int fps = 70;              // virtual frames per second for show_frame
    bool echo = false;         // also write the text to standard output
    bool terminal = false;     // treat standard output as a terminal
    // show_frame waits for the next refresh of a display running at fps
    // from time 0, so that every frame falls on an exact multiple of
    // 1/fps (as a film's frames do) instead of one period after the last.
    bool frame_grid = false;
  };
  HeadlessPlatform();
  explicit HeadlessPlatform(const Settings& settings);

  uint32_t clock() override { return static_cast<uint32_t>(running_micros() / 10000); }
  uint32_t tick_clock() override { return hundredths_at_tick(running_micros()); }
  bool key_waiting() override;
  int read_key() override;
  void idle() override;
  void show_frame(const uint8_t* pixels) override;
  void set_palette(const uint8_t* rgb6) override;
  void wait_retrace() override;
  std::unique_ptr<AudioOut> open_audio(const AudioRequest& request, AudioSource& source,
                                       std::string& error) override;
  bool virtual_time() const override { return true; }

 protected:
  uint64_t raw_micros() override { return micros_; }

 public:
  // A key press that arrives at the given virtual time.
  void press_key_at(uint32_t hundredths, int key = ' ');
  // A port key pressed at the given virtual time, pauses included.
  // A pause lasts, in virtual time, until the next port key is pressed.
  void press_port_key_at(uint32_t hundredths, PortKey key);
  uint64_t micros() const { return micros_; }
  void advance(uint64_t micros) { micros_ += micros; }

  // The virtual audio outputs open now, caught up with around a pause.
  void attach_output(AudioOut* out);
  void detach_output(AudioOut* out);

  uint64_t frames_shown() const { return frames_shown_; }
  uint64_t palette_uploads() const { return palette_uploads_; }
  uint64_t retrace_waits() const { return retrace_waits_; }
  uint64_t idle_polls() const { return idle_polls_; }
  uint64_t keys_read() const { return keys_read_; }

  // Called with the screen and the display palette after every shown frame.
  std::function<void(const uint8_t* screen, const uint8_t* palette)> on_frame;
  // Called with the display palette after every upload.
  std::function<void(const uint8_t* palette)> on_palette;

  // A block of sound as the virtual audio output renders it: sample frames
  // `first` to `first + frames` of the stream opened at `opened_micros`.
  struct AudioBlock {
    uint64_t opened_micros;
    uint64_t first;
    int rate;
    int channels;
    const int16_t* samples;  // interleaved
    int frames;
  };
  // Called with every block, in order.
  std::function<void(const AudioBlock& block)> on_audio;
  // Renders the open audio outputs up to now, as far as a listener has
  // heard it; what the program reads from the music does not change.
  void pump_audio();
  bool audio_open() const { return !outputs_.empty(); }

 private:
  friend class VirtualAudio;
  struct Key {
    uint64_t micros;
    int code;
  };
  uint64_t micros_ = 0;
  uint64_t frame_period_;
  std::deque<Key> keys_;
  struct PortPress {
    uint64_t micros;
    PortKey key;
  };
  std::deque<PortPress> port_keys_;
  std::vector<AudioOut*> outputs_;
  void take_port_keys();
  uint64_t frames_shown_ = 0;
  uint64_t palette_uploads_ = 0;
  uint64_t retrace_waits_ = 0;
  uint64_t idle_polls_ = 0;
  uint64_t keys_read_ = 0;
  uint64_t grid_fps_;  // 0 without frame_grid
};

}  // namespace tk
