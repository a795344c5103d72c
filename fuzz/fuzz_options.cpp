// The engine's argument list: the input is up to sixteen words separated by
// NUL bytes, after the fixture's scene and texture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::fuzz::enter_fixture();
  std::vector<std::string> words = {"s.3ds", "map.pcx"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < 18; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else if (word.size() < 40) {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (!word.empty() && words.size() < 18) words.push_back(word);
  tk::fuzz::play(words, 20, 30);
  return 0;
}
