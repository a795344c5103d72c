#include "sequencer/music/music_player.h"

#include <algorithm>
#include <cstring>

namespace tk {

MusicPlayer::MusicPlayer() : xmp_(xmp_create_context()) { tick_.reserve(XMP_MAX_FRAMESIZE); }

MusicPlayer::~MusicPlayer() {
  stop();
  release();
  xmp_free_context(xmp_);
}

bool MusicPlayer::load(const std::string& file, std::string& error) {
  if (xmp_load_module(xmp_, file.c_str()) != 0) {
    error = file;
    return false;
  }
  loaded_ = true;
  return true;
}

bool MusicPlayer::open(Platform& platform, const AudioRequest& request, std::string& error) {
  channels_ = request.channels;
  rate_ = request.rate;
  paused_ = &platform.pause_flag();
  if (xmp_start_player(xmp_, request.rate, request.channels == 1 ? XMP_FORMAT_MONO : 0) != 0) {
    error = "player";
    return false;
  }
  xmp_set_player(xmp_, XMP_PLAYER_MODE, XMP_MODE_FT2);
  started_ = true;
  out_ = platform.open_audio(request, *this, error);
  if (out_) return true;
  AudioRequest silent = request;
  silent.device = AUDIO_SILENT;
  std::string ignored;
  out_ = platform.open_audio(silent, *this, ignored);
  return false;
}

bool MusicPlayer::start(int order, int row) {
  if (!started_ || !out_) return false;
  // Whatever the output has to catch up on (on the virtual clock, all the
  // time since the device opened) is silence from before the start: the
  // module's first tick sounds now, at order 0, row 0.
  out_->pump();
  // Nothing has been heard yet.  The module is played ahead, unheard, up to
  // the row: a jump would miss the speed, tempo and notes set on the way.
  if (order > 0 || row > 0) {
    for (;;) {
      if (xmp_play_frame(xmp_) != 0) return false;
      xmp_get_frame_info(xmp_, &skipped_tick_);
      const bool there = skipped_tick_.pos > order || (skipped_tick_.pos == order && skipped_tick_.row >= row);
      if (there || skipped_tick_.loop_count > 0) break;
    }
    skipped_to_ = true;
  }
  running_ = true;
  return true;
}

void MusicPlayer::stop() {
  // An output that renders on demand (the virtual clock's) catches up
  // first, so that it has played the music up to the moment it stops.
  if (out_ && running_) out_->pump();
  running_ = false;
  out_.reset();  // waits for the output's thread to let go
  if (started_) xmp_end_player(xmp_);
  started_ = false;
}

void MusicPlayer::release() {
  if (loaded_) xmp_release_module(xmp_);
  loaded_ = false;
}

bool MusicPlayer::render_tick() {
  xmp_frame_info fi;
  if (skipped_to_) {
    // The first tick of the row the module was played ahead to.
    fi = skipped_tick_;
    skipped_to_ = false;
  } else {
    if (xmp_play_frame(xmp_) != 0) return false;
    xmp_get_frame_info(xmp_, &fi);
  }
  // A tempo of 0 gives ticks of no length: time would never move on in
  // the module, so it ends here.
  if (fi.buffer_size <= 0) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Marker& m = markers_[marker_count_ % markers_.size()];
    m.at = handed_;
    m.position = {static_cast<uint16_t>(fi.pos), static_cast<uint16_t>(fi.row + 1), fi.loop_count};
    ++marker_count_;
  }
  const int16_t* samples = static_cast<const int16_t*>(fi.buffer);
  tick_.assign(samples, samples + fi.buffer_size / 2);
  tick_pos_ = 0;
  return true;
}

void MusicPlayer::fill(int16_t* out, int frames) {
  size_t wanted = static_cast<size_t>(frames) * channels_;
  while (wanted > 0) {
    // Paused, the output plays silence and the module waits where it is.
    if (!running_ || ended_ || (paused_ && paused_->load())) {
      std::memset(out, 0, wanted * sizeof(int16_t));
      handed_ += wanted / channels_;
      return;
    }
    if (tick_pos_ >= tick_.size() && !render_tick()) {
      std::lock_guard<std::mutex> lock(mutex_);
      end_at_ = handed_;
      ended_ = true;
      continue;
    }
    const size_t n = std::min(wanted, tick_.size() - tick_pos_);
    std::memcpy(out, tick_.data() + tick_pos_, n * sizeof(int16_t));
    tick_pos_ += n;
    out += n;
    wanted -= n;
    handed_ += n / channels_;
  }
}

MusicPlayer::Position MusicPlayer::heard() {
  if (!out_) return {};
  out_->pump();
  const int64_t delay = static_cast<int64_t>(delay_ms_) * rate_ / 1000;
  const uint64_t played = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(out_->frames_played()) - delay));
  std::lock_guard<std::mutex> lock(mutex_);
  // The newest tick that has started to sound.
  const size_t kept = std::min(marker_count_, markers_.size());
  for (size_t i = 0; i < kept; ++i) {
    const Marker& m = markers_[(marker_count_ - 1 - i) % markers_.size()];
    if (m.at <= played) return m.position;
  }
  return {};
}

bool MusicPlayer::playing() {
  if (!running_) return false;
  if (!ended_) return true;
  out_->pump();
  std::lock_guard<std::mutex> lock(mutex_);
  return out_->frames_played() < end_at_;
}

}  // namespace tk
