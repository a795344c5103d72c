// Writes a PCX file as a binary PPM through our decoder, with the file's
// own 8-bit palette, so that other readers' output can be compared.
#include <cstdio>
#include <vector>

#include "data/pcx.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  std::vector<uint8_t> file;
  for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  if (file.size() < 897) return 1;
  const int width = (file[8] | file[9] << 8) + 1, height = (file[10] | file[11] << 8) + 1;
  uint8_t palette[768];
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  if (!tk::decode_pcx(file.data(), file.size(), pixels.data(), pixels.size(), palette)) return 1;
  const uint8_t* rgb8 = file.data() + file.size() - 768;
  std::printf("P6\n%d %d\n255\n", width, height);
  for (uint8_t p : pixels) std::fwrite(rgb8 + p * 3, 1, 3, stdout);
  return 0;
}
