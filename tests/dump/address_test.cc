#include "dump/address.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "packet/format.h"

namespace {

// The address stored at some bytes, as it is shown: the point decides the
// form, and no store goes past the room of the longest.
TEST(AddressAtTest, PointDecidesTheForm) {
  struct Row {
    NetAddress address;
    const char* text;
  };
  const Row rows[] = {
      {{1, 2, 3, 0}, "1:2/3"},
      {{1, 2, 3, 4}, "1:2/3.4"},
      {{1, 2, 3, 1}, "1:2/3.1"},
      {{0, 0, 0, 0}, "0:0/0"},
      {{0, 0, 0, 3}, "0:0/0.3"},
      {{65535, 65535, 65535, 65535}, "65535:65535/65535.65535"},
      {{10, 100, 1000, 10000}, "10:100/1000.10000"},
      {{9, 99, 999, 9999}, "9:99/999.9999"},
      {{10001, 1002, 103, 20304}, "10001:1002/103.20304"},
      // The short stores of the last parts, as far on as they go.
      {{65535, 65535, 65535, 1}, "65535:65535/65535.1"},
      {{65535, 65535, 1, 0}, "65535:65535/1"},
  };
  for (const Row& row : rows) {
    const std::uint16_t parts[] = {row.address.zone, row.address.net, row.address.node,
                                   row.address.point};
    unsigned char bytes[kNetAddressSize];
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[2 * i] = static_cast<unsigned char>(parts[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(parts[i] >> 8);
    }
    // The room that the text may take, then bytes it must not touch.
    char buffer[AddressText::kMaxLength + 8];
    std::memset(buffer, 'q', sizeof(buffer));
    char* end = AddressAt(bytes).WriteTo(buffer);
    EXPECT_EQ(std::string(buffer, end), row.text);
    EXPECT_EQ(std::string(buffer + AddressText::kMaxLength, 8), std::string(8, 'q')) << row.text;
  }
}

TEST(LoadNetAddressTest, FieldsAreLittleEndianAtTheirOffsets) {
  const unsigned char bytes[] = {0x01, 0x80, 0xFF, 0x7F, 0x00, 0xFF, 0x34, 0x12};
  NetAddress a = LoadNetAddress(bytes);
  EXPECT_EQ(a.zone, 0x8001);
  EXPECT_EQ(a.net, 0x7FFF);
  EXPECT_EQ(a.node, 0xFF00);
  EXPECT_EQ(a.point, 0x1234);
  // The first byte is the lowest: FE DC BA 98 loads as 0x98BADCFE.
  const unsigned char word[] = {0xFE, 0xDC, 0xBA, 0x98};
  EXPECT_EQ(LoadLe32(word), 0x98BADCFEu);
}

}  // namespace
