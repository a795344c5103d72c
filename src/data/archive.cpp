/*
 * Finds and reads files either inside the library archive or, when the archive name is empty, as
 * plain files. look_up opens the archive, reads its directory block and hands back the open handle
 * with the entry's bounds. read_into, or the stream from open_entry, then uses that same handle,
 * so the archive is opened once per call. Every path opens through open_regular and reports
 * trouble as a Failure value.
 */
#include "data/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tk {
namespace {

// The 32 bits are assembled unsigned, so the top byte's shift cannot overflow a signed int, then
// taken as signed.
int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int64_t file_length(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long n = std::ftell(f);
  // Leaves the stream at its first byte; callers that need another position seek to it.
  std::rewind(f);
  return n;
}

struct Found {
  FileHandle file;
  int32_t offset = 0;
  int32_t size = 0;
};

// Opens the archive and finds the entry.
Failure look_up(const std::string& archive, const std::string& name, Found& found) {
  FileHandle f = open_regular(archive);
  if (!f) return Failure{FailureKind::LibraryMissing, archive};
  // The directory block is read whole; a short archive keeps what it has.
  uint8_t dir[DIRECTORY_BYTES] = {};
  const size_t got = std::fread(dir, 1, sizeof dir, f.get());
  const int64_t length = file_length(f.get());
  // A file under four bytes reads as an empty directory; a negative or over-256 count refuses the
  // archive.
  const int32_t count = got >= 4 ? le32(dir) : 0;
  if (count < 0 || count > MAX_ENTRIES) return Failure{FailureKind::LibraryInvalid, archive};
  for (int k = 0; k < count; ++k) {
    const uint8_t* e = dir + 4 + k * ENTRY_BYTES;
    // Names take up to 12 bytes and need no terminator when they fill the field.
    const size_t n = strnlen(reinterpret_cast<const char*>(e), ENTRY_NAME_BYTES);
    if (n != name.size() || std::memcmp(e, name.data(), n) != 0) continue;
    const int32_t offset = le32(e + ENTRY_NAME_BYTES);
    const int32_t size = le32(e + ENTRY_NAME_BYTES + 4);
    // Summed in 64 bits so that, for example, offset 2000000000 plus size 2000000000 is caught as
    // past the end instead of wrapping.
    if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > length)
      return Failure{FailureKind::EntryOutside, name};
    // The open handle moves into found, so the caller reads through it without opening the archive
    // again.
    found = Found{std::move(f), offset, size};
    return {};
  }
  return Failure{FailureKind::EntryMissing, name};
}

// Reads exactly size bytes at offset into the buffer (allocated when empty).
Failure read_into(const std::string& name, std::FILE* f, int64_t offset, int64_t size, Block& buffer,
                  size_t capacity) {
  if (!buffer) {
    // At least one byte, so an empty entry still gets a buffer.
    buffer.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!buffer) return Failure{FailureKind::Memory, name};
  } else if (static_cast<size_t>(size) > capacity) {
    return Failure{FailureKind::EntryTooLarge, name};
  }
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(buffer.get(), 1, static_cast<size_t>(size), f) != static_cast<size_t>(size))
    return Failure{FailureKind::ReadFailed, name};
  return {};
}

}  // namespace

FileHandle open_regular(const std::string& name) {
  // Non-blocking, so that a FIFO cannot hold the open; the mode is checked
  // on what was opened, not on the name, which may change in between.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Clearing the status flags turns blocking back on for the reads that follow.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  FileHandle f(::fdopen(fd, "rb"));
  // A failed fdopen leaves the descriptor unowned, so it is closed here.
  if (!f) ::close(fd);
  return f;
}

Failure load_entry(const std::string& archive, const std::string& name, Block& buffer, size_t capacity) {
  if (archive.empty()) {
    FileHandle f = open_regular(name);
    if (!f) return Failure{FailureKind::FileMissing, name};
    const int64_t length = file_length(f.get());
    // A failed seek gives -1; lengths beyond INT32_MAX are refused as well.
    if (length < 0 || length > INT32_MAX) return Failure{FailureKind::ReadFailed, name};
    return read_into(name, f.get(), 0, length, buffer, capacity);
  }
  Found e;
  if (Failure f = look_up(archive, name, e)) return f;
  return read_into(name, e.file.get(), e.offset, e.size, buffer, capacity);
}

Failure open_entry(const std::string& archive, const std::string& name, EntryStream& stream) {
  if (archive.empty()) {
    stream.file = open_regular(name);
    stream.base = 0;
    stream.size = 0;
    if (!stream.file) return Failure{FailureKind::FileMissing, name};
    // A plain file's entry is the whole file, starting at byte 0.
    stream.size = file_length(stream.file.get());
    return {};
  }
  Found e;
  if (Failure f = look_up(archive, name, e)) return f;
  std::fseek(e.file.get(), e.offset, SEEK_SET);
  stream.file = std::move(e.file);
  stream.base = e.offset;
  stream.size = e.size;
  return {};
}

Failure entry_size(const std::string& archive, const std::string& name, int32_t& size) {
  if (archive.empty()) {
    FileHandle f = open_regular(name);
    if (!f) return Failure{FailureKind::FileMissing, name};
    size = static_cast<int32_t>(file_length(f.get()));
    return {};
  }
  Found e;
  if (Failure f = look_up(archive, name, e)) return f;
  size = e.size;
  return {};
}

}  // namespace tk
