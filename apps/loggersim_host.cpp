/*
 * Gives the simulator its files and its serial line on a POSIX host. The directory class checks
 * each name before it touches the disk and reports failures through its return value. Opening a
 * line yields either a ready Line or an error text, with descriptors already closed again on
 * failure. A pseudo-terminal has two ends here: the master carries the traffic, and the slave is
 * held open for the settings and for counting unread bytes. A line should be drained before it is
 * closed.
 */
#include "loggersim_host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "simulator/lines.h"

namespace loggersim {

namespace fs = std::filesystem;

std::optional<std::string> DirectoryMemory::Read(const std::string& name) {
  if (!simulator::IsSafeName(name)) return std::nullopt;
  std::error_code ec;
  const fs::path path = dir_ / name;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool DirectoryMemory::Write(const std::string& name, const std::string& bytes) {
  if (!simulator::IsSafeName(name)) return false;
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // replaces the old file in one step.
  const fs::path tmp = dir_ / ("." + name + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail only when they are written out, for example on a full disk, so the
    // flush comes before the test.
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, dir_ / name, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

std::vector<std::string> DirectoryMemory::Names() {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code the iterator does not throw: a folder that cannot be opened gives an empty
  // list.
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    std::error_code ec2;
    std::string name = entry.path().filename().string();
    if (simulator::IsSafeName(name) && entry.is_regular_file(ec2)) names.push_back(name);
  }
  return names;
}

namespace {

speed_t SpeedOf(long baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 marks an unknown rate. KnownBaud relies on it, and callers should ask there before
    // opening a line.
    default: return B0;
  }
}

bool SetRaw(int fd, long baud, std::string* error) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    *error = std::string("cannot read the line settings: ") + strerror(errno);
    return false;
  }
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  // CLOCAL ignores the modem control lines, so a cable without carrier detect works too.
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, SpeedOf(baud));
  cfsetospeed(&t, SpeedOf(baud));
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    *error = std::string("cannot set the line to raw 8N1: ") + strerror(errno);
    return false;
  }
  return true;
}

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

bool KnownBaud(long baud) { return SpeedOf(baud) != B0; }

std::optional<Line> OpenPty(long baud, std::string* error) {
  Line line;
  line.own_pty = true;
  line.fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (line.fd < 0 || grantpt(line.fd) != 0 || unlockpt(line.fd) != 0) {
    *error = std::string("cannot make a pseudo-terminal: ") + strerror(errno);
    CloseLine(line);
    return std::nullopt;
  }
  const char* name = ptsname(line.fd);
  if (!name) {
    *error = std::string("cannot name the pseudo-terminal: ") + strerror(errno);
    CloseLine(line);
    return std::nullopt;
  }
  line.path = name;
  // While this descriptor is open, the master does not report a hangup when a program closes its
  // end.
  line.held_slave = open(name, O_RDWR | O_NOCTTY);
  if (line.held_slave < 0 || !SetRaw(line.held_slave, baud, error) || !SetNonBlocking(line.fd)) {
    // SetRaw leaves its own, more exact text; this one fills in only when it did not. It is built
    // before CloseLine, which could change errno.
    if (error->empty()) *error = std::string("cannot open ") + name + ": " + strerror(errno);
    CloseLine(line);
    return std::nullopt;
  }
  return line;
}

std::optional<Line> OpenDevice(const std::string& path, long baud, std::string* error) {
  Line line;
  line.path = path;
  line.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (line.fd < 0) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return std::nullopt;
  }
  // Something that is no terminal has no line settings and is served as it is.
  if (isatty(line.fd) && !SetRaw(line.fd, baud, error)) {
    CloseLine(line);
    return std::nullopt;
  }
  return line;
}

void DrainLine(const Line& line) {
  if (line.own_pty) {
    // The kernel hands bytes written to the master on to the slave a
    // moment later; only then does the count of unread bytes see them.
    timespec settle{0, 50 * 1000 * 1000};
    nanosleep(&settle, nullptr);
    // At most 100 rounds of 10 ms, which is one second, so a program that never reads cannot hold
    // up the end.
    for (int i = 0; i < 100; ++i) {
      int unread = 0;
      if (ioctl(line.held_slave, FIONREAD, &unread) != 0 || unread == 0) return;
      timespec ts{0, 10 * 1000 * 1000};
      nanosleep(&ts, nullptr);
    }
  } else if (isatty(line.fd)) {
    tcdrain(line.fd);
  }
}

void CloseLine(Line& line) {
  if (line.fd >= 0) close(line.fd);
  if (line.held_slave >= 0) close(line.held_slave);
  line.fd = line.held_slave = -1;
}

}  // namespace loggersim
