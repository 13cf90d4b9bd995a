#ifndef TARNWICK_TESTS_SUPPORT_RUN_TARNWICK_H_
#define TARNWICK_TESTS_SUPPORT_RUN_TARNWICK_H_

// Runs the built tarnwick binary as a child process and collects its whole
// standard output and its exit status.

#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file in the folder and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

struct RunResult {
  std::string out;
  std::string err;  // standard error
  int status = -1;  // exit status; 128 + signal number for a killed child
};

struct RunOptions {
  std::string workDir;     // the child's working folder; empty: unchanged
  std::string stdoutPath;  // where stdout goes; empty: collected
  // Called in the parent with the write end of a pipe that is the child's
  // standard input; it must close it. Unset: stdin is /dev/null.
  std::function<void(int)> feedStdin;
  // Called in the parent with the read end of a pipe that is the child's
  // standard output; it must close it. Set: stdoutPath is not used.
  std::function<void(int)> readStdout;
  bool ignoreSigpipe = false;  // the child starts with SIGPIPE ignored
  // The child starts with no standard output: descriptor 1 is closed, and
  // stdoutPath and readStdout are not used for it.
  bool closedStdout = false;
  // The child's standard output is non-blocking, as a parent may leave a
  // pipe that it shares.
  bool nonBlockingStdout = false;
  // On Linux, the child cannot grow a pipe: fcntl's F_SETPIPE_SZ fails
  // with EPERM, as it does for a user over the system's limit of pipe
  // memory. A child that cannot be made so (the system or an emulator
  // lacks seccomp) exits with status 125 before it starts the program.
  bool pipesCannotGrow = false;
  // The child is killed by SIGALRM (status 142) after this long.
  unsigned timeoutSeconds = 60;
  // Not 0: no file the child writes may grow past this many bytes
  // (RLIMIT_FSIZE, its standard output and error among them), and it starts
  // with SIGXFSZ ignored, so that a write past the limit fails with EFBIG
  // instead of killing it.
  unsigned long long fileSizeLimit = 0;
  // Not 0: the child may open descriptors numbered below this only
  // (RLIMIT_NOFILE); those it is started with are 0, 1 and 2.
  unsigned descriptorLimit = 0;
  std::string program;  // empty: the tarnwick binary under test
};

RunResult RunTarnwick(const std::vector<std::string>& args,
                      const RunOptions& options = RunOptions());

// The two lines every run starts with.
extern const char kBanner[];

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace test_support

#endif  // TARNWICK_TESTS_SUPPORT_RUN_TARNWICK_H_
