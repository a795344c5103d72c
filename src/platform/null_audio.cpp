/*
 * Gives music a position when there is no sound device. The constructor starts a thread that wakes
 * every 5 ms and pulls from the source as many frames as the wall-clock time since opening covers,
 * then drops them. frames_played reports the count pulled so far. The destructor stops the thread
 * and joins it before the members it uses go away.
 */
#include "platform/null_audio.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tk {
namespace {

class NullAudio : public AudioOut {
 public:
  // thread_ is declared last, so the thread starts only after every member it reads has been
  // initialised.
  NullAudio(const AudioRequest& request, AudioSource& source)
      : rate_(request.rate), source_(source), scratch_(static_cast<size_t>(CHUNK) * request.channels),
        start_(std::chrono::steady_clock::now()), thread_([this] { run(); }) {}

  ~NullAudio() override {
    stop_ = true;
    thread_.join();
  }

  uint64_t frames_played() override { return rendered_.load(); }

 private:
  static constexpr int CHUNK = 512;

  void run() {
    while (!stop_) {
      const auto elapsed = std::chrono::steady_clock::now() - start_;
      // At 48000 frames a second, 0.5 s elapsed gives a target of 24000 frames.
      const uint64_t target =
          static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
          rate_ / 1000000;
      uint64_t done = rendered_.load();
      // stop_ is checked inside the inner loop as well, so a long catch-up is cut short when the
      // object is being destroyed.
      while (done < target && !stop_) {
        const int n = static_cast<int>(std::min<uint64_t>(CHUNK, target - done));
        source_.fill(scratch_.data(), n);
        done += n;
        rendered_.store(done);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  uint64_t rate_;
  AudioSource& source_;
  std::vector<int16_t> scratch_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<uint64_t> rendered_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOut> open_null_audio(const AudioRequest& request, AudioSource& source) {
  return std::make_unique<NullAudio>(request, source);
}

}  // namespace tk
