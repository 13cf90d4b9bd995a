/*
 * Checks the copy of a string with a leading length byte into a zero-terminated buffer. The text
 * ends at its length or one byte short of the capacity, whichever comes first. Source and
 * destination may overlap.
 */
#include "packet/pstring.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(CopyPStringTest, CutsToTheCapacity) {
  struct Row {
    std::string field;
    std::size_t capacity;
    std::string text;  // what ends up before the terminator
  };
  // Fields holding a zero byte give their size, or std::string would stop there. Length 9 at
  // capacity 9 keeps eight characters, the ninth byte being the terminator.
  const Row rows[] = {
      {std::string("\5hello", 6), 31, "hello"},
      {std::string("\0junk", 5), 31, ""},
      {"\xC8" + std::string(30, 'd'), 31, std::string(30, 'd')},  // length 200
      {"\x1F" + std::string(31, 'd'), 31, std::string(30, 'd')},  // length 31
      {"\x0C"
       "abcdefgh",
       9, "abcdefgh"},  // length 12
      {"\x09"
       "abcdefghi",
       9, "abcdefgh"},                                          // length 9
      {std::string("\4a\0bc", 5), 9, std::string("a\0bc", 4)},  // copied whole
      {std::string("\3\r\x80\xff", 4), 9, "\r\x80\xff"},
  };
  for (const Row& row : rows) {
    char out[40];
    std::memset(out, 'q', sizeof(out));
    CopyPString(reinterpret_cast<const unsigned char*>(row.field.data()), out, row.capacity);
    // One byte more than the text is compared, to take in the terminator.
    EXPECT_EQ(std::string(out, row.text.size() + 1), row.text + '\0');
  }
}

TEST(CopyPStringTest, TinyCapacities) {
  const unsigned char field[] = {3, 'a', 'b', 'c'};
  char out[4] = {'q', 'q', 'q', 'q'};
  // Capacity 0 has no room even for the terminator, so nothing is written.
  CopyPString(field, out, 0);
  EXPECT_EQ(out[0], 'q');
  CopyPString(field, out, 1);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[1], 'q');
}

TEST(CopyPStringTest, OverlappingMoveIsCorrect) {
  unsigned char buffer[8] = {4, 'w', 'x', 'y', 'z', 0, 0, 0};
  // The text moves down one byte over its own length byte, so the length must be read before the
  // first store.
  CopyPString(buffer, reinterpret_cast<char*>(buffer), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), std::string("wxyz\0", 5));
}

}  // namespace
