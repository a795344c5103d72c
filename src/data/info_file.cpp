#include "data/info_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/archive.h"
#include "engine/context.h"
#include "engine/exit_report.h"
#include "engine/program_exit.h"

namespace tk {
namespace {

constexpr size_t VEC_BYTES = 12;
constexpr size_t TABLE_BYTES = 65536;

void put_vectors(std::vector<uint8_t>& out, const Vec3i* v, int count) {
  for (int i = 0; i < count; ++i)
    for (int32_t c : {v[i].x, v[i].y, v[i].z})
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(c) >> (8 * b)));
}

void get_vectors(const uint8_t* in, Vec3i* v, int count) {
  auto le32 = [](const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  for (int i = 0; i < count; ++i, in += VEC_BYTES) v[i] = {le32(in), le32(in + 4), le32(in + 8)};
}

}  // namespace

void write_info_file(Context& ctx) {
  print(ctx, "\n \376 Cree le fichier d'informations");
  std::FILE* f = std::fopen(ctx.options.info_file.c_str(), "wb");
  if (!f) engine_exit(ctx, 3);
  std::vector<uint8_t> out;
  const SceneModel& s = ctx.scene;
  for (int k = 0; k < s.object_count; ++k) {
    const SceneObject& o = s.objects[k];
    if (o.face_normals) put_vectors(out, o.face_normals.get(), static_cast<int16_t>(o.face_count));
    if (o.vertex_normals) put_vectors(out, o.vertex_normals.get(), static_cast<int16_t>(o.vertex_count));
  }
  if (s.uses_transparency) out.insert(out.end(), ctx.mem.transparency_table.get(), ctx.mem.transparency_table.get() + TABLE_BYTES);
  if (ctx.options.blur2) out.insert(out.end(), ctx.mem.blur_table, ctx.mem.blur_table + TABLE_BYTES);
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !written) engine_exit(ctx, 3);
}

void read_info_file(Context& ctx) {
  const std::string& lib = ctx.options.library_file;
  const std::string& name = ctx.options.info_file;
  Block buffer;
  load_entry(ctx, lib, name, buffer);
  const int32_t size = entry_size(ctx, lib, name);
  if (!buffer) engine_exit(ctx, 1);
  SceneModel& s = ctx.scene;
  // The file records nothing of its scene; a file too short for it is
  // refused rather than read past its end.
  size_t need = 0;
  for (int k = 0; k < s.object_count; ++k)
    need += VEC_BYTES * (static_cast<int16_t>(s.objects[k].face_count) + static_cast<int16_t>(s.objects[k].vertex_count));
  if (s.uses_transparency) need += TABLE_BYTES;
  if (ctx.options.blur2) need += TABLE_BYTES;
  if (static_cast<size_t>(size) < need) {
    print(ctx, "\nErreur : fichier d'informations %s trop court\n", name.c_str());
    end_program(1);
  }
  const uint8_t* p = buffer.get();
  for (int k = 0; k < s.object_count; ++k) {
    SceneObject& o = s.objects[k];
    const int fc = static_cast<int16_t>(o.face_count), vc = static_cast<int16_t>(o.vertex_count);
    if (fc > 0) get_vectors(p, o.face_normals.get(), fc);
    p += VEC_BYTES * fc;
    if (vc > 0) get_vectors(p, o.vertex_normals.get(), vc);
    p += VEC_BYTES * vc;
  }
  if (s.uses_transparency) {
    std::memcpy(ctx.mem.transparency_table.get(), p, TABLE_BYTES);
    p += TABLE_BYTES;
  }
  if (ctx.options.blur2) std::memcpy(ctx.mem.blur_table, p, TABLE_BYTES);
}

}  // namespace tk
