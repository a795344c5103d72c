/*
 * Builds a contact sheet. For each step, offer() keeps a bounded list of half-size thumbnails
 * sampled at a stride that doubles whenever the list fills. write() then lays out one cell per
 * label, holding the kept thumbnail nearest the middle of that step's offers with the label
 * rendered below it. Offers for steps outside 1..steps are dropped.
 */
#include "sheet.h"

#include <algorithm>

#include "png/png_io.h"
#include "showgen/canvas.h"

namespace tk::record {
namespace {

// When a step's list reaches this size, every other thumbnail is dropped.
constexpr size_t KEEP = 64;

// Each thumbnail pixel averages a 2x2 block of the 320-wide screen after widening the 6-bit
// components; values 63, 63, 0, 0 give (255 + 255) / 4 = 127.
std::vector<uint8_t> thumbnail(const uint8_t* screen, const uint8_t* palette) {
  std::vector<uint8_t> rgb(static_cast<size_t>(Sheet::THUMB_W) * Sheet::THUMB_H * 3);
  for (int y = 0; y < Sheet::THUMB_H; ++y)
    for (int x = 0; x < Sheet::THUMB_W; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += png::widen(palette[screen[(y * 2 + dy) * 320 + x * 2 + dx] * 3 + c]);
        rgb[(static_cast<size_t>(y) * Sheet::THUMB_W + x) * 3 + c] = static_cast<uint8_t>(sum / 4);
      }
  return rgb;
}

}  // namespace

// Index 0 is unused, so a step number indexes steps_ directly.
Sheet::Sheet(int steps) : steps_(static_cast<size_t>(steps) + 1) {}

void Sheet::offer(int step, const uint8_t* screen, const uint8_t* palette) {
  if (step < 1 || step >= static_cast<int>(steps_.size())) return;
  Step& s = steps_[step];
  // Every offer is counted, kept or not, so the middle is measured in offers.
  const uint64_t index = s.offered++;
  if (index % s.stride) return;
  s.kept.push_back({index, thumbnail(screen, palette)});
  if (s.kept.size() < KEEP) return;
  // Full: keep every other one and take half as many from now on.
  std::vector<Kept> half;
  for (Kept& k : s.kept)
    if (k.index % (s.stride * 2) == 0) half.push_back(std::move(k));
  s.kept = std::move(half);
  s.stride *= 2;
}

bool Sheet::write(const std::string& path, const std::vector<std::string>& labels) const {
  const int count = static_cast<int>(labels.size());
  const int columns = std::min(COLUMNS, count);
  // Rows are rounded up so that a partly filled last row still fits.
  const int rows = (count + columns - 1) / columns;
  const int cell_w = THUMB_W + 4, cell_h = THUMB_H + LABEL_H + 4;
  const int width = columns * cell_w, height = rows * cell_h;
  // The whole sheet starts as dark grey 24, which also fills cells for steps never offered.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 24);
  for (int i = 0; i < count; ++i) {
    const int x0 = (i % columns) * cell_w + 2, y0 = (i / columns) * cell_h + 2;
    const Step& s = steps_[i + 1];
    if (!s.kept.empty()) {
      // The kept picture nearest the middle of what the step showed.
      const uint64_t middle = s.offered / 2;
      const Kept* best = &s.kept.front();
      for (const Kept& k : s.kept)
        if ((k.index > middle ? k.index - middle : middle - k.index) <
            (best->index > middle ? best->index - middle : middle - best->index))
          best = &k;
      for (int y = 0; y < THUMB_H; ++y)
        std::copy_n(best->rgb.data() + static_cast<size_t>(y) * THUMB_W * 3, THUMB_W * 3,
                    rgb.data() + (static_cast<size_t>(y0 + y) * width + x0) * 3);
    }
    showgen::Canvas label(THUMB_W, LABEL_H, 0);
    label.text(labels[i], 2, 12, 11, 40, 255);
    for (int y = 0; y < LABEL_H; ++y)
      for (int x = 0; x < THUMB_W; ++x) {
        const uint8_t v = label.get(x, y);
        uint8_t* p = rgb.data() + (static_cast<size_t>(y0 + THUMB_H + y) * width + x0 + x) * 3;
        // The label is drawn grey on grey, never darker than the sheet's background of 24.
        p[0] = p[1] = p[2] = std::max<uint8_t>(v, 24);
      }
  }
  return png::write_rgb(path, rgb.data(), width, height);
}

}  // namespace tk::record
