/*
 * Writes the recorded film to a video file through FFmpeg's libraries, with the path's extension
 * picking a row of FORMATS that names the muxer, both encoders and their settings.
 * VideoWriter::open builds the output context, opens the video encoder and then the audio encoder,
 * opens the file and writes the header. After that, picture and sound feed frames, and close
 * flushes leftover sound, drains both encoders, adds the chapters and writes the trailer. All
 * encoding passes through Impl::send and Impl::drain, which hand each ready packet to the
 * interleaving muxer. Failures after open are thrown as OutputFailed from Impl::fail, and close
 * catches them only while it flushes.
 */
#include "video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "platform/platform.h"
#include "png/png_io.h"

namespace tk::record {
namespace {

// One container and its codecs: the muxer name for FFmpeg, encoder names as
// avcodec_find_encoder_by_name takes them, the pixel format handed to the video encoder, and
// whether the output must be byte-for-byte repeatable.
struct Format {
  const char* extension;
  const char* muxer;
  const char* video_codec;
  AVPixelFormat pixels;
  const char* audio_codec;
  bool lossless;
};

// bgr0 is FFV1's packed RGB: decoded frames are the palette-applied
// frames exactly.
const Format FORMATS[] = {
    {".mkv", "matroska", "ffv1", AV_PIX_FMT_BGR0, "flac", true},
    {".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, "aac", false},
    {".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, "libopus", false},
};

std::string av_error(int code) {
  // The buffer starts zeroed so the returned text is terminated whatever av_strerror writes into
  // it.
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

const Format* format_for(const std::string& path) {
  const auto dot = path.rfind('.');
  // An extension counts only if no slash follows the last dot: for "out.d/film" the dot is at 3
  // and a slash at 5, so null is returned.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return nullptr;
  std::string ext = path.substr(dot);
  // Lowercased first, so "FILM.MKV" matches ".mkv".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const Format& f : FORMATS)
    if (ext == f.extension) return &f;
  return nullptr;
}

bool supports_rate(const AVCodec* codec, int rate) {
  // An encoder that lists no sample rates is taken to accept any; a listed set ends at a zero
  // entry.
  if (!codec->supported_samplerates) return true;
  for (const int* r = codec->supported_samplerates; *r; ++r)
    if (*r == rate) return true;
  return false;
}

// The listed rates joined as "44100, 48000" for an error message; it walks the list without a null
// check, and open_audio calls it only after supports_rate has found a list that lacks the rate.
std::string rates_of(const AVCodec* codec) {
  std::string list;
  for (const int* r = codec->supported_samplerates; *r; ++r) list += (list.empty() ? "" : ", ") + std::to_string(*r);
  return list;
}

// The encoder a format names, or null with the reason in error.
const AVCodec* encoder(const char* name, const Format& format, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec)
    error = std::string("the installed FFmpeg libraries have no ") + name + " encoder (needed for " +
            format.extension + ")";
  return codec;
}

// Picks the first of S16, FLTP and FLT that the encoder lists, in that order, because encode_sound
// can fill only those three; an encoder with no list is assumed to take S16, and one listing none
// of them gives NONE.
AVSampleFormat sample_format_for(const AVCodec* codec) {
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (AVSampleFormat wanted : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT})
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
      if (*f == wanted) return wanted;
  return AV_SAMPLE_FMT_NONE;
}

}  // namespace

bool parse_video_size(const std::string& text, VideoSettings& s, std::string& error) {
  int w = 0, h = 0;
  if (text == "native") {
    w = SCREEN_WIDTH;
    h = SCREEN_HEIGHT;
  } else {
    char x = 0;
    char rest = 0;
    // The trailing %c must not match: "320x200" fills 3 fields and passes, "320x200p" fills 4 and
    // is refused, and "320*200" fails the x check.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 16 ||
        h < 16 || w > 7680 || h > 4320) {
      error = "--video-size takes native or WIDTHxHEIGHT, from 16x16 to 7680x4320, not " + text;
      return false;
    }
  }
  s.width = w;
  s.height = h;
  // A w x h picture of the 4:3 screen: pixels (4 / w) : (3 / h).
  const int num = 4 * h, den = 3 * w, g = std::gcd(num, den);
  // At 1600x1200, num and den are both 4800, so pixels are square (1:1); at native 320x200,
  // 800:960 reduces by 160 to 5:6.
  s.aspect_num = num / g;
  s.aspect_den = den / g;
  return true;
}

// Everything FFmpeg owns for one output file; the destructor frees it all, so open may return
// false at any step and leave the cleanup to it.
struct VideoWriter::Impl {
  VideoSettings s;
  const Format* format = nullptr;
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  AVFrame* picture = nullptr;  // in the encoder's pixel format
  AVFrame* rgb = nullptr;      // bgr0, when the encoder wants another format
  AVFrame* chunk = nullptr;    // one audio frame
  AVPacket* packet = nullptr;
  SwsContext* convert = nullptr;
  std::vector<int> columns, rows;  // the source pixel of each output column and row
  std::vector<int16_t> pending;    // sound not yet encoded, interleaved
  // Sound frames per encoded chunk: the encoder's frame_size, or 4096 when it reports none.
  int chunk_frames = 0;
  // Frames of sound encoded so far; in the 1/rate time base this is the next chunk's timestamp.
  int64_t audio_pts = 0;
  // Set once the header is written; close does nothing unless it is set.
  bool header = false;
  // Whether out->pb is an open file the destructor must close; close clears it before closing the
  // file itself.
  bool io = false;

  // The free calls here accept null, so a writer that failed partway through open is torn down the
  // same way as a complete one.
  ~Impl() {
    sws_freeContext(convert);
    av_frame_free(&picture);
    av_frame_free(&rgb);
    av_frame_free(&chunk);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out && io) avio_closep(&out->pb);
    avformat_free_context(out);
  }

  [[noreturn]] void fail(const std::string& what, int code) {
    throw OutputFailed{"cannot write " + s.path + ": " + what + " (" + av_error(code) + ")"};
  }

  bool open_video(std::string& error);
  bool open_audio(std::string& error);
  void drain(AVCodecContext* codec, AVStream* stream);
  void send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
  void encode_sound(int frames);
};

bool VideoWriter::Impl::open_video(std::string& error) {
  const AVCodec* codec = encoder(format->video_codec, *format, error);
  if (!codec) return false;
  // 4:2:0 keeps one chroma sample per 2x2 block, so odd sizes are refused here with a readable
  // message.
  if (format->pixels == AV_PIX_FMT_YUV420P && (s.width % 2 || s.height % 2)) {
    error = std::string(format->extension) + " needs an even width and height, not " + std::to_string(s.width) + "x" +
            std::to_string(s.height);
    return false;
  }
  video = avcodec_alloc_context3(codec);
  video->width = s.width;
  video->height = s.height;
  video->pix_fmt = format->pixels;
  // One tick per frame, so picture can use the frame index directly as the pts.
  video->time_base = {1, s.fps};
  video->framerate = {s.fps, 1};
  video->sample_aspect_ratio = {s.aspect_num, s.aspect_den};
  video->gop_size = 2 * s.fps;  // a key frame every two seconds to seek to
  video->color_primaries = AVCOL_PRI_BT709;
  if (format->pixels == AV_PIX_FMT_BGR0) {
    video->colorspace = AVCOL_SPC_RGB;
    video->color_trc = AVCOL_TRC_IEC61966_2_1;
  } else {
    video->colorspace = AVCOL_SPC_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
  }
  // Muxers that set AVFMT_GLOBALHEADER want the codec setup in extradata rather than in the
  // stream.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (format->lossless) {
    // One thread and no version strings: the same bytes on every run.
    video->flags |= AV_CODEC_FLAG_BITEXACT;
    video->thread_count = 1;
    // For FFV1 the level selects the bitstream version; version 3 is the one whose slices can
    // carry the CRCs that slicecrc turns on.
    video->level = 3;
    av_dict_set(&options, "slicecrc", "1", 0);
  } else if (std::strcmp(format->video_codec, "libx264") == 0) {
    // Constant quality 18 at a fast preset.
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "18", 0);
    av_dict_set(&options, "profile", "high", 0);
  } else {
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "5", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "crf", "30", 0);
    // With a zero bit rate and a crf, libvpx encodes at constant quality rather than toward a
    // target rate.
    video->bit_rate = 0;
  }
  const int status = avcodec_open2(video, codec, &options);
  av_dict_free(&options);
  if (status < 0) {
    error = std::string("cannot open the ") + format->video_codec + " encoder at " + std::to_string(s.width) + "x" +
            std::to_string(s.height) + ": " + av_error(status);
    return false;
  }
  video_stream = avformat_new_stream(out, nullptr);
  // The muxer may change the stream's time base when it writes the header, which is why drain
  // rescales every packet.
  video_stream->time_base = video->time_base;
  video_stream->avg_frame_rate = video->framerate;
  video_stream->sample_aspect_ratio = video->sample_aspect_ratio;
  avcodec_parameters_from_context(video_stream->codecpar, video);

  picture = av_frame_alloc();
  picture->format = video->pix_fmt;
  picture->width = s.width;
  picture->height = s.height;
  av_frame_get_buffer(picture, 0);
  // Encoders that take YUV get pixels drawn into rgb, which swscale then converts into picture.
  if (format->pixels != AV_PIX_FMT_BGR0) {
    rgb = av_frame_alloc();
    rgb->format = AV_PIX_FMT_BGR0;
    rgb->width = s.width;
    rgb->height = s.height;
    av_frame_get_buffer(rgb, 0);
    convert = sws_getContext(s.width, s.height, AV_PIX_FMT_BGR0, s.width, s.height, format->pixels,
                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!convert) {
      error = "cannot convert RGB to " + std::string(av_get_pix_fmt_name(format->pixels));
      return false;
    }
    // Full-range RGB in, studio-range BT.709 out, as the stream is marked.
    const int* rgb_coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // Brightness 0, with contrast and saturation at 1<<16 (1.0 in 16.16 fixed point), leaves the
    // colours otherwise unchanged.
    sws_setColorspaceDetails(convert, rgb_coefficients, 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16,
                             1 << 16);
  }
  columns.resize(static_cast<size_t>(s.width));
  rows.resize(static_cast<size_t>(s.height));
  // Nearest neighbour: at 1600 wide, x*320/1600 is x/5, so output columns 0..4 read source column
  // 0 and columns 5..9 read column 1.
  for (int x = 0; x < s.width; ++x) columns[x] = static_cast<int>(int64_t{x} * SCREEN_WIDTH / s.width);
  for (int y = 0; y < s.height; ++y) rows[y] = static_cast<int>(int64_t{y} * SCREEN_HEIGHT / s.height);
  return true;
}

bool VideoWriter::Impl::open_audio(std::string& error) {
  const AVCodec* codec = encoder(format->audio_codec, *format, error);
  if (!codec) return false;
  if (!supports_rate(codec, s.rate)) {
    error = std::string("the ") + format->audio_codec + " encoder takes " + rates_of(codec) +
            " Hz (choose one with --rate), not " + std::to_string(s.rate);
    return false;
  }
  const AVSampleFormat samples = sample_format_for(codec);
  if (samples == AV_SAMPLE_FMT_NONE) {
    error = std::string("the ") + format->audio_codec + " encoder takes no sample format this program writes";
    return false;
  }
  audio = avcodec_alloc_context3(codec);
  audio->sample_fmt = samples;
  audio->sample_rate = s.rate;
  // The encoder's default layout for the channel count, such as stereo for 2.
  av_channel_layout_default(&audio->ch_layout, s.channels);
  audio->time_base = {1, s.rate};
  if (out->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (format->lossless) {
    audio->flags |= AV_CODEC_FLAG_BITEXACT;
    audio->thread_count = 1;
  } else {
    audio->bit_rate = std::strcmp(format->audio_codec, "aac") == 0 ? 192000 : 160000;
  }
  const int status = avcodec_open2(audio, codec, nullptr);
  if (status < 0) {
    error = std::string("cannot open the ") + format->audio_codec + " encoder at " + std::to_string(s.rate) +
            " Hz: " + av_error(status);
    return false;
  }
  audio_stream = avformat_new_stream(out, nullptr);
  audio_stream->time_base = audio->time_base;
  avcodec_parameters_from_context(audio_stream->codecpar, audio);
  // An encoder with a fixed frame_size needs exactly that many frames per chunk; 0 means it takes
  // any size.
  chunk_frames = audio->frame_size > 0 ? audio->frame_size : 4096;
  chunk = av_frame_alloc();
  chunk->format = audio->sample_fmt;
  chunk->sample_rate = s.rate;
  av_channel_layout_copy(&chunk->ch_layout, &audio->ch_layout);
  chunk->nb_samples = chunk_frames;
  // The buffer is sized for a full chunk; encode_sound may set nb_samples lower for the last one.
  av_frame_get_buffer(chunk, 0);
  return true;
}

// Takes every packet the encoder has ready. EAGAIN (it wants more input) and EOF (it is fully
// flushed) both end the loop normally. Each packet's timestamps are moved from the codec's time
// base to the stream's before the muxer sees them.
void VideoWriter::Impl::drain(AVCodecContext* codec, AVStream* stream) {
  for (;;) {
    const int status = avcodec_receive_packet(codec, packet);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
    if (status < 0) fail("encoding", status);
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    const int written = av_interleaved_write_frame(out, packet);
    if (written < 0) fail("writing", written);
  }
}

// A null frame starts the encoder's flush. EOF from sending means it was already flushed, so a
// repeated flush only drains.
void VideoWriter::Impl::send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  const int status = avcodec_send_frame(codec, frame);
  if (status < 0 && status != AVERROR_EOF) fail("encoding", status);
  drain(codec, stream);
}

// Converts the first `frames` frames of pending to the encoder's sample format, stamps them with
// the running pts, removes them from pending and sends them. Precondition: pending holds at least
// frames*channels samples.
void VideoWriter::Impl::encode_sound(int frames) {
  // The encoder may still reference the previous chunk's buffer; make_writable then supplies a
  // fresh one instead of overwriting audio not yet read.
  const int status = av_frame_make_writable(chunk);
  if (status < 0) fail("encoding", status);
  chunk->nb_samples = frames;
  const int16_t* in = pending.data();
  const int ch = s.channels;
  if (audio->sample_fmt == AV_SAMPLE_FMT_S16) {
    std::memcpy(chunk->data[0], in, sizeof(int16_t) * static_cast<size_t>(frames * ch));
  } else if (audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
    for (int c = 0; c < ch; ++c) {
      float* plane = reinterpret_cast<float*>(chunk->data[c]);
      // Planar: one plane per channel, taken from the interleaved input. Scaling by 1/32768 maps
      // -32768 to -1.0 and 16384 to 0.5.
      for (int i = 0; i < frames; ++i) plane[i] = static_cast<float>(in[i * ch + c]) / 32768.0f;
    }
  } else {
    float* dst = reinterpret_cast<float*>(chunk->data[0]);
    for (int i = 0; i < frames * ch; ++i) dst[i] = static_cast<float>(in[i]) / 32768.0f;
  }
  chunk->pts = audio_pts;
  audio_pts += frames;
  // Drops the consumed samples so that pending again starts at the next unencoded frame.
  pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(frames) * ch);
  send(audio, audio_stream, chunk);
}

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::open(const VideoSettings& settings, std::string& error) {
  // The libraries' own chatter would bury the program's messages; what
  // fails is reported here, naming the file.
  av_log_set_level(AV_LOG_QUIET);
  // Each open makes a fresh Impl, so the previous file's state is freed when open is called again.
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  m.s = settings;
  m.format = format_for(settings.path);
  if (!m.format) {
    error = "cannot tell the video format of " + settings.path + ": its name must end in .mkv, .mp4 or .webm";
    return false;
  }
  int status = avformat_alloc_output_context2(&m.out, nullptr, m.format->muxer, settings.path.c_str());
  if (status < 0 || !m.out) {
    error = std::string("the installed FFmpeg libraries cannot write ") + m.format->muxer + " files (needed for " +
            settings.path + ")";
    return false;
  }
  // No dates, random identifiers or version strings in the file.
  m.out->flags |= AVFMT_FLAG_BITEXACT;
  if (!settings.title.empty()) av_dict_set(&m.out->metadata, "title", settings.title.c_str(), 0);
  // Video is opened first, so the video stream gets index 0 and audio index 1.
  if (!m.open_video(error) || !m.open_audio(error)) return false;
  m.packet = av_packet_alloc();
  // The file is created only after both encoders open, so an unsupported setting leaves no file
  // behind.
  status = avio_open(&m.out->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
  if (status < 0) {
    error = "cannot write " + settings.path + ": " + av_error(status);
    return false;
  }
  m.io = true;
  AVDictionary* options = nullptr;
  // faststart moves the mp4 index to the front once writing ends, so playback can begin before the
  // whole file has arrived.
  if (std::strcmp(m.format->muxer, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
  status = avformat_write_header(m.out, &options);
  av_dict_free(&options);
  if (status < 0) {
    error = "cannot write " + settings.path + ": " + av_error(status);
    return false;
  }
  m.header = true;
  return true;
}

void VideoWriter::picture(int64_t index, const uint8_t* screen, const uint8_t* rgb6, bool same) {
  Impl& m = *impl_;
  const int status = av_frame_make_writable(m.picture);
  if (status < 0) m.fail("encoding", status);
  // A picture marked same reuses the frame already built; frame 0 is always built because nothing
  // precedes it.
  if (!same || index == 0) {
    uint32_t colour[256];
    // Each 6-bit component is widened to 8 bits and packed as 0x00RRGGBB; the loop below stores
    // the bytes one by one, so host byte order does not matter.
    for (int i = 0; i < 256; ++i)
      colour[i] = uint32_t{png::widen(rgb6[i * 3 + 2])} | uint32_t{png::widen(rgb6[i * 3 + 1])} << 8 |
                  uint32_t{png::widen(rgb6[i * 3])} << 16;
    // Pixels go to rgb when a conversion follows, or straight into picture when the encoder takes
    // bgr0.
    AVFrame* target = m.rgb ? m.rgb : m.picture;
    for (int y = 0; y < m.s.height; ++y) {
      uint8_t* line = target->data[0] + static_cast<ptrdiff_t>(y) * target->linesize[0];
      // Output rows that map to the same screen row are copied from the line above: at 1200 high,
      // rows 0..5 all read screen row 0, so it is drawn once and copied five times.
      if (y > 0 && m.rows[y] == m.rows[y - 1]) {
        std::memcpy(line, line - target->linesize[0], static_cast<size_t>(m.s.width) * 4);
        continue;
      }
      const uint8_t* source = screen + m.rows[y] * SCREEN_WIDTH;
      // bgr0 in memory: blue, green, red, then a byte that is not used.
      for (int x = 0; x < m.s.width; ++x) {
        const uint32_t c = colour[source[m.columns[x]]];
        line[x * 4 + 0] = static_cast<uint8_t>(c);
        line[x * 4 + 1] = static_cast<uint8_t>(c >> 8);
        line[x * 4 + 2] = static_cast<uint8_t>(c >> 16);
        line[x * 4 + 3] = 0;
      }
    }
    if (m.convert)
      sws_scale(m.convert, m.rgb->data, m.rgb->linesize, 0, m.s.height, m.picture->data, m.picture->linesize);
  }
  // The pts advances even for a repeated picture, so every index becomes a frame of the video.
  m.picture->pts = index;
  m.send(m.video, m.video_stream, m.picture);
}

void VideoWriter::sound(const int16_t* samples, int frames) {
  Impl& m = *impl_;
  // Buffers the interleaved samples and encodes whole chunks as soon as enough are pending. With
  // 1024-frame chunks, two calls of 800 frames each leave 1600 pending, one chunk is encoded, and
  // 576 frames wait.
  m.pending.insert(m.pending.end(), samples, samples + static_cast<ptrdiff_t>(frames) * m.s.channels);
  while (static_cast<int>(m.pending.size() / m.s.channels) >= m.chunk_frames) m.encode_sound(m.chunk_frames);
}

bool VideoWriter::close(const std::vector<Chapter>& chapters, std::string& error) {
  if (!impl_ || !impl_->header) return true;
  Impl& m = *impl_;
  // Cleared before flushing, so a later close returns true at once even if this one fails.
  m.header = false;
  try {
    if (!m.pending.empty()) {
      const int left = static_cast<int>(m.pending.size() / m.s.channels);
      // An encoder that accepts a short last frame gets only what is left. Any other gets it
      // padded with silence: 300 frames left of a 1024-frame chunk become 300 frames followed by
      // 724 zero frames.
      const bool short_last = m.audio->codec->capabilities &
                              (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
      if (!short_last) m.pending.resize(static_cast<size_t>(m.chunk_frames) * m.s.channels, 0);
      m.encode_sound(short_last ? left : m.chunk_frames);
    }
    // Null frames flush both encoders, so the packets they still hold are written before the
    // trailer.
    m.send(m.video, m.video_stream, nullptr);
    m.send(m.audio, m.audio_stream, nullptr);
  } catch (const OutputFailed& failed) {
    error = failed.message;
    return false;
  }
  for (size_t i = 0; i < chapters.size(); ++i) {
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    chapter->id = static_cast<int64_t>(i) + 1;
    // Chapter times are in 1/fps units, so start and end are frame indices; ids count from 1.
    chapter->time_base = {1, m.s.fps};
    chapter->start = chapters[i].start;
    chapter->end = chapters[i].end;
    av_dict_set(&chapter->metadata, "title", chapters[i].title.c_str(), 0);
    av_dynarray_add(&m.out->chapters, reinterpret_cast<int*>(&m.out->nb_chapters), chapter);
  }
  int status = av_write_trailer(m.out);
  if (status < 0) {
    error = "cannot write " + m.s.path + ": " + av_error(status);
    return false;
  }
  // Cleared before closing, so the destructor does not close pb a second time.
  m.io = false;
  status = avio_closep(&m.out->pb);
  if (status < 0) {
    error = "cannot write " + m.s.path + ": " + av_error(status);
    return false;
  }
  return true;
}

}  // namespace tk::record
