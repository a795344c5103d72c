// The film as a video file through FFmpeg's libraries.  The extension
// picks the container and codecs:
//   .mkv   FFV1 in RGB and FLAC: lossless, and the same bytes on every run
//   .mp4   H.264 in yuv420p and AAC
//   .webm  VP9 in yuv420p and Opus
// Each 320x200 frame gets its palette and is enlarged by nearest
// neighbour: at the default 1600x1200 every pixel becomes a 5x6 block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "film.h"

namespace tk::record {

struct VideoSettings {
  std::string path;
  int fps = 60;
  int rate = 48000;
  int channels = 2;
  int width = 1600;
  int height = 1200;
  // The shape of a pixel, so that players show the picture at 4:3.
  int aspect_num = 1;
  int aspect_den = 1;
  std::string title;
};

// "native" (320x200) or "WxH"; the pixel shape that shows it at 4:3.
bool parse_video_size(const std::string& text, VideoSettings& settings, std::string& error);

class VideoWriter : public FilmSink {
 public:
  VideoWriter();
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Chooses the format, opens the encoders and the file and writes the
  // header: everything that can fail before a frame is recorded.  False
  // with a message naming what failed (the path, the extension, the codec).
  bool open(const VideoSettings& settings, std::string& error);

  void picture(int64_t index, const uint8_t* screen, const uint8_t* rgb6, bool same) override;
  void sound(const int16_t* samples, int frames) override;

  // Encodes what is left, adds the chapters and writes the trailer, so
  // that the file plays however far the film went.
  bool close(const std::vector<Chapter>& chapters, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tk::record
