// The library archive: its directory, and entries loaded, measured and
// opened by the names it holds (and one it may not).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/archive.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::fuzz::enter_fixture();
  tk::fuzz::write("a.zol", data, size);
  std::vector<std::string> names = {"garm.pcx"};
  for (size_t k = 0; k < 4 && 4 + (k + 1) * 20 <= size; ++k) {
    const char* at = reinterpret_cast<const char*>(data + 4 + k * 20);
    names.emplace_back(at, strnlen(at, 12));
  }
  for (const std::string& name : names) {
    int32_t length = 0;
    (void)tk::entry_size("a.zol", name, length);
    tk::Block whole;
    (void)tk::load_entry("a.zol", name, whole);
    tk::Block bounded(new uint8_t[1000]);
    (void)tk::load_entry("a.zol", name, bounded, 1000);
    tk::EntryStream stream;
    (void)tk::open_entry("a.zol", name, stream);
  }
  // And as the engine reads a scene's picture from it.
  tk::fuzz::play({"s.3ds", names.back(), "/demomode", "/lib", "a.zol"});
  return 0;
}
