// The show as a film: the miniature show recorded to video files and read
// back through libavformat, and the film's clock on its own.
#include <gtest/gtest.h>
#include <xmp.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "film.h"
#include "mini_show.h"
#include "platform/headless.h"
#include "png/png_io.h"
#include "recorder.h"
#include "sequencer/demo.h"
#include "support.h"

namespace tk {
namespace {

using record::Chapter;
using record::Film;
using record::FilmSink;
using record::Options;
using record::Recorder;

// What a film's sinks were given: a hash of every frame as 8-bit RGB after
// its palette, and the sound.
struct Collector : FilmSink {
  std::vector<uint64_t> frames;
  std::vector<int16_t> sound_samples;
  // The index must equal the number already stored, so pictures must arrive in order from 0 with
  // none skipped or repeated.
  void picture(int64_t index, const uint8_t* screen, const uint8_t* rgb6, bool) override {
    EXPECT_EQ(index, static_cast<int64_t>(frames.size()));
    // FNV-1a over each pixel's palette colour widened to 8 bits, in red, green, blue order; probe
    // hashes decoded pixels the same way, so equal images give equal hashes.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < SCREEN_BYTES; ++i)
      for (int c = 0; c < 3; ++c) h = (h ^ png::widen(rgb6[screen[i] * 3 + c])) * 1099511628211ull;
    frames.push_back(h);
  }
  void sound(const int16_t* samples, int count) override {
    // count is in sample frames; each frame holds a left and a right value.
    sound_samples.insert(sound_samples.end(), samples, samples + count * 2);
  }
};

// A video file as libavformat and libavcodec read it.
struct Probe {
  std::string video_codec, audio_codec;
  int width = 0, height = 0, rate = 0, channels = 0;
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  AVRational aspect{0, 1}, frame_rate{0, 1};
  double duration = 0;
  struct Mark {
    double start, end;
    std::string title;
  };
  std::vector<Mark> chapters;
  std::string title;
  // Filled when decoding: each frame hashed as its pixels' RGB, and the
  // sound as 16-bit samples.
  std::vector<uint64_t> frames;
  std::vector<int16_t> sound;
};

// Reads container metadata, chapters and stream parameters; with decode set, also decodes every
// packet and fills frames and sound. An unopenable file adds a failure and returns an empty Probe.
Probe probe(const std::string& path, bool decode) {
  Probe p;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return p;
  }
  // Fills in stream parameters and duration that the header alone may not give.
  avformat_find_stream_info(in, nullptr);
  // in->duration is in AV_TIME_BASE units, so dividing gives seconds.
  p.duration = static_cast<double>(in->duration) / AV_TIME_BASE;
  if (auto* t = av_dict_get(in->metadata, "title", nullptr, 0)) p.title = t->value;
  for (unsigned i = 0; i < in->nb_chapters; ++i) {
    const AVChapter* c = in->chapters[i];
    auto* t = av_dict_get(c->metadata, "title", nullptr, 0);
    // Each chapter carries its own time base, so start and end are converted to seconds
    // separately.
    p.chapters.push_back({static_cast<double>(c->start) * av_q2d(c->time_base),
                          static_cast<double>(c->end) * av_q2d(c->time_base), t ? t->value : ""});
  }
  // Decoders are keyed by stream index, so each packet can find its own decoder.
  std::map<int, AVCodecContext*> decoders;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* s = in->streams[i];
    const AVCodecParameters* par = s->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      p.video_codec = avcodec_get_name(par->codec_id);
      p.width = par->width;
      p.height = par->height;
      p.pixels = static_cast<AVPixelFormat>(par->format);
      p.aspect = s->sample_aspect_ratio;
      p.frame_rate = s->avg_frame_rate;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      p.audio_codec = avcodec_get_name(par->codec_id);
      p.rate = par->sample_rate;
      p.channels = par->ch_layout.nb_channels;
    } else {
      continue;
    }
    // When only probing, no decoder is opened and the read loop below does not run.
    if (!decode) continue;
    AVCodecContext* d = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
    avcodec_parameters_to_context(d, par);
    EXPECT_EQ(avcodec_open2(d, d->codec, nullptr), 0);
    decoders[static_cast<int>(i)] = d;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Drains every frame the decoder has ready; called after each packet and once more after the
  // flush.
  auto take = [&](AVCodecContext* d) {
    while (avcodec_receive_frame(d, frame) == 0) {
      if (d->codec_type == AVMEDIA_TYPE_VIDEO) {
        // BGR0 stores blue, green, red and an unused byte per pixel; visiting bytes 2, 1, 0 hashes
        // red, green, blue, in the same order as Collector.
        EXPECT_EQ(frame->format, AV_PIX_FMT_BGR0);
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < frame->height; ++y)
          for (int x = 0; x < frame->width; ++x) {
            // Rows are addressed through linesize, which may be wider than width times 4.
            const uint8_t* px = frame->data[0] + y * frame->linesize[0] + x * 4;
            for (int c : {2, 1, 0}) h = (h ^ px[c]) * 1099511628211ull;
          }
        p.frames.push_back(h);
      } else {
        EXPECT_EQ(frame->format, AV_SAMPLE_FMT_S16);
        const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
        // Packed S16 sound holds nb_samples times channels interleaved values.
        p.sound.insert(p.sound.end(), s, s + frame->nb_samples * frame->ch_layout.nb_channels);
      }
      // Unreferencing lets the next receive reuse the same frame.
      av_frame_unref(frame);
    }
  };
  while (decode && av_read_frame(in, packet) >= 0) {
    auto d = decoders.find(packet->stream_index);
    // Packets of streams without a decoder are skipped.
    if (d != decoders.end() && avcodec_send_packet(d->second, packet) == 0) take(d->second);
    av_packet_unref(packet);
  }
  for (auto& [index, d] : decoders) {
    // A null packet puts the decoder into draining mode, so take collects frames it was still
    // holding.
    avcodec_send_packet(d, nullptr);
    take(d);
    avcodec_free_context(&d);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&in);
  return p;
}

// The module as libxmp renders it from its start, `frames` sample frames.
std::vector<int16_t> module_sound(const char* file, int rate, size_t frames) {
  xmp_context x = xmp_create_context();
  std::vector<int16_t> out;
  EXPECT_EQ(xmp_load_module(x, const_cast<char*>(file)), 0);
  EXPECT_EQ(xmp_start_player(x, rate, 0), 0);
  xmp_set_player(x, XMP_PLAYER_MODE, XMP_MODE_FT2);
  xmp_frame_info fi;
  // Playing stops once enough sample frames have been gathered or the module ends; the last buffer
  // may go past the target.
  while (out.size() < frames * 2 && xmp_play_frame(x) == 0) {
    xmp_get_frame_info(x, &fi);
    const auto* s = static_cast<const int16_t*>(fi.buffer);
    out.insert(out.end(), s, s + fi.buffer_size / 2);
  }
  xmp_end_player(x);
  xmp_release_module(x);
  xmp_free_context(x);
  // Trims the overshoot, so the result holds exactly frames stereo pairs, or fewer if the module
  // ended first.
  out.resize(std::min(out.size(), frames * 2));
  return out;
}

struct Recorded {
  int status = -1;
  std::string error;
  uint64_t end_micros = 0;
  std::vector<Chapter> chapters;
};

Recorded record_film(const Options& o, FilmSink* extra = nullptr) {
  Recorded r;
  Recorder recorder(o);
  // The extra sink receives the same pictures and sound as the film's own outputs.
  recorder.echo = false;
  recorder.extra_sink = extra;
  EXPECT_TRUE(recorder.open(r.error)) << r.error;
  r.status = recorder.run(r.error);
  r.end_micros = recorder.end_micros();
  r.chapters = recorder.chapters();
  return r;
}

// A sound that counts its samples, the same on both channels.
struct CountingSource : AudioSource {
  int16_t next = 1;
  // Values run 1, 2, 3 and so on, so a sample's value says how many frames the source had produced
  // when it was taken.
  void fill(int16_t* out, int frames) override {
    for (int i = 0; i < frames; ++i, ++next) out[2 * i] = out[2 * i + 1] = next;
  }
};

// Each frame as the number drawn in its first pixel and the red of the
// palette's colour 0.
struct Marks : FilmSink {
  std::vector<std::pair<int, int>> frames;
  std::vector<int16_t> sound_samples;
  void picture(int64_t, const uint8_t* screen, const uint8_t* rgb6, bool) override {
    frames.push_back({screen[0], rgb6[0]});
  }
  void sound(const int16_t* samples, int count) override {
    sound_samples.insert(sound_samples.end(), samples, samples + count * 2);
  }
};

TEST(VideoClock, FramesFallOnTheGridAndSoundOnItsVirtualTime) {
  // 10 frames a second: frame k stands for k * 100 ms; 1000 samples a second.
  HeadlessPlatform::Settings settings;
  settings.fps = 10;
  settings.frame_grid = true;
  HeadlessPlatform platform(settings);
  Film film(10, 1000, 2);
  Marks marks;
  film.add_sink(&marks);
  film.attach(platform);
  std::vector<uint8_t> screen(SCREEN_BYTES, 0), palette(PALETTE_BYTES, 0);
  auto show = [&](uint8_t mark) {
    screen[0] = mark;
    platform.show_frame(screen.data());
  };
  auto idle = [&](int hundredths) {
    for (int i = 0; i < hundredths; ++i) platform.idle();
  };
  // Read before any set_palette, so the first expected frames use the platform's starting colour.
  const int start_red = platform.palette()[0];
  idle(3);
  show(1);  // shown at 30 ms: seen at the next refresh, frame 1
  idle(5);
  palette[0] = 40;
  platform.set_palette(palette.data());  // at 150 ms: from frame 2 on
  show(2);                                // 200 ms
  show(3);                                // 300 ms, right after
  CountingSource source;
  AudioRequest request;
  request.rate = 1000;
  std::string error;
  auto out = platform.open_audio(request, source, error);  // heard from 300 ms
  idle(25);
  show(4);     // from 550 ms to 600 ms
  out.reset();  // the sound stops at 600 ms
  idle(15);
  film.finish();  // 750 ms: frames 0 to 7

  // By the times in the comments: frame 0 has nothing drawn, frame 1 shows mark 1 in the old
  // palette, frame 2 shows mark 2 with red 40, mark 3 holds through frames 3 to 5, and mark 4
  // shown at 550 ms fills frames 6 and 7.
  const std::vector<std::pair<int, int>> expected = {{0, start_red}, {1, start_red}, {2, 40}, {3, 40},
                                                     {3, 40},        {3, 40},        {4, 40}, {4, 40}};
  EXPECT_EQ(marks.frames, expected);
  // 800 sample frames: eight frames of 100 ms at 1000 samples a second.
  ASSERT_EQ(marks.sound_samples.size(), 2u * 800);
  for (int i = 0; i < 800; ++i) {
    // Sample i falls at i ms; the source starts at 300 ms with value 1, so sample 300 is 1 and
    // sample 599 is 300, with silence before 300 and from 600.
    const int want = i >= 300 && i < 600 ? i - 299 : 0;
    ASSERT_EQ(marks.sound_samples[2 * i], want) << "sample " << i;
  }
}

class VideoOfTheShow : public ::testing::Test {
 protected:
  // The folder is a member, so it is the working directory before SetUp writes the mini show into
  // it.
  test::TempDir dir;
  void SetUp() override { test::write_mini_show(); }
};

TEST_F(VideoOfTheShow, LosslessFilmHoldsEveryFrameAndTheMusicFromItsStartAndIsTheSameTwice) {
  Options o;
  o.video = "show.mkv";
  o.video_size = "native";
  o.wav = "show.wav";
  o.hashes = "hashes.txt";
  Collector made;
  const Recorded r = record_film(o, &made);
  ASSERT_EQ(r.status, 0) << r.error;
  const Probe p = probe("show.mkv", true);

  // Pictures: 320x200 shown at 4:3, every decoded frame the recorder's
  // frame after its palette, as many as the virtual time covers at 60 fps.
  EXPECT_EQ(p.video_codec, "ffv1");
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 200);
  // A sample aspect of 5:6 stretches 320 by 5 and 200 by 6, giving 1600 by 1200, that is 4:3.
  EXPECT_EQ(p.aspect.num * 6, p.aspect.den * 5);
  EXPECT_EQ(av_q2d(p.frame_rate), 60.0);
  // n is the number of 60 fps frames that cover the show's virtual time.
  const int64_t n = Film::first_frame_at(r.end_micros, 60);
  ASSERT_EQ(static_cast<int64_t>(made.frames.size()), n);
  ASSERT_EQ(p.frames.size(), made.frames.size());
  for (size_t k = 0; k < p.frames.size(); ++k) ASSERT_EQ(p.frames[k], made.frames[k]) << "frame " << k;

  // Sound: silence for the two seconds before the music starts, then the
  // module as libxmp plays it, cut where the show ended, then silence to
  // the end of the last frame.
  EXPECT_EQ(p.audio_codec, "flac");
  EXPECT_EQ(p.rate, 48000);
  EXPECT_EQ(p.channels, 2);
  // The sound runs to the end of the last frame, not only to the show's end.
  const size_t total = static_cast<size_t>(Film::samples_for(n, 60, 48000));
  // Music begins 2 s in, sample frame 96000; stop is the show's end in sample frames, e.g. an end
  // at 7.5 s gives 360000.
  const size_t start = 2 * 48000, stop = static_cast<size_t>(r.end_micros * 48000 / 1000000);
  std::vector<int16_t> expected(total * 2, 0);
  const std::vector<int16_t> music = module_sound("VUZUROZA.VI", 48000, stop - start);
  ASSERT_GT(music.size(), 48000u);
  // Offsets are doubled because samples are interleaved left and right.
  std::copy(music.begin(), music.end(), expected.begin() + static_cast<ptrdiff_t>(start * 2));
  ASSERT_EQ(p.sound.size(), expected.size());
  EXPECT_TRUE(p.sound == expected);
  EXPECT_TRUE(made.sound_samples == expected);
  // The WAVE file holds the same sound after its 44-byte header.
  const std::vector<uint8_t> wav = test::read_bytes("show.wav");
  // Two bytes for each 16-bit value after the header.
  ASSERT_EQ(wav.size(), 44 + expected.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data() + 44, expected.data(), expected.size() * 2), 0);

  // A chapter per step, in order, each starting no later than the first
  // frame the step shows and after the frames of the step before.
  ASSERT_EQ(p.chapters.size(), static_cast<size_t>(SHOW_STEP_COUNT));
  EXPECT_EQ(p.title, "Thekrova");
  std::map<int, double> first_shown, last_shown;
  std::ifstream lines("hashes.txt");
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    uint64_t number;
    uint32_t hundredths;
    int step;
    // Each line gives a frame number, its time in hundredths of a second and its step, recording
    // the first and last time each step was shown.
    fields >> number >> hundredths >> step;
    if (!first_shown.count(step)) first_shown[step] = hundredths / 100.0;
    last_shown[step] = hundredths / 100.0;
  }
  EXPECT_DOUBLE_EQ(p.chapters[0].start, 2.0);
  for (int s = 1; s <= SHOW_STEP_COUNT; ++s) {
    const Probe::Mark& c = p.chapters[s - 1];
    const ShowStep& step = SHOW_STEPS[s - 1];
    // Titles are the step number, a space, then the scene's first slot or the picture step's first
    // picture.
    EXPECT_EQ(c.title, std::to_string(s) + " " + (step.kind == StepKind::Scene ? step.slots[0] : step.pictures[0]));
    if (s < SHOW_STEP_COUNT) {
      // Chapters touch: each one ends where the next starts.
      EXPECT_NEAR(c.end, p.chapters[s].start, 1e-6);
    }
    ASSERT_TRUE(first_shown.count(s)) << "step " << s;
    // The 0.01 s slack matches the hundredths resolution of the hashes file.
    EXPECT_LE(c.start, first_shown[s] + 0.01) << "step " << s;
    if (s > 1) {
      EXPECT_GT(c.start, last_shown[s - 1] - 0.01) << "step " << s;
    }
  }
  EXPECT_NEAR(p.chapters.back().end, static_cast<double>(n) / 60, 1e-3);

  // The same options give the same bytes.
  const std::vector<uint8_t> first = test::read_bytes("show.mkv");
  // Clearing the side outputs means the second run writes only the video, which must match the
  // first byte for byte.
  o.wav.clear();
  o.hashes.clear();
  o.video = "again.mkv";
  ASSERT_EQ(record_film(o).status, 0);
  EXPECT_TRUE(first == test::read_bytes("again.mkv"));
}

TEST_F(VideoOfTheShow, AKeyStopsTheMusicAndTheFilmThere) {
  Options o;
  o.wav = "show.wav";
  o.hashes = "hashes.txt";
  o.keys = {700};
  const Recorded r = record_film(o);
  ASSERT_EQ(r.status, 0) << r.error;
  // The show ends at the key's check after the third step's scene.
  EXPECT_GE(r.end_micros, 7000000u);
  EXPECT_LT(r.end_micros, 9000000u);
  const int64_t n = Film::first_frame_at(r.end_micros, 60);
  const size_t total = static_cast<size_t>(Film::samples_for(n, 60, 48000));
  const size_t start = 2 * 48000, stop = static_cast<size_t>(r.end_micros * 48000 / 1000000);
  std::vector<int16_t> expected(total * 2, 0);
  const std::vector<int16_t> music = module_sound("VUZUROZA.VI", 48000, stop - start);
  // The show stops well before the module ends, so the music must fill the span exactly.
  ASSERT_EQ(music.size(), (stop - start) * 2);
  std::copy(music.begin(), music.end(), expected.begin() + static_cast<ptrdiff_t>(start * 2));
  const std::vector<uint8_t> wav = test::read_bytes("show.wav");
  ASSERT_EQ(wav.size(), 44 + expected.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data() + 44, expected.data(), expected.size() * 2), 0);
  // A chapter for each step begun.
  int last_step = 0;
  std::ifstream lines("hashes.txt");
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    uint64_t number, hundredths;
    // Only the step of the last line survives the loop, which is the last step begun.
    fields >> number >> hundredths >> last_step;
  }
  EXPECT_EQ(r.chapters.size(), static_cast<size_t>(last_step));
}

TEST_F(VideoOfTheShow, CompressedFormatsCarryTheirStreamsDurationAndChapters) {
  struct Case {
    const char* file;
    const char* video;
    const char* audio;
  };
  for (const Case& c : {Case{"show.mp4", "h264", "aac"}, Case{"show.webm", "vp9", "opus"}}) {
    SCOPED_TRACE(c.file);
    Options o;
    o.video = c.file;
    o.video_size = "96x60";
    o.fps = 30;
    const Recorded r = record_film(o);
    ASSERT_EQ(r.status, 0) << r.error;
    const Probe p = probe(c.file, false);
    EXPECT_EQ(p.video_codec, c.video);
    EXPECT_EQ(p.audio_codec, c.audio);
    EXPECT_EQ(p.width, 96);
    EXPECT_EQ(p.height, 60);
    EXPECT_EQ(p.pixels, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(av_q2d(p.frame_rate), 30.0);
    EXPECT_EQ(p.rate, 48000);
    EXPECT_EQ(p.channels, 2);
    // The expected duration is a whole number of 30 fps frames covering the show's end.
    const double seconds = static_cast<double>(Film::first_frame_at(r.end_micros, 30)) / 30;
    EXPECT_NEAR(p.duration, seconds, 0.05);
    EXPECT_EQ(p.chapters.size(), static_cast<size_t>(SHOW_STEP_COUNT));
  }
}

TEST_F(VideoOfTheShow, ARefusedOutputEndsBeforeTheRun) {
  struct Case {
    const char* video;
    const char* size;
    int rate;
    const char* named;  // in the message
  };
  // Creates a plain file named plain, so plain/show.mkv asks for a folder where a file stands.
  std::fclose(std::fopen("plain", "w"));
  // Cases: a container given by .avi, a path whose folder is a file, webm at 44100 Hz with the
  // message naming libopus, and mp4 at an odd width of 321 with the message naming .mp4.
  for (const Case& c : {Case{"show.avi", "native", 0, "show.avi"}, Case{"plain/show.mkv", "native", 0, "plain/show.mkv"},
                        Case{"show.webm", "native", 44100, "libopus"}, Case{"show.mp4", "321x200", 0, ".mp4"}}) {
    SCOPED_TRACE(c.video);
    Options o;
    o.video = c.video;
    o.video_size = c.size;
    o.rate = c.rate;
    Recorder recorder(o);
    std::string error;
    EXPECT_FALSE(recorder.open(error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST_F(VideoOfTheShow, AStoppedRecordingLeavesAFilmThatPlaysToWhereItStopped) {
  Options o;
  o.video = "show.mkv";
  o.video_size = "native";
  // The flag is of the type a signal handler may set; here the progress callback sets it instead.
  volatile std::sig_atomic_t stop = 0;
  Recorder recorder(o);
  recorder.echo = false;
  recorder.stop = &stop;
  recorder.on_progress = [&](const record::Progress& p) {
    // The recorder notices the flag only after some further frames, hence the bounds of 400 and
    // 500 below.
    if (p.film_frames >= 400) stop = 1;
  };
  std::string error;
  ASSERT_TRUE(recorder.open(error)) << error;
  recorder.run(error);
  EXPECT_TRUE(recorder.interrupted());
  const int64_t n = recorder.film_frames();
  EXPECT_GE(n, 400);
  EXPECT_LT(n, 500);
  const Probe p = probe("show.mkv", true);
  // The interrupted file is still complete: as many decoded frames as were counted, and sound
  // reaching the end of the last one.
  EXPECT_EQ(static_cast<int64_t>(p.frames.size()), n);
  EXPECT_EQ(static_cast<int64_t>(p.sound.size()), 2 * Film::samples_for(n, 60, 48000));
  EXPECT_EQ(p.chapters.size(), recorder.chapters().size());
  EXPECT_GE(p.chapters.size(), 1u);
}

}  // namespace
}  // namespace tk
