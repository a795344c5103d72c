/*
 * Catches Ctrl+C, SIGTERM and SIGHUP with one handler. The first signal only raises a flag that
 * the program polls and clears with take_interrupt. A later signal restores the terminal settings
 * saved at install time, leaves the alternate screen if it was noted as active, and then re-raises
 * the signal with its default action. The flags are sig_atomic_t so the handler and the polling
 * code can share them.
 */
#include "platform/interrupt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace tk {
namespace {

// These are the signals the handler takes, unless a signal is already ignored when the handlers
// are installed.
constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t pending = 0;
// seen is never cleared, so any signal after the first one ends the program, even once
// take_interrupt has reset pending.
volatile sig_atomic_t seen = 0;
volatile sig_atomic_t alternate_screen = 0;
bool installed = false;
bool have_terminal = false;
termios saved_terminal{};

void write_all(const char* s, size_t n) {
  // write can write only part of the text, so it is repeated for the rest; an error or a zero-byte
  // write gives up, because the handler cannot report anything.
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

// Only async-signal-safe calls from here on.
void on_signal(int sig) {
  if (!seen) {
    seen = 1;
    pending = 1;
    return;
  }
  // The terminal is restored before the default action is re-raised, so the process dies of the
  // signal itself and the parent sees that status.
  if (have_terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  if (alternate_screen) {
    static const char leave[] = "\x1b[?1049l\x1b[?25h";
    write_all(leave, sizeof leave - 1);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void install_interrupt_handlers() {
  if (installed) return;
  installed = true;
  // have_terminal is true only when stdin is a terminal and its settings were read; without it the
  // handler leaves the terminal alone.
  have_terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_terminal) == 0;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocking read returns, so it can see the signal
  for (int sig : SIGNALS) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

bool interrupt_pending() { return pending != 0; }

bool take_interrupt() {
  if (!pending) return false;
  pending = 0;
  return true;
}

void note_alternate_screen(bool active) { alternate_screen = active ? 1 : 0; }

}  // namespace tk
