#include "sequencer/music/setup_screen.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/interrupt.h"

namespace tk {
namespace {

constexpr int RATES[] = {22050, 44100, 48000};

// Raw keys from the terminal for as long as the screen is up.
class RawTerminal {
 public:
  // The screen lives on the terminal's alternate screen, so that what the
  // user had on the terminal (the build's output, say) is there again after.
  RawTerminal() {
    tcgetattr(STDIN_FILENO, &saved_);
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    note_alternate_screen(true);
    std::fputs("\x1b[?1049h\x1b[?25l", stdout);
    std::fflush(stdout);
  }
  ~RawTerminal() {
    std::fputs("\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
    note_alternate_screen(false);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

  // Arrow keys come back as 'U', 'D', 'L', 'R'; Esc alone, and Ctrl+C or
  // an end signal, as 27.
  int key() {
    const int c = byte();
    if (take_interrupt()) return 27;
    if (c != 27) return c;
    // An escape sequence follows at once; a lone Esc does not.
    termios t;
    tcgetattr(STDIN_FILENO, &t);
    termios quick = t;
    quick.c_cc[VMIN] = 0;
    quick.c_cc[VTIME] = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &quick);
    const int a = byte();
    const int b = a == '[' || a == 'O' ? byte() : -1;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    switch (b) {
      case 'A': return 'U';
      case 'B': return 'D';
      case 'C': return 'R';
      case 'D': return 'L';
      default: return a < 0 ? 27 : 0;
    }
  }

 private:
  static int byte() {
    // A signal that came before the read would otherwise wait for a key.
    if (interrupt_pending()) return -1;
    unsigned char c;
    return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
  }
  termios saved_{};
};

void draw(const std::vector<std::string>& devices, int field, int device, int rate, bool stereo) {
  std::printf("\x1b[2J\x1b[H\x1b[1;37;44m  THEKROVA \xe2\x96\xa0 sound set-up%*s\x1b[0m\n\n", 55, "");
  std::printf("  %s Output device\n", field == 0 ? "\xe2\x96\xb6" : " ");
  for (size_t i = 0; i < devices.size(); ++i)
    std::printf("      %s %zu. %s\n", static_cast<int>(i) == device ? "(\xe2\x80\xa2)" : "( )", i + 1,
                devices[i].c_str());
  std::printf("\n  %s Mixing rate  :", field == 1 ? "\xe2\x96\xb6" : " ");
  for (size_t i = 0; i < std::size(RATES); ++i)
    std::printf(" %s%d Hz%s", static_cast<int>(i) == rate ? "[" : " ", RATES[i], static_cast<int>(i) == rate ? "]" : " ");
  std::printf("\n  %s Output mode  : %s mono %s  %s stereo %s\n\n", field == 2 ? "\xe2\x96\xb6" : " ",
              stereo ? " " : "[", stereo ? " " : "]", stereo ? "[" : " ", stereo ? "]" : " ");
  std::printf("  Up/Down: choose a line   Left/Right or 1-9: change it   Enter: start   Esc: leave\n");
  std::fflush(stdout);
}

}  // namespace

bool choose_output(Platform& platform, AudioRequest& request, std::string& device_name, bool* asked) {
  if (asked) *asked = false;
  const std::vector<std::string> found = platform.audio_devices();
  std::vector<std::string> devices = {"Default output"};
  devices.insert(devices.end(), found.begin(), found.end());
  devices.push_back("No sound");
  int device = 0, rate = 2, field = 0;
  bool stereo = true;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    RawTerminal terminal;
    for (;;) {
      draw(devices, field, device, rate, stereo);
      const int k = terminal.key();
      const int last = static_cast<int>(devices.size()) - 1;
      if (k == 27 || k < 0) return false;
      if (k == '\n' || k == '\r') {
        if (asked) *asked = true;
        break;
      }
      if (k == 'U') field = (field + 2) % 3;
      if (k == 'D') field = (field + 1) % 3;
      const int step = k == 'L' ? -1 : k == 'R' ? 1 : 0;
      if (field == 0 && step) device = std::max(0, std::min(last, device + step));
      if (field == 1 && step) rate = (rate + step + 3) % 3;
      if (field == 2 && step) stereo = !stereo;
      if (k >= '1' && k <= '9') {
        const int n = k - '1';
        if (field == 0 && n <= last) device = n;
        if (field == 1 && n < 3) rate = n;
        if (field == 2 && n < 2) stereo = n == 1;
      }
    }
  }
  const int last = static_cast<int>(devices.size()) - 1;
  request.device = device == 0 ? AUDIO_DEFAULT_DEVICE : device == last ? AUDIO_SILENT : device - 1;
  request.rate = RATES[rate];
  request.channels = stereo ? 2 : 1;
  device_name = devices[device];
  return true;
}

}  // namespace tk
