// The Windows program that the end-to-end tests run under wine is the
// release build as it is shipped.

#include <cstddef>
#include <string>

#include "gtest/gtest.h"
#include "packet/little_endian.h"
#include "run_tarnwick.h"

namespace {

#ifdef TARNWICK_WINE_PROGRAM

const unsigned char* At(const std::string& bytes, std::size_t offset) {
  return reinterpret_cast<const unsigned char*>(bytes.data() + offset);
}

// Stripped: the COFF header points to no symbol table, and no section is
// debug information (".debug_info", or a long name such as "/4", which
// lives in the symbol table's strings).
TEST(WindowsProgramTest, ReleaseProgramIsStripped) {
  std::string exe = test_support::ReadFile(TARNWICK_WINE_PROGRAM);
  ASSERT_GE(exe.size(), 0x40u);
  std::size_t coff = LoadLe32(At(exe, 0x3c)) + 4;  // past "PE\0\0"
  ASSERT_EQ(exe.compare(coff - 4, 4, std::string("PE\0\0", 4)), 0);
  std::size_t sections = LoadLe16(At(exe, coff + 2));
  std::size_t optionalSize = LoadLe16(At(exe, coff + 16));
  EXPECT_EQ(LoadLe32(At(exe, coff + 8)), 0u);   // PointerToSymbolTable
  EXPECT_EQ(LoadLe32(At(exe, coff + 12)), 0u);  // NumberOfSymbols
  std::string debugSections;
  for (std::size_t i = 0; i < sections; ++i) {
    std::string name = exe.substr(coff + 20 + optionalSize + 40 * i, 8);
    name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
    if (name.rfind(".debug", 0) == 0 || name.rfind('/', 0) == 0) debugSections += name + " ";
  }
  EXPECT_EQ(debugSections, "");
}

#endif

}  // namespace
