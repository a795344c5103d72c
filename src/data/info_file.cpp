/*
 * Saves and restores computed normals and two colour tables as one flat byte stream. For each
 * object the stream holds its face normals, then its vertex normals, each vector as three
 * little-endian 32-bit values, followed by the transparency table and then the blur table.
 * parse_info_file reads back in the same order. It relies on the scene already holding the same
 * counts and allocated normal arrays.
 */
#include "data/info_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace tk {
namespace {

constexpr size_t VEC_BYTES = 12;

void put_vectors(std::vector<uint8_t>& out, const Vec3i* v, int count) {
  for (int i = 0; i < count; ++i)
    for (int32_t c : {v[i].x, v[i].y, v[i].z})
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(c) >> (8 * b)));
}

void get_vectors(const uint8_t* in, Vec3i* v, int count) {
  auto le32 = [](const uint8_t* p) {
    // The top byte is widened unsigned before its 24-bit shift, which would otherwise overflow
    // int.
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  for (int i = 0; i < count; ++i, in += VEC_BYTES) v[i] = {le32(in), le32(in + 4), le32(in + 8)};
}

}  // namespace

Failure save_info_file(const std::string& path, const SceneModel& s, const uint8_t* transparency,
                        const uint8_t* blur) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Failure{FailureKind::NotWritten, path};
  std::vector<uint8_t> out;
  for (int k = 0; k < s.object_count; ++k) {
    const SceneObject& o = s.objects[k];
    if (o.face_normals) put_vectors(out, o.face_normals.get(), static_cast<int16_t>(o.face_count));
    if (o.vertex_normals) put_vectors(out, o.vertex_normals.get(), static_cast<int16_t>(o.vertex_count));
  }
  if (transparency) out.insert(out.end(), transparency, transparency + INFO_TABLE_BYTES);
  if (blur) out.insert(out.end(), blur, blur + INFO_TABLE_BYTES);
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose is checked as well, since buffered data may fail to reach the file only there.
  if (std::fclose(f) != 0 || !written) return Failure{FailureKind::NotWritten, path};
  return {};
}

Failure parse_info_file(const std::string& name, const uint8_t* data, size_t size, SceneModel& s,
                       uint8_t* transparency, uint8_t* blur) {
  // The whole length is checked before anything is copied. For example, one object with 10 faces
  // and 8 vertices plus both tables needs 12 x 18 + 2 x 65536 = 131288 bytes.
  size_t need = 0;
  for (int k = 0; k < s.object_count; ++k)
    need += VEC_BYTES * (static_cast<int16_t>(s.objects[k].face_count) + static_cast<int16_t>(s.objects[k].vertex_count));
  if (transparency) need += INFO_TABLE_BYTES;
  if (blur) need += INFO_TABLE_BYTES;
  if (size < need) return Failure{FailureKind::InfoTooShort, name};
  const uint8_t* p = data;
  for (int k = 0; k < s.object_count; ++k) {
    SceneObject& o = s.objects[k];
    const int fc = static_cast<int16_t>(o.face_count), vc = static_cast<int16_t>(o.vertex_count);
    if (fc > 0) get_vectors(p, o.face_normals.get(), fc);
    p += VEC_BYTES * fc;
    if (vc > 0) get_vectors(p, o.vertex_normals.get(), vc);
    p += VEC_BYTES * vc;
  }
  if (transparency) {
    std::memcpy(transparency, p, INFO_TABLE_BYTES);
    p += INFO_TABLE_BYTES;
  }
  if (blur) std::memcpy(blur, p, INFO_TABLE_BYTES);
  return {};
}

}  // namespace tk
