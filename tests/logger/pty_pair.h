#pragma once
// A pseudo-terminal for tests: the test holds the master (the logger's end)
// and points COM1 at the slave through KORVEL_COM1.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace loggertest {

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_path_ = ptsname(master_);
    // Keep the slave open so that the line does not hang up while the
    // program under test has it closed.
    keep_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(keep_, &t);
    cfmakeraw(&t);
    tcsetattr(keep_, TCSANOW, &t);
  }
  ~PtyPair() {
    if (keep_ >= 0) close(keep_);
    CloseMaster();
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && keep_ >= 0; }
  const std::string& slave_path() const { return slave_path_; }

  void Send(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // What has arrived from the program; waits up to patience_ms for the
  // first byte, then takes what follows at once.
  std::string Received(int patience_ms = 2000) const {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    int wait = patience_ms;
    while (poll(&p, 1, wait) > 0) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      wait = 50;
    }
    return got;
  }
  // The logger's end goes away: the program's side hangs up.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    if (keep_ >= 0) close(keep_);
    keep_ = -1;
  }

 private:
  int master_ = -1;
  int keep_ = -1;
  std::string slave_path_;
};

}  // namespace loggertest
