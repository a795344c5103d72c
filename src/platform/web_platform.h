// The browser backend, for the engine built to WebAssembly: the 320x200
// frame on the page's canvas (the page scales it to 4:3), the page's
// keyboard and high-resolution clock, and Web Audio.  The engine's loops
// stay as they are: every wait here hands control back to the browser
// (the build uses Asyncify) and comes back on the next display frame or
// timer, so the page keeps drawing, hearing keys and playing sound.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace tk {

class WebAudio;

class WebPlatform : public Platform {
 public:
  WebPlatform();
  ~WebPlatform() override;

  uint32_t clock() override;
  uint32_t tick_clock() override;
  bool key_waiting() override;
  int read_key() override;
  void idle() override;
  void set_graphics_mode() override;
  void set_text_mode() override;
  void show_frame(const uint8_t* pixels) override;
  void set_palette(const uint8_t* rgb6) override;
  void wait_retrace() override;
  std::unique_ptr<AudioOut> open_audio(const AudioRequest& request, AudioSource& source,
                                       std::string& error) override;

  // Puts the text screen, as it stands, into the page.
  void show_text();

  // Paints a picture with its 6-bit palette on the canvas outside the show
  // (the title behind the start button).
  static void paint(const uint8_t* pixels, const uint8_t* rgb6);

 private:
  friend class WebAudio;
  uint64_t micros() const;

 protected:
  uint64_t raw_micros() override;

 private:
  void present();
  void keep_audio_fed();

  double start_ms_;
  std::vector<uint32_t> colours_;  // the display palette as canvas pixels
  std::vector<uint32_t> rgba_;
  bool dirty_ = false;
  bool text_dirty_ = false;
  WebAudio* audio_ = nullptr;  // the open output, fed at every yield
};

}  // namespace tk
