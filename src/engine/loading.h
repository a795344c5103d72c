// The engine's side of the readers: it reads the scene's files through
// them, in the order the set-up has always used, and says what they
// report.  A plain file that cannot be opened is said where the read goes
// on without it; every other failure ends the program with its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/block.h"

namespace tk {

struct Engine;

// An entry read whole, as load_entry does.  A plain file that cannot be
// opened is said; it and a buffer that cannot be had leave the buffer as
// it was, for the caller to find empty.
void fetch_entry(Engine& engine, const std::string& archive, const std::string& name, Block& buffer,
                 size_t capacity = 0);
int32_t fetch_size(Engine& engine, const std::string& archive, const std::string& name);

// Reads a picture through the archive (or as a plain file) and decodes it,
// with its palette into current_palette.
void load_picture(Engine& engine, const std::string& archive, const std::string& name, uint8_t* dest,
                  size_t capacity);

// The scene's mapping texture, decoded from page 0 onward; fills
// texture_pages 0 to 10 and points blur_table at page 10.
void load_texture(Engine& engine, const std::string& name);

// The scene file named by the options, with its progress line.
void load_scene_3ds(Engine& engine);

// The information file named by the options: written after the set-up's
// tables are made, read in place of making them.
void write_info_file(Engine& engine);
void read_info_file(Engine& engine);

// A plain picture file of at most file_capacity bytes, read into the file
// buffer and decoded; one that cannot be opened is a file not found.
void load_plain_picture(Engine& engine, const std::string& name, uint8_t* file, size_t file_capacity,
                        uint8_t* dest, size_t capacity);

}  // namespace tk
