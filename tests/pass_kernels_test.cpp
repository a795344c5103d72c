// Every instruction-set version of the full-screen passes this processor
// runs gives the same bytes as the plain one, on random frames and on the
// indices that reach the last bytes of a table; tables and frames sit
// between pages the process may not read, so no version reads outside them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

#include "core/frame.h"
#include "display/pass_kernels.h"

namespace tk {
namespace {

// `size` bytes that end where an unreadable page starts, with another
// unreadable page before the page they start in.
class Guarded {
 public:
  explicit Guarded(size_t size) : size_(size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t inside = (size + page - 1) / page * page;
    mapped_ = inside + 2 * page;
    base_ = static_cast<uint8_t*>(mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(base_, MAP_FAILED);
    EXPECT_EQ(mprotect(base_ + page, inside, PROT_READ | PROT_WRITE), 0);
    data_ = base_ + page + inside - size;
  }
  ~Guarded() { munmap(base_, mapped_); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  uint8_t* data() { return data_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }
  void fill_random(std::mt19937& random) {
    for (size_t i = 0; i < size_; ++i) data_[i] = static_cast<uint8_t>(random());
  }

 private:
  size_t size_, mapped_;
  uint8_t* base_;
  uint8_t* data_;
};

struct Inputs {
  Guarded frame{FRAME_BYTES}, other{FRAME_BYTES}, maps{2 * FRAME_BYTES}, table{65536}, words{131072};
  explicit Inputs(uint32_t seed) {
    std::mt19937 random(seed);
    for (Guarded* g : {&frame, &other, &maps, &table, &words}) g->fill_random(random);
    // Pixels whose lookups reach the tables' last bytes: high byte 255 with
    // low bytes 252 to 255, and the 16-bit word 0xFFFF.
    for (int i = 0; i < 64; ++i) {
      const int at = static_cast<int>(random() % FRAME_BYTES) & ~1;
      frame.data()[at] = frame.data()[at + 1] = 255;
      other.data()[at] = static_cast<uint8_t>(252 + i % 4);
      maps.data()[at] = static_cast<uint8_t>(252 + i % 4);
      maps.data()[FRAME_BYTES + at] = 255;
    }
    // Zeros in runs for the overlay.
    for (int i = 0; i < FRAME_BYTES; ++i)
      if ((i / 5) % 3 == 0) other.data()[i] = 0;
  }
};

using Run = std::function<void(const PassKernels&, Inputs&)>;

struct Pass {
  const char* name;
  Run run;
};

const Pass PASSES[] = {
    {"blur two", [](const PassKernels& k, Inputs& in) {
       k.look_up_pairs(in.frame.data(), in.frame.data(), in.other.data(), 0, 0, in.table.data());
     }},
    {"deformation with phases", [](const PassKernels& k, Inputs& in) {
       k.look_up_pairs(in.frame.data(), in.maps.data() + FRAME_BYTES, in.maps.data(), 3, 250, in.table.data());
     }},
    {"blur one", [](const PassKernels& k, Inputs& in) { k.look_up_words(in.frame.data(), in.words.data()); }},
    {"magnifier", [](const PassKernels& k, Inputs& in) {
       k.look_up_lens(in.frame.data(), in.maps.data(), in.maps.data() + FRAME_BYTES, in.table.data());
     }},
    {"overlay", [](const PassKernels& k, Inputs& in) { k.overlay(in.frame.data(), in.other.data()); }},
};

TEST(PassKernels, EveryPathGivesThePlainPathsBytes) {
  int compared = 0;
  for (VectorPath path : ALL_VECTOR_PATHS) {
    const PassKernels* kernels = pass_kernels(path);
    if (path == VectorPath::Scalar || !kernels) continue;
    for (const Pass& pass : PASSES)
      for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::string(path_name(path)) + ", " + pass.name + ", seed " + std::to_string(seed));
        Inputs plain(seed), vector(seed);
        pass.run(*pass_kernels(VectorPath::Scalar), plain);
        pass.run(*kernels, vector);
        ASSERT_EQ(vector.frame.bytes(), plain.frame.bytes());
        ++compared;
      }
  }
  if (compared == 0) GTEST_SKIP() << "this processor runs only the plain path";
}

TEST(PassKernels, TheChosenPathIsOneThisProcessorRuns) {
  EXPECT_TRUE(can_run(chosen_path()));
  EXPECT_NE(pass_kernels(chosen_path()), nullptr);
}

}  // namespace
}  // namespace tk
