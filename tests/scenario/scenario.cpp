/*
 * Runs a program as a child process against a key script and gathers what it leaves behind.
 * RunScenario writes the keys into a driver directory of its own, passes the program paths there
 * for its dumps, and lets Spawn start it and collect its stderr and exit status. The dumps are
 * read back after the child has been reaped and before the driver directory is removed. Setup
 * failures in the parent throw, while failures in the child come back as an exit status with text
 * on stderr.
 */
#include "scenario/scenario.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace scenario {

namespace fs = std::filesystem;

fs::path MakeTempDir(const std::string& label) {
  std::string name = (fs::temp_directory_path() / ("korvel-" + label + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so name must be writable and afterwards holds the path
  // of the directory made.
  if (!mkdtemp(name.data())) {
    throw std::runtime_error("cannot make a temporary directory: " + std::string(std::strerror(errno)));
  }
  return name;
}

fs::path WriteFile(const fs::path& dir, const std::string& name, std::string_view contents) {
  const fs::path path = dir / name;
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A dump the program never wrote therefore becomes an empty list of rows, not an exception.
  if (!in) return "";
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb\n" gives "a", "" and "b": the final newline adds no empty line. A '\r' before the
  // newline stays in the line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

fs::path ProgramPath(const std::string& name) { return fs::path(KORVEL_BINARY_DIR) / "apps" / name; }

namespace {

// Runs argv in dir with stdin from /dev/null and stdout discarded; returns
// the exit status and what the program wrote on stderr.
int Spawn(const std::vector<std::string>& args, const fs::path& dir, int timeout_seconds, std::string& err) {
  int pipe_fds[2];
  // Close-on-exec drops the child's original pipe ends at execv; the dup2 copy on descriptor 2
  // does not inherit the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  std::vector<char*> argv;
  // Everything that allocates is done before the fork, because the child may not use the heap. The
  // pointers in argv point into copy, which must not change afterwards.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir_text = dir.string();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 || dup2(pipe_fds[1], 2) < 0) _exit(126);
    if (chdir(dir_text.c_str()) != 0) {
      static const char msg[] = "scenario: cannot enter the working directory\n";
      (void)!write(2, msg, sizeof msg - 1);
      _exit(126);
    }
    execv(argv[0], argv.data());
    static const char msg[] = "scenario: cannot start the program\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  // While the parent held this write end, read could never report end of file.
  close(pipe_fds[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool timed_out = false;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p = {pipe_fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout goes round again, so the deadline check above does the killing.
    if (ready <= 0) continue;
    const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program (and anything it started) closed stderr
    err.append(buf, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) err += "\nscenario: killed after " + std::to_string(timeout_seconds) + " s\n";
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  // A run killed at the deadline gives 128 + 9 = 137.
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

}  // namespace

ScenarioResult RunScenario(std::string_view keys, const ScenarioOptions& options) {
  const fs::path work = options.dir.empty() ? MakeTempDir("work") : options.dir;
  const fs::path driver = MakeTempDir("driver");
  const fs::path keys_file = WriteFile(driver, "keys.txt", keys);
  const fs::path screen = driver / "screen.txt";
  const fs::path attr = driver / "attr.txt";
  const fs::path sound = driver / "sound.txt";

  // Spawn changes directory before execv, so a relative binary path is looked up from the working
  // directory.
  const fs::path program = options.binary.empty() ? ProgramPath(options.program) : options.binary;
  std::vector<std::string> args = {program.string(),
                                   "--frontend", "headless",
                                   "--keys", keys_file.string(),
                                   "--screen-dump", screen.string(),
                                   "--attr-dump", attr.string(),
                                   "--sound-log", sound.string()};
  if (!options.adapter.empty()) args.insert(args.end(), {"--adapter", options.adapter});
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());

  ScenarioResult result;
  result.exit_status = Spawn(args, work, options.timeout_seconds, result.stderr_text);
  result.rows = SplitLines(ReadFile(screen));
  result.attr_rows = SplitLines(ReadFile(attr));
  result.sound_lines = SplitLines(ReadFile(sound));
  // With an error code remove_all reports failure without throwing, so a failed cleanup does not
  // lose the result.
  std::error_code ec;
  fs::remove_all(driver, ec);
  if (options.dir.empty()) fs::remove_all(work, ec);  // nobody can look at it
  return result;
}

}  // namespace scenario
