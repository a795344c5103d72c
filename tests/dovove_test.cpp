// The archive tool: packing, listing, unpacking and its refusals.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "dovove/library.h"
#include "support.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

// Reads the four bytes at `at` as a little-endian number. The top byte is widened to unsigned
// before its 24-bit shift, and the cast back to int32_t makes a set top bit read as negative, so
// FF 00 00 FF gives 0xFF0000FF, a negative count.
int32_t le32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<int32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24);
}

// Everything in a folder, hidden files included.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  // directory_iterator yields neither "." nor "..", so the set holds only real entries, and
  // comparing it whole catches any leftover temporary file.
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The status of a command, and what it printed on standard error.
int run(const std::function<int()>& command, std::string& err) {
  ::testing::internal::CaptureStderr();
  // Capture has to begin before the command runs and end after it, or the command's messages go to
  // the real standard error and the check sees an empty string.
  const int status = command();
  err = ::testing::internal::GetCapturedStderr();
  return status;
}

// The whole file as a string, for comparing small files against literals.
std::string text_of(const std::string& path) {
  const auto bytes = test::read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Every path below is relative, and several checks expect the working folder to hold nothing but
// what the test made, so each test relies on starting in an empty working folder.
struct Dovove : ::testing::Test {
  test::TempDir dir;
  void SetUp() override {
    fs::create_directories("in");
    // Three inputs of 1000, 3 and 0 bytes; the empty one checks that a zero-length entry survives
    // packing and unpacking.
    test::write_bytes("in/garm.pcx", std::vector<uint8_t>(1000, 7));
    test::write_bytes("in/sdmmap2.pcx", {1, 2, 3});
    test::write_bytes("in/empty.inf", {});
  }
};

TEST_F(Dovove, PackThenExtractGivesEveryByteBack) {
  ASSERT_EQ(dovove::pack("A.ZOL", {"in/garm.pcx", "in/sdmmap2.pcx", "in/empty.inf"}), 0);
  // The archive starts with a 32-bit entry count, then 20-byte entries: a 12-byte name, a 32-bit
  // offset and a 32-bit size. Even with three entries, data begins at 4 + 256 x 20 = 5124, the
  // room of a 256-entry directory.
  const auto a = test::read_bytes("A.ZOL");
  // The layout, read here without the tool.
  ASSERT_EQ(le32(a, 0), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data() + 4)), "garm.pcx");
  EXPECT_EQ(le32(a, 4 + 12), 5124);
  EXPECT_EQ(le32(a, 4 + 16), 1000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data() + 24)), "sdmmap2.pcx");
  // The 11-character name fills the first 11 bytes of its field, and its terminator takes the
  // twelfth.
  EXPECT_EQ(a[24 + 11], 0);
  // Data follows in input order, so the second entry starts at 5124 + 1000 = 6124.
  EXPECT_EQ(le32(a, 24 + 12), 6124);
  // The file holds 1000 + 3 + 0 data bytes after the directory, with no padding.
  EXPECT_EQ(a.size(), 5124u + 1003u);
  fs::create_directories("out");
  // An empty name list extracts every entry.
  ASSERT_EQ(dovove::extract("A.ZOL", {}, "out"), 0);
  for (const char* name : {"garm.pcx", "sdmmap2.pcx", "empty.inf"})
    EXPECT_EQ(test::read_bytes(std::string("out/") + name), test::read_bytes(std::string("in/") + name)) << name;
  fs::create_directories("one");
  ASSERT_EQ(dovove::extract("A.ZOL", {"sdmmap2.pcx"}, "one"), 0);
  // Naming one entry extracts only that one.
  EXPECT_FALSE(fs::exists("one/garm.pcx"));
  // Asking for a name the archive lacks counts as a failure.
  EXPECT_NE(dovove::extract("A.ZOL", {"nothere"}, "one"), 0);
}

TEST_F(Dovove, RefusalsLeaveNoArchive) {
  test::write_bytes("in/twelvechars.x", {1});
  fs::create_directories("in/other");
  test::write_bytes("in/other/garm.pcx", {2});
  // Each pack here breaks one rule: a 13-character name that cannot fit with its terminator, two
  // inputs with the same base name from different folders, a missing input, a name holding an
  // escape character, and 257 inputs for a 256-entry directory.
  EXPECT_NE(dovove::pack("B.ZOL", {"in/garm.pcx", "in/twelvechars.x"}), 0);
  EXPECT_NE(dovove::pack("B.ZOL", {"in/garm.pcx", "in/other/garm.pcx"}), 0);
  EXPECT_NE(dovove::pack("B.ZOL", {"in/missing.pcx"}), 0);
  test::write_bytes("in/red\033[31m", {1});
  EXPECT_NE(dovove::pack("B.ZOL", {"in/red\033[31m"}), 0);
  std::vector<std::string> many;
  for (int i = 0; i < 257; ++i) {
    many.push_back("in/f" + std::to_string(i));
    test::write_bytes(many.back(), {1});
  }
  EXPECT_NE(dovove::pack("B.ZOL", many), 0);
  // After all five refusals only the input folder remains, with no archive and no temporary file.
  EXPECT_EQ(names_in("."), std::set<std::string>{"in"});
  many.pop_back();
  // 256 inputs, one fewer, fill the directory exactly and are accepted.
  EXPECT_EQ(dovove::pack("B.ZOL", many), 0);
}

TEST_F(Dovove, EntryNamesNeverLeaveTheFolder) {
  std::string error;
  // build makes the archive bytes in memory, so the names can be changed afterwards without pack's
  // checks.
  auto bytes = dovove::build({{"x", {1}}, {"y", {2}}, {"z", {3}}}, error);
  // Rename the stored entries to paths, as a hostile archive could.
  std::memcpy(bytes.data() + 4, "../evil", 8);
  std::memcpy(bytes.data() + 24, "/tmp/abs", 9);
  std::memcpy(bytes.data() + 44, "..", 3);
  test::write_bytes("H.ZOL", bytes);
  fs::create_directories("out/inner");
  // All three names are refused, so the extraction fails.
  EXPECT_NE(dovove::extract("H.ZOL", {}, "out/inner"), 0);
  // "../evil" taken from out/inner would land here.
  EXPECT_FALSE(fs::exists("out/evil"));
  // With every entry refused, the target folder stays empty.
  EXPECT_EQ(std::distance(fs::directory_iterator("out/inner"), fs::directory_iterator()), 0);
}

TEST_F(Dovove, DamagedArchivesAreReported) {
  std::vector<dovove::Entry> entries;
  std::string error;
  std::vector<uint8_t> bad(5124, 0);
  // Byte 0 sets the count to 1. Byte 19 is the top byte of entry 0's offset (bytes 16 to 19),
  // which puts the offset at 0x7F000000 or more, far beyond these 5124 bytes.
  bad[0] = 1;
  bad[19] = 0x7F;  // offset far past the end
  EXPECT_FALSE(dovove::read_directory(bad, entries, error));
  // Bytes 0 and 3 together make the count 0xFF0000FF, which is negative as a signed 32-bit number.
  bad[0] = 0xFF;
  bad[3] = 0xFF;  // count -1... and beyond
  EXPECT_FALSE(dovove::read_directory(bad, entries, error));
  // Two bytes cannot even hold the count.
  EXPECT_FALSE(dovove::read_directory({1, 2}, entries, error));
}

TEST_F(Dovove, ExtractReplacesRegularFilesUnlessKeepingThem) {
  ASSERT_EQ(dovove::pack("A.ZOL", {"in/garm.pcx", "in/sdmmap2.pcx"}), 0);
  fs::create_directories("out");
  test::write_bytes("out/garm.pcx", {'o', 'l', 'd'});
  // A second name for the same file, outside the folder: replacing must not
  // write through it.
  fs::create_hard_link("out/garm.pcx", "outside");
  // The fourth argument keeps files that already exist. garm.pcx stays "old", while sdmmap2.pcx,
  // which is absent, is still written.
  EXPECT_EQ(dovove::extract("A.ZOL", {}, "out", true), 0);
  EXPECT_EQ(text_of("out/garm.pcx"), "old");
  EXPECT_EQ(test::read_bytes("out/sdmmap2.pcx"), test::read_bytes("in/sdmmap2.pcx"));
  // Without that argument the existing file is replaced.
  EXPECT_EQ(dovove::extract("A.ZOL", {}, "out"), 0);
  EXPECT_EQ(test::read_bytes("out/garm.pcx"), test::read_bytes("in/garm.pcx"));
  // The hard link still reads "old", so the replacement went to a new file under the name and not
  // into the one shared with "outside".
  EXPECT_EQ(text_of("outside"), "old");
  // No temporary file is left in the folder.
  EXPECT_EQ(names_in("out"), (std::set<std::string>{"garm.pcx", "sdmmap2.pcx"}));
}

// Something other than a regular file where a command would write.
enum class Planted { Folder, Fifo, Device, Symlink };

// Each test runs once for each kind of planted object, and planted_name names each run.
struct NotARegularFile : Dovove, ::testing::WithParamInterface<Planted> {
  void SetUp() override {
    Dovove::SetUp();
    // Skipping in SetUp also skips the test body.
    if (GetParam() == Planted::Device && geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    // This is the file a planted symlink points at; its content must never change.
    test::write_bytes("victim", {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
  }
  void plant(const std::string& path) {
    switch (GetParam()) {
      case Planted::Folder: fs::create_directory(path); break;
      case Planted::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
      case Planted::Device: ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno); break;
      // The link gets an absolute target, so it resolves the same wherever it is read from.
      case Planted::Symlink: fs::create_symlink(fs::absolute("victim"), path); break;
    }
    // lstat, not stat, so a symlink is recorded as itself; before keeps its mode and inode for
    // expect_untouched.
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
  }
  // Still the very thing planted, and the file a link points at unchanged.
  void expect_untouched(const std::string& path) {
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    // The same mode and inode mean the object was neither replaced nor removed and made again.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // This guards the symlink case: nothing was written through the link.
    EXPECT_EQ(text_of("victim"), "precious");
  }
  struct stat before {};
};

TEST_P(NotARegularFile, ExtractRefusesItByNameAndWritesTheRest) {
  ASSERT_EQ(dovove::pack("A.ZOL", {"in/garm.pcx", "in/sdmmap2.pcx"}), 0);
  fs::create_directories("out");
  // A fatal assertion inside a helper ends only the helper, so this wrapper stops the test when
  // planting fails.
  ASSERT_NO_FATAL_FAILURE(plant("out/garm.pcx"));
  std::string err;
  // Status 1 means one entry was refused and the command still went on with the rest.
  EXPECT_EQ(run([] { return dovove::extract("A.ZOL", {}, "out"); }, err), 1);
  // The refusal names the path in single quotes.
  EXPECT_NE(err.find("'out/garm.pcx'"), std::string::npos) << err;
  expect_untouched("out/garm.pcx");
  EXPECT_EQ(test::read_bytes("out/sdmmap2.pcx"), test::read_bytes("in/sdmmap2.pcx"));
  // No temporary file is left beside the two names.
  EXPECT_EQ(names_in("out"), (std::set<std::string>{"garm.pcx", "sdmmap2.pcx"}));
}

TEST_P(NotARegularFile, PackRefusesItAsTheArchive) {
  ASSERT_NO_FATAL_FAILURE(plant("K.ZOL"));
  std::string err;
  EXPECT_EQ(run([] { return dovove::pack("K.ZOL", {"in/garm.pcx"}); }, err), 1);
  EXPECT_NE(err.find("'K.ZOL'"), std::string::npos) << err;
  expect_untouched("K.ZOL");
  // Besides the planted object, only the input folder and the link target exist, so no temporary
  // archive file was left behind.
  EXPECT_EQ(names_in("."), (std::set<std::string>{"in", "K.ZOL", "victim"}));
}

// Gives each parameter a readable suffix for the test name, since gtest accepts only letters,
// digits and underscores there.
std::string planted_name(const ::testing::TestParamInfo<Planted>& info) {
  switch (info.param) {
    case Planted::Folder: return "Folder";
    case Planted::Fifo: return "Fifo";
    case Planted::Device: return "Device";
    case Planted::Symlink: return "Symlink";
  }
  // Reached only by a value outside the four enumerators.
  return "";
}

INSTANTIATE_TEST_SUITE_P(Dovove, NotARegularFile,
                         ::testing::Values(Planted::Folder, Planted::Fifo, Planted::Device, Planted::Symlink),
                         planted_name);

TEST_F(Dovove, FoldersGivenAsFilesAreNamed) {
  // A valid archive, so the last case fails only because of its output path.
  ASSERT_EQ(dovove::pack("A.ZOL", {"in/garm.pcx"}), 0);
  fs::create_directories("in/sub");
  fs::create_directories("out");
  const struct {
    const char* what;
    std::function<int()> command;
    const char* named;
  } cases[] = {
      {"pack input", [] { return dovove::pack("K.ZOL", {"in/garm.pcx", "in/sub"}); }, "'in/sub'"},
      {"list", [] { return dovove::list("in/sub"); }, "'in/sub'"},
      {"extract archive", [] { return dovove::extract("in/sub", {}, "out"); }, "'in/sub'"},
      {"extract into a file", [] { return dovove::extract("A.ZOL", {}, "in/garm.pcx"); }, "'in/garm.pcx'"},
  };
  // Each case must fail with status 1 and name the offending path in quotes.
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.command, err), 1) << c.what;
    EXPECT_NE(err.find(c.named), std::string::npos) << c.what << ": " << err;
  }
  // The refused pack left no K.ZOL behind.
  EXPECT_EQ(names_in("."), (std::set<std::string>{"in", "out", "A.ZOL"}));
  EXPECT_TRUE(names_in("out").empty());
  // Given as the output folder, garm.pcx was neither replaced nor changed.
  EXPECT_EQ(test::read_bytes("in/garm.pcx"), std::vector<uint8_t>(1000, 7));
}

// A disk with `disk_room` bytes left: writes stop short there, then fail.
size_t disk_room = 0;
// Shares disk_room with SmallDisk. Each call writes at most what is left and lowers the room by
// that much, and once the room is zero every call fails with ENOSPC. With 500 left, a 1000-byte
// write returns 500 and the next call fails.
ssize_t write_to_small_disk(int fd, const void* bytes, size_t count) {
  if (disk_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  count = std::min(count, disk_room);
  disk_room -= count;
  return ::write(fd, bytes, count);
}

// Installs write_to_small_disk for its lifetime and puts back the write call it replaced when
// destroyed. disk_room is a single global, so two objects alive at once would share and reset the
// same room.
struct SmallDisk {
  explicit SmallDisk(size_t room) : previous(dovove::set_write_call(write_to_small_disk)) { disk_room = room; }
  ~SmallDisk() { dovove::set_write_call(previous); }
  dovove::WriteCall previous;
};

TEST_F(Dovove, FullDiskLeavesNoPartialFileBehind) {
  test::write_bytes("in/more.pcx", {4, 5, 6});
  // The entries come in this order: 1000, 3, 3 and 0 bytes.
  ASSERT_EQ(dovove::pack("A.ZOL", {"in/garm.pcx", "in/more.pcx", "in/sdmmap2.pcx", "in/empty.inf"}), 0);
  fs::create_directories("out");
  test::write_bytes("out/sdmmap2.pcx", {'o', 'l', 'd'});
  std::string err;
  {
    // garm.pcx is cut off halfway, more.pcx gets no byte, the replacement
    // for sdmmap2.pcx neither; empty.inf needs no room.
    SmallDisk disk(500);
    // Status 1 comes after writing what it could; the failures do not stop the later entries,
    // since empty.inf is still made.
    EXPECT_EQ(run([] { return dovove::extract("A.ZOL", {}, "out"); }, err), 1);
  }
  // The system's message for ENOSPC appears in the report.
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  for (const char* name : {"'out/garm.pcx'", "'out/more.pcx'", "'out/sdmmap2.pcx'"})
    EXPECT_NE(err.find(name), std::string::npos) << name << ": " << err;
  // The cut-off garm.pcx and the failed more.pcx are removed rather than left partial, and
  // empty.inf is written.
  EXPECT_EQ(names_in("out"), (std::set<std::string>{"sdmmap2.pcx", "empty.inf"}));
  // The failed replacement leaves the old file in place.
  EXPECT_EQ(text_of("out/sdmmap2.pcx"), "old");
}

TEST_F(Dovove, FullDiskKeepsTheOldArchive) {
  ASSERT_EQ(dovove::pack("K.ZOL", {"in/sdmmap2.pcx"}), 0);
  const auto old = test::read_bytes("K.ZOL");
  std::string err;
  {
    // Out of 6000 bytes, the 5124-byte directory fits but 5124 + 1000 = 6124 does not.
    SmallDisk disk(6000);  // the directory fits, garm.pcx does not
    EXPECT_EQ(run([] { return dovove::pack("K.ZOL", {"in/garm.pcx", "in/sdmmap2.pcx"}); }, err), 1);
  }
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  // The archive is byte for byte the one from before, with no temporary file beside it.
  EXPECT_EQ(test::read_bytes("K.ZOL"), old);
  EXPECT_EQ(names_in("."), (std::set<std::string>{"in", "K.ZOL"}));
}

// The parameter is the signal sent to the packing child.
struct KilledPack : Dovove, ::testing::WithParamInterface<int> {};

TEST_P(KilledPack, LeavesNoTemporaryFile) {
  ASSERT_EQ(dovove::pack("K.ZOL", {"in/sdmmap2.pcx"}), 0);
  const auto old = test::read_bytes("K.ZOL");
  // A FIFO input blocks the child's read until a writer opens it, which keeps the pack in
  // progress.
  ASSERT_EQ(mkfifo("in/pipe", 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // nohup leaves SIGHUP ignored, and an ignored disposition carries over to a forked child, so
    // the default is restored here for the kill to end the child.
    signal(GetParam(), SIG_DFL);  // a runner under nohup must not make this hang
    // _exit hands back the pack's status without running the parent's test teardown or exit
    // handlers in the child.
    _exit(dovove::pack("K.ZOL", {"in/garm.pcx", "in/pipe"}));
  }
  // The pack opens the pipe once its temporary file holds garm.pcx; until
  // then there is no reader and opening without blocking fails.
  int writer = -1;
  // Up to 1000 tries 10 ms apart, about ten seconds. A nonblocking open of a FIFO for writing
  // fails while no process has it open for reading.
  for (int tries = 0; writer < 0 && tries < 1000; ++tries) {
    writer = open("in/pipe", O_WRONLY | O_NONBLOCK);
    if (writer < 0) usleep(10000);
  }
  EXPECT_GE(writer, 0) << "the pack never read its input";
  if (writer >= 0) {
    // Gives the pack some input to read while it is in the middle of packing.
    EXPECT_EQ(write(writer, "abc", 3), 3);
    // The three names are in, K.ZOL and the temporary file the pack is writing.
    EXPECT_EQ(names_in(".").size(), 3u) << "no temporary file while packing";
  }
  // The child is killed while its temporary file exists.
  kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (writer >= 0) close(writer);
  // The child must end by that same signal; a plain exit status fails this check.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
  // The temporary file is gone and the old archive is unchanged.
  EXPECT_EQ(names_in("."), (std::set<std::string>{"in", "K.ZOL"}));
  EXPECT_EQ(test::read_bytes("K.ZOL"), old);
}

INSTANTIATE_TEST_SUITE_P(Dovove, KilledPack, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The listing shows each byte outside printable ASCII, and the backslash, as a backslash and three
// octal digits. Bytes of 128 and up are escaped in the listing but still allowed in a written
// name.
TEST_F(Dovove, ControlCharactersInNamesAreEscapedAndNeverWritten) {
  const struct {
    const char* stored;
    const char* listed;
    bool written;
  } names[] = {
      {"\033[2J", "\\033[2J", false},           // clears the screen
      {"\033]0;pwn\a", "\\033]0;pwn\\007", false},  // sets the window title
      {"tab\there", "tab\\011here", false},
      {"del\177", "del\\177", false},
      {"a\\b", "a\\134b", false},  // the escape character itself, and no plain name
      {"caf\303\251", "caf\\303\\251", true},
  };
  std::vector<dovove::Input> inputs;
  // Six placeholder entries, n0 to n5, of one byte each; their names are overwritten below.
  for (size_t k = 0; k < std::size(names); ++k) inputs.push_back({"n" + std::to_string(k), {1}});
  std::string error;
  auto bytes = dovove::build(inputs, error);
  for (size_t k = 0; k < std::size(names); ++k)
    std::memcpy(bytes.data() + 4 + 20 * k, names[k].stored, std::strlen(names[k].stored) + 1);
  test::write_bytes("C.ZOL", bytes);

  std::string expected;
  for (size_t k = 0; k < std::size(names); ++k) {
    char line[80];
    // The name is padded to 11 columns, then offset and size take 10 columns each; with one-byte
    // entries, entry k's data starts at 5124 + k.
    std::snprintf(line, sizeof line, "%-11s %10zu %10d\n", names[k].listed, 5124 + k, 1);
    expected += line;
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(dovove::list("C.ZOL"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);

  fs::create_directories("out");
  std::string err;
  // Status 1, since five of the six names are refused.
  EXPECT_EQ(run([] { return dovove::extract("C.ZOL", {}, "out"); }, err), 1);
  std::set<std::string> written;
  for (const auto& n : names) {
    // Only the UTF-8 name is written, under its raw bytes; each refused name must be reported in
    // its escaped form.
    if (n.written) written.insert(n.stored);
    else EXPECT_NE(err.find(n.listed), std::string::npos) << n.listed << ": " << err;
  }
  EXPECT_EQ(names_in("out"), written);
  // No raw escape, bell, tab or delete byte reaches standard error.
  EXPECT_EQ(err.find_first_of("\033\a\t\177"), std::string::npos) << err;
}

}  // namespace
}  // namespace tk
