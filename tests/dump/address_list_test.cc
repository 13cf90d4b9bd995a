// The seen-by and path lists: a list that the read-ahead buffer holds whole
// and one reservation takes is written in one piece, any other a line at a
// time; both print the same lines, five addresses a line. Run in process,
// so that a line written past its room stops the test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dump_in_process.h"
#include "golden.h"
#include "gtest/gtest.h"
#include "input/packet_input.h"
#include "output/output_buffer.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using packet_builder::Address;
using packet_builder::EncodePacket;
using packet_builder::EncodeRecord;
using packet_builder::Header;
using packet_builder::Record;
using test_support::DumpInProcess;
using test_support::kHeaderBlock;
using test_support::kRecordBlockTop;
using test_support::MessageAt;
using test_support::Reading;
using test_support::RunResult;
using test_support::TempDir;

// The address of the greatest length: 65535:65535/65535.65535.
constexpr Address kLongest{65535, 65535, 65535, 65535};

std::string Offsets(std::size_t position) {
  char text[40];
  std::snprintf(text, sizeof(text), "%zu %zXh", position, position);
  return text;
}

std::string Shown(const Address& a) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  return a.point == 0 ? text : text + "." + std::to_string(a.point);
}

// A list's lines as the dump shows them: none for an empty list.
std::string ListLines(const std::string& label, const std::vector<Address>& list) {
  if (list.empty()) return "";
  std::string lines = "\n" + label + ":\n";
  for (std::size_t i = 0; i < list.size(); ++i) {
    lines += (i % 5 == 0 ? "   " : " ") + Shown(list[i]);
    if (i % 5 == 4 || i + 1 == list.size()) lines += "\n";
  }
  return lines;
}

// The dump of a record with the default header fields and strings, from
// its offset line to its lists; its text is not shown.
std::string RecordDump(std::size_t offset, const Record& record) {
  std::size_t seenBys = record.seenBys.size();
  std::size_t paths = record.paths.size();
  std::size_t textBytes = record.text.size();
  char sizes[240];
  std::snprintf(sizes, sizeof(sizes),
                "   SeenBys:       n=%zu size=%zu %zXh\n"
                "   Paths:         n=%zu size=%zu %zXh\n"
                "   TextBytes:     %zu %zXh\n"
                "   Total size:    %zu %zXh\n",
                seenBys, 8 * seenBys, 8 * seenBys, paths, 8 * paths, 8 * paths, textBytes,
                textBytes, EncodeRecord(record).size(), EncodeRecord(record).size());
  return MessageAt(Offsets(offset)) + kRecordBlockTop + sizes +
         ListLines("SeenBys", record.seenBys) + ListLines("Paths", record.paths);
}

// Dumps the records in one packet, checked, and compares the whole output.
void ExpectDump(TempDir& dir, const std::vector<Record>& records, const std::string& what) {
  const std::string path = dir.Write("lists.pkt", EncodePacket(Header(), records));
  std::string expected = Reading(path) + kHeaderBlock;
  std::size_t offset = 126;
  for (const Record& record : records) {
    expected += RecordDump(offset, record);
    offset += EncodeRecord(record).size();
  }
  RunResult result = DumpInProcess({path});
  ASSERT_EQ(result.out, expected) << what;
  ASSERT_EQ(result.status, 0) << what;
}

Record WithLists(std::vector<Address> seenBys, std::vector<Address> paths) {
  Record record;
  record.seenBys = std::move(seenBys);
  record.paths = std::move(paths);
  return record;
}

// Addresses whose parts take each count of digits from 1 to 5, with and
// without a point, each part on a cycle of its own.
std::vector<Address> MixedAddresses(std::size_t count) {
  const std::uint16_t kValues[] = {0, 7, 10, 99, 100, 999, 1000, 5020, 9999, 10000, 65535};
  const std::size_t n = std::size(kValues);
  std::vector<Address> list;
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back({kValues[i % n], kValues[(3 * i + 1) % n], kValues[(7 * i + 2) % n],
                    i % 3 == 0 ? kValues[(5 * i) % n] : std::uint16_t{0}});
  }
  return list;
}

// Lists of the longest address, of whole lines and of a last line of fewer,
// in both lists. One reservation of 8 KiB takes the label's line of 11
// bytes and 66 lines of five addresses, each of 123 bytes at most.
TEST(AddressListTest, LongestAddressesUpToOneReservationAndPast) {
  TempDir dir;
  // From one line to the most that one reservation takes, 330, and past it.
  const std::size_t kCounts[] = {1, 4, 5, 6, 9, 10, 326, 329, 330, 331, 335};
  const std::size_t n = std::size(kCounts);
  std::vector<Record> records;
  for (std::size_t i = 0; i < n; ++i) {
    records.push_back(WithLists(std::vector<Address>(kCounts[i], kLongest),
                                std::vector<Address>(kCounts[n - 1 - i], kLongest)));
  }
  ExpectDump(dir, records, "longest addresses");
}

// Every part's digits and the separators after them, in whole lines and in
// a last line of each length.
TEST(AddressListTest, PartsOfEveryLength) {
  TempDir dir;
  std::vector<Record> records;
  for (std::size_t count : {1u, 2u, 3u, 4u, 5u, 37u, 55u}) {
    records.push_back(WithLists(MixedAddresses(count), MixedAddresses(count + 2)));
  }
  ExpectDump(dir, records, "mixed addresses");
}

// A list that the read-ahead buffer holds only a part of, its edge falling
// at each of these bytes of the record's lists, is read and printed as one
// that it holds whole; so is one that ends at the edge or begins there.
TEST(AddressListTest, ListsAcrossTheReadAheadEdge) {
  TempDir dir;
  const std::vector<Address> kSeenBys = MixedAddresses(37);
  // Into the seen-by list of 296 bytes, then into the path list after it.
  const std::size_t kCuts[] = {0, 1, 7, 8, 9, 40, 41, 255, 295, 296, 297, 304, 311};
  ASSERT_EQ(8 * kSeenBys.size(), 296u);
  for (std::size_t cut : kCuts) {
    // The second record's lists begin cut bytes before the edge, after the
    // packet header, the first record of 61 bytes and its text, and the
    // second record's 61 bytes.
    Record filler = WithLists({}, {});
    filler.text = std::string(PacketInput::kReadAheadSize - cut - 126 - 61 - 61, 'x');
    Record cutRecord = WithLists(kSeenBys, {{1, 100, 7, 3}, {1, 100, 1, 0}});
    ExpectDump(dir, {filler, cutRecord}, "cut " + std::to_string(cut));
  }
}

// A list of the same bytes as the same list of the record before has the
// same lines, and one that differs anywhere, its count or any of its bytes
// (the last one's among them), has its own; each pair of records here is
// a list and then the next record's, in both lists, so that a path list
// follows a seen-by list of the same bytes too.
TEST(AddressListTest, ListsLikeTheRecordBefore) {
  TempDir dir;
  const std::vector<Address> kList = MixedAddresses(12);
  std::vector<Address> lastByte = kList;
  lastByte.back().point ^= 0x100;  // the list's last byte, the point's high one
  std::vector<Address> firstByte = kList;
  firstByte.front().zone ^= 1;
  std::vector<Address> oneMore = kList;
  oneMore.push_back(kList.back());
  const std::vector<Address> kShort = {{2, 5020, 1042, 0}};
  const std::vector<std::pair<std::vector<Address>, std::vector<Address>>> kPairs = {
      {kList, kList},   {kList, lastByte}, {lastByte, kList}, {kList, firstByte},
      {kList, oneMore}, {oneMore, kList},  {kShort, kShort},  {kShort, {{2, 5020, 1042, 1}}},
      {kList, {}},      {{}, kList},       {kList, kList},    {kList, kList},
  };
  std::vector<Record> records;
  for (const auto& [first, second] : kPairs) {
    records.push_back(WithLists(first, first));
    records.push_back(WithLists(second, second));
  }
  ExpectDump(dir, records, "lists like the record before");
}

// Every record carries the same lists, and their lines are many times the
// output buffer: each time it is written out, between two equal lists, the
// list after it is made again from its bytes.
TEST(AddressListTest, EqualListsAcrossWritesOfTheOutput) {
  TempDir dir;
  const std::vector<Address> kSeenBys = MixedAddresses(85);
  const std::vector<Address> kPaths = MixedAddresses(3);
  std::vector<Record> records(1500, WithLists(kSeenBys, kPaths));
  ASSERT_GT(records.size() * ListLines("SeenBys", kSeenBys).size(), 4 * OutputBuffer::kCapacity);
  ExpectDump(dir, records, "equal lists across writes of the output");
}

// Records whose texts, not shown, take many times the read-ahead buffer,
// two by two of the same lists: after each refill, the list after it is
// compared as the bytes it reads anew, not where the last list's were,
// which the refill filled with those of a text. There, one text's bytes
// are all those of the address 257:257/257.257 that the list after it
// holds.
TEST(AddressListTest, ListsAcrossRefills) {
  TempDir dir;
  const Address kOnes{0x101, 0x101, 0x101, 0x101};
  std::vector<Record> records;
  for (std::size_t i = 0; i < 80; ++i) {
    Record record = i / 2 % 2 == 0 ? WithLists(MixedAddresses(40), MixedAddresses(2))
                                   : WithLists(std::vector<Address>(40, kOnes), {kOnes, kOnes});
    record.text = std::string(20000, '\x01');
    records.push_back(record);
  }
  ASSERT_GT(records.size() * EncodeRecord(records[0]).size(), 4 * PacketInput::kReadAheadSize);
  ExpectDump(dir, records, "lists across refills");
}

}  // namespace
