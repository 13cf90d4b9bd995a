// The packet maker refuses a bad argument before it makes a file, makes at
// least the bytes it is asked for, and never destroys what it did not make:
// a target that is not a regular file is refused, and a file it cannot
// write whole leaves the old one as it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "packet_builder.h"
#include "run_tarnwick.h"

namespace {

using test_support::ReadFile;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::RunTarnwick;
using test_support::TempDir;

const char kUsage[] =
    "usage: tarnwick_make_packets examples|seeds DIR\n"
    "       tarnwick_make_packets bench text|headers|mail BYTES FILE\n"
    "       tarnwick_make_packets bench many COUNT DIR\n"
    "BYTES, from 1 to 68719476736 (64 GiB): the packet holds at least that many bytes\n"
    "COUNT, from 1 to 1000000: that many packets of about 1 to 10 KiB\n";

RunResult MakePackets(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.program = TARNWICK_MAKE_PACKETS;
  options.workDir = dir.path();
  return RunTarnwick(args, options);
}

TEST(MakePacketsTest, RefusesBeforeItMakesAFile) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string noFolder =
      "tarnwick_make_packets: cannot write into nofolder: No such file or directory\n";
  const Row rows[] = {
      {{"bench", "text", "-5", "y.pkt"}, 2, kUsage},
      {{"bench", "text", "abc", "y.pkt"}, 2, kUsage},
      {{"bench", "text", "12k", "y.pkt"}, 2, kUsage},
      {{"bench", "text", "", "y.pkt"}, 2, kUsage},
      {{"bench", "headers", "0", "y.pkt"}, 2, kUsage},
      // 2^64 + 5, which strtoull would take as the largest number.
      {{"bench", "mail", "18446744073709551621", "y.pkt"}, 2, kUsage},
      // One byte more than 64 GiB.
      {{"bench", "text", "68719476737", "y.pkt"}, 2, kUsage},
      {{"bench", "many", "0", "out"}, 2, kUsage},
      {{"bench", "many", "1000001", "out"}, 2, kUsage},
      {{"bench", "many", "-1", "out"}, 2, kUsage},
      {{"bench", "lines", "1000", "y.pkt"}, 2, kUsage},
      {{"examples"}, 2, kUsage},
      {{"bench", "text", "1000", "nofolder/y.pkt"}, 1, noFolder},
      {{"bench", "many", "3", "nofolder"}, 1, noFolder},
      {{"examples", "nofolder"}, 1, noFolder},
      {{"seeds", "nofolder"}, 1, noFolder},
  };
  for (const Row& row : rows) {
    std::string command;
    for (const std::string& arg : row.args) command += " '" + arg + "'";
    TempDir dir;
    bool many = row.args.size() > 1 && row.args[1] == "many";
    if (many) std::filesystem::create_directory(dir.path() + "/out");
    RunResult result = MakePackets(dir, row.args);
    EXPECT_EQ(result.status, row.status) << command;
    EXPECT_EQ(result.err, row.err) << command;
    EXPECT_EQ(result.out, "") << command;
    // Nothing made: the folder holds what it held before.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      left.push_back(entry.path().lexically_relative(dir.path()).string());
    }
    EXPECT_EQ(left, many ? std::vector<std::string>{"out"} : std::vector<std::string>{}) << command;
  }
}

// Below the packet header's 126 bytes a packet is the header alone; from
// 127 it holds at least a record more.
TEST(MakePacketsTest, MakesAtLeastTheBytesAskedFor) {
  TempDir dir;
  const std::string header = packet_builder::EncodeHeader(packet_builder::Header());
  for (const char* bytes : {"1", "126"}) {
    RunResult result = MakePackets(dir, {"bench", "headers", bytes, "y.pkt"});
    EXPECT_EQ(result.status, 0) << bytes;
    EXPECT_EQ(result.err, "") << bytes;
    EXPECT_TRUE(ReadFile(dir.path() + "/y.pkt") == header) << bytes;
  }
  for (const char* kind : {"text", "headers", "mail"}) {
    for (const char* bytes : {"127", "20000"}) {
      RunResult result = MakePackets(dir, {"bench", kind, bytes, "y.pkt"});
      EXPECT_EQ(result.status, 0) << kind << " " << bytes;
      std::string packet = ReadFile(dir.path() + "/y.pkt");
      EXPECT_GE(packet.size(), std::stoull(bytes)) << kind << " " << bytes;
      EXPECT_EQ(packet.substr(0, header.size()), header) << kind << " " << bytes;
    }
  }
}

// 64-bit FNV-1a of bytes, going on from hash.
std::uint64_t Fnv1a(const std::string& bytes, std::uint64_t hash = 0xcbf29ce484222325u) {
  for (char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3u;
  return hash;
}

// What a folder holds, each entry as its path within it and its kind: a
// file with its size and the hash of its bytes, a fifo, a folder or a link
// to its target.
std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    std::string kind;
    if (fs::is_symlink(status)) {
      kind = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      const std::string bytes = ReadFile(entry.path().string());
      kind = "file of " + std::to_string(bytes.size()) + " bytes, FNV-1a " +
             std::to_string(Fnv1a(bytes));
    } else if (fs::is_fifo(status)) {
      kind = "fifo";
    } else if (fs::is_directory(status)) {
      kind = "folder";
    } else {
      kind = "other";
    }
    entries.emplace_back(entry.path().lexically_relative(folder).string(), kind);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A target that exists and is not a regular file is refused before any
// file is written, and left as it was: a named pipe gets no byte, a folder
// or a symbolic link stays (and what the link points to), and no
// temporary file is left. Where a command writes several files, each one's
// target is checked before the first is written.
TEST(MakePacketsTest, RefusesATargetThatIsNoRegularFile) {
  struct Row {
    std::vector<std::string> args;
    std::function<void(const std::string&)> make;  // in the run's folder
    std::string err;
  };
  auto fifo = [](const char* name) {
    return [name](const std::string& dir) {
      ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
    };
  };
  auto folder = [](const char* name) {
    return [name](const std::string& dir) {
      std::filesystem::create_directories(dir + "/" + name + "/inside");
    };
  };
  auto link = [](const char* name) {
    return [name](const std::string& dir) {
      packet_builder::WriteFile(dir + "/kept.txt", "kept");
      std::filesystem::create_symlink("kept.txt", dir + "/" + name);
    };
  };
  auto manyWith = [](const std::function<void(const std::string&)>& make) {
    return [make](const std::string& dir) {
      std::filesystem::create_directory(dir + "/out");
      make(dir + "/out");
    };
  };
  const std::string kCannot = "tarnwick_make_packets: cannot write ";
  const Row rows[] = {
      {{"bench", "text", "100000", "f.pkt"},
       fifo("f.pkt"),
       kCannot + "f.pkt: it is a named pipe, not a regular file\n"},
      {{"bench", "headers", "1", "f.pkt"},
       fifo("f.pkt"),
       kCannot + "f.pkt: it is a named pipe, not a regular file\n"},
      {{"bench", "mail", "1000", "d.pkt"},
       folder("d.pkt"),
       kCannot + "d.pkt: it is a folder, not a regular file\n"},
      {{"bench", "text", "1000", "l.pkt"},
       link("l.pkt"),
       kCannot + "l.pkt: it is a symbolic link, not a regular file\n"},
      {{"examples", "."},
       fifo("sample.pkt"),
       kCannot + "./sample.pkt: it is a named pipe, not a regular file\n"},
      // The last of the seeds' names: no seed is written before it.
      {{"seeds", "."},
       fifo("control.pkt"),
       kCannot + "./control.pkt: it is a named pipe, not a regular file\n"},
      {{"bench", "many", "3", "out"},
       manyWith(fifo("00002.pkt")),
       kCannot + "out/00002.pkt: it is a named pipe, not a regular file\n"},
      {{"bench", "many", "3", "out"},
       manyWith(link("00001.pkt")),
       kCannot + "out/00001.pkt: it is a symbolic link, not a regular file\n"},
  };
  for (const Row& row : rows) {
    std::string command;
    for (const std::string& arg : row.args) command += " " + arg;
    TempDir dir;
    row.make(dir.path());
    const auto before = Contents(dir.path());
    // The test holds the reading end of each named pipe, so that an open
    // to write would not wait: anything written would be there to read.
    std::vector<int> readers;
    for (const auto& [name, kind] : before) {
      if (kind == "fifo") {
        readers.push_back(
            open((dir.path() + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      }
    }
    RunResult result = MakePackets(dir, row.args);
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_EQ(result.err, row.err) << command;
    EXPECT_EQ(Contents(dir.path()), before) << command;
    for (int reader : readers) {
      // The end of the pipe: no writer holds it, and none wrote a byte.
      char byte = 0;
      EXPECT_EQ(read(reader, &byte, 1), 0) << command;
      close(reader);
    }
  }
}

// A device is refused as a named pipe is, and left as it was.
TEST(MakePacketsTest, RefusesADevice) {
  TempDir dir;
  RunResult result = MakePackets(dir, {"bench", "text", "100000", "/dev/null"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarnwick_make_packets: cannot write /dev/null: it is a character device, not a "
            "regular file\n");
  struct stat info = {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_TRUE(Contents(dir.path()).empty());
}

// A write that fails part way, at a file-size limit, leaves an existing
// file byte for byte as it was, and no temporary file beside it. (The
// files of a folder before the one that failed were written whole.)
TEST(MakePacketsTest, AFailedWriteLeavesTheOldFileUnchanged) {
  struct Row {
    std::vector<std::string> args;
    const char* target;  // in the run's folder: the first file past the limit
    unsigned long long limit;
    const char* shown;  // the target as the tool names it
  };
  const Row rows[] = {
      {{"bench", "text", "1000000", "keep.pkt"}, "keep.pkt", 65536, "keep.pkt"},
      // Past a whole block of the tool's buffer, written before the limit.
      {{"bench", "headers", "1000000", "keep.pkt"}, "keep.pkt", 307200, "keep.pkt"},
      {{"examples", "."}, "sample.pkt", 512, "./sample.pkt"},
      {{"seeds", "."}, "three.pkt", 2000, "./three.pkt"},
      {{"bench", "many", "3", "out"}, "out/00000.pkt", 1000, "out/00000.pkt"},
  };
  const std::string kOld = "an old file, to be kept\n";
  for (const Row& row : rows) {
    std::string command;
    for (const std::string& arg : row.args) command += " " + arg;
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/out");
    dir.Write(row.target, kOld);
    RunOptions options;
    options.program = TARNWICK_MAKE_PACKETS;
    options.workDir = dir.path();
    options.fileSizeLimit = row.limit;
    RunResult result = RunTarnwick(row.args, options);
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_EQ(result.err, std::string("tarnwick_make_packets: cannot write ") + row.shown +
                              ": File too large\n")
        << command;
    EXPECT_EQ(ReadFile(dir.path() + "/" + row.target), kOld) << command;
    for (const auto& [name, kind] : Contents(dir.path())) {
      EXPECT_TRUE(name == row.target || name == "out" || kind.rfind("file ", 0) == 0)
          << command << ": " << name;
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << command << ": " << name;
    }
    if (row.args[0] == "bench" && row.args[1] != "many") {
      EXPECT_EQ(Contents(dir.path()).size(), 2u) << command;  // out and the target
    }
  }
}

// The files of a folder, in the order of their names, as one hash of each
// name, a zero byte and the file's bytes.
std::uint64_t FolderHash(const std::string& folder) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  std::size_t count = 0;
  for (const auto& [name, kind] : Contents(folder)) {
    EXPECT_EQ(kind.rfind("file ", 0), 0u) << name;
    hash = Fnv1a(name + std::string(1, '\0') + ReadFile(folder + "/" + name), hash);
    ++count;
  }
  EXPECT_GT(count, 0u) << folder;
  return hash;
}

// Written through a temporary file, a run makes the bytes it always made,
// over an existing file too, and leaves nothing else; each hash is of the
// tool's output before files were written that way.
TEST(MakePacketsTest, MakesTheSameBytesAsBefore) {
  struct Row {
    std::vector<std::string> args;
    std::string made;  // the file or the folder it makes
    std::uint64_t hash;
  };
  const Row rows[] = {
      {{"bench", "text", "300000", "p.pkt"}, "p.pkt", 0x4af34d03d9a1a122u},
      {{"bench", "headers", "300000", "p.pkt"}, "p.pkt", 0xac37d777b60b123fu},
      {{"bench", "mail", "300000", "p.pkt"}, "p.pkt", 0x8c7d96cd7da94dd7u},
      {{"examples", "out"}, "out/sample.pkt", 0x9f736c7cdb62c5e1u},
      {{"bench", "many", "20", "out"}, "out", 0x8ad650f62c430b11u},
      {{"seeds", "out"}, "out", 0x7dfafde43395c6dfu},
  };
  for (const Row& row : rows) {
    std::string command;
    for (const std::string& arg : row.args) command += " " + arg;
    for (bool over : {false, true}) {
      TempDir dir;
      std::filesystem::create_directory(dir.path() + "/out");
      if (over && row.made != "out") dir.Write(row.made, "an old file\n");
      RunResult result = MakePackets(dir, row.args);
      EXPECT_EQ(result.status, 0) << command;
      EXPECT_EQ(result.err, "") << command;
      const std::string path = dir.path() + "/" + row.made;
      EXPECT_EQ(row.made == "out" ? FolderHash(path) : Fnv1a(ReadFile(path)), row.hash)
          << command << (over ? ", over a file" : "");
      // Nothing but what it makes, beside the folder out.
      const std::size_t made = row.made == "out" ? Contents(path).size() : 1;
      EXPECT_EQ(Contents(dir.path()).size(), 1 + made) << command;
    }
  }
}

}  // namespace
