// The library archive: a 5124-byte directory block (a signed count, then up
// to 256 entries of a 12-byte name, a signed offset and a signed size) in
// front of the packed files.  An empty archive name means plain files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/memory.h"

namespace tk {

struct Context;

constexpr int MAX_ENTRIES = 256;
constexpr int ENTRY_BYTES = 20;
constexpr int ENTRY_NAME_BYTES = 12;
constexpr int DIRECTORY_BYTES = 4 + MAX_ENTRIES * ENTRY_BYTES;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading; anything else (missing, a directory, a
// device, a FIFO) gives a null handle, as a file that cannot be read.
FileHandle open_regular(const std::string& name);

// An open stream at an entry's first byte.  base is the entry's position in
// the file; size bounds what belongs to the entry.
struct EntryStream {
  FileHandle file;
  int32_t base = 0;
  int64_t size = 0;
};

// Reads a whole entry.  With an empty buffer it allocates one of exactly the
// entry's size; otherwise the entry must fit in capacity bytes.  A plain
// file that cannot be opened leaves the buffer empty.
void load_entry(Context& ctx, const std::string& archive, const std::string& name, Block& buffer,
                size_t capacity = 0);

// Opens a stream at the entry's first byte and returns the entry's base
// position; a plain file that cannot be opened gives a null stream and 0.
int32_t open_entry(Context& ctx, const std::string& archive, const std::string& name, EntryStream& stream);

int32_t entry_size(Context& ctx, const std::string& archive, const std::string& name);

}  // namespace tk
