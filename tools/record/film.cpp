#include "film.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tk::record {
namespace {

constexpr uint64_t MICROS = 1000000;

}  // namespace

Film::Film(int fps, int rate, int channels)
    : fps_(fps), rate_(rate), channels_(channels), screen_(SCREEN_BYTES, 0), palette_(PALETTE_BYTES, 0) {}

uint64_t Film::frame_time(int64_t k, int fps) {
  return (static_cast<uint64_t>(k) * MICROS + static_cast<uint64_t>(fps) - 1) / static_cast<uint64_t>(fps);
}

int64_t Film::first_frame_at(uint64_t micros, int fps) {
  return static_cast<int64_t>((micros * static_cast<uint64_t>(fps) + MICROS - 1) / MICROS);
}

int64_t Film::samples_for(int64_t k, int fps, int rate) {
  return (2 * k * rate + fps) / (2 * static_cast<int64_t>(fps));
}

void Film::attach(HeadlessPlatform& platform) {
  platform_ = &platform;
  std::memcpy(screen_.data(), platform.screen(), SCREEN_BYTES);
  std::memcpy(palette_.data(), platform.palette(), PALETTE_BYTES);
  same_ = false;
  auto frame = platform.on_frame;
  platform.on_frame = [this, frame](const uint8_t* screen, const uint8_t* palette) {
    if (frame) frame(screen, palette);
    changed();
  };
  auto palette = platform.on_palette;
  platform.on_palette = [this, palette](const uint8_t* rgb6) {
    if (palette) palette(rgb6);
    changed();
  };
  auto audio = platform.on_audio;
  platform.on_audio = [this, audio](const HeadlessPlatform::AudioBlock& block) {
    if (audio) audio(block);
    heard(block);
  };
  // Put back as they were by finish().
  detach_ = [&platform, frame, palette, audio] {
    platform.on_frame = frame;
    platform.on_palette = palette;
    platform.on_audio = audio;
  };
}

void Film::changed() {
  // What the display showed until now fills the frames before now; the
  // change is seen from the first frame at or after it.
  pictures_before(platform_->micros());
  const uint8_t* screen = platform_->screen();
  const uint8_t* palette = platform_->palette();
  if (std::memcmp(screen_.data(), screen, SCREEN_BYTES) != 0 ||
      std::memcmp(palette_.data(), palette, PALETTE_BYTES) != 0) {
    std::memcpy(screen_.data(), screen, SCREEN_BYTES);
    std::memcpy(palette_.data(), palette, PALETTE_BYTES);
    same_ = false;
  }
}

void Film::pictures_before(uint64_t micros) {
  // The sound up to now is rendered first, so that each frame's share is
  // there when the frame is made.
  platform_->pump_audio();
  while (frame_time(frames_, fps_) < micros) {
    for (FilmSink* sink : sinks_) sink->picture(frames_, screen_.data(), palette_.data(), same_);
    same_ = true;
    ++frames_;
    int64_t known = released_ + static_cast<int64_t>(captured_.size()) / channels_;
    // With no output open, nothing can sound before now but silence.
    if (!platform_->audio_open())
      known = std::max(known, static_cast<int64_t>(micros * static_cast<uint64_t>(rate_) / MICROS));
    release_sound(std::min(known, samples_for(frames_, fps_, rate_)));
  }
}

void Film::heard(const HeadlessPlatform::AudioBlock& block) {
  if (block.rate != rate_ || block.channels != channels_)
    throw std::runtime_error("the music plays at " + std::to_string(block.rate) + " Hz, " +
                             std::to_string(block.channels) + " channels; the film's sound is " +
                             std::to_string(rate_) + " Hz, " + std::to_string(channels_) + " channels");
  const int64_t at = static_cast<int64_t>(block.opened_micros * static_cast<uint64_t>(rate_) / MICROS) +
                     static_cast<int64_t>(block.first);
  const int64_t end = released_ + static_cast<int64_t>(captured_.size()) / channels_;
  if (at > end) captured_.resize(captured_.size() + static_cast<size_t>((at - end) * channels_), 0);
  // What lies before the end is already decided; it cannot be heard twice.
  const int64_t skip = std::min<int64_t>(block.frames, std::max<int64_t>(0, end - at));
  captured_.insert(captured_.end(), block.samples + skip * channels_, block.samples + block.frames * channels_);
}

void Film::release_sound(int64_t upto) {
  if (upto <= released_) return;
  const int64_t from_capture = std::min<int64_t>(upto - released_, static_cast<int64_t>(captured_.size()) / channels_);
  if (from_capture > 0) {
    for (FilmSink* sink : sinks_) sink->sound(captured_.data(), static_cast<int>(from_capture));
    captured_.erase(captured_.begin(), captured_.begin() + from_capture * channels_);
    released_ += from_capture;
  }
  while (released_ < upto) {
    const int64_t n = std::min<int64_t>(upto - released_, 4096);
    silence_.assign(static_cast<size_t>(n * channels_), 0);
    for (FilmSink* sink : sinks_) sink->sound(silence_.data(), static_cast<int>(n));
    released_ += n;
  }
}

void Film::chapter(const std::string& title) {
  if (finished_ || !platform_) return;
  const int64_t start = first_frame_at(platform_->micros(), fps_);
  if (!chapters_.empty()) chapters_.back().end = start;
  chapters_.push_back({start, start, title});
}

void Film::finish() {
  if (finished_ || !platform_) return;
  finished_ = true;
  pictures_before(platform_->micros());
  // After the end, or once the music has stopped, there is only silence.
  release_sound(samples_for(frames_, fps_, rate_));
  // A step begun as the program ended has nothing in the film to jump to.
  while (!chapters_.empty() && chapters_.back().start >= frames_) chapters_.pop_back();
  if (!chapters_.empty()) chapters_.back().end = frames_;
  detach();
}

void Film::detach() {
  finished_ = true;
  if (detach_) detach_();
  detach_ = nullptr;
}

}  // namespace tk::record
