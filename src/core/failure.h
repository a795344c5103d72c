// What a reader (or any layer below the engine) found wrong, and with which
// file.  Readers neither print nor end the program: they give this back,
// and the engine turns it into its message and exit status.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tk {

enum class FailureKind : uint8_t {
  None,            // nothing went wrong
  Memory,          // a block could not be had, or a fixed table is full
  FileMissing,     // a plain file cannot be opened (name)
  LibraryMissing,  // the archive cannot be opened
  LibraryInvalid,  // the archive's entry count is out of range (name: the archive)
  EntryOutside,    // the entry reaches outside the archive (name: the entry)
  EntryMissing,    // the archive has no entry of that name
  EntryTooLarge,   // the entry is larger than the buffer it is read into
  ReadFailed,      // the bytes could not be read
  BadPicture,      // too short to be a PCX picture
  InfoTooShort,    // an information file too short for its scene
  NotWritten,      // a file could not be created or written
  Not3ds,          // no 3DS main chunk at the start
  Bad3ds,          // a 3DS file that breaks one of the reader's rules (reason)
};

struct [[nodiscard]] Failure {
  Failure() = default;
  explicit Failure(FailureKind k, std::string file = {}, std::string why = {})
      : kind(k), name(std::move(file)), reason(std::move(why)) {}

  FailureKind kind = FailureKind::None;
  std::string name;    // the file concerned
  std::string reason;  // what in it is wrong, for the kinds that say so
  explicit operator bool() const { return kind != FailureKind::None; }
};

}  // namespace tk
