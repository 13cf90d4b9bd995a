#include "dump_invariants.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "dump_in_process.h"

namespace fuzz_support {

namespace {

constexpr char kPath[] = "fuzz.pkt";

std::vector<std::string> SplitLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  return lines;
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsFailureLine(const std::string& line) {
  return line == "Can't read packet header" || StartsWith(line, "Bad packet header size: ") ||
         StartsWith(line, "Bad packet sub-header size: ") || line == "Can't read message header" ||
         line == "Error reading message header strings" || line == "Error reading address list" ||
         line == "Error reading message text";
}

// The text-on dump without its text sections: the heading "Message text:"
// with its empty lines and the rendered lines after it, which are never
// empty. When the text was cut short, its failure line is kept.
std::string WithoutText(const std::vector<std::string>& lines, bool textCut, std::string* why) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "" && i + 2 < lines.size() && lines[i + 1] == "Message text:" &&
        lines[i + 2] == "") {
      i += 3;
      while (i < lines.size() && lines[i] != "" && !(textCut && i + 1 == lines.size())) {
        if (lines[i].size() > 89) *why = "text line of more than 89 characters";
        ++i;
      }
      if (i == lines.size()) break;
    }
    out += lines[i] + "\n";
  }
  return out;
}

}  // namespace

Dump DumpBytes(const std::uint8_t* data, std::size_t size, bool text) {
  // The input is a real file, so that opening, sizing and reading are the
  // program's own.
  int fd = memfd_create("fuzz.pkt", 0);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);

  test_support::RunResult run = test_support::DumpInProcess({text ? "-t" : "-t-", path});
  close(fd);
  Dump dump{std::move(run.out), run.status};

  // Name the file the same way whatever descriptor it had.
  std::string shown = "Reading packet " + path + "\n";
  std::size_t at = dump.out.find(shown);
  if (at != std::string::npos) {
    dump.out.replace(at, shown.size(), std::string("Reading packet ") + kPath + "\n");
  }
  return dump;
}

std::string CheckDumps(const Dump& plain, const Dump& withText) {
  for (const Dump* dump : {&plain, &withText}) {
    const std::string& out = dump->out;
    if (out.empty() || out.back() != '\n') return "output is not whole lines";
    for (char c : out) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n') {
        return "raw control byte in the output";
      }
    }
    if (dump->status != 0 && dump->status != 1) return "exit status not 0 or 1";
    if (!StartsWith(out, std::string("\nReading packet ").append(kPath).append("\n\n").c_str())) {
      return "output does not begin with the Reading packet lines";
    }
  }

  // With the text off every line but a failure line belongs to the layout,
  // so a failure line can stand only last, and then the status is 1.
  std::vector<std::string> lines = SplitLines(plain.out);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (IsFailureLine(lines[i])) return "failure line before the end: " + lines[i];
  }
  bool failed = IsFailureLine(lines.back());
  if (failed != (plain.status == 1)) return "exit status does not match the last line";

  // With the text on, the dump is the same but for the text sections.
  if (withText.status != plain.status) return "text switch changes the exit status";
  std::string why;
  bool textCut = lines.back() == "Error reading message text";
  std::string stripped = WithoutText(SplitLines(withText.out), textCut, &why);
  if (!why.empty()) return why;
  if (stripped != plain.out) return "text switch changes more than the text";
  return "";
}

}  // namespace fuzz_support
