// The 80x25 colour text screen.  The system writes CP437 bytes; they land in
// a cell model (character and attribute per cell, with the cursor, line
// feeds and scrolling of a PC console) and reach the outside world as UTF-8.
// Escape sequences (clearing, coloured rows) are sent only to a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tk {

class TextScreen {
 public:
  static constexpr int COLUMNS = 80;
  static constexpr int ROWS = 25;
  static constexpr uint8_t PLAIN = 0x07;  // light grey on black

  // Receives the UTF-8 text (and escapes, on a terminal).
  using Sink = std::function<void(const char*, size_t)>;

  TextScreen(Sink sink, bool terminal);

  // A switch into text mode: blank cells, cursor home.
  void clear();
  // The program's last output: on a terminal, a line feed when the cursor
  // is not at the start of a line.  Pipes and files get nothing more.
  void end_output();
  void write(std::string_view cp437);
  // Gives every cell of a row the attribute, as a direct write to the
  // screen's attribute bytes does.
  void set_row_attribute(int row, uint8_t attribute);

  char cell(int row, int column) const { return cells_[row][column].ch; }
  uint8_t attribute(int row, int column) const { return cells_[row][column].attr; }
  std::string row_text(int row) const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool terminal() const { return terminal_; }

  // Every CP437 byte written so far, unconverted: what tests compare.
  const std::string& transcript() const { return transcript_; }
  void clear_transcript() { transcript_.clear(); }

  // The UTF-8 form of one CP437 byte.
  static std::string_view utf8(uint8_t byte);

 private:
  struct Cell {
    char ch = ' ';
    uint8_t attr = PLAIN;
  };
  void put(uint8_t byte);
  void line_feed();
  void emit(std::string_view s);
  void emit_attribute(uint8_t attribute);
  void flush();

  Sink sink_;
  bool terminal_;
  Cell cells_[ROWS][COLUMNS];
  int row_ = 0;
  int column_ = 0;
  uint8_t emitted_attr_ = PLAIN;
  std::string transcript_;
  std::string pending_;
};

}  // namespace tk
