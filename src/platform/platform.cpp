#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace tk {

Platform::Platform(TextScreen::Sink sink, bool terminal)
    : screen_(SCREEN_BYTES, 0), palette_(PALETTE_BYTES, 0), text_(std::move(sink), terminal) {
  default_display_palette(palette_.data());
}

Platform::~Platform() = default;

uint32_t hundredths_at_tick(uint64_t micros) {
  using Wide = unsigned __int128;
  const Wide ticks = Wide{micros} * TIMER_HZ_NUMERATOR / (TIMER_HZ_DENOMINATOR * 1000000);
  return static_cast<uint32_t>(ticks * TIMER_HZ_DENOMINATOR * 100 / TIMER_HZ_NUMERATOR);
}

uint64_t Platform::running_micros() {
  if (fast_forward_) return ahead_since_ + ahead_micros_ - paused_total_;
  const uint64_t raw = paused() ? paused_at_ : raw_micros();
  return raw - paused_total_ + ahead_micros_;
}

void Platform::set_fast_forward(bool on) {
  if (on == fast_forward_) return;
  if (on) {
    ahead_since_ = raw_micros();
  } else {
    // The clock goes on from where playing ahead left it.
    ahead_micros_ -= raw_micros() - ahead_since_;
  }
  fast_forward_ = on;
}

void Platform::set_paused(bool on) {
  if (on == paused()) return;
  if (on) {
    paused_at_ = raw_micros();
  } else {
    paused_total_ += raw_micros() - paused_at_;
  }
  paused_.store(on);
}

void Platform::handle_port_key(PortKey key) {
  switch (key) {
    case PortKey::Pause:
      set_paused(!paused());
      break;
    case PortKey::Fullscreen:
      toggle_fullscreen();
      break;
    case PortKey::Screenshot:
      if (on_screenshot) on_screenshot(screen_.data(), palette_.data());
      break;
  }
}

void Platform::set_graphics_mode() {
  // A mode switch blanks the picture and reloads the default colours.
  std::fill(screen_.begin(), screen_.end(), 0);
  default_display_palette(palette_.data());
  graphics_ = true;
}

void Platform::set_text_mode() {
  graphics_ = false;
  text_.clear();
}

void Platform::show_frame(const uint8_t* pixels) { std::memcpy(screen_.data(), pixels, SCREEN_BYTES); }

void Platform::read_screen(uint8_t* pixels) const { std::memcpy(pixels, screen_.data(), SCREEN_BYTES); }

void Platform::set_palette(const uint8_t* rgb6) { std::memcpy(palette_.data(), rgb6, PALETTE_BYTES); }

void default_display_palette(uint8_t* p) {
  // The sixteen text colours: two thirds for a set colour bit, one third
  // more for the bright half, and a darker green in brown.
  for (int i = 0; i < 16; ++i) {
    const int bright = (i & 8) ? 21 : 0;
    p[i * 3 + 0] = static_cast<uint8_t>(((i >> 2) & 1) * 42 + bright);
    p[i * 3 + 1] = static_cast<uint8_t>(((i >> 1) & 1) * 42 + bright);
    p[i * 3 + 2] = static_cast<uint8_t>((i & 1) * 42 + bright);
  }
  p[6 * 3 + 1] = 21;
  for (int i = 0; i < 16; ++i) std::fill_n(p + (16 + i) * 3, 3, static_cast<uint8_t>(i * 63 / 15));
  // The rest: a hue wheel at three levels of brightness.
  for (int i = 32; i < 256; ++i) {
    const int k = i - 32;
    const int hue = (k % 24) * 6;  // 0..143 around the wheel
    const int level = 63 - (k / 24) * 6;
    auto ramp = [&](int h) {
      h = (h % 144 + 144) % 144;
      const int v = h < 24 ? h * 63 / 24 : h < 72 ? 63 : h < 96 ? (96 - h) * 63 / 24 : 0;
      return static_cast<uint8_t>(std::max(0, v * level / 63));
    };
    p[i * 3 + 0] = ramp(hue + 48);
    p[i * 3 + 1] = ramp(hue);
    p[i * 3 + 2] = ramp(hue - 48);
  }
}

}  // namespace tk
