/*
 * Turns a printer port's setting into a target and opens it as an output-only Channel: a host
 * file, a device, or a command fed through a pipe. The setting is parsed into a PrinterTarget,
 * which OpenPrinterTarget turns into one of two channel classes, and both send their bytes through
 * WriteAll. WriteAll and Reap wait in short steps, so that a timeout or a user giving up can end
 * them. Failures become DosError codes through PrinterErrorCode or, for files, go to ThrowErrno.
 * Close is what reports a failed command: destroying its channel unclosed just kills it.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/devices.h"
#include "platform/errors.h"

// Handed to posix_spawnp, so a printer command inherits this program's environment.
extern char** environ;

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Line ends are dropped at the back only; the front loses just blanks and tabs.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Only a leading "~/" is expanded: with HOME=/home/u, "~/out.prn" becomes "/home/u/out.prn".
// "~name/x" stays as written, and so does every path when HOME is unset or empty.
std::string ExpandHome(std::string_view path) {
  if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + std::string(path.substr(1));
  }
  return std::string(path);
}

SteadyClock::duration Seconds(double s) {
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

// SIGPIPE is held back while a pipe or FIFO is written, so that a reader
// that has gone away gives EPIPE instead of ending the program; a SIGPIPE
// raised meanwhile is taken out again.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // Remembered so that the destructor does not swallow a SIGPIPE that was already pending before
    // this hold began.
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~SigpipeHold() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        // A zero timeout takes the pending signal without blocking. This has to come before the
        // old mask is restored, or the signal would be delivered at that moment.
        timespec zero{0, 0};
        sigtimedwait(&set_, nullptr, &zero);
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t set_{};
  sigset_t old_{};
  bool was_pending_ = false;
};

constexpr auto kWatchEvery = std::chrono::milliseconds(100);

// One wait of the program on the printer, as the watch sees it: Still()
// tells the watch (at most every kWatchEvery) and returns false when the
// user gives up; the watch hears Done() at the end.
class WatchedWait {
 public:
  explicit WatchedWait(WaitWatch* watch) : watch_(watch), start_(SteadyClock::now()) {}
  ~WatchedWait() {
    // A wait that never reached the watch ends without Done().
    if (watch_ != nullptr && told_) watch_->Done();
  }
  WatchedWait(const WatchedWait&) = delete;
  WatchedWait& operator=(const WatchedWait&) = delete;

  bool Still() {
    if (watch_ == nullptr) return true;
    const auto now = SteadyClock::now();
    // The first call goes straight to the watch. Later ones within 100 ms of the last report
    // return true without asking, so giving up may be noticed that much later.
    if (told_ && now - last_ < kWatchEvery) return true;
    told_ = true;
    last_ = now;
    return watch_->Waiting(std::chrono::duration<double>(now - start_).count());
  }

 private:
  WaitWatch* watch_;
  SteadyClock::time_point start_, last_;
  bool told_ = false;
};

// Writes every byte; a descriptor that takes nothing for `timeout` gives
// ETIMEDOUT, a user who gives up ECANCELED.  Returns 0 or the errno value of
// the failure.
int WriteAll(int fd, std::string_view bytes, double timeout, Clock* clock, WaitWatch* watch) {
  // On failure the bytes already accepted stay written, and the caller is not told how many they
  // were.
  SigpipeHold hold;
  WatchedWait watched(watch);
  size_t done = 0;
  auto deadline = SteadyClock::now() + Seconds(timeout);
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      // Progress restarts the clock: the timeout limits how long the descriptor may take nothing,
      // not the length of the whole job.
      deadline = SteadyClock::now() + Seconds(timeout);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = deadline - SteadyClock::now();
      if (left <= SteadyClock::duration::zero()) return ETIMEDOUT;
      if (!watched.Still()) return ECANCELED;
      // Each poll lasts at most 100 ms so that the watch is asked regularly, even when the timeout
      // is many seconds. Rounding up turns a remaining 0.4 ms into 1 ms; rounding down would give
      // 0 and spin until the deadline.
      const auto slice = std::min<SteadyClock::duration>(left, kWatchEvery);
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
      pollfd p{fd, POLLOUT, 0};
      WaitTimer waited(clock);
      if (::poll(&p, 1, static_cast<int>(ms)) < 0 && errno != EINTR) return errno;
      continue;  // the write tells what the poll saw
    }
    // A write that takes 0 bytes sets no errno, so it is reported as EIO instead of being retried
    // forever.
    return n < 0 ? errno : EIO;
  }
  return 0;
}

std::string Describe(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

// A host file (file:) or device (device:) opened for writing.
class PrinterFdChannel : public Channel {
 public:
  // Takes over fd: the channel closes it, in Close or at the latest in the destructor.
  PrinterFdChannel(int fd, std::string path, bool device, double timeout, Clock* clock,
                   WaitWatch* watch)
      : fd_(fd), path_(std::move(path)), device_(device), timeout_(timeout), clock_(clock),
        watch_(watch) {}
  ~PrinterFdChannel() override {
    // A close error is dropped here, since a destructor must not throw; Close reports it.
    if (fd_ >= 0) ::close(fd_);
  }

  void Write(std::string_view bytes) override {
    if (fd_ < 0) throw DosError(kErrBadFileNameOrNumber, "Printer port is closed");
    if (const int err = WriteAll(fd_, bytes, timeout_, clock_, watch_)) Fail(err);
  }
  // Printing goes one way, so reads find nothing and the channel is at its end from the start.
  int ReadByte() override { return -1; }
  void Unread(uint8_t) override {}
  bool AtEnd() override { return true; }
  int64_t Length() override { return 0; }
  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before the close, because Fail throws: the destructor would otherwise close the same
    // number again, which by then may belong to another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
  }

 private:
  [[noreturn]] void Fail(int err) {
    // Giving up has its own message and comes first, so that it is not taken for a file or device
    // error.
    if (err == ECANCELED) throw DosError(kErrDeviceTimeout, "Printer " + path_ + ": given up");
    if (!device_) ThrowErrno(err, path_, true);
    throw DosError(PrinterErrorCode(err), Describe("Printer device " + path_, err));
  }

  int fd_;
  std::string path_;
  bool device_;
  double timeout_;
  Clock* clock_;
  WaitWatch* watch_;
};

// A command that takes the bytes on its standard input.
class PrinterCommandChannel : public Channel {
 public:
  PrinterCommandChannel(pid_t pid, int fd, std::string program, const PrinterTimeouts& t,
                        Clock* clock, WaitWatch* watch)
      : pid_(pid), fd_(fd), program_(std::move(program)), timeouts_(t), clock_(clock),
        watch_(watch) {}
  // After a completed Close both fd_ and pid_ are -1, so this does nothing.
  ~PrinterCommandChannel() override { Abandon(); }

  // A job not finished (an error or the program's end went past it): the
  // command's whole group is ended at once, without a wait.
  void Abandon() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) KillGroup();
  }

  void Write(std::string_view bytes) override {
    if (fd_ < 0) throw DosError(kErrBadFileNameOrNumber, "Printer port is closed");
    if (const int err = WriteAll(fd_, bytes, timeouts_.write_seconds, clock_, watch_)) {
      if (err == ECANCELED) {
        // This also clears pid_, so a later Close only closes the pipe and raises no second error.
        KillGroup();
        throw DosError(kErrDeviceTimeout, "Printer command " + program_ + ": given up");
      }
      // The command is left unreaped here; its exit status is still there for Close to collect.
      if (err == EPIPE) {
        throw DosError(kErrDeviceFault, "Printer command " + program_ + " stopped reading");
      }
      throw DosError(PrinterErrorCode(err), Describe("Printer command " + program_, err));
    }
  }
  int ReadByte() override { return -1; }
  void Unread(uint8_t) override {}
  bool AtEnd() override { return true; }
  int64_t Length() override { return 0; }

  void Close() override {
    // The pipe is closed before the wait because end of file is what tells the command that the
    // job is complete. A command that reads to the end of its input would otherwise keep waiting
    // until the finish timeout.
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    // Already reaped or killed: a second Close has no status to report.
    if (pid_ <= 0) return;
    int status = 0;
    if (!Reap(status)) {
      throw DosError(kErrDeviceTimeout, "Printer command " + program_ + " did not end");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFEXITED(status)) {
      throw DosError(kErrDeviceFault, "Printer command " + program_ + " ended with status " +
                                          std::to_string(WEXITSTATUS(status)));
    }
    throw DosError(kErrDeviceFault, "Printer command " + program_ + " was ended by signal " +
                                        std::to_string(WTERMSIG(status)));
  }

 private:
  // Waits for the command to end, at most the finish timeout or until the
  // user gives up; then its whole process group is killed and false
  // returned.
  bool Reap(int& status) {
    const pid_t pid = pid_;
    WaitTimer waited(clock_);
    WatchedWait watched(watch_);
    const auto deadline = SteadyClock::now() + Seconds(timeouts_.finish_seconds);
    for (;;) {
      // WNOHANG keeps this from blocking, so the deadline and the watch are checked about every 5
      // ms. The command is looked at before the deadline, so one that has already ended counts as
      // finished even with a timeout of 0.
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        pid_ = -1;
        return true;
      }
      if (r < 0 && errno != EINTR) {
        pid_ = -1;
        status = 0;  // not our child any more (reaped elsewhere): nothing to tell
        return true;
      }
      if (SteadyClock::now() >= deadline || !watched.Still()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The status filled in here is that of the kill; Close does not use it when Reap returns
    // false.
    KillGroup(&status);
    return false;
  }

  // The command and everything it started (its process group, whose id is
  // the command's).
  void KillGroup(int* status = nullptr) {
    // A negative pid addresses the whole process group. That works because StartCommand makes the
    // command the leader of its own group, so helpers it started are ended too.
    const pid_t pid = pid_;
    pid_ = -1;
    ::kill(-pid, SIGKILL);
    int ignored = 0;
    // Collects the killed command so that it does not remain as a zombie; a signal arriving
    // meanwhile only repeats the call.
    while (::waitpid(pid, status ? status : &ignored, 0) < 0 && errno == EINTR) {
    }
  }

  pid_t pid_;
  int fd_;
  std::string program_;
  PrinterTimeouts timeouts_;
  Clock* clock_;
  WaitWatch* watch_;
};

// Starts argv with its standard input on a pipe and its output discarded, and returns a channel
// owning the pipe's write end and the process. The parent closes its own read end after the spawn:
// while it held one, a command that had quit would never show as EPIPE. The write end is made
// non-blocking so that WriteAll can time out.
std::unique_ptr<Channel> StartCommand(const std::vector<std::string>& argv,
                                      const PrinterTimeouts& timeouts, Clock* clock,
                                      WaitWatch* watch) {
  int fds[2];
  // Both ends close on exec, and only the copy made on descriptor 0 survives. If the command
  // inherited the write end, it would never see the end of its input.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw DosError(PrinterErrorCode(errno), Describe("Printer command " + argv[0], errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Needs descriptor 1 to be /dev/null already, so it follows the open.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals are inherited through exec. The command therefore gets an empty
  // mask and the default SIGPIPE, whatever this program has set.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group: keys typed at a terminal are not signals for it,
  // and the group can be ended with all the command started.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);

  // The spawn call wants writable char pointers, so the words are copied. args points into these
  // strings, which must stay unchanged until the call returns.
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  // Searches PATH when the name has no slash. The error is the return value, not errno.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    throw DosError(kErrDeviceFault, Describe("Printer command " + argv[0] + " cannot be started", rc));
  }
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<PrinterCommandChannel>(pid, fds[1], argv[0], timeouts, clock, watch);
}

}  // namespace

int PrinterErrorCode(int err) {
  switch (err) {
    case ENOSPC: return kErrOutOfPaper;
    case EIO:
    case EPIPE: return kErrDeviceFault;
    // A device that is missing or has nothing behind it is reported like one that does not answer.
    case ETIMEDOUT:
    case EAGAIN:
    case ENOENT:
    case ENXIO:
    case ENODEV: return kErrDeviceTimeout;
    default: return kErrDeviceIO;
  }
}

// Splits a line into words much as a shell does with quotes and backslashes, but expands nothing:
// $, * and | are ordinary characters. Touching pieces join, so a'b c'd is the single word "ab cd".
// An unclosed quote or a trailing backslash gives nullopt; a blank line gives an empty list.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty() so that '' or "" counts as an empty argument instead of
  // vanishing.
  bool in_word = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      // word was moved from, so it is cleared to a known state before reuse.
      word.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    // Between single quotes everything is literal, backslashes included.
    if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        const char d = line[i];
        if (d == '"') {
          ++i;
          break;
        }
        // Inside double quotes a backslash escapes only a quote or another backslash. In "a\nb" it
        // is kept, giving the four characters a, \, n and b.
        if (d == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word.push_back(line[i + 1]);
          i += 2;
          continue;
        }
        word.push_back(d);
        ++i;
      }
    } else if (c == '\\') {
      if (i + 1 >= line.size()) return std::nullopt;
      word.push_back(line[i + 1]);
      i += 2;
    } else {
      word.push_back(c);
      ++i;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::optional<PrinterTarget> ParsePrinterSetting(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  PrinterTarget t;
  std::string_view rest = text;
  // Only the first colon counts, and only letters before it can be a kind. In "/tmp/a:b" the
  // prefix "/tmp/a" holds slashes, so the whole text stays a path; in "FILE: out.prn" the kind is
  // matched in any case and the path is "out.prn".
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    const std::string prefix = Lower(text.substr(0, colon));
    // (A one-letter prefix is a DOS drive, as in C:\LISTING.TXT: a file.)
    const bool word = prefix.size() > 1 && prefix.find_first_not_of("abcdefghijklmnopqrstuvwxyz") ==
                                             std::string::npos;
    if (prefix == "file") {
      t.kind = PrinterTarget::Kind::kFile;
      rest = text.substr(colon + 1);
    } else if (prefix == "device") {
      t.kind = PrinterTarget::Kind::kDevice;
      rest = text.substr(colon + 1);
    } else if (prefix == "command") {
      t.kind = PrinterTarget::Kind::kCommand;
      rest = text.substr(colon + 1);
    } else if (word) {
      return std::nullopt;  // "lpr:..." and the like: a misspelt kind
    }
  }
  rest = Trim(rest);
  // A kind with nothing after it, such as "file:", is refused.
  if (rest.empty()) return std::nullopt;
  if (t.kind == PrinterTarget::Kind::kCommand) {
    auto words = SplitCommandLine(rest);
    if (!words || words->empty()) return std::nullopt;
    t.argv = std::move(*words);
  } else {
    // The home folder is filled in before HostPath sees the path. Device paths skip HostPath and
    // are opened as written.
    t.path = ExpandHome(rest);
    if (t.kind == PrinterTarget::Kind::kFile) t.path = Files::HostPath(t.path);
  }
  return t;
}

// Port 1 gives the name "LPT1.PRN", passed through HostPath like a configured file.
PrinterTarget DefaultPrinterTarget(int port) {
  PrinterTarget t;
  t.kind = PrinterTarget::Kind::kFile;
  t.path = Files::HostPath("LPT" + std::to_string(port) + ".PRN");
  return t;
}

PrinterTarget ConfiguredPrinterTarget(int port) {
  const std::string name = "LPT" + std::to_string(port);
  const std::optional<PortSetting> setting = FindPortSetting(name);
  if (!setting) return DefaultPrinterTarget(port);
  std::optional<PrinterTarget> t = ParsePrinterSetting(setting->text);
  // A setting that cannot be parsed is an error rather than a reason to use the default, so output
  // does not quietly land in an unexpected file.
  if (!t) {
    throw DosError(kErrDeviceUnavailable,
                   name + " setting \"" + setting->text + "\" (" + setting->source + ") is not understood");
  }
  // A command setting starts a program as the current user, so it must come from a source that
  // user owns. File and device settings are accepted from either kind of source.
  if (t->kind == PrinterTarget::Kind::kCommand && !setting->user_owned) {
    throw DosError(kErrDeviceUnavailable,
                   name + " setting (" + setting->source +
                       "): a command is taken only from KORVEL_" + name +
                       " or the user's own ports file");
  }
  return *t;
}

std::unique_ptr<Channel> OpenPrinterTarget(const PrinterTarget& target,
                                           const PrinterTimeouts& timeouts, Clock* clock,
                                           WaitWatch* watch) {
  switch (target.kind) {
    case PrinterTarget::Kind::kCommand:
      // StartCommand uses argv[0] unchecked, so an empty list has to stop here.
      if (target.argv.empty()) throw DosError(kErrDeviceUnavailable, "Printer command is empty");
      return StartCommand(target.argv, timeouts, clock, watch);
    case PrinterTarget::Kind::kDevice: {
      // Non-blocking, so that a device that takes nothing gives a timeout
      // rather than a program that hangs.
      const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int err = errno;
        throw DosError(PrinterErrorCode(err), Describe("Printer device " + target.path, err));
      }
      return std::make_unique<PrinterFdChannel>(fd, target.path, true, timeouts.write_seconds,
                                                clock, watch);
    }
    case PrinterTarget::Kind::kFile:
      break;
  }
  // Appending keeps earlier print jobs in the file and adds this one after them. The mode is 0666
  // less the process's umask.
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) ThrowErrno(errno, target.path, true);
  return std::make_unique<PrinterFdChannel>(fd, target.path, false, timeouts.write_seconds,
                                            clock, watch);
}

}  // namespace platform
