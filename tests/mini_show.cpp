/*
 * Builds a miniature show's files in the current folder: a module whose orders all repeat one
 * pattern, and an archive with an entry for each name from show_data_files. Each entry's content
 * is picked by extension or name: the single-square scene, zeroed info, a flat 640x400 or 256x256
 * picture, or a 320x200 picture patterned from its name.
 */
#include "mini_show.h"

#include <cmath>

#include "sequencer/demo.h"
#include "support.h"

namespace tk::test {

xm::Module test_module(int orders, int speed, int bpm, int restart) {
  xm::Module m;
  m.name = "test";
  m.channels = 2;
  m.speed = speed;
  m.bpm = bpm;
  m.restart = restart;
  xm::Pattern& p = m.add_pattern(64);
  // Rows 0, 4, ..., 60 get an entry whose first value rises from 49 to 64, sixteen entries per
  // order.
  for (int r = 0; r < 64; r += 4) p.at(r, 0, 2) = {static_cast<uint8_t>(49 + r / 4), 1, 0x40, 0, 0};
  for (int o = 0; o < orders; ++o) m.orders.push_back(0);
  xm::Instrument in;
  in.name = "tone";
  in.sample.data.resize(2000);
  // A sine of amplitude 6000 with a period of 50 samples fits forty whole periods into the 2000
  // samples, so looping the whole sample joins without a step.
  for (size_t i = 0; i < in.sample.data.size(); ++i)
    in.sample.data[i] = static_cast<int16_t>(6000 * std::sin(static_cast<double>(i) * 2 * M_PI / 50));
  in.sample.loop = true;
  in.sample.loop_length = 2000;
  m.instruments.push_back(in);
  return m;
}

std::vector<uint8_t> mini_picture_pixels(const std::string& name) {
  std::vector<uint8_t> px(64000);
  uint32_t seed = 0;
  // The seed folds in the name's bytes as unsigned values, so each name shifts the diagonal
  // stripes of values 0 to 6 in its own way.
  for (char c : name) seed = seed * 31 + static_cast<uint8_t>(c);
  for (int i = 0; i < 64000; ++i) px[i] = static_cast<uint8_t>((i / 320 + i % 320 + seed) % 7);
  return px;
}

void write_mini_show(const MiniShow& show) {
  const auto palette = grey_palette();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  s3d::Scene scene = scene_of({square("sq", 100, 0)}, show.scene_frames);
  const std::vector<uint8_t> scene_bytes = s3d::write(scene);
  // One square: 2 faces and 4 vertices of normals, then a blur table.
  const std::vector<uint8_t> info(12 * (2 + 4) + 65536, 0);
  for (const std::string& name : show_data_files()) {
    const std::string ext = name.substr(name.rfind('.'));
    if (ext == ".3ds") {
      files.push_back({name, scene_bytes});
    } else if (ext == ".inf") {
      files.push_back({name, info});
    } else if (name == "ciel.pcx" || name == "stars.pcx") {
      files.push_back({name, flat_pcx(640, 400, 3, palette)});
    } else if (name.find("map") != std::string::npos || name == "garm.pcx" || name == "musique.pcx" ||
               name == "gfx.pcx" || name == "code.pcx" || name == "pkrova.pcx" || name == "recurs.pcx" ||
               name == "fassaf.pcx") {
      files.push_back({name, flat_pcx(256, 256, 5, palette)});
    } else {
      files.push_back({name, pcx(320, 200, mini_picture_pixels(name), palette)});
    }
  }
  pack("THEKROVA.ZOL", files);
  write_bytes("VUZUROZA.VI", xm::write(test_module(show.orders, show.speed, show.bpm)));
}

}  // namespace tk::test
