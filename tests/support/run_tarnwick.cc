#include "run_tarnwick.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef F_SETPIPE_SZ
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

const char kBanner[] = "\nTarnwick v1.0\n";

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tarnwick-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + "/" + name;
  std::ofstream file(full, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

// Windows text output, every line ending in CR LF, as the same text with
// LF alone; a line end without its CR is marked, so that it cannot pass.
std::string FromTextMode(const std::string& out) {
  std::string lines;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) lines += "<LF without CR>";
    lines += out[i];
  }
  return lines;
}

}  // namespace

namespace {

// Makes every later fcntl F_SETPIPE_SZ of this process and the program it
// starts fail with EPERM; false where that cannot be done. The filter looks
// at the call's number, fcntl's or fcntl64's (which a 32-bit system's C
// library calls instead), and at the low half of its command.
bool RefusePipeGrowth() {
#ifdef F_SETPIPE_SZ
#ifdef __NR_fcntl64
  constexpr unsigned kFcntl64 = __NR_fcntl64;
#else
  constexpr unsigned kFcntl64 = __NR_fcntl;
#endif
  // The second argument's low 32 bits, in the first or the second half of
  // its 64.
  constexpr std::size_t kCommandLow = offsetof(seccomp_data, args) + sizeof(std::uint64_t) +
                                      (std::endian::native == std::endian::big ? 4 : 0);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFcntl64, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kCommandLow),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETPIPE_SZ, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

// Runs the program once with the given argument vector; returns its exit
// status, 128 + signal number when it was killed.
int RunOnce(const std::string& program, std::vector<char*>& argv, const std::string& outPath,
            const std::string& errPath, const RunOptions& options) {
  int outPipe[2] = {-1, -1};
  if (options.readStdout && pipe(outPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int outFd =
      options.readStdout ? outPipe[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (outFd < 0) throw std::runtime_error("cannot open " + outPath);
  int inPipe[2] = {-1, -1};
  if (options.feedStdin && pipe(inPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    int inFd = options.feedStdin ? inPipe[0] : open("/dev/null", O_RDONLY);
    dup2(inFd, 0);
    dup2(outFd, 1);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errFd >= 0) dup2(errFd, 2);
    if (options.nonBlockingStdout) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    if (options.feedStdin) {
      close(inPipe[0]);
      close(inPipe[1]);
    }
    if (options.readStdout) close(outPipe[0]);
    if (options.closedStdout) close(1);
    // Only the standard streams go on into the program.
    for (int fd : {outFd, inFd, errFd, inPipe[0], inPipe[1], outPipe[0]}) {
      if (fd > 2) close(fd);
    }
    if (options.fileSizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (options.descriptorLimit != 0) {
      const rlimit limit = {options.descriptorLimit, options.descriptorLimit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    alarm(options.timeoutSeconds);
    if (options.pipesCannotGrow && !RefusePipeGrowth()) _exit(125);
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) {
      _exit(126);
    }
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  close(outFd);
  if (options.feedStdin) {
    close(inPipe[0]);
    options.feedStdin(inPipe[1]);
  }
  if (options.readStdout) options.readStdout(outPipe[0]);
  int raw = 0;
  while (waitpid(child, &raw, 0) < 0) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

RunResult RunTarnwick(const std::vector<std::string>& args, const RunOptions& options) {
  // A child that stops reading its input must not take the test with it.
  signal(SIGPIPE, SIG_IGN);
  TempDir scratch;
  std::string outPath =
      options.stdoutPath.empty() ? scratch.path() + "/stdout" : options.stdoutPath;
  bool collect = options.stdoutPath.empty() && !options.readStdout;

  std::string program = options.program.empty() ? TARNWICK_BIN : options.program;
  std::vector<std::string> copies(args);
#ifdef TARNWICK_WINE_PROGRAM
  // The Windows build of the program, run by wine found on the PATH.
  bool underWine = options.program.empty();
  if (underWine) {
    copies.insert(copies.begin(), TARNWICK_WINE_PROGRAM);
    program = "wine";
    // wine turns its arguments and the names of Unix files into Windows'
    // wide strings through the character set of the locale: under a UTF-8
    // locale every name arrives whole, whatever the test's own locale is.
    setenv("LC_ALL", "C.UTF-8", 1);
  }
#else
  bool underWine = false;
#endif
#ifdef TARNWICK_EMULATOR
  // A cross build's tests run under the target's emulator, and so do the
  // build's own programs they start; any other program is the host's.
  if (program == TARNWICK_BIN || program == TARNWICK_MAKE_PACKETS) {
    static const char* const kEmulator[] = {TARNWICK_EMULATOR};
    copies.insert(copies.begin(), program);
    copies.insert(copies.begin(), std::begin(kEmulator) + 1, std::end(kEmulator));
    program = kEmulator[0];
  }
#endif
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The program exits with 0, 1 or 2, and every run of it writes the
  // banner before anything else. Under load, wine now and then fails to
  // start it (the collected output is empty, or wine's own lines, such as
  // "Application could not be started, or no application associated with
  // the specified file.", stand where the banner would) or fails in its
  // own teardown after the program is done (its loader aborts, status
  // 127). A run under wine that ends in any of these ways is tried again,
  // up to three runs in all, and each retry is reported on stderr; a
  // program that fails that way every time still fails its test. A run
  // whose stdin or stdout the test handles itself cannot be repeated.
  bool mayRetry = underWine && !options.feedStdin && !options.readStdout;
  RunResult result;
  for (int attempt = 1;; ++attempt) {
    result.status = RunOnce(program, argv, outPath, scratch.path() + "/stderr", options);
    if (collect) result.out = ReadFile(outPath);
    result.err = ReadFile(scratch.path() + "/stderr");
    bool noBanner =
        mayRetry && collect &&
        FromTextMode(result.out.substr(0, 2 * std::strlen(kBanner))).rfind(kBanner, 0) != 0;
    bool wineFailed = noBanner || result.status < 0 || result.status > 2;
    if (!mayRetry || !wineFailed || attempt == 3) break;
    std::fprintf(stderr, "wine run %d: exit status %d, %zu bytes of output%s; running it again\n",
                 attempt, result.status, result.out.size(),
                 noBanner && !result.out.empty() ? " that do not begin with the banner" : "");
  }
  if (underWine) result.out = FromTextMode(result.out);
  return result;
}

}  // namespace test_support
