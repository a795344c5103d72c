// The SDL backend: a window that shows the 320x200 frame at 4:3, the
// keyboard from the window, the SDL audio devices.
#pragma once

#include <chrono>
#include <deque>

#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_KeyboardEvent;

namespace tk {

class SdlPlatform : public Platform {
 public:
  struct WindowSettings {
    bool fullscreen = false;
    int width = 0, height = 0;  // 0: fitted to the desktop
  };
  SdlPlatform();
  explicit SdlPlatform(const WindowSettings& window);
  ~SdlPlatform() override;

  uint32_t clock() override;
  bool key_waiting() override;
  int read_key() override;
  void idle() override;
  void set_graphics_mode() override;
  void set_text_mode() override;
  void show_frame(const uint8_t* pixels) override;
  void set_palette(const uint8_t* rgb6) override;
  void wait_retrace() override;
  std::vector<std::string> audio_devices() override;
  std::unique_ptr<AudioOut> open_audio(const AudioRequest& request, AudioSource& source,
                                       std::string& error) override;
  void toggle_fullscreen() override;
  bool fullscreen() const override;
  // The window's size as the user left it (0, 0 before it opened).
  void window_size(int& width, int& height) const;
  // True once the user resized the window or switched full screen.
  bool window_changed_by_user() const { return window_changed_; }

 protected:
  uint64_t raw_micros() override;

 private:
  void open_window();
  void pump_events();
  void handle_key(const SDL_KeyboardEvent& key);
  void pause_loop();
  void present();
  void pace();
  bool audio_ready();

  WindowSettings settings_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_present_;
  std::chrono::microseconds refresh_period_{16667};
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> colours_;  // the display palette as window pixels
  std::vector<uint32_t> pixels_;
  std::deque<int> keys_;
  bool dirty_ = false;
  bool window_changed_ = false;
  bool audio_init_ = false;
  bool audio_failed_ = false;
};

}  // namespace tk
