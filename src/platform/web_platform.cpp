#include "platform/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

// The page side of these calls lives in the page's script, as Module.page.
EM_JS(void, page_present, (const uint32_t* rgba), { Module.page.present(HEAPU8.subarray(rgba, rgba + 256000)); });
EM_JS(void, page_text, (const char* html), { Module.page.text(UTF8ToString(html)); });
EM_JS(void, page_mode, (int graphics), { Module.page.mode(graphics); });
EM_JS(int, page_key_count, (), { return Module.page.keys.length; });
EM_JS(int, page_key_take, (), { return Module.page.keys.shift(); });
EM_ASYNC_JS(void, page_wait_frame, (), { await Module.page.nextFrame(); });
EM_ASYNC_JS(int, page_audio_open, (int rate, int channels), { return await Module.page.audio.open(rate, channels); });
EM_JS(void, page_audio_queue, (const int16_t* samples, int frames, int channels),
      { Module.page.audio.queue(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * channels), channels); });
EM_JS(double, page_audio_heard, (), { return Module.page.audio.heard(); });
EM_JS(void, page_audio_close, (), { Module.page.audio.close(); });

namespace tk {

// The music's way out.  Samples are rendered on this thread and handed to
// the page's audio worklet, which plays them and reports how far it got;
// what the listener hears is that report, corrected by the output latency.
// A silent output (no Web Audio, or none asked for) keeps the music's time
// by the clock alone.
class WebAudio : public AudioOut {
 public:
  WebAudio(WebPlatform& platform, const AudioRequest& request, AudioSource& source, bool silent)
      : platform_(platform), source_(source), rate_(request.rate), channels_(request.channels),
        silent_(silent), start_(platform.micros()), scratch_(static_cast<size_t>(CHUNK) * request.channels) {
    platform_.audio_ = this;
  }
  ~WebAudio() override {
    if (platform_.audio_ == this) platform_.audio_ = nullptr;
    if (!silent_) page_audio_close();
  }

  uint64_t frames_played() override {
    if (silent_) return (platform_.micros() - start_) * rate_ / 1000000;
    const double reported = page_audio_heard();
    const uint64_t heard = reported > 0 ? static_cast<uint64_t>(reported) : 0;
    // Never behind an earlier answer, never ahead of what was handed over.
    heard_ = std::clamp(heard, heard_, handed_);
    return heard_;
  }

  void pump() override {
    const uint64_t heard = frames_played();
    for (;;) {
      // Until the first sound, the source gives the silence before the
      // music's start: a long queue of it would hold the first notes back,
      // so the lead stays short.  Afterwards it is long enough to ride out
      // a scene's set-up, during which nothing here runs.
      const uint64_t lead = silent_ ? 0 : sounding_ ? rate_ * 3 / 4 : rate_ / 16;
      if (handed_ >= heard + lead) break;
      const int n = static_cast<int>(std::min<uint64_t>(CHUNK, heard + lead - handed_));
      source_.fill(scratch_.data(), n);
      if (!silent_) {
        const auto end = scratch_.begin() + static_cast<std::ptrdiff_t>(n) * channels_;
        sounding_ = sounding_ || std::any_of(scratch_.begin(), end, [](int16_t v) { return v != 0; });
        page_audio_queue(scratch_.data(), n, channels_);
      }
      handed_ += static_cast<uint64_t>(n);
    }
  }

 private:
  static constexpr int CHUNK = 1024;
  WebPlatform& platform_;
  AudioSource& source_;
  uint64_t rate_;
  int channels_;
  bool silent_;
  uint64_t start_;
  std::vector<int16_t> scratch_;
  uint64_t handed_ = 0;
  uint64_t heard_ = 0;
  bool sounding_ = false;
};

namespace {

uint32_t canvas_pixel(const uint8_t* rgb6) {
  // Six bits per component, widened so that 63 becomes full brightness;
  // the canvas takes R, G, B, A bytes in memory order.
  const uint32_t r = (rgb6[0] & 63) * 255 / 63;
  const uint32_t g = (rgb6[1] & 63) * 255 / 63;
  const uint32_t b = (rgb6[2] & 63) * 255 / 63;
  return 0xFF000000u | b << 16 | g << 8 | r;
}

void append_escaped(std::string& html, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      default: html += c;
    }
  }
}

}  // namespace

WebPlatform::WebPlatform()
    : Platform([this](const char* s, size_t n) {
                 // The page shows the cells; the console keeps a copy.
                 text_dirty_ = true;
                 std::fwrite(s, 1, n, stdout);
                 std::fflush(stdout);
               },
               false),
      start_ms_(emscripten_get_now()),
      colours_(256, 0xFF000000u),
      rgba_(SCREEN_BYTES, 0xFF000000u) {}

WebPlatform::~WebPlatform() = default;

uint64_t WebPlatform::micros() const { return static_cast<uint64_t>((emscripten_get_now() - start_ms_) * 1000.0); }

uint64_t WebPlatform::raw_micros() { return micros(); }

uint32_t WebPlatform::clock() { return static_cast<uint32_t>(running_micros() / 10000); }

uint32_t WebPlatform::tick_clock() { return hundredths_at_tick(running_micros()); }

bool WebPlatform::key_waiting() { return page_key_count() > 0; }

int WebPlatform::read_key() {
  while (page_key_count() == 0) {
    if (dirty_) present();
    if (text_dirty_ && !graphics_) show_text();
    emscripten_sleep(10);
    keep_audio_fed();
  }
  return page_key_take();
}

void WebPlatform::idle() {
  if (dirty_) present();
  if (text_dirty_ && !graphics_) show_text();
  emscripten_sleep(1);
  keep_audio_fed();
}

void WebPlatform::set_graphics_mode() {
  Platform::set_graphics_mode();
  page_mode(1);
  set_palette(palette_.data());
}

void WebPlatform::set_text_mode() {
  Platform::set_text_mode();
  page_mode(0);
  show_text();
}

void WebPlatform::show_frame(const uint8_t* pixels) {
  Platform::show_frame(pixels);
  present();
  page_wait_frame();
  keep_audio_fed();
}

void WebPlatform::set_palette(const uint8_t* rgb6) {
  Platform::set_palette(rgb6);
  for (int i = 0; i < 256; ++i) colours_[i] = canvas_pixel(&palette_[i * 3]);
  dirty_ = true;
}

void WebPlatform::wait_retrace() {
  if (dirty_) present();
  page_wait_frame();
  keep_audio_fed();
}

void WebPlatform::present() {
  dirty_ = false;
  if (!graphics_) return;
  for (int i = 0; i < SCREEN_BYTES; ++i) rgba_[i] = colours_[screen_[i]];
  page_present(rgba_.data());
}

void WebPlatform::keep_audio_fed() {
  if (audio_) audio_->pump();
}

void WebPlatform::show_text() {
  text_dirty_ = false;
  // The sixteen text colours are the first entries of the default palette.
  uint8_t defaults[PALETTE_BYTES];
  default_display_palette(defaults);
  auto colour = [&](int index) {
    char css[8];
    const uint32_t p = canvas_pixel(&defaults[index * 3]);
    std::snprintf(css, sizeof css, "#%02x%02x%02x", p & 0xFF, p >> 8 & 0xFF, p >> 16 & 0xFF);
    return std::string(css);
  };
  std::string html;
  for (int row = 0; row < TextScreen::ROWS; ++row) {
    int column = 0;
    while (column < TextScreen::COLUMNS) {
      const uint8_t attr = text_.attribute(row, column);
      int end = column;
      std::string run;
      while (end < TextScreen::COLUMNS && text_.attribute(row, end) == attr)
        run += TextScreen::utf8(static_cast<uint8_t>(text_.cell(row, end++)));
      if (attr == TextScreen::PLAIN) {
        append_escaped(html, run);
      } else {
        html += "<span style=\"color:" + colour(attr & 15) + ";background:" + colour((attr >> 4) & 7) + "\">";
        append_escaped(html, run);
        html += "</span>";
      }
      column = end;
    }
    html += '\n';
  }
  page_text(html.c_str());
}

void WebPlatform::paint(const uint8_t* pixels, const uint8_t* rgb6) {
  std::vector<uint32_t> colours(256), rgba(SCREEN_BYTES);
  for (int i = 0; i < 256; ++i) colours[i] = canvas_pixel(rgb6 + i * 3);
  for (int i = 0; i < SCREEN_BYTES; ++i) rgba[i] = colours[pixels[i]];
  page_present(rgba.data());
}

std::unique_ptr<AudioOut> WebPlatform::open_audio(const AudioRequest& request, AudioSource& source,
                                                  std::string& error) {
  if (request.device != AUDIO_SILENT && !page_audio_open(request.rate, request.channels)) {
    error = "the browser gives no Web Audio output";
    return nullptr;
  }
  return std::make_unique<WebAudio>(*this, request, source, request.device == AUDIO_SILENT);
}

}  // namespace tk
