// The library archive: a 5124-byte directory block (a signed count, then up
// to 256 entries of a 12-byte name, a signed offset and a signed size) in
// front of the packed files.  An empty archive name means plain files.
// Every operation gives back what went wrong instead of saying it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/block.h"
#include "core/failure.h"

namespace tk {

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
// file that cannot be opened (FileMissing) and a buffer that cannot be had
// (Memory) leave the buffer as it was.
Failure load_entry(const std::string& archive, const std::string& name, Block& buffer, size_t capacity = 0);

// Opens a stream at the entry's first byte, its position in the file in
// stream.base; a plain file that cannot be opened leaves a null stream and
// base 0 (FileMissing).
Failure open_entry(const std::string& archive, const std::string& name, EntryStream& stream);

// The entry's size in bytes, into size.
Failure entry_size(const std::string& archive, const std::string& name, int32_t& size);

}  // namespace tk
