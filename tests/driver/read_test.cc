// Exact-count reads and their position accounting, and what an opened path
// counts as.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/packet_dumper.h"
#include "gtest/gtest.h"
#include "run_tarnwick.h"

namespace {

using test_support::TempDir;

class ReadTest : public testing::Test {
 protected:
  // Opens a file holding bytes; output of the dumper is thrown away.
  void Open(const std::string& bytes) {
    ASSERT_TRUE(dumper_.OpenPacket(dir_.Write("f", bytes).c_str()));
  }
  void TearDown() override { dumper_.ClosePacket(); }

  TempDir dir_;
  std::FILE* sink_ = std::tmpfile();
  PacketDumper dumper_{sink_};
};

TEST_F(ReadTest, ReadBytesAddsTheCountWhateverHappens) {
  Open("abcdef");
  unsigned char buffer[16] = {};
  EXPECT_TRUE(dumper_.ReadBytes(buffer, 0));
  EXPECT_EQ(dumper_.Position(), 0);
  EXPECT_TRUE(dumper_.ReadBytes(buffer, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd");
  EXPECT_EQ(dumper_.Position(), 4);
  EXPECT_FALSE(dumper_.ReadBytes(buffer, 3));  // two bytes are left
  EXPECT_EQ(dumper_.Position(), 7);
  EXPECT_FALSE(dumper_.ReadBytes(buffer, 1));
  EXPECT_EQ(dumper_.Position(), 8);
}

TEST_F(ReadTest, ReadsAcrossTheReadAheadEdge) {
  // Every 1000-byte read must come back whole and in order, however the
  // refills of the read-ahead fall.
  const std::size_t size = 1000 * (3 * kReadAheadSize / 1000);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
  Open(bytes);
  unsigned char buffer[1000];
  for (std::size_t at = 0; at + 1000 <= bytes.size(); at += 1000) {
    ASSERT_TRUE(dumper_.ReadBytes(buffer, 1000)) << at;
    ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer), 1000), bytes.substr(at, 1000)) << at;
  }
  EXPECT_TRUE(dumper_.ReadBytes(buffer, 0));
  EXPECT_FALSE(dumper_.ReadBytes(buffer, 1));
  EXPECT_EQ(dumper_.Position(), static_cast<std::int64_t>(size) + 1);
}

TEST_F(ReadTest, ReadStringAccounting) {
  std::string bytes;
  bytes += '\0';  // empty string
  bytes += '\3';
  bytes += std::string("a\0b", 3);  // holds a zero byte
  bytes += '\xff';
  bytes += std::string(255, 'z');  // longest string
  bytes += '\5';
  bytes += "ab";  // cut short
  Open(bytes);
  unsigned char slot[256];
  std::uint8_t length = 99;

  EXPECT_TRUE(dumper_.ReadString(slot, 256, &length));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(slot[0], 0);
  EXPECT_EQ(dumper_.Position(), 1);

  EXPECT_TRUE(dumper_.ReadString(slot, 256, &length));
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(slot), 4), std::string("a\0b\0", 4));
  EXPECT_EQ(dumper_.Position(), 5);

  EXPECT_TRUE(dumper_.ReadString(slot, 256, &length));
  EXPECT_EQ(length, 255);
  EXPECT_EQ(slot[254], 'z');
  EXPECT_EQ(slot[255], 0);
  EXPECT_EQ(dumper_.Position(), 261);

  EXPECT_FALSE(dumper_.ReadString(slot, 256, &length));
  EXPECT_EQ(dumper_.Position(), 267);
}

// Strings of every length, at every place of the read-ahead buffer, its
// edge included, come back whole and terminated, in slots of their own
// size and larger.
TEST_F(ReadTest, ReadStringsAcrossTheReadAheadEdge) {
  std::string bytes;
  std::vector<std::string> strings;
  for (std::size_t i = 0; bytes.size() < 3 * kReadAheadSize; ++i) {
    std::size_t size = (i * 37) % 256;
    std::string text;
    for (std::size_t k = 0; k < size; ++k) text.push_back(static_cast<char>('a' + (i + k) % 26));
    bytes += static_cast<char>(size);
    bytes += text;
    strings.push_back(text);
  }
  Open(bytes);
  std::int64_t position = 0;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const std::string& text = strings[i];
    std::vector<unsigned char> slot(text.size() + 1 + i % 80, 'q');
    std::uint8_t length = 0;
    ASSERT_TRUE(dumper_.ReadString(slot.data(), static_cast<std::int32_t>(slot.size()), &length))
        << i;
    ASSERT_EQ(length, text.size()) << i;
    ASSERT_EQ(std::string(slot.begin(), slot.begin() + static_cast<long>(length) + 1), text + '\0')
        << i;
    position += 1 + static_cast<std::int64_t>(text.size());
    ASSERT_EQ(dumper_.Position(), position) << i;
  }
}

TEST_F(ReadTest, ReadStringRefusesALengthBeyondTheCapacity) {
  Open(std::string("\4abcd", 5));
  unsigned char slot[8] = {'q'};
  std::uint8_t length = 0;
  EXPECT_FALSE(dumper_.ReadString(slot, 4, &length));
  EXPECT_EQ(dumper_.Position(), 1);
  EXPECT_EQ(slot[0], 'q');
}

// Only a regular file is sized by its status: a pipe's or a device's says
// nothing of how much it will deliver.
TEST(InputKindTest, OnlyARegularFileHasASize) {
  const std::pair<unsigned, InputKind> kModes[] = {
      {S_IFREG | 0644, InputKind::kRegularFile}, {S_IFDIR | 0755, InputKind::kDirectory},
      {S_IFIFO | 0600, InputKind::kStream},      {S_IFCHR | 0666, InputKind::kStream},
      {S_IFBLK | 0660, InputKind::kStream},      {S_IFSOCK | 0777, InputKind::kStream},
      {S_IFLNK | 0777, InputKind::kStream},      {0, InputKind::kStream},
  };
  for (const auto& [mode, kind] : kModes) {
    EXPECT_EQ(KindOfInput(mode), kind) << std::oct << mode;
  }
}

}  // namespace
