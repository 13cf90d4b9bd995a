// Exact-count reads and their position accounting, and what an opened path
// counts as.

#include "input/packet_input.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "run_tarnwick.h"

// The tests are built with their asserts on; a build that lost them must
// not pass over the checks.
#ifdef NDEBUG
#error "the tests are built to run their asserts, but NDEBUG is set"
#endif

namespace {

using test_support::TempDir;

class ReadTest : public testing::Test {
 protected:
  // Opens a file holding bytes; output of the dumper is thrown away.
  void Open(const std::string& bytes) { ASSERT_TRUE(input_.Open(dir_.Write("f", bytes).c_str())); }
  void TearDown() override { input_.Close(); }

  TempDir dir_;
  std::FILE* sink_ = std::tmpfile();
  OutputBuffer pending_{sink_};
  PacketInput input_{pending_};
};

TEST_F(ReadTest, ReadBytesAddsTheCountWhateverHappens) {
  Open("abcdef");
  unsigned char buffer[16] = {};
  EXPECT_TRUE(input_.ReadBytes(buffer, 0));
  EXPECT_EQ(input_.position(), 0);
  EXPECT_TRUE(input_.ReadBytes(buffer, 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd");
  EXPECT_EQ(input_.position(), 4);
  EXPECT_FALSE(input_.ReadBytes(buffer, 3));  // two bytes are left
  EXPECT_EQ(input_.position(), 7);
  EXPECT_FALSE(input_.ReadBytes(buffer, 1));
  EXPECT_EQ(input_.position(), 8);
}

TEST_F(ReadTest, ReadsAcrossTheReadAheadEdge) {
  // Every 1000-byte read must come back whole and in order, however the
  // refills of the read-ahead fall.
  const std::size_t size = 1000 * (3 * PacketInput::kReadAheadSize / 1000);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
  Open(bytes);
  unsigned char buffer[1000];
  for (std::size_t at = 0; at + 1000 <= bytes.size(); at += 1000) {
    ASSERT_TRUE(input_.ReadBytes(buffer, 1000)) << at;
    ASSERT_EQ(std::string(reinterpret_cast<char*>(buffer), 1000), bytes.substr(at, 1000)) << at;
  }
  EXPECT_TRUE(input_.ReadBytes(buffer, 0));
  EXPECT_FALSE(input_.ReadBytes(buffer, 1));
  EXPECT_EQ(input_.position(), static_cast<std::int64_t>(size) + 1);
}

// A read larger than the largest that the read-ahead makes room for, after
// the bytes a refill keeps, is stopped by its check; the largest itself is
// whole.
using ReadDeathTest = ReadTest;
TEST_F(ReadDeathTest, AReadPastTheLargestIsStopped) {
  const std::string bytes(2 * PacketInput::kMaxRead, 'x');
  Open(bytes);
  std::optional<PaddedBytes> largest = input_.Read(PacketInput::kMaxRead);
  ASSERT_TRUE(largest);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(largest->data()), largest->size()),
            bytes.substr(0, PacketInput::kMaxRead));
  EXPECT_DEATH(input_.Read(PacketInput::kMaxRead + 1), "kMaxRead");
}

// A record's six strings as the file holds them: each a length byte and
// its bytes.
std::string EncodeStrings(const std::vector<std::string>& strings) {
  std::string bytes;
  for (const std::string& text : strings) {
    bytes += static_cast<char>(text.size());
    bytes += text;
  }
  return bytes;
}

std::vector<std::string> TextsOf(const MessageStrings& strings) {
  std::vector<std::string> texts;
  for (std::size_t slot = 0; slot < kStringCount; ++slot) {
    const PaddedBytes text = strings.Text(slot);
    texts.emplace_back(reinterpret_cast<const char*>(text.data()), text.size());
  }
  return texts;
}

TEST_F(ReadTest, ReadStringsAccounting) {
  const std::vector<std::string> kStrings = {"", std::string("a\0b", 3), std::string(255, 'z'), "x",
                                             "", std::string(1, '\0')};
  // Then a record cut short in its fourth string, which wants 5 bytes.
  Open(EncodeStrings(kStrings) + EncodeStrings({"p", "q", "r"}) + "\5ab");
  const MessageStrings* strings = input_.ReadStrings();
  ASSERT_TRUE(strings);
  EXPECT_EQ(TextsOf(*strings), kStrings);
  EXPECT_EQ(input_.position(), 6 + 3 + 255 + 1 + 1);
  EXPECT_FALSE(input_.ReadStrings());
  EXPECT_EQ(input_.position(), 266 + 3 * 2 + 1 + 5);
}

// Records of strings of every length, at every place of the read-ahead
// buffer, its edge included: all six come back whole however the refills
// fall among them.
TEST_F(ReadTest, ReadStringsAcrossTheReadAheadEdge) {
  std::string bytes;
  std::vector<std::vector<std::string>> records;
  for (std::size_t i = 0; bytes.size() < 3 * PacketInput::kReadAheadSize; ++i) {
    std::vector<std::string> record;
    for (std::size_t slot = 0; slot < kStringCount; ++slot) {
      std::size_t size = (i * 37 + slot * 101) % 256;
      std::string text;
      for (std::size_t k = 0; k < size; ++k) text.push_back(static_cast<char>('a' + (i + k) % 26));
      record.push_back(text);
    }
    bytes += EncodeStrings(record);
    records.push_back(record);
  }
  Open(bytes);
  std::int64_t position = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const MessageStrings* strings = input_.ReadStrings();
    ASSERT_TRUE(strings) << i;
    ASSERT_EQ(TextsOf(*strings), records[i]) << i;
    position += static_cast<std::int64_t>(EncodeStrings(records[i]).size());
    ASSERT_EQ(input_.position(), position) << i;
  }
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
