// What a callback-driven sound device is playing now.  Each callback hands
// the device one buffer, which plays after everything handed before it that
// has not sounded yet: at the moment of a callback the device still holds
// `queued` frames (the buffer handed last time, and whatever the sound
// server keeps).  Between callbacks the position moves on with the time,
// never past what the next callback's timing allows.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace tk {

class AudioClock {
 public:
  // rate: frames a second; buffer: frames a callback hands; queued: frames
  // held between a callback and the speaker; ticks_per_second: the unit of
  // the time stamps given.
  AudioClock(uint64_t rate, uint64_t buffer, uint64_t queued, uint64_t ticks_per_second)
      : rate_(rate), buffer_(buffer), queued_(queued), ticks_(ticks_per_second) {}

  // At the start of a callback that will hand `frames` more.
  void on_callback(uint64_t now, uint64_t frames) {
    stamp_.store(now);
    handed_before_.store(handed_);
    handed_ += frames;
    started_.store(true);
  }

  // Frames heard by `now`.
  uint64_t frames_played(uint64_t now) const {
    if (!started_.load()) return 0;
    const uint64_t stamp = stamp_.load();
    const uint64_t before = handed_before_.load();
    const uint64_t since = now > stamp ? (now - stamp) * rate_ / ticks_ : 0;
    const uint64_t heard = before + std::min(since, buffer_);
    return heard > queued_ ? heard - queued_ : 0;
  }

  uint64_t queued() const { return queued_; }

 private:
  uint64_t rate_, buffer_, queued_, ticks_;
  uint64_t handed_ = 0;  // the callback's thread only
  std::atomic<uint64_t> handed_before_{0};
  std::atomic<uint64_t> stamp_{0};
  std::atomic<bool> started_{false};
};

}  // namespace tk
