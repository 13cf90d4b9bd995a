// Times commands in interleaved rounds, for bench/run.
//
//   time_runs ROUNDS SECONDS COMMAND [--- COMMAND]...
//   time_runs peak [--pipe | --slow-pipe] PROGRAM [ARG]...
//
// A COMMAND is a program and its arguments. An argument @FILE stands for
// the lines of FILE, named over and over: as many passes as it takes for
// one run to last SECONDS, judged from one run of a single pass after one
// untimed run. Where the command line would grow too long for that, a run
// starts the program again, with the same line, as often as it takes.
// Each round then runs every command once, in the order given on even
// rounds and in reverse on odd ones, with output to /dev/null. A COMMAND
// after the word --pipe writes into a pipe instead, as in `COMMAND | cat
// >/dev/null`: each start of its program starts a cat that reads the pipe
// and writes to /dev/null, and lasts until both have exited. After the
// word --slow-pipe instead, the pipe's reader is a child of time_runs that
// reads 4 KiB at a time and pauses 1 ms after each read, as a pager or a
// program over a slow link takes what it is given. Prints a line a run:
//
//   ROUND COMMAND PASSES SECONDS
//
// with COMMAND counted from 0, PASSES the passes of all the run's starts
// and SECONDS the wall time of the whole run.
// The program is started straight from here, so no shell and no expansion
// of a long list of names is timed.
//
// "peak" runs the program once and prints its peak resident memory in KiB
// (the program's, not its reader's). A child's peak counts what it held
// before it started its program, so this mode reads no lists and starts
// the program before anything else.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One argument of a command: a word, or the lines of a file, repeated.
struct Part {
  bool list = false;
  std::vector<std::string> words;
};

// Where a command's output goes.
enum class Into { kNull, kPipe, kSlowPipe };

struct Command {
  Into into = Into::kNull;
  std::vector<Part> parts;
  long passes = 1;  // of the lists on one command line
  long starts = 1;  // of the program in one run
};

bool ReadLines(const char* path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return !in.bad() && in.eof();
}

std::vector<std::string> Words(const Command& command) {
  std::vector<std::string> words;
  for (const Part& part : command.parts) {
    long times = part.list ? command.passes : 1;
    for (long i = 0; i < times; ++i)
      words.insert(words.end(), part.words.begin(), part.words.end());
  }
  return words;
}

// Bytes the kernel counts against the limit of a command line.
std::size_t ArgumentBytes(const std::vector<std::string>& words) {
  std::size_t bytes = 0;
  for (const std::string& word : words) bytes += word.size() + 1 + sizeof(char*);
  return bytes;
}

// Waits for the child; false if it does not exit with 0.
bool Exited(pid_t child, const char* program, struct rusage& usage) {
  int status = 0;
  if (wait4(child, &status, 0, &usage) != child) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "time_runs: %s failed\n", program);
    return false;
  }
  return true;
}

// Starts a program in a child with its standard input and output on these
// descriptors. Every descriptor Start opens is closed on exec, so that the
// program holds no end of the pipe but its own.
pid_t Spawn(char** argv, int in, int out) {
  pid_t child = fork();
  if (child != 0) return child;
  if ((in != STDIN_FILENO && dup2(in, STDIN_FILENO) < 0) || dup2(out, STDOUT_FILENO) < 0) {
    _exit(126);
  }
  execvp(argv[0], argv);
  std::fprintf(stderr, "time_runs: cannot start %s\n", argv[0]);
  _exit(127);
}

// Reads the pipe 4 KiB at a time, with a pause of 1 ms after each read,
// in a child of its own; it exits with 0 at the end of the pipe.
pid_t SlowReader(const int pipeEnds[2]) {
  pid_t child = fork();
  if (child != 0) return child;
  close(pipeEnds[1]);
  char block[4096];
  const struct timespec pause = {0, 1000000};
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
    nanosleep(&pause, nullptr);
  }
  _exit(got == 0 ? 0 : 1);
}

// Runs the program with its output to /dev/null, or into a pipe that a cat
// reads and writes to /dev/null, or that the slow reader reads; false if
// either cannot be started or does not exit with 0. usage is the program's.
bool Start(char** argv, Into into, struct rusage& usage) {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return false;
  bool intoPipe = into != Into::kNull;
  int pipeEnds[2] = {-1, -1};
  if (intoPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
    close(null);
    return false;
  }
  pid_t child = Spawn(argv, STDIN_FILENO, intoPipe ? pipeEnds[1] : null);
  pid_t reader = -1;
  if (into == Into::kSlowPipe && child > 0) {
    reader = SlowReader(pipeEnds);
  } else if (intoPipe && child > 0) {
    char cat[] = "cat";
    char* catArgv[] = {cat, nullptr};
    reader = Spawn(catArgv, pipeEnds[0], null);
  }
  // The children hold what they need: the cat sees the end of its input
  // when the program exits.
  for (int end : pipeEnds) {
    if (end >= 0) close(end);
  }
  close(null);
  bool ok = child > 0 && Exited(child, argv[0], usage);
  struct rusage readerUsage;
  if (intoPipe && child > 0) ok = reader > 0 && Exited(reader, "the reader", readerUsage) && ok;
  return ok;
}

// The wall time of one run of the command, in seconds; negative if it fails.
double Time(const Command& command) {
  std::vector<std::string> words = Words(command);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  struct rusage usage;
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < command.starts; ++i) {
    if (!Start(argv.data(), command.into, usage)) return -1;
  }
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

// As many passes as it takes for a run to last `seconds`: on one command
// line as long as it stays well inside the kernel's limit, and in as many
// starts of the program with that line as it takes beyond.
bool Calibrate(Command& command, double seconds) {
  command.passes = 1;
  command.starts = 1;
  if (Time(command) < 0) return false;  // untimed: it fills the caches
  double once = Time(command);
  if (once < 0) return false;
  long wanted = static_cast<long>(std::ceil(seconds / std::max(once, 1e-6)));
  std::size_t limit = static_cast<std::size_t>(sysconf(_SC_ARG_MAX)) / 4 * 3;
  while (command.passes < wanted) {
    ++command.passes;
    if (ArgumentBytes(Words(command)) > limit) {
      --command.passes;
      break;
    }
  }
  command.starts = (wanted + command.passes - 1) / command.passes;
  return true;
}

// What the word before a command's program says of its output.
Into IntoOf(const char* word) {
  if (std::strcmp(word, "--pipe") == 0) return Into::kPipe;
  if (std::strcmp(word, "--slow-pipe") == 0) return Into::kSlowPipe;
  return Into::kNull;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "peak") == 0) {
    Into into = IntoOf(argv[2]);
    int program = into == Into::kNull ? 2 : 3;
    if (argc <= program) return 2;
    struct rusage usage;
    if (!Start(argv + program, into, usage)) return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: time_runs ROUNDS SECONDS COMMAND [--- COMMAND]...\n"
                 "       time_runs peak [--pipe | --slow-pipe] PROGRAM [ARG]...\n");
    return 2;
  }
  long rounds = std::strtol(argv[1], nullptr, 10);
  double seconds = std::strtod(argv[2], nullptr);
  std::vector<Command> commands(1);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "---") == 0) {
      commands.emplace_back();
      continue;
    }
    if (commands.back().parts.empty() && IntoOf(argv[i]) != Into::kNull) {
      commands.back().into = IntoOf(argv[i]);
      continue;
    }
    Part part;
    part.list = argv[i][0] == '@';
    if (!part.list) {
      part.words.emplace_back(argv[i]);
    } else if (!ReadLines(argv[i] + 1, part.words)) {
      std::fprintf(stderr, "time_runs: cannot read %s\n", argv[i] + 1);
      return 1;
    }
    commands.back().parts.push_back(part);
  }
  for (Command& command : commands) {
    if (command.parts.empty() || command.parts[0].list) {
      std::fprintf(stderr, "time_runs: a command starts with its program\n");
      return 2;
    }
    if (!Calibrate(command, seconds)) return 1;
  }
  for (long round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::size_t which = round % 2 == 0 ? i : commands.size() - 1 - i;
      double taken = Time(commands[which]);
      if (taken < 0) return 1;
      const Command& command = commands[which];
      std::printf("%ld %zu %ld %.6f\n", round, which, command.passes * command.starts, taken);
    }
  }
  return 0;
}
