/*
 * SDL backend for Platform. The window opens on the first switch to graphics mode. Every key poll,
 * frame, retrace wait and idle pass pumps events: closing the window or a signal becomes the key
 * 27, and Pause, full screen and screenshot keys go to handle_port_key instead of the show. Frames
 * are mapped through the colours_ table into an ARGB texture, presented, and paced to the
 * display's refresh rate. Audio is set up on first use; SdlAudio is filled on SDL's callback
 * thread, and AudioClock turns callback times into a play position, while silent requests go to
 * the null output.
 */
#include "platform/sdl_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/audio_clock.h"
#include "platform/interrupt.h"
#include "platform/null_audio.h"

namespace tk {
namespace {

void write_stdout(const char* s, size_t n) {
  std::fwrite(s, 1, n, stdout);
  std::fflush(stdout);
}

// Modifier keys pressed alone queue nothing, so pressing Shift or Alt does not end the show.
bool is_modifier(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

// Pulls from the source on SDL's audio thread.  What is heard lags what was
// handed over by about one device buffer; the time since the last callback
// fills in between callbacks.
class SdlAudio : public AudioOut {
 public:
  SdlAudio(AudioSource& source, int channels) : source_(source), channels_(channels) {}
  ~SdlAudio() override {
    if (device_) SDL_CloseAudioDevice(device_);
  }

  bool open(const char* name, const AudioRequest& request, std::string& error) {
    SDL_AudioSpec want{};
    want.freq = request.rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(request.channels);
    // A small buffer: the position read can be no finer than one.
    want.samples = 512;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // A null name opens the default device. With no changes allowed, SDL converts to the wanted
    // 16-bit format and channel count, which the callback relies on.
    device_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (!device_) {
      error = SDL_GetError();
      return false;
    }
    // At each callback the device still holds the buffer handed last time.
    clock_ = std::make_unique<AudioClock>(static_cast<uint64_t>(have.freq), have.samples, have.samples,
                                          SDL_GetPerformanceFrequency());
    // clock_ is built before playback is unpaused, so the callback never finds it null.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  uint64_t frames_played() override { return clock_->frames_played(SDL_GetPerformanceCounter()); }

 private:
  static void callback(void* self, Uint8* stream, int len) {
    auto* a = static_cast<SdlAudio*>(self);
    // The stream holds 16-bit samples, so 2048 bytes in stereo are 512 frames.
    const int frames = len / (2 * a->channels_);
    // The time stamp is taken before filling, so it marks when this buffer was handed over.
    a->clock_->on_callback(SDL_GetPerformanceCounter(), static_cast<uint64_t>(frames));
    a->source_.fill(reinterpret_cast<int16_t*>(stream), frames);
  }

  AudioSource& source_;
  int channels_;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<AudioClock> clock_;
};

}  // namespace

SdlPlatform::SdlPlatform() : SdlPlatform(WindowSettings{}) {}

SdlPlatform::SdlPlatform(const WindowSettings& window)
    : Platform(write_stdout, isatty(STDOUT_FILENO) != 0),
      settings_(window),
      start_(std::chrono::steady_clock::now()),
      colours_(256, 0),
      pixels_(SCREEN_BYTES, 0) {
  // This keeps SDL from installing its own signal handlers, so the ones from
  // install_interrupt_handlers are the ones that run.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Initialises no subsystem; video and audio are started when they are first needed.
  SDL_Init(0);
  install_interrupt_handlers();
}

SdlPlatform::~SdlPlatform() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

uint64_t SdlPlatform::raw_micros() {
  const auto d = std::chrono::steady_clock::now() - start_;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

uint32_t SdlPlatform::clock() { return static_cast<uint32_t>(running_micros() / 10000); }

void SdlPlatform::toggle_fullscreen() {
  // Before a window exists, only the setting changes; open_window reads it to decide the window's
  // first state.
  if (!window_) {
    settings_.fullscreen = !settings_.fullscreen;
    return;
  }
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty_ = true;
}

bool SdlPlatform::fullscreen() const {
  if (!window_) return settings_.fullscreen;
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPlatform::window_size(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void SdlPlatform::open_window() {
  if (window_) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // No display: carry on without a visible window rather than fail.
    std::fprintf(stderr, "No display (%s): running without a window.\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  }
  // The largest multiple of 320x240 that fits comfortably on the desktop.
  int scale = 3;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    // For example, a 1920x1080 desktop gives min(1920·4/5/320, 1080·4/5/240) = min(4, 3) = 3, so
    // the window is 960x720. The scale is kept between 1 and 6.
    scale = std::clamp(std::min(mode.w * 4 / 5 / 320, mode.h * 4 / 5 / 240), 1, 6);
    // A 60 Hz display gives 16666 µs, which pace and a windowless wait_retrace use. Without a
    // valid mode, the period keeps its initial value.
    if (mode.refresh_rate > 0) refresh_period_ = std::chrono::microseconds(1000000 / mode.refresh_rate);
  }
  const int width = settings_.width > 0 ? settings_.width : 320 * scale;
  const int height = settings_.height > 0 ? settings_.height : 240 * scale;
  window_ = SDL_CreateWindow("Thekrova", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    std::fprintf(stderr, "Cannot open a window: %s\n", SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A vsync renderer is tried first and a software one second. If both fail the window stays open,
  // but present returns without drawing.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return;
  // The 320x200 picture fills a 4:3 area: pixels are taller than wide.
  SDL_RenderSetLogicalSize(renderer_, 320, 240);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                               SCREEN_HEIGHT);
  SDL_ShowCursor(SDL_DISABLE);
  last_present_ = std::chrono::steady_clock::now();
}

void SdlPlatform::pump_events() {
  // Ctrl+C and the end signals end the show as a key press does.
  if (take_interrupt()) keys_.push_back(27);
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keys_.push_back(27);  // closing the window ends the show like a key
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) keys_.push_back(27);
        // Only a resize counts as the user's change to save. A size change or exposure just asks
        // for a redraw.
        if (e.window.event == SDL_WINDOWEVENT_RESIZED) window_changed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          dirty_ = true;
        break;
      case SDL_KEYDOWN:
        handle_key(e.key);
        break;
      default:
        break;
    }
  }
}

void SdlPlatform::handle_key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode k = key.keysym.sym;
  const bool alt_enter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
  // The port's own keys never reach the show.
  if (alt_enter || k == SDLK_F11) {
    if (!key.repeat) {
      handle_port_key(PortKey::Fullscreen);
      window_changed_ = true;
    }
    return;
  }
  if (k == SDLK_F12 || k == SDLK_PRINTSCREEN) {
    if (!key.repeat) handle_port_key(PortKey::Screenshot);
    return;
  }
  if (k == SDLK_PAUSE || k == SDLK_p) {
    if (key.repeat) return;
    handle_port_key(PortKey::Pause);
    // pause_loop runs inside handle_key, so the show's current key poll, frame or wait does not
    // return until the pause ends.
    if (paused()) pause_loop();
    return;
  }
  if (key.repeat || is_modifier(k)) return;
  // Any other key ends a pause first, which restarts the clock and music, and is then queued for
  // the show. This is how pause_loop ends on such a key.
  if (paused()) handle_port_key(PortKey::Pause);
  // Only the low byte is kept; for letters and digits the SDL keycode is the character itself.
  keys_.push_back(static_cast<int>(k & 0xFF));
}

void SdlPlatform::pause_loop() {
  // Nothing of the show runs while paused: the clock and the music stand,
  // and the window keeps its picture.  Pause or P goes on; any other key,
  // closing the window or Ctrl+C goes on and ends the show.
  present();
  while (paused()) {
    if (take_interrupt()) {
      handle_port_key(PortKey::Pause);
      keys_.push_back(27);
      return;
    }
    SDL_Event e;
    // The 50 ms timeout lets the loop notice a signal even when no event arrives.
    if (!SDL_WaitEventTimeout(&e, 50)) continue;
    switch (e.type) {
      case SDL_QUIT:
        handle_port_key(PortKey::Pause);
        keys_.push_back(27);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          handle_port_key(PortKey::Pause);
          keys_.push_back(27);
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) present();
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_PAUSE || e.key.keysym.sym == SDLK_p) {
          if (!e.key.repeat) handle_port_key(PortKey::Pause);
        } else {
          handle_key(e.key);
          // The key may have switched full screen, so the picture is drawn again.
          present();
        }
        break;
      default:
        break;
    }
  }
}

bool SdlPlatform::key_waiting() {
  pump_events();
  return !keys_.empty();
}

int SdlPlatform::read_key() {
  for (;;) {
    pump_events();
    if (!keys_.empty()) {
      const int k = keys_.front();
      keys_.pop_front();
      return k;
    }
    // Without a window no key can ever arrive, so the call returns Escape instead of waiting
    // forever.
    if (!window_) return 27;  // no window, no keyboard to wait for
    SDL_Delay(5);
  }
}

void SdlPlatform::idle() {
  pump_events();
  if (fast_forward()) {
    fast_forward_by(10000);
    return;
  }
  // The picture is redrawn only when something marked it dirty; otherwise the loop sleeps 1 ms so
  // it does not spin.
  if (dirty_ && window_) {
    present();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SdlPlatform::set_graphics_mode() {
  Platform::set_graphics_mode();
  open_window();
  // This rebuilds colours_ from the default palette that Platform::set_graphics_mode just loaded.
  set_palette(palette_.data());
}

void SdlPlatform::set_text_mode() {
  Platform::set_text_mode();
  dirty_ = true;
}

void SdlPlatform::show_frame(const uint8_t* pixels) {
  Platform::show_frame(pixels);
  pump_events();
  if (fast_forward()) {
    // Unseen frames need not be many: twenty a second of the show's time.
    fast_forward_by(1000000 / 20);
    // Frames played ahead are not presented; dirty_ makes the next idle pass show the latest one.
    dirty_ = true;
    return;
  }
  present();
}

void SdlPlatform::set_palette(const uint8_t* rgb6) {
  Platform::set_palette(rgb6);
  for (int i = 0; i < 256; ++i) {
    // Six bits per component, widened so that 63 becomes full brightness.
    const uint32_t r = (palette_[i * 3] & 63) * 255 / 63;
    const uint32_t g = (palette_[i * 3 + 1] & 63) * 255 / 63;
    const uint32_t b = (palette_[i * 3 + 2] & 63) * 255 / 63;
    colours_[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  dirty_ = true;
}

void SdlPlatform::wait_retrace() {
  pump_events();
  if (fast_forward()) {
    fast_forward_by(1000000 / 70);
    return;
  }
  // With a window, present waits either for vsync or in pace. Without one, the call sleeps for one
  // refresh period.
  if (window_) {
    present();
  } else {
    std::this_thread::sleep_for(refresh_period_);
  }
}

void SdlPlatform::present() {
  dirty_ = false;
  if (!renderer_ || !texture_) return;
  if (graphics_) {
    const uint8_t* s = screen_.data();
    for (int i = 0; i < SCREEN_BYTES; ++i) pixels_[i] = colours_[s[i]];
  } else {
    // Text mode shows a black picture in the window.
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
  }
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), SCREEN_WIDTH * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  pace();
}

void SdlPlatform::pace() {
  // Where presenting does not wait for the display (no vsync, dummy
  // driver), wait here so that frames come at the display's rate.
  const auto now = std::chrono::steady_clock::now();
  // The deadline is set 500 µs early to absorb sleep overshoot. Taking max(now, due) means a late
  // frame restarts the timing from now instead of hurrying the next one.
  const auto due = last_present_ + refresh_period_ - std::chrono::microseconds(500);
  if (now < due) std::this_thread::sleep_until(due);
  last_present_ = std::max(now, due);
}

bool SdlPlatform::audio_ready() {
  // SDL audio initialisation is tried once; a failure is remembered so later calls do not retry
  // it.
  if (audio_init_) return true;
  if (audio_failed_) return false;
  audio_init_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  audio_failed_ = !audio_init_;
  return audio_init_;
}

std::vector<std::string> SdlPlatform::audio_devices() {
  std::vector<std::string> names;
  if (!audio_ready()) return names;
  const int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    // A device with no name is listed as "?", which keeps the list's indices in line with SDL's.
    names.emplace_back(name ? name : "?");
  }
  return names;
}

std::unique_ptr<AudioOut> SdlPlatform::open_audio(const AudioRequest& request, AudioSource& source,
                                                  std::string& error) {
  // Silent output never touches SDL audio, so it works even where SDL audio initialisation fails.
  if (request.device == AUDIO_SILENT) return open_null_audio(request, source);
  if (!audio_ready()) {
    error = SDL_GetError();
    return nullptr;
  }
  std::string name;
  // The default device (-1) leaves the name empty, and open then passes null, which asks SDL for
  // its default output.
  if (request.device >= 0) {
    const char* n = SDL_GetAudioDeviceName(request.device, 0);
    if (n) name = n;
  }
  auto out = std::make_unique<SdlAudio>(source, request.channels);
  // If opening fails, the SdlAudio is destroyed with device_ still 0, so no device gets closed.
  if (!out->open(name.empty() ? nullptr : name.c_str(), request, error)) return nullptr;
  return out;
}

}  // namespace tk
