#include "library.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <set>

namespace tk::dovove {
namespace {

constexpr int MAX_ENTRIES = 256;
constexpr int NAME_BYTES = 12;
constexpr int ENTRY_BYTES = 20;
constexpr size_t DIRECTORY_BYTES = 4 + MAX_ENTRIES * ENTRY_BYTES;
constexpr size_t MAX_ARCHIVE_BYTES = INT32_MAX;

WriteCall write_call = ::write;

void put32(std::vector<uint8_t>& v, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t get32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<int32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24);
}

std::string named(const std::string& text) { return "'" + printable(text) + "'"; }

std::string with_reason(const std::string& message, int error) { return message + ": " + std::strerror(error); }

int fail(const std::string& message) {
  std::fprintf(stderr, "dovove: %s\n", message.c_str());
  return 1;
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, as a write may only fail at close on some file systems.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, const uint8_t* bytes, size_t count, int& error) {
  while (count > 0) {
    const ssize_t done = write_call(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error = done < 0 ? errno : EIO;
      return false;
    }
    bytes += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

// Opens a file to read from; a folder opens on Linux, so it is refused here.
int open_input(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = with_reason("cannot read " + named(path), errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = named(path) + " is a folder, not a file";
    return -1;
  }
  return fd;
}

// A whole archive into memory; FIFOs and other streams included, so the
// size is bounded by what an archive can hold, not by what fstat says.
bool read_archive(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  Fd fd(open_input(path, error));
  if (fd.get() < 0) return false;
  struct stat st;
  if (fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= MAX_ARCHIVE_BYTES)
    bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = with_reason("cannot read " + named(path), errno);
      return false;
    }
    if (got == 0) return true;
    if (bytes.size() + static_cast<size_t>(got) > MAX_ARCHIVE_BYTES) {
      error = named(path) + " is larger than 2 GB: not an archive";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

// Why a name cannot be stored or written out, or empty when it can.
std::string name_problem(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return named(name) + " has control characters in its name";
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return named(name) + " is not a plain file name";
  return {};
}

bool check_names(const std::vector<std::string>& names, std::string& error) {
  if (names.size() > MAX_ENTRIES) {
    error = "more than 256 files: an archive holds at most 256";
    return false;
  }
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (name.empty() || name.size() > NAME_BYTES - 1) {
      error = named(name) + ": names are 1 to 11 characters";
      return false;
    }
    error = name_problem(name);
    if (!error.empty()) return false;
    if (!seen.insert(name).second) {
      error = named(name) + " given twice: names in an archive are unique";
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> directory_of(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out(DIRECTORY_BYTES, 0);
  put32(out, 0, static_cast<int32_t>(entries.size()));
  for (size_t k = 0; k < entries.size(); ++k) {
    const size_t at = 4 + k * ENTRY_BYTES;
    std::copy(entries[k].name.begin(), entries[k].name.end(), out.begin() + static_cast<long>(at));
    put32(out, at + NAME_BYTES, entries[k].offset);
    put32(out, at + NAME_BYTES + 4, entries[k].size);
  }
  return out;
}

// A file being written that must not outlive the process when it is
// interrupted: the handlers unlink it and die of the same signal.
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t unfinished_armed = 0;
int unfinished_folder = AT_FDCWD;
char unfinished_name[PATH_MAX];

extern "C" void remove_unfinished_and_die(int signal_number) {
  if (unfinished_armed) unlinkat(unfinished_folder, unfinished_name, 0);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  // Still blocked inside the handler, so it lands as the handler returns.
  raise(signal_number);
}

// Holds the cleanup signals back while a file is created, renamed or
// removed, so the recorded name always matches what is on disk.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : CLEANUP_SIGNALS) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

class CleanupOnSignal {
 public:
  CleanupOnSignal() {
    for (size_t i = 0; i < std::size(CLEANUP_SIGNALS); ++i) {
      sigaction(CLEANUP_SIGNALS[i], nullptr, &previous_[i]);
      // A signal the caller ignores (nohup) stays ignored.
      if (previous_[i].sa_handler == SIG_IGN) continue;
      struct sigaction handler {};
      handler.sa_handler = remove_unfinished_and_die;
      sigemptyset(&handler.sa_mask);
      for (int s : CLEANUP_SIGNALS) sigaddset(&handler.sa_mask, s);
      sigaction(CLEANUP_SIGNALS[i], &handler, nullptr);
    }
  }
  ~CleanupOnSignal() {
    unfinished_armed = 0;
    for (size_t i = 0; i < std::size(CLEANUP_SIGNALS); ++i) sigaction(CLEANUP_SIGNALS[i], &previous_[i], nullptr);
  }
  CleanupOnSignal(const CleanupOnSignal&) = delete;
  CleanupOnSignal& operator=(const CleanupOnSignal&) = delete;

  // Call with the signals held.
  void arm(int folder, const std::string& name) {
    unfinished_folder = folder;
    std::snprintf(unfinished_name, sizeof unfinished_name, "%s", name.c_str());
    unfinished_armed = 1;
  }
  void disarm() { unfinished_armed = 0; }

 private:
  struct sigaction previous_[std::size(CLEANUP_SIGNALS)];
};

// A new file in the folder that nothing else has: never an existing file,
// never through a symbolic link.
int create_new(int folder, const std::string& name) {
  return openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A fresh hidden file beside `name`, as mkstemp makes them but relative to
// an open folder, with the permissions a new file gets.
int create_temporary(int folder, const std::string& name, std::string& temporary) {
  static std::mt19937_64 generator(std::random_device{}() ^ static_cast<uint64_t>(getpid()));
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = "." + name + ".";
    for (int i = 0; i < 6; ++i) temporary += letters[generator() % (sizeof letters - 1)];
    const int fd = create_new(folder, temporary);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Refuses what is at the destination when it is not a regular file.
// `exists` tells whether there is anything there at all.
bool destination_ok(int folder, const std::string& name, const std::string& shown_as, bool& exists,
                    std::string& error) {
  struct stat st;
  exists = false;
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    error = with_reason("cannot write " + named(shown_as), errno);
    return false;
  }
  exists = true;
  if (S_ISREG(st.st_mode)) return true;
  error = named(shown_as) + " is " + kind_of(st.st_mode) + ": not replaced";
  return false;
}

// Writes one file into the open folder: created exclusively when the name
// is free, or written beside an existing regular file and renamed over it.
// Whatever could not be finished is removed.
bool put_file(int folder, const std::string& name, const std::string& shown_as, const uint8_t* bytes, size_t count,
              bool keep_old, CleanupOnSignal& cleanup, std::string& error) {
  bool exists = false;
  if (!destination_ok(folder, name, shown_as, exists, error)) return false;
  if (exists && keep_old) return true;
  std::string written = name;
  int fd;
  {
    SignalsHeld held;
    fd = exists ? create_temporary(folder, name, written) : create_new(folder, name);
    if (fd >= 0) cleanup.arm(folder, written);
  }
  if (fd < 0) {
    const int why = errno;
    // Something appeared at the name after it was looked at: say what.
    if (why == EEXIST && !exists && !destination_ok(folder, name, shown_as, exists, error)) return false;
    error = with_reason("cannot write " + named(shown_as), why);
    return false;
  }
  Fd file(fd);
  int reason = 0;
  bool ok = write_all(file.get(), bytes, count, reason);
  if (!file.close() && ok) {
    ok = false;
    reason = errno;
  }
  if (ok && written != name && renameat(folder, written.c_str(), folder, name.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  SignalsHeld held;
  if (!ok) {
    unlinkat(folder, written.c_str(), 0);
    error = with_reason("cannot write " + named(shown_as), reason);
  }
  cleanup.disarm();
  return ok;
}

}  // namespace

WriteCall set_write_call(WriteCall call) {
  const WriteCall previous = write_call;
  write_call = call ? call : ::write;
  return previous;
}

bool safe_name(const std::string& name) { return name_problem(name).empty(); }

std::string printable(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out;
}

std::vector<uint8_t> build(const std::vector<Input>& files, std::string& error) {
  std::vector<std::string> names;
  for (const Input& f : files) names.push_back(f.name);
  if (!check_names(names, error)) return {};
  std::vector<Entry> entries;
  size_t total = DIRECTORY_BYTES;
  for (const Input& f : files) {
    if (total + f.bytes.size() > MAX_ARCHIVE_BYTES) {
      error = "the archive would exceed 2 GB";
      return {};
    }
    entries.push_back({f.name, static_cast<int32_t>(total), static_cast<int32_t>(f.bytes.size())});
    total += f.bytes.size();
  }
  std::vector<uint8_t> out = directory_of(entries);
  for (const Input& f : files) out.insert(out.end(), f.bytes.begin(), f.bytes.end());
  return out;
}

bool read_directory(const std::vector<uint8_t>& a, std::vector<Entry>& entries, std::string& error) {
  entries.clear();
  if (a.size() < 4) {
    error = "too short to be an archive";
    return false;
  }
  const int32_t count = get32(a, 0);
  if (count < 0 || count > MAX_ENTRIES || 4 + static_cast<size_t>(count) * ENTRY_BYTES > a.size()) {
    error = "not an archive (entry count " + std::to_string(count) + ")";
    return false;
  }
  for (int k = 0; k < count; ++k) {
    const size_t at = 4 + static_cast<size_t>(k) * ENTRY_BYTES;
    Entry e;
    for (int i = 0; i < NAME_BYTES && a[at + i]; ++i) e.name.push_back(static_cast<char>(a[at + i]));
    e.offset = get32(a, at + NAME_BYTES);
    e.size = get32(a, at + NAME_BYTES + 4);
    if (e.offset < 0 || e.size < 0 || static_cast<size_t>(e.offset) + static_cast<size_t>(e.size) > a.size()) {
      error = "entry " + named(e.name) + " lies outside the archive";
      return false;
    }
    entries.push_back(e);
  }
  return true;
}

int pack(const std::string& archive, const std::vector<std::string>& files) {
  // Everything that can be refused without reading is refused before a
  // temporary file exists.
  std::vector<std::string> names;
  for (const std::string& path : files) names.push_back(std::filesystem::path(path).filename().string());
  std::string error;
  if (!check_names(names, error)) return fail(error);
  for (const std::string& path : files) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fail(with_reason("cannot read " + named(path), errno));
    if (S_ISDIR(st.st_mode)) return fail(named(path) + " is a folder, not a file");
  }
  const std::filesystem::path target(archive);
  const std::string base = target.filename().string();
  if (base.empty() || base == "." || base == "..") return fail(named(archive) + " is not a file name");
  const std::string parent = target.has_parent_path() ? target.parent_path().string() : ".";
  Fd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail(with_reason("cannot write " + named(archive), errno));
  bool exists = false;
  if (!destination_ok(folder.get(), base, archive, exists, error)) return fail(error);

  // Written beside the target and renamed, so no half-written archive stays.
  CleanupOnSignal cleanup;
  std::string temporary;
  int fd;
  {
    SignalsHeld held;
    fd = create_temporary(folder.get(), base, temporary);
    if (fd >= 0) cleanup.arm(folder.get(), temporary);
  }
  if (fd < 0) return fail(with_reason("cannot write " + named(archive), errno));
  Fd out(fd);
  auto give_up = [&](const std::string& message) {
    SignalsHeld held;
    unlinkat(folder.get(), temporary.c_str(), 0);
    cleanup.disarm();
    return fail(message);
  };
  const std::string cannot_write = "cannot write " + named(archive);

  // The directory goes first as zeros and is filled in once every size is
  // known, so inputs are copied through without holding them in memory.
  std::vector<Entry> entries;
  std::vector<uint8_t> directory(DIRECTORY_BYTES, 0);
  int reason = 0;
  if (!write_all(out.get(), directory.data(), directory.size(), reason))
    return give_up(with_reason(cannot_write, reason));
  size_t total = DIRECTORY_BYTES;
  std::vector<uint8_t> buffer(65536);
  for (size_t k = 0; k < files.size(); ++k) {
    Fd in(open_input(files[k], error));
    if (in.get() < 0) return give_up(error);
    Entry entry{names[k], static_cast<int32_t>(total), 0};
    for (;;) {
      const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return give_up(with_reason("cannot read " + named(files[k]), errno));
      if (got == 0) break;
      if (total + static_cast<size_t>(got) > MAX_ARCHIVE_BYTES) return give_up("the archive would exceed 2 GB");
      if (!write_all(out.get(), buffer.data(), static_cast<size_t>(got), reason))
        return give_up(with_reason(cannot_write, reason));
      total += static_cast<size_t>(got);
    }
    entry.size = static_cast<int32_t>(total - static_cast<size_t>(entry.offset));
    entries.push_back(entry);
  }
  directory = directory_of(entries);
  if (lseek(out.get(), 0, SEEK_SET) != 0) return give_up(with_reason(cannot_write, errno));
  if (!write_all(out.get(), directory.data(), directory.size(), reason))
    return give_up(with_reason(cannot_write, reason));
  if (!out.close()) return give_up(with_reason(cannot_write, errno));

  // Looked at again: something may have been put there while packing.
  if (!destination_ok(folder.get(), base, archive, exists, error)) return give_up(error);
  SignalsHeld held;
  if (renameat(folder.get(), temporary.c_str(), folder.get(), base.c_str()) != 0) {
    const int why = errno;
    unlinkat(folder.get(), temporary.c_str(), 0);
    cleanup.disarm();
    return fail(with_reason(cannot_write, why));
  }
  cleanup.disarm();
  return 0;
}

int list(const std::string& archive) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_archive(archive, bytes, error)) return fail(error);
  std::vector<Entry> entries;
  if (!read_directory(bytes, entries, error)) return fail(printable(archive) + ": " + error);
  for (const Entry& e : entries) std::printf("%-11s %10d %10d\n", printable(e.name).c_str(), e.offset, e.size);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail(with_reason("cannot write the list", errno));
  return 0;
}

int extract(const std::string& archive, const std::vector<std::string>& names, const std::string& folder,
            bool keep_old) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_archive(archive, bytes, error)) return fail(error);
  std::vector<Entry> entries;
  if (!read_directory(bytes, entries, error)) return fail(printable(archive) + ": " + error);
  // Every file is made relative to this one open folder, so a path that
  // changes underneath cannot move the writes elsewhere.
  Fd into(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (into.get() < 0) return fail(with_reason("cannot open the folder " + named(folder), errno));
  CleanupOnSignal cleanup;
  int status = 0;
  std::set<std::string> wanted(names.begin(), names.end());
  std::set<std::string> done;
  for (const Entry& e : entries) {
    if (!wanted.empty() && !wanted.count(e.name)) continue;
    if (!done.insert(e.name).second) continue;  // the first entry of a name wins
    const std::string problem = name_problem(e.name);
    if (!problem.empty()) {
      status = fail("entry " + problem + ": skipped");
      continue;
    }
    if (!put_file(into.get(), e.name, folder + "/" + e.name, bytes.data() + e.offset, static_cast<size_t>(e.size),
                  keep_old, cleanup, error))
      status = fail(error);
  }
  for (const std::string& n : wanted)
    if (!done.count(n)) status = fail(named(n) + " is not in " + printable(archive));
  return status;
}

}  // namespace tk::dovove
