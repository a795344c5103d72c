// The contact sheet: for each step, the picture shown nearest its middle.
// Pictures are offered as they are shown; each step keeps a thinning
// sample of small copies, so the middle one is known once the step ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk::record {

class Sheet {
 public:
  static constexpr int THUMB_W = 160, THUMB_H = 100, LABEL_H = 16, COLUMNS = 5;

  explicit Sheet(int steps);
  void offer(int step, const uint8_t* screen, const uint8_t* palette);
  bool write(const std::string& path, const std::vector<std::string>& labels) const;

 private:
  struct Kept {
    uint64_t index;
    std::vector<uint8_t> rgb;
  };
  struct Step {
    uint64_t offered = 0;
    uint64_t stride = 1;
    std::vector<Kept> kept;
  };
  std::vector<Step> steps_;
};

}  // namespace tk::record
