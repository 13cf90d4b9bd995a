#ifndef TARNWICK_TESTS_SUPPORT_CAPTURED_OUTPUT_H_
#define TARNWICK_TESTS_SUPPORT_CAPTURED_OUTPUT_H_

// An output buffer that writes into a temporary file, for tests of what is
// printed into one: the printers and the renderer, with the tests' copy of
// the code, whose asserts are on.

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "output/output_buffer.h"

namespace test_support {

class CapturedOutput {
 public:
  CapturedOutput() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
    // Its buffer is too large for the stack.
    out_ = std::make_unique<OutputBuffer>(file_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput() { std::fclose(file_); }

  OutputBuffer& out() { return *out_; }
  // How many bytes the buffer has written out so far.
  std::size_t WrittenOut() const {
    struct stat info = {};
    return fstat(fileno(file_), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  }
  // Everything written so far, once the buffer is flushed.
  std::string Text() {
    if (!out_->FinishedCleanly()) throw std::runtime_error("the output was lost");
    std::string text;
    std::rewind(file_);
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof(block), file_)) > 0;) {
      text.append(block, got);
    }
    return text;
  }

 private:
  std::FILE* file_;
  std::unique_ptr<OutputBuffer> out_;
};

}  // namespace test_support

#endif  // TARNWICK_TESTS_SUPPORT_CAPTURED_OUTPUT_H_
