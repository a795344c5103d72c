/*
 * Wraps the archive and file readers for the engine's set-up and turns each reported Failure into
 * the engine's response: a missing plain file is said, a memory shortage leaves an empty buffer,
 * and anything else goes to fail. Pictures are read whole into a temporary block, sized, and
 * decoded with their palette into current_palette. The scene file is read whole and handed to the
 * 3DS reader. The information file is written from, or read into, the scene and the engine's
 * transparency and blur tables.
 */
#include "engine/loading.h"

#include <cstdio>
#include <vector>

#include "core/program_exit.h"
#include "data/archive.h"
#include "data/info_file.h"
#include "data/pcx.h"
#include "engine/engine.h"
#include "engine/exit_report.h"
#include "scene/reader_3ds.h"

namespace tk {

void fetch_entry(Engine& e, const std::string& archive, const std::string& name, Block& buffer, size_t capacity) {
  const Failure f = load_entry(archive, name, buffer, capacity);
  // A Memory failure is passed over on purpose, so the buffer stays empty and the caller's
  // emptiness check ends the engine through engine_exit with status 1, the memory end.
  if (f.kind == FailureKind::FileMissing) {
    say_missing(e, f.name);
  } else if (f && f.kind != FailureKind::Memory) {
    fail(e, f);
  }
}

int32_t fetch_size(Engine& e, const std::string& archive, const std::string& name) {
  int32_t size = 0;
  if (Failure f = entry_size(archive, name, size)) fail(e, f);
  return size;
}

void load_picture(Engine& e, const std::string& archive, const std::string& name, uint8_t* dest,
                  size_t capacity) {
  Block temporary;
  fetch_entry(e, archive, name, temporary);
  const int32_t length = fetch_size(e, archive, name);
  // An entry that was missing or could not get memory leaves temporary empty; the size lookup
  // above runs first either way.
  if (!temporary) engine_exit(e, 1);
  if (!decode_pcx(temporary.get(), static_cast<size_t>(length), dest, capacity, e.current_palette))
    fail(e, Failure{FailureKind::BadPicture, name});
}

void load_texture(Engine& e, const std::string& name) {
  EngineMemory& m = e.mem;
  uint8_t* page0 = m.texture_memory.get();
  // blur_table is pointed at page 10 before decoding, so any blur table made or read later lands
  // inside the texture block; the decode below may use all 12 pages.
  m.blur_table = page0 + 10 * PAGE_BYTES;
  Block temporary;
  fetch_entry(e, e.options.library_file, name, temporary);
  if (!temporary) engine_exit(e, 1);
  const int32_t length = fetch_size(e, e.options.library_file, name);
  if (!decode_pcx(temporary.get(), static_cast<size_t>(length), page0, 12 * PAGE_BYTES, e.current_palette))
    fail(e, Failure{FailureKind::BadPicture, name});
  for (int k = 0; k < TEXTURE_PAGES_LOADED; ++k) m.texture_pages[k] = page0 + k * PAGE_BYTES;
}

void load_scene_3ds(Engine& e) {
  const EngineOptions& o = e.options;
  if (!o.quiet) print(e, "\n \376 Chargement fichier 3DS : %s", o.scene_file.c_str());
  EntryStream stream;
  if (Failure f = open_entry(o.library_file, o.scene_file, stream)) {
    if (f.kind != FailureKind::FileMissing) fail(e, f);
    // Said as where a read goes on, but nothing can go on without the scene.
    say_missing(e, f.name);
    end_program(1);
  }
  // A reported size of zero or less gives an empty vector and skips the read, and the empty data
  // goes to the 3DS reader as is.
  std::vector<uint8_t> data(stream.size > 0 ? static_cast<size_t>(stream.size) : 0);
  if (!data.empty() && std::fread(data.data(), 1, data.size(), stream.file.get()) != data.size())
    fail(e, Failure{FailureKind::ReadFailed, o.scene_file});
  // The entry is closed before the scene is parsed.
  stream.file.reset();
  if (Failure f = read_scene_3ds(std::move(data), o.scene_file, e.scene)) fail(e, f);
}

void write_info_file(Engine& e) {
  print(e, "\n \376 Cree le fichier d'informations");
  // A table the scene or options do not use is passed as null: the transparency table only when
  // the scene uses transparency, the blur table only under /b2.
  const uint8_t* transparency = e.scene.uses_transparency ? e.mem.transparency_table.get() : nullptr;
  const uint8_t* blur = e.options.blur2 ? e.mem.blur_table : nullptr;
  if (Failure f = save_info_file(e.options.info_file, e.scene, transparency, blur)) fail(e, f);
}

void read_info_file(Engine& e) {
  const std::string& lib = e.options.library_file;
  const std::string& name = e.options.info_file;
  Block buffer;
  fetch_entry(e, lib, name, buffer);
  const int32_t size = fetch_size(e, lib, name);
  if (!buffer) engine_exit(e, 1);
  // Both tables are filled in place; the blur table lives in texture page 10, so load_texture must
  // have run before this.
  uint8_t* transparency = e.scene.uses_transparency ? e.mem.transparency_table.get() : nullptr;
  uint8_t* blur = e.options.blur2 ? e.mem.blur_table : nullptr;
  if (Failure f = parse_info_file(name, buffer.get(), static_cast<size_t>(size), e.scene, transparency, blur))
    fail(e, f);
}

void load_plain_picture(Engine& e, const std::string& name, uint8_t* file, size_t file_capacity, uint8_t* dest,
                        size_t capacity) {
  const Failure f = read_plain_picture(name, file, file_capacity, dest, capacity, e.current_palette);
  // Unlike fetch_entry, a missing plain picture is not said and read around but ends the engine
  // with status 3.
  if (f.kind == FailureKind::FileMissing) engine_exit(e, 3);
  if (f) fail(e, f);
}

}  // namespace tk

