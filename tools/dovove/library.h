// Builds, lists and unpacks library archives: a 4-byte entry count, a
// 5120-byte directory of 20-byte entries (12-byte name, offset, size, all
// little-endian), then the files' bytes unchanged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tk::dovove {

struct Entry {
  std::string name;
  int32_t offset = 0;
  int32_t size = 0;
};

struct Input {
  std::string name;  // as stored
  std::vector<uint8_t> bytes;
};

// The archive's bytes, or an empty vector and the reason.
std::vector<uint8_t> build(const std::vector<Input>& files, std::string& error);

// The directory of an archive file's bytes; false and the reason when it
// is not a valid archive.
bool read_directory(const std::vector<uint8_t>& archive, std::vector<Entry>& entries, std::string& error);

// A stored name that is safe to write as a file inside a folder: no path,
// no control characters.
bool safe_name(const std::string& name);

// A name as it may be shown on a terminal: bytes outside printable ASCII,
// and the backslash, as three-digit octal escapes (\033).
std::string printable(const std::string& name);

// Commands; each returns the exit status and reports on standard error.
int pack(const std::string& archive, const std::vector<std::string>& files);
int list(const std::string& archive);
// keep_old leaves regular files that already exist in the folder as they are.
int extract(const std::string& archive, const std::vector<std::string>& names, const std::string& folder,
            bool keep_old = false);

// Every byte the commands write to a file goes through this call, so a test
// can make the disk look full. Returns the call it replaces.
using WriteCall = ssize_t (*)(int fd, const void* bytes, size_t count);
WriteCall set_write_call(WriteCall call);

}  // namespace tk::dovove
