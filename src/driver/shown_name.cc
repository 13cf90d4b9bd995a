#include "driver/shown_name.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace {

// Names are printed in the code page the output is shown in: the console's
// output code page where standard output, the program's one output, is a
// console window, and UTF-8 where it is a file or a pipe.
UINT NameCodePage() {
  static const UINT codePage = [] {
    DWORD mode = 0;
    HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    return GetConsoleMode(output, &mode) != 0 ? GetConsoleOutputCP() : UINT{CP_UTF8};
  }();
  return codePage;
}

// A name converted for printing: at most 32767 UTF-16 units, each of which
// takes at most 4 bytes in any code page, or 10 as the escapes of a C1
// control's UTF-8 bytes.
char shownName[10 * 32768];

}  // namespace

// DEL and the C1 controls are shown as the escapes of their UTF-8 bytes,
// since in a console's code page the bytes 0x7F to 0x9F may be letters; the
// runs between them are converted. (A run of none converts to nothing.)
EscapedName ShownName(const wchar_t* name) {
  UINT codePage = NameCodePage();
  char* at = shownName;
  for (const wchar_t* next = name;; ++next) {
    const wchar_t* run = next;
    while (*next != 0 && (*next < 0x7F || *next > 0x9F)) ++next;
    int count = static_cast<int>(next - run);
    int size = static_cast<int>(shownName + sizeof(shownName) - at);
    int converted = 0;
    if (codePage != CP_UTF8) {
      // A character the code page lacks becomes '?', never a look-alike
      // ("Ω" is not shown as "O", which names another file).
      converted =
          WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, run, count, at, size, "?", nullptr);
    }
    if (converted == 0) {
      // UTF-8, and the few code pages that take no flags. An unpaired
      // surrogate, which no keyboard gives, becomes U+FFFD in UTF-8.
      converted = WideCharToMultiByte(codePage, 0, run, count, at, size, nullptr, nullptr);
    }
    at += converted;
    if (*next == 0) break;
    if (*next > 0x7F) at = AppendHighEscape(at, 0xC2);
    at = AppendHighEscape(at, static_cast<unsigned char>(*next));
  }
  return EscapedName{std::string_view(shownName, static_cast<std::size_t>(at - shownName)), false};
}
#else
EscapedName ShownName(const char* name) { return EscapedName{name}; }
#endif
