#include "frontend/term/term_restore.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace frontend::term {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Everything the handlers use, in plain storage (no allocation in a handler).
struct Record {
  int tty_fd = -1;
  int settings_fd = -1;
  termios settings{};
  bool have_settings = false;
  char reset[1024] = {};
  std::size_t reset_len = 0;
  int real_stderr = -1;
  int stderr_copy = -1;
  struct sigaction previous[kSignalCount] = {};
};

// The one global record (see the header).  `armed` says a terminal is ours;
// `pending` that the restoring has not been done yet.
Record g_record;
std::atomic<bool> g_armed{false};
std::atomic<bool> g_pending{false};

void WriteAll(int fd, const char* data, std::size_t len) {
  while (len > 0) {
    const ssize_t n = write(fd, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    len -= static_cast<std::size_t>(n);
  }
}

// Standard error back where it was, with what it collected meanwhile.
void PutBackStderr() {
  if (g_record.real_stderr < 0) return;
  dup2(g_record.real_stderr, STDERR_FILENO);
  if (g_record.stderr_copy >= 0) {
    lseek(g_record.stderr_copy, 0, SEEK_SET);
    char buf[4096];
    for (;;) {
      const ssize_t n = read(g_record.stderr_copy, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      WriteAll(STDERR_FILENO, buf, static_cast<std::size_t>(n));
    }
  }
}

void OnDeadlySignal(int sig) {
  const int saved_errno = errno;
  RestoreTerminalNow();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved_errno;  // only reached for a signal whose default is not to die
}

}  // namespace

bool ArmTerminalRestore(const RestoreState& state) {
  if (g_armed.load()) return false;
  g_record.tty_fd = state.tty_fd;
  g_record.settings_fd = state.settings_fd;
  g_record.settings = state.settings;
  g_record.have_settings = state.have_settings;
  g_record.reset_len = std::min(state.reset.size(), sizeof g_record.reset);
  std::memcpy(g_record.reset, state.reset.data(), g_record.reset_len);
  g_record.real_stderr = state.real_stderr;
  g_record.stderr_copy = state.stderr_copy;
  g_pending.store(true);
  g_armed.store(true);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnDeadlySignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);  // one restoring at a time
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &g_record.previous[i]);
    // A signal the program was started with ignored (nohup, a background
    // job) stays ignored.
    if (g_record.previous[i].sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &sa, nullptr);
  }
  return true;
}

void ReleaseTerminalRestore() {
  if (!g_armed.load()) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_record.previous[i], nullptr);
  if (g_pending.exchange(false)) PutBackStderr();
  if (g_record.real_stderr >= 0) close(g_record.real_stderr);
  if (g_record.stderr_copy >= 0) close(g_record.stderr_copy);
  g_record = Record{};
  g_armed.store(false);
}

void RestoreTerminalNow() {
  if (!g_pending.exchange(false)) return;
  if (g_record.tty_fd >= 0) WriteAll(g_record.tty_fd, g_record.reset, g_record.reset_len);
  if (g_record.have_settings && g_record.settings_fd >= 0) {
    tcsetattr(g_record.settings_fd, TCSANOW, &g_record.settings);
  }
  PutBackStderr();
}

}  // namespace frontend::term
