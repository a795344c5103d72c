#include "platform/text_screen.h"

#include <iconv.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace tk {
namespace {

// One UTF-8 string per CP437 byte, converted once by the C library.
struct Cp437Table {
  std::array<std::string, 256> utf8;
  Cp437Table() {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      char out[8] = {};
      char* ip = &in;
      char* op = out;
      size_t il = 1, ol = sizeof out;
      if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) {
        utf8[b].assign(out, op);
      } else {
        utf8[b] = b < 128 ? std::string(1, in) : std::string("?");
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

const Cp437Table& table() {
  static const Cp437Table t;
  return t;
}

// PC text colours in the order of the attribute nibble, as ANSI colour numbers.
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string_view TextScreen::utf8(uint8_t byte) { return table().utf8[byte]; }

TextScreen::TextScreen(Sink sink, bool terminal) : sink_(std::move(sink)), terminal_(terminal) {}

void TextScreen::clear() {
  for (auto& row : cells_)
    for (auto& c : row) c = Cell{};
  row_ = column_ = 0;
  if (terminal_) {
    // Erasing the display would lose what the user had there: scroll it up
    // into the terminal's history instead, then start at the top.
    emit_attribute(PLAIN);
    winsize size{};
    const int rows = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 ? size.ws_row : ROWS;
    emit("\x1b[9999;1H");
    emit(std::string(static_cast<size_t>(rows), '\n'));
    emit("\x1b[H");
    flush();
  }
}

void TextScreen::end_output() {
  if (!terminal_ || column_ == 0) return;
  // The shell's prompt starts on a line of its own.
  emit("\n");
  flush();
}

void TextScreen::flush() {
  if (!pending_.empty() && sink_) sink_(pending_.data(), pending_.size());
  pending_.clear();
}

void TextScreen::emit(std::string_view s) { pending_.append(s); }

void TextScreen::emit_attribute(uint8_t attribute) {
  if (!terminal_ || attribute == emitted_attr_) return;
  emitted_attr_ = attribute;
  if (attribute == PLAIN) {
    emit("\x1b[0m");
    return;
  }
  const int fg = ANSI_OF_PC[attribute & 7] + ((attribute & 8) ? 90 : 30);
  const int bg = ANSI_OF_PC[(attribute >> 4) & 7] + 40;
  char buf[24];
  std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", fg, bg);
  emit(buf);
}

void TextScreen::line_feed() {
  column_ = 0;
  if (++row_ < ROWS) return;
  row_ = ROWS - 1;
  for (int r = 1; r < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c) cells_[r - 1][c] = cells_[r][c];
  for (auto& c : cells_[ROWS - 1]) c = Cell{};
}

void TextScreen::put(uint8_t byte) {
  switch (byte) {
    case '\n':
      emit_attribute(PLAIN);
      emit("\n");
      line_feed();
      return;
    case '\r':
      emit("\r");
      column_ = 0;
      return;
    case '\a':
      return;
    case '\b':
      emit("\b");
      if (column_ > 0) --column_;
      return;
    default:
      break;
  }
  Cell& cell = cells_[row_][column_];
  cell.ch = static_cast<char>(byte);
  emit_attribute(cell.attr);
  emit(utf8(byte));
  if (++column_ == COLUMNS) {
    // The console wraps by itself; a terminal of another width would not,
    // so it gets the line feed.  Pipes and files get the text as printed.
    if (terminal_) {
      emit_attribute(PLAIN);
      emit("\n");
    }
    line_feed();
  }
}

void TextScreen::write(std::string_view cp437) {
  transcript_.append(cp437);
  for (char ch : cp437) put(static_cast<uint8_t>(ch));
  emit_attribute(PLAIN);
  flush();
}

void TextScreen::set_row_attribute(int row, uint8_t attribute) {
  if (row < 0 || row >= ROWS) return;
  for (auto& c : cells_[row]) c.attr = attribute;
  if (!terminal_) return;
  // Repaint the row in place and come back to the cursor.
  char move[16];
  std::snprintf(move, sizeof move, "\x1b[%d;1H", row + 1);
  emit("\x1b" "7");
  emit(move);
  for (const auto& c : cells_[row]) {
    emit_attribute(c.attr);
    emit(utf8(static_cast<uint8_t>(c.ch)));
  }
  emit_attribute(PLAIN);
  emit("\x1b" "8");
  flush();
}

std::string TextScreen::row_text(int row) const {
  std::string s;
  for (const auto& c : cells_[row]) s.push_back(c.ch);
  return s;
}

}  // namespace tk
