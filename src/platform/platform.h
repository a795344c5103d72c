// The narrow interface that stands in for the PC's services: a clock in
// hundredths of a second, a polled keyboard, the 320x200 indexed display with
// its 6-bit palette, the 80x25 text screen and the audio output.  Everything
// above this layer is free of SDL; the two backends are the SDL window and
// the headless recorder used by tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace tk {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int PALETTE_BYTES = 768;

// The system timer's rate is 1193182 / 65536 ticks a second.
constexpr uint64_t TIMER_HZ_NUMERATOR = 1193182;
constexpr uint64_t TIMER_HZ_DENOMINATOR = 65536;
// The tick clock's reading, in hundredths, at a time in microseconds: the
// hundredths of the last whole tick.
uint32_t hundredths_at_tick(uint64_t micros);

// Pulled by an audio output for the next interleaved 16-bit frames.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void fill(int16_t* out, int frames) = 0;
};

// An open audio stream.  frames_played() is what the listener has heard so
// far, counted in sample frames since the stream opened.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual uint64_t frames_played() = 0;
  // Backends that render on the caller's thread do it here; others ignore it.
  virtual void pump() {}
};

// Keys of the port's own that the show never sees.
enum class PortKey { Pause, Fullscreen, Screenshot };

constexpr int AUDIO_DEFAULT_DEVICE = -1;
constexpr int AUDIO_SILENT = -2;  // no sound: time still runs

struct AudioRequest {
  int device = AUDIO_DEFAULT_DEVICE;  // or an index into audio_devices()
  int rate = 48000;
  int channels = 2;
};

class Platform {
 public:
  Platform(TextScreen::Sink sink, bool terminal);
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Hundredths of a second since the program started, counting upward.
  virtual uint32_t clock() = 0;
  // The same clock as the PC's C library kept it: hundredths that move only
  // when the system timer ticks (1193182 / 65536 times a second), so in
  // steps of 5 or 6.  Only what depends on those steps reads it.
  virtual uint32_t tick_clock() { return hundredths_at_tick(clock() * uint64_t{10000}); }
  // True when a key press waits; the key stays unread.
  virtual bool key_waiting() = 0;
  // Takes one key press, waiting for one when none is there.
  virtual int read_key() = 0;
  // One pass of a wait loop that has nothing to draw: lets time go by
  // without spinning a core (or, headless, advances the virtual clock).
  virtual void idle() = 0;

  // Display.  The screen and the display palette live here so that both
  // backends read back exactly what was shown.
  virtual void set_graphics_mode();
  virtual void set_text_mode();
  virtual void show_frame(const uint8_t* pixels);
  void read_screen(uint8_t* pixels) const;
  virtual void set_palette(const uint8_t* rgb6);
  virtual void wait_retrace() = 0;
  bool graphics_mode() const { return graphics_; }
  const uint8_t* screen() const { return screen_.data(); }
  const uint8_t* palette() const { return palette_.data(); }

  TextScreen& text() { return text_; }
  const TextScreen& text() const { return text_; }

  // Audio output devices by name; the list may be empty.
  virtual std::vector<std::string> audio_devices() { return {}; }
  // Opens an output that pulls from source.  On failure returns null and
  // says why in error.
  virtual std::unique_ptr<AudioOut> open_audio(const AudioRequest& request,
                                               AudioSource& source,
                                               std::string& error) = 0;
  // True when music must follow the virtual clock (headless runs).
  virtual bool virtual_time() const { return false; }

  // The port's own controls.  A pause stops the clock and, through
  // pause_flag(), the music: both go on from where they stood.
  void handle_port_key(PortKey key);
  bool paused() const { return paused_.load(); }
  const std::atomic<bool>& pause_flag() const { return paused_; }
  // Playing ahead (a show started at a later step): the earlier steps run
  // unseen, on a clock that moves with the frames instead of the time, so
  // that everything they leave behind is there when the show is seen.
  void set_fast_forward(bool on);
  bool fast_forward() const { return fast_forward_; }
  virtual void toggle_fullscreen() {}
  virtual bool fullscreen() const { return false; }
  // Asked to keep the picture on the screen (F12); given the screen and
  // the display palette.
  std::function<void(const uint8_t* screen, const uint8_t* palette)> on_screenshot;

 protected:
  // Microseconds of the backend's own time source; the clock is that time
  // less every pause.
  virtual uint64_t raw_micros() = 0;
  uint64_t running_micros();
  void set_paused(bool on);
  // While playing ahead the clock moves only by these.
  void fast_forward_by(uint64_t micros) { ahead_micros_ += micros; }

  std::vector<uint8_t> screen_;
  std::vector<uint8_t> palette_;
  bool graphics_ = false;
  TextScreen text_;

 private:
  std::atomic<bool> paused_{false};
  uint64_t paused_at_ = 0;
  uint64_t paused_total_ = 0;
  bool fast_forward_ = false;
  uint64_t ahead_micros_ = 0;   // clock time gained while playing ahead
  uint64_t ahead_since_ = 0;    // the raw time at which playing ahead began
};

// The display palette that a switch into graphics mode loads: the 16
// text colours, a grey ramp and a hue wheel, all computed.
void default_display_palette(uint8_t* rgb6);

}  // namespace tk
