// The library archive: lookups, plain files, and every failure: what the
// reader reports and what the engine then says.
#include <gtest/gtest.h>

#include <cstring>

#include "data/archive.h"
#include "engine/exit_report.h"
#include "engine/loading.h"
#include "support.h"

namespace tk {
namespace {

// Copies a string's characters one for one as bytes, without a terminator.
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct Archive : ::testing::Test {
  test::TempDir dir;
  test::Harness h;
  void SetUp() override {
    // Packs three entries in this order. Their data follows the directory back to back, which the
    // base offsets checked below rely on.
    test::pack("LIB.ZOL", {{"garm.pcx", bytes_of("first")}, {"sdmmap2.pcx", bytes_of("eleven")}, {"b", bytes_of("xyz")}});
  }
  // Starts from -9 so that a lookup which ends the run leaves a recognisable size. status_of
  // records the exit status.
  int32_t size_of(const std::string& name) {
    int32_t size = -9;
    status = test::status_of([&] { size = fetch_size(*h, "LIB.ZOL", name); });
    return size;
  }
  int status = -1;
};

TEST_F(Archive, FindsEntriesByExactName) {
  Block buffer;
  ASSERT_FALSE(load_entry("LIB.ZOL", "sdmmap2.pcx", buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), 6), "eleven");
  EXPECT_EQ(size_of("garm.pcx"), 5);
  // Lookups compare names exactly, including case. The upper-case name is not found, so the size
  // stays -9 and the status becomes 1.
  EXPECT_EQ(size_of("GARM.PCX"), -9);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(h.output(), "\nErreur : fichier GARM.PCX introuvable dans la librairie\n");
}

TEST_F(Archive, OpenEntryStandsAtTheEntry) {
  EntryStream s;
  ASSERT_FALSE(open_entry("LIB.ZOL", "b", s));
  // The directory is 5124 bytes: a 4-byte count plus 256 records of 20 bytes. After it come the 5
  // bytes of "garm.pcx" and the 6 of "sdmmap2.pcx".
  EXPECT_EQ(s.base, 5124 + 5 + 6);
  char first[3];
  ASSERT_EQ(std::fread(first, 1, 3, s.file.get()), 3u);
  EXPECT_EQ(std::string(first, 3), "xyz");
}

TEST_F(Archive, LoadIntoAGivenBufferOverwritesOnlyTheEntry) {
  Block buffer(new uint8_t[8]);
  std::fill_n(buffer.get(), 8, '-');
  uint8_t* before = buffer.get();
  // The capacity of 8 lets the 3-byte entry go into the caller's buffer without replacing it.
  // Bytes past the entry stay '-'.
  ASSERT_FALSE(load_entry("LIB.ZOL", "b", buffer, 8));
  EXPECT_EQ(buffer.get(), before);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), 8), "xyz-----");
}

TEST_F(Archive, EmptyArchiveFindsNothing) {
  test::pack("EMPTY.ZOL", {});
  EXPECT_EQ(test::status_of([&] { fetch_size(*h, "EMPTY.ZOL", "garm.pcx"); }), 1);
}

TEST_F(Archive, MissingArchive) {
  Block buffer;
  EXPECT_EQ(test::status_of([&] { fetch_entry(*h, "NONE.ZOL", "garm.pcx", buffer); }), 1);
  EXPECT_EQ(h.output(), "\nErreur : Librairie introuvable\n");
}

TEST_F(Archive, PlainFiles) {
  test::write_bytes("gare.3ds", bytes_of("MM"));
  EntryStream s;
  // An empty archive name means a plain file, read from offset 0.
  ASSERT_FALSE(open_entry("", "gare.3ds", s));
  EXPECT_EQ(s.base, 0);
  EXPECT_TRUE(s.file);
  Block buffer;
  // fetch_entry reports a missing plain file and lets the run go on with the buffer still empty.
  // fetch_size ends the run with status 1 instead.
  fetch_entry(*h, "", "absent.pcx", buffer);  // said, and the read goes on
  EXPECT_FALSE(buffer);
  EXPECT_EQ(test::status_of([&] { fetch_size(*h, "", "absent.pcx"); }), 1);
  EXPECT_EQ(h.output(), "absent.pcx : fichier introuvable\nabsent.pcx : fichier introuvable");
}

// Archives whose directory cannot be trusted are reported, naming the
// archive or the entry; the engine says so and ends with status 1.
TEST_F(Archive, BadDirectoriesAreRefused) {
  auto archive = test::read_bytes("LIB.ZOL");
  struct Case {
    size_t at;
    int32_t value;
    FailureKind kind;
    const char* name;
    const char* message;
  };
  // Each record is 12 name bytes, a 4-byte offset at +12 and a 4-byte size at +16. A count of 257
  // is one more than a 5124-byte directory holds.
  const Case cases[] = {
      {0, -1, FailureKind::LibraryInvalid, "BAD.ZOL", "\nErreur : librairie BAD.ZOL invalide\n"},
      {0, 257, FailureKind::LibraryInvalid, "BAD.ZOL", "\nErreur : librairie BAD.ZOL invalide\n"},
      {4 + 12, -4, FailureKind::EntryOutside, "garm.pcx", "\nErreur : fichier garm.pcx hors de la librairie\n"},
      {4 + 16, 1 << 20, FailureKind::EntryOutside, "garm.pcx", "\nErreur : fichier garm.pcx hors de la librairie\n"},
      {4 + 16, -1, FailureKind::EntryOutside, "garm.pcx", "\nErreur : fichier garm.pcx hors de la librairie\n"},
  };
  for (const Case& c : cases) {
    auto bad = archive;
    // Writes the value little-endian over 4 bytes. For example, -4 becomes FC FF FF FF.
    for (int i = 0; i < 4; ++i) bad[c.at + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
    test::write_bytes("BAD.ZOL", bad);
    // A new harness for each case, so each output check sees only that case's messages.
    test::Harness fresh;
    Block buffer;
    const Failure f = load_entry("BAD.ZOL", "garm.pcx", buffer);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(fresh.output(), "");  // the reader says nothing
    // load_entry only returns the failure. fail() is what prints the message and exits with 1.
    EXPECT_EQ(test::status_of([&] { fail(*fresh, f); }), 1);
    EXPECT_EQ(fresh.output(), c.message);
  }
}

TEST_F(Archive, ShortArchiveKeepsWhatItHas) {
  // A directory cut short of 5124 bytes is still read as far as it goes.
  std::vector<uint8_t> a(4 + 20 + 3, 0);
  a[0] = 1;
  std::memcpy(a.data() + 4, "x", 1);
  a[16] = 24;
  a[20] = 3;
  std::memcpy(a.data() + 24, "abc", 3);
  test::write_bytes("SHORT.ZOL", a);
  int32_t size = 0;
  ASSERT_FALSE(entry_size("SHORT.ZOL", "x", size));
  EXPECT_EQ(size, 3);
}

TEST_F(Archive, EntryTooLargeForTheCallersBuffer) {
  Block buffer(new uint8_t[4]);
  // The 6-byte entry does not fit the 4-byte buffer, so the run ends with status 1.
  EXPECT_EQ(test::status_of([&] { fetch_entry(*h, "LIB.ZOL", "sdmmap2.pcx", buffer, 4); }), 1);
  EXPECT_EQ(h.output(), "\nErreur : fichier sdmmap2.pcx trop grand\n");
}

}  // namespace
}  // namespace tk
