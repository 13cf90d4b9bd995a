#include "dump_in_process.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "driver/packet_dumper.h"

namespace test_support {

int DumpInProcess(const std::vector<std::string>& args, std::FILE* output) {
  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  char program[] = "tarnwick";
  argv.push_back(program);
  for (std::string& arg : copies) argv.push_back(arg.data());
  // Its buffers are too large for the stack.
  auto dumper = std::make_unique<PacketDumper>(output);
  dumper->Run(static_cast<int>(argv.size()), argv.data());
  return dumper->Finish();
}

RunResult DumpInProcess(const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) throw std::runtime_error("tmpfile failed");
  RunResult result;
  result.status = DumpInProcess(args, out);
  std::rewind(out);
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof(block), out)) > 0;) {
    result.out.append(block, got);
  }
  std::fclose(out);
  return result;
}

}  // namespace test_support
