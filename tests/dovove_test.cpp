// The archive tool: packing, listing, unpacking and its refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dovove/library.h"
#include "support.h"

namespace tk {
namespace {

namespace fs = std::filesystem;

int32_t le32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<int32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24);
}

struct Dovove : ::testing::Test {
  test::TempDir dir;
  void SetUp() override {
    fs::create_directories("in");
    test::write_bytes("in/garm.pcx", std::vector<uint8_t>(1000, 7));
    test::write_bytes("in/sdmmap2.pcx", {1, 2, 3});
    test::write_bytes("in/empty.inf", {});
  }
};

TEST_F(Dovove, PackThenExtractGivesEveryByteBack) {
  ASSERT_EQ(dovove::pack("A.ZOL", {"in/garm.pcx", "in/sdmmap2.pcx", "in/empty.inf"}), 0);
  const auto a = test::read_bytes("A.ZOL");
  // The layout, read here without the tool.
  ASSERT_EQ(le32(a, 0), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data() + 4)), "garm.pcx");
  EXPECT_EQ(le32(a, 4 + 12), 5124);
  EXPECT_EQ(le32(a, 4 + 16), 1000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data() + 24)), "sdmmap2.pcx");
  EXPECT_EQ(a[24 + 11], 0);
  EXPECT_EQ(le32(a, 24 + 12), 6124);
  EXPECT_EQ(a.size(), 5124u + 1003u);
  fs::create_directories("out");
  ASSERT_EQ(dovove::extract("A.ZOL", {}, "out"), 0);
  for (const char* name : {"garm.pcx", "sdmmap2.pcx", "empty.inf"})
    EXPECT_EQ(test::read_bytes(std::string("out/") + name), test::read_bytes(std::string("in/") + name)) << name;
  fs::create_directories("one");
  ASSERT_EQ(dovove::extract("A.ZOL", {"sdmmap2.pcx"}, "one"), 0);
  EXPECT_FALSE(fs::exists("one/garm.pcx"));
  EXPECT_NE(dovove::extract("A.ZOL", {"nothere"}, "one"), 0);
}

TEST_F(Dovove, RefusalsLeaveNoArchive) {
  test::write_bytes("in/twelvechars.x", {1});
  fs::create_directories("in/other");
  test::write_bytes("in/other/garm.pcx", {2});
  EXPECT_NE(dovove::pack("B.ZOL", {"in/garm.pcx", "in/twelvechars.x"}), 0);
  EXPECT_NE(dovove::pack("B.ZOL", {"in/garm.pcx", "in/other/garm.pcx"}), 0);
  EXPECT_NE(dovove::pack("B.ZOL", {"in/missing.pcx"}), 0);
  std::vector<std::string> many;
  for (int i = 0; i < 257; ++i) {
    many.push_back("in/f" + std::to_string(i));
    test::write_bytes(many.back(), {1});
  }
  EXPECT_NE(dovove::pack("B.ZOL", many), 0);
  EXPECT_FALSE(fs::exists("B.ZOL"));
  EXPECT_FALSE(fs::exists("B.ZOL.tmp"));
  many.pop_back();
  EXPECT_EQ(dovove::pack("B.ZOL", many), 0);
}

TEST_F(Dovove, EntryNamesNeverLeaveTheFolder) {
  std::string error;
  auto bytes = dovove::build({{"x", {1}}, {"y", {2}}, {"z", {3}}}, error);
  // Rename the stored entries to paths, as a hostile archive could.
  std::memcpy(bytes.data() + 4, "../evil", 8);
  std::memcpy(bytes.data() + 24, "/tmp/abs", 9);
  std::memcpy(bytes.data() + 44, "..", 3);
  test::write_bytes("H.ZOL", bytes);
  fs::create_directories("out/inner");
  EXPECT_NE(dovove::extract("H.ZOL", {}, "out/inner"), 0);
  EXPECT_FALSE(fs::exists("out/evil"));
  EXPECT_EQ(std::distance(fs::directory_iterator("out/inner"), fs::directory_iterator()), 0);
}

TEST_F(Dovove, DamagedArchivesAreReported) {
  std::vector<dovove::Entry> entries;
  std::string error;
  std::vector<uint8_t> bad(5124, 0);
  bad[0] = 1;
  bad[19] = 0x7F;  // offset far past the end
  EXPECT_FALSE(dovove::read_directory(bad, entries, error));
  bad[0] = 0xFF;
  bad[3] = 0xFF;  // count -1... and beyond
  EXPECT_FALSE(dovove::read_directory(bad, entries, error));
  EXPECT_FALSE(dovove::read_directory({1, 2}, entries, error));
}

}  // namespace
}  // namespace tk
