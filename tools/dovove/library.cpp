#include "library.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace tk::dovove {
namespace {

constexpr int MAX_ENTRIES = 256;
constexpr int NAME_BYTES = 12;
constexpr int ENTRY_BYTES = 20;
constexpr size_t DIRECTORY_BYTES = 4 + MAX_ENTRIES * ENTRY_BYTES;

void put32(std::vector<uint8_t>& v, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t get32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<int32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24);
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "dovove: %s\n", message.c_str());
  return 1;
}

}  // namespace

bool safe_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

std::vector<uint8_t> build(const std::vector<Input>& files, std::string& error) {
  if (files.size() > MAX_ENTRIES) {
    error = "more than 256 files: an archive holds at most 256";
    return {};
  }
  std::set<std::string> seen;
  size_t total = DIRECTORY_BYTES;
  for (const Input& f : files) {
    if (f.name.empty() || f.name.size() > NAME_BYTES - 1) {
      error = "'" + f.name + "': names are 1 to 11 characters";
      return {};
    }
    if (!seen.insert(f.name).second) {
      error = "'" + f.name + "' given twice: names in an archive are unique";
      return {};
    }
    total += f.bytes.size();
  }
  if (total > INT32_MAX) {
    error = "the archive would exceed 2 GB";
    return {};
  }
  std::vector<uint8_t> out(DIRECTORY_BYTES, 0);
  put32(out, 0, static_cast<int32_t>(files.size()));
  for (size_t k = 0; k < files.size(); ++k) {
    const size_t at = 4 + k * ENTRY_BYTES;
    std::copy(files[k].name.begin(), files[k].name.end(), out.begin() + static_cast<long>(at));
    put32(out, at + NAME_BYTES, static_cast<int32_t>(out.size()));
    put32(out, at + NAME_BYTES + 4, static_cast<int32_t>(files[k].bytes.size()));
    out.insert(out.end(), files[k].bytes.begin(), files[k].bytes.end());
  }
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
      error = "entry '" + e.name + "' lies outside the archive";
      return false;
    }
    entries.push_back(e);
  }
  return true;
}

int pack(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<Input> inputs;
  for (const std::string& path : files) {
    Input in;
    in.name = std::filesystem::path(path).filename().string();
    if (!read_file(path, in.bytes)) return fail("cannot read '" + path + "'");
    inputs.push_back(std::move(in));
  }
  std::string error;
  const std::vector<uint8_t> bytes = build(inputs, error);
  if (bytes.empty()) return fail(error);
  // Written beside the target and renamed, so no half-written archive stays.
  const std::string temporary = archive + ".tmp";
  if (!write_file(temporary, bytes)) {
    std::remove(temporary.c_str());
    return fail("cannot write '" + archive + "'");
  }
  std::error_code ec;
  std::filesystem::rename(temporary, archive, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return fail("cannot write '" + archive + "': " + ec.message());
  }
  return 0;
}

int list(const std::string& archive) {
  std::vector<uint8_t> bytes;
  if (!read_file(archive, bytes)) return fail("cannot read '" + archive + "'");
  std::vector<Entry> entries;
  std::string error;
  if (!read_directory(bytes, entries, error)) return fail(archive + ": " + error);
  for (const Entry& e : entries) std::printf("%-11s %10d %10d\n", e.name.c_str(), e.offset, e.size);
  return 0;
}

int extract(const std::string& archive, const std::vector<std::string>& names, const std::string& folder) {
  std::vector<uint8_t> bytes;
  if (!read_file(archive, bytes)) return fail("cannot read '" + archive + "'");
  std::vector<Entry> entries;
  std::string error;
  if (!read_directory(bytes, entries, error)) return fail(archive + ": " + error);
  int status = 0;
  std::set<std::string> wanted(names.begin(), names.end());
  std::set<std::string> done;
  for (const Entry& e : entries) {
    if (!wanted.empty() && !wanted.count(e.name)) continue;
    if (!done.insert(e.name).second) continue;  // the first entry of a name wins
    if (!safe_name(e.name)) {
      status = fail("entry '" + e.name + "' is not a plain file name: skipped");
      continue;
    }
    const std::vector<uint8_t> data(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size);
    if (!write_file(folder + "/" + e.name, data)) status = fail("cannot write '" + e.name + "'");
  }
  for (const std::string& n : wanted)
    if (!done.count(n)) status = fail("'" + n + "' is not in " + archive);
  return status;
}

}  // namespace tk::dovove
