#include "platform/headless.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tk {
namespace {

constexpr uint64_t MICROS = 1000000;
constexpr uint64_t RETRACE_HZ = 70;
constexpr uint64_t TIMER_STEP = 10000;  // one hundredth per idle poll

}  // namespace

// Follows the virtual clock: the listener has heard exactly the samples that
// the virtual time since opening covers, and they are rendered on demand.
class VirtualAudio : public AudioOut {
 public:
  VirtualAudio(HeadlessPlatform& platform, const AudioRequest& request, AudioSource& source)
      : platform_(platform), rate_(request.rate), channels_(request.channels), source_(source),
        start_(platform.micros()), scratch_(static_cast<size_t>(CHUNK) * request.channels) {
    platform_.attach_output(this);
  }
  ~VirtualAudio() override { platform_.detach_output(this); }

  uint64_t frames_played() override { return (platform_.micros() - start_) * rate_ / MICROS; }

  void pump() override {
    const uint64_t target = frames_played();
    while (rendered_ < target) {
      const int n = static_cast<int>(std::min<uint64_t>(CHUNK, target - rendered_));
      source_.fill(scratch_.data(), n);
      if (platform_.on_audio)
        platform_.on_audio({start_, rendered_, static_cast<int>(rate_), channels_, scratch_.data(), n});
      rendered_ += n;
    }
  }

 private:
  static constexpr int CHUNK = 1024;
  HeadlessPlatform& platform_;
  uint64_t rate_;
  int channels_;
  AudioSource& source_;
  uint64_t start_;
  uint64_t rendered_ = 0;
  std::vector<int16_t> scratch_;
};

namespace {

TextScreen::Sink echo_sink(bool echo) {
  if (!echo) return nullptr;
  return [](const char* s, size_t n) {
    std::fwrite(s, 1, n, stdout);
    std::fflush(stdout);
  };
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Settings{}) {}

HeadlessPlatform::HeadlessPlatform(const Settings& settings)
    : Platform(echo_sink(settings.echo), settings.terminal),
      frame_period_(MICROS / static_cast<uint64_t>(std::max(1, settings.fps))),
      grid_fps_(settings.frame_grid ? static_cast<uint64_t>(std::max(1, settings.fps)) : 0) {}

void HeadlessPlatform::press_key_at(uint32_t hundredths, int key) {
  const Key k{static_cast<uint64_t>(hundredths) * 10000, key};
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k,
                             [](const Key& a, const Key& b) { return a.micros < b.micros; });
  keys_.insert(it, k);
}

void HeadlessPlatform::press_port_key_at(uint32_t hundredths, PortKey key) {
  const PortPress k{static_cast<uint64_t>(hundredths) * 10000, key};
  auto it = std::upper_bound(port_keys_.begin(), port_keys_.end(), k,
                             [](const PortPress& a, const PortPress& b) { return a.micros < b.micros; });
  port_keys_.insert(it, k);
}

void HeadlessPlatform::attach_output(AudioOut* out) { outputs_.push_back(out); }

void HeadlessPlatform::detach_output(AudioOut* out) {
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), out), outputs_.end());
}


void HeadlessPlatform::take_port_keys() {
  while (!port_keys_.empty() && port_keys_.front().micros <= micros_) {
    const PortKey key = port_keys_.front().key;
    port_keys_.pop_front();
    // The sound up to the pause is the music's; what the pause lasts is
    // silence, so the outputs catch up on each side of it.
    if (key == PortKey::Pause) pump_audio();
    handle_port_key(key);
    if (!paused()) continue;
    // The show stands still while paused: time passes to the next port
    // key, which ends the pause (or to now, when none comes).
    if (!port_keys_.empty()) micros_ = std::max(micros_, port_keys_.front().micros);
    const bool resumes = !port_keys_.empty() && port_keys_.front().key == PortKey::Pause;
    if (resumes) port_keys_.pop_front();
    pump_audio();
    handle_port_key(PortKey::Pause);
  }
}

bool HeadlessPlatform::key_waiting() {
  take_port_keys();
  return !keys_.empty() && keys_.front().micros <= micros_;
}

int HeadlessPlatform::read_key() {
  if (keys_.empty()) return '\r';  // nobody will ever press one: do not hang
  if (keys_.front().micros > micros_) micros_ = keys_.front().micros;
  const int code = keys_.front().code;
  keys_.pop_front();
  ++keys_read_;
  return code;
}

void HeadlessPlatform::idle() {
  if (fast_forward()) {
    fast_forward_by(TIMER_STEP);
    return;
  }
  micros_ += TIMER_STEP;
  ++idle_polls_;
}

void HeadlessPlatform::show_frame(const uint8_t* pixels) {
  Platform::show_frame(pixels);
  if (fast_forward()) {
    fast_forward_by(frame_period_);
    return;
  }
  if (grid_fps_ != 0) {
    const uint64_t next = micros_ * grid_fps_ / MICROS + 1;
    micros_ = (next * MICROS + grid_fps_ - 1) / grid_fps_;
  } else {
    micros_ += frame_period_;
  }
  ++frames_shown_;
  if (on_frame) on_frame(screen_.data(), palette_.data());
}

void HeadlessPlatform::set_palette(const uint8_t* rgb6) {
  Platform::set_palette(rgb6);
  ++palette_uploads_;
  if (on_palette) on_palette(palette_.data());
}

void HeadlessPlatform::wait_retrace() {
  if (fast_forward()) {
    fast_forward_by(MICROS / RETRACE_HZ);
    return;
  }
  // The end of the next retrace at 70 per second, strictly after now.
  const uint64_t next = micros_ * RETRACE_HZ / MICROS + 1;
  micros_ = (next * MICROS + RETRACE_HZ - 1) / RETRACE_HZ;
  ++retrace_waits_;
}

void HeadlessPlatform::pump_audio() {
  for (AudioOut* out : outputs_) out->pump();
}

std::unique_ptr<AudioOut> HeadlessPlatform::open_audio(const AudioRequest& request, AudioSource& source,
                                                       std::string&) {
  return std::make_unique<VirtualAudio>(*this, request, source);
}

}  // namespace tk
