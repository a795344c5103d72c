// The show.  Its own command line is ignored but for the port's options
// (words beginning with "--"); the data lie in the current directory, or
// where the show was installed.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "main/run.h"
#include "platform/sdl_platform.h"
#include "port/data_folder.h"
#include "port/options.h"
#include "port/screenshot.h"
#include "port/settings.h"
#include "sequencer/context.h"
#include "sequencer/demo.h"

namespace {

// Printed before OPTIONS_HELP by --help.
const char* const USAGE =
    "usage: thekrova [options]\n"
    "Plays the show from the current folder's THEKROVA.ZOL and VUZUROZA.VI (or the\n"
    "installed show's).  During the show: Pause or P pauses, F11 or Alt+Enter\n"
    "switches full screen, F12 keeps a picture, any other key ends the show.\n";

// The sound answers as remembered, for the music component.
bool preset_sound(tk::Platform& platform, const tk::port::Settings& s, tk::MusicState& music) {
  // "none" and "default" map to the two special device codes. Any other saved name is looked up by
  // its position in the platform's current list. For example, the list {"A","B"} with the name "B"
  // gives device 1.
  if (s.device == "none") {
    music.output.device = tk::AUDIO_SILENT;
    music.music_device_name = "No sound";
  } else if (s.device == "default") {
    music.output.device = tk::AUDIO_DEFAULT_DEVICE;
    music.music_device_name = "Default output";
  } else {
    const std::vector<std::string> devices = platform.audio_devices();
    size_t i = 0;
    while (i < devices.size() && devices[i] != s.device) ++i;
    // On this return rate and channels are left untouched, so nothing from the saved sound is
    // applied.
    if (i == devices.size()) return false;  // gone: ask again
    music.output.device = static_cast<int>(i);
    music.music_device_name = s.device;
  }
  music.output.rate = s.rate;
  music.output.channels = s.channels;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace port = tk::port;
  // argv + 1 skips the program's own name; everything else goes to the option parser.
  const port::Parsed parsed = port::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  const port::Options& o = parsed.options;
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "thekrova: %s\nTry 'thekrova --help'.\n", parsed.error.c_str());
    // Exit status is 2 for a bad option and 0 for --help or --version. Both end before any window
    // or settings are touched.
    return 2;
  }
  if (o.help) {
    std::printf("%s\n%s", USAGE, port::OPTIONS_HELP);
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", port::version_line("thekrova").c_str());
    return 0;
  }
  // The folder this returns is what the screenshot callback later passes to screenshot_folder.
  const std::string start_folder = port::enter_data_folder();

  const std::string settings_file = port::settings_path();
  std::string problem;
  // A problem is reported but not fatal: the Settings returned are still used below.
  port::Settings settings = port::load_settings(settings_file, problem);
  if (!problem.empty()) std::fprintf(stderr, "thekrova: settings ignored: %s\n", problem.c_str());

  tk::SdlPlatform::WindowSettings window;
  // Command-line values win. A window width or height of 0 from the options falls back to the
  // saved one, and full screen is used if either source asks for it.
  window.fullscreen = o.fullscreen || settings.fullscreen;
  window.width = o.window_width ? o.window_width : settings.window_width;
  window.height = o.window_height ? o.window_height : settings.window_height;
  tk::SdlPlatform platform(window);
  // start_folder and settings_file are declared before platform, so they outlive this callback and
  // the ones below that refer to them.
  platform.on_screenshot = [&](const uint8_t* screen, const uint8_t* palette) {
    std::string why;
    const std::string path = port::save_screenshot(port::screenshot_folder(start_folder), screen, palette, why);
    if (path.empty())
      std::fprintf(stderr, "thekrova: no picture kept: %s\n", why.c_str());
    else
      std::fprintf(stderr, "Picture kept in %s\n", path.c_str());
  };

  auto ctx = std::make_unique<tk::Context>(platform);
  tk::MusicState& music = ctx->music;
  // --no-sound presets silence and takes priority over saved sound. --setup skips the saved choice
  // so the music component asks again.
  if (o.no_sound) {
    music.preset = true;
    music.output.device = tk::AUDIO_SILENT;
    music.music_device_name = "No sound";
  } else if (settings.has_sound && !o.setup) {
    music.preset = preset_sound(platform, settings, music);
  }
  // A --rate option overrides the rate from the preset and from the settings.
  if (o.rate) music.output.rate = o.rate;
  music.heard_delay_ms = o.audio_offset_ms;
  ctx->seq.start_step = o.start;
  music.on_chosen = [&] {
    const int last_named = static_cast<int>(platform.audio_devices().size());
    settings.has_sound = true;
    // A device index at or past the number of named devices is saved as "none". For example, with
    // two named devices, index 2 is saved as "none".
    settings.device = music.output.device == tk::AUDIO_DEFAULT_DEVICE ? "default"
                      : music.output.device == tk::AUDIO_SILENT || music.output.device >= last_named
                          ? "none"
                          : music.music_device_name;
    settings.rate = music.output.rate;
    settings.channels = music.output.channels;
    std::string why;
    if (!port::save_settings(settings_file, settings, why))
      std::fprintf(stderr, "thekrova: settings not kept: %s\n", why.c_str());
  };

  // The process exit status is whatever run_program returns.
  const int status = tk::run_program(*ctx, [&] { tk::demo_main(*ctx); });

  // A window the user resized or switched is the next run's.
  if (platform.window_changed_by_user()) {
    settings.fullscreen = platform.fullscreen();
    int w = 0, h = 0;
    platform.window_size(w, h);
    // The size is saved only while windowed and only when positive, so a full-screen run keeps the
    // last windowed size for the next run.
    if (w > 0 && h > 0 && !settings.fullscreen) {
      settings.window_width = w;
      settings.window_height = h;
    }
    std::string why;
    if (!port::save_settings(settings_file, settings, why))
      std::fprintf(stderr, "thekrova: settings not kept: %s\n", why.c_str());
  }
  return status;
}
