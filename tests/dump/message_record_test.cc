// A record read as far as its strings: its header, its six strings and its
// counts, and the position after them, wherever the read-ahead's refills
// fall.

#include "dump/message_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "input/packet_input.h"
#include "input/padded_bytes.h"
#include "packet/format.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

// The tests are built with their asserts on; a build that lost them must
// not pass over the checks.
#ifdef NDEBUG
#error "the tests are built to run their asserts, but NDEBUG is set"
#endif

namespace {

using packet_builder::EncodeMessageHeader;
using packet_builder::Record;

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

// A header whose counts, and only they, tell the records apart.
Record WithCounts(std::size_t i) {
  Record record;
  record.seenByCount = static_cast<long long>(i % 65536);
  record.pathCount = static_cast<long long>((i * 7919) % 65536);
  record.textBytes = static_cast<long long>(4294967295u - i * 977);
  return record;
}

// A record as the file holds it as far as its strings, and what reading it
// must give.
struct Expected {
  std::string header;
  std::vector<std::string> strings;
  std::uint16_t seenBys;
  std::uint16_t paths;
  std::uint32_t textBytes;
};

Expected RecordStart(std::size_t i, const std::vector<std::string>& strings) {
  const Record record = WithCounts(i);
  return {EncodeMessageHeader(record), strings, static_cast<std::uint16_t>(record.seenByCount),
          static_cast<std::uint16_t>(record.pathCount),
          static_cast<std::uint32_t>(record.textBytes)};
}

void ExpectRecord(const std::optional<MessageRecord>& record, const Expected& expected,
                  std::size_t i) {
  ASSERT_TRUE(record) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->header.bytes), kMessageHeaderSize),
            expected.header)
      << i;
  EXPECT_EQ(TextsOf(record->strings), expected.strings) << i;
  EXPECT_EQ(record->strings.size(), EncodeStrings(expected.strings).size()) << i;
  EXPECT_EQ(record->seenBys, expected.seenBys) << i;
  EXPECT_EQ(record->paths, expected.paths) << i;
  EXPECT_EQ(record->textBytes, expected.textBytes) << i;
}

class RecordReadTest : public testing::Test {
 protected:
  void Open(const std::string& bytes) { ASSERT_TRUE(input_.Open(dir_.Write("f", bytes).c_str())); }
  void TearDown() override { input_.Close(); }

  test_support::TempDir dir_;
  PacketInput input_{[] {}};
};

// A whole record, then one cut short in its fourth string, which wants 5
// bytes, and one cut short in its header: each read adds its count to the
// position whether or not it succeeds.
TEST_F(RecordReadTest, PartsAndTheirAccounting) {
  const Expected kWhole = RecordStart(
      1, {"", std::string("a\0b", 3), std::string(255, 'z'), "x", "", std::string(1, '\0')});
  const std::string kCutInAString =
      EncodeMessageHeader(WithCounts(2)) + EncodeStrings({"p", "q", "r"}) + "\5ab";
  for (bool cutInTheHeader : {false, true}) {
    Open(kWhole.header + EncodeStrings(kWhole.strings) +
         (cutInTheHeader ? kCutInAString.substr(0, kMessageHeaderSize - 1) : kCutInAString));
    bool headerRead = false;
    ExpectRecord(ReadMessageRecord(input_, &headerRead), kWhole, 0);
    EXPECT_TRUE(headerRead);
    EXPECT_EQ(input_.position(), 43 + 6 + 3 + 255 + 1 + 1);
    EXPECT_FALSE(ReadMessageRecord(input_, &headerRead));
    EXPECT_EQ(headerRead, !cutInTheHeader);
    EXPECT_EQ(input_.position(), cutInTheHeader ? 309 + 43 : 309 + 43 + 3 * 2 + 1 + 5);
    input_.Close();
  }
}

// Records of strings of every length, at every place of the read-ahead
// buffer, its edge included: each comes back whole however the refills
// fall among its parts, and so do its counts.
TEST_F(RecordReadTest, RecordsAcrossTheReadAheadEdge) {
  std::string bytes;
  std::vector<Expected> records;
  for (std::size_t i = 0; bytes.size() < 3 * PacketInput::kReadAheadSize; ++i) {
    std::vector<std::string> strings;
    for (std::size_t slot = 0; slot < kStringCount; ++slot) {
      std::size_t size = (i * 37 + slot * 101) % 256;
      std::string text;
      for (std::size_t k = 0; k < size; ++k) text.push_back(static_cast<char>('a' + (i + k) % 26));
      strings.push_back(text);
    }
    records.push_back(RecordStart(i, strings));
    bytes += records.back().header + EncodeStrings(strings);
  }
  Open(bytes);
  std::int64_t position = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    bool headerRead = false;
    ExpectRecord(ReadMessageRecord(input_, &headerRead), records[i], i);
    position += static_cast<std::int64_t>(43 + EncodeStrings(records[i].strings).size());
    ASSERT_EQ(input_.position(), position) << i;
  }
}

}  // namespace
