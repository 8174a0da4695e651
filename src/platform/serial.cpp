/*
 * Opens a terminal device as a numbered COM port and moves bytes through it. OpenSerialPort parses
 * the settings, finds the device path, opens it non-blocking in raw mode, raises the modem lines
 * and hands the descriptor to a SerialChannel. Reading goes through a ring queue (head_, count_,
 * capacity_) that Fill loads from the device and ReadByte empties; Write goes straight to the
 * device. Failures leave as DosError. A hang-up is held back from readers until the queued bytes
 * have been read, then thrown once.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/devices.h"
#include "platform/errors.h"

namespace platform {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Converts ASCII letters only, so the result does not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

[[noreturn]] void BadSettings(std::string_view text, const std::string& why) {
  throw DosError(kErrBadFileName, "Bad serial settings \"" + std::string(text) + "\": " + why);
}

// Digits only; -1 when the text is not a whole number in range.
int Number(std::string_view s, int max) {
  // Six digits at most keep v below 1,000,000, so the sum cannot overflow before the range test.
  // With max 65535, "65536" gives -1.
  if (s.empty() || s.size() > 6) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v <= max ? v : -1;
}

speed_t BaudConstant(int baud) {
  switch (baud) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 marks a speed without a constant. In termios it would mean hanging up the line, so
    // ParseSerialSettings rejects it before it can be applied.
    default: return B0;
  }
}

// Errors of an ioctl a pseudo-terminal (or an adapter without the lines)
// gives for modem-line requests.
bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL || err == ENOTSUP || err == EIO; }

int ModemLines(int fd, bool& ok) {
  int bits = 0;
  // On failure the bits stay 0, so the caller has to look at ok to tell this from lines that are
  // down.
  ok = ::ioctl(fd, TIOCMGET, &bits) == 0;
  return bits;
}

// Waits until the modem line is up; false after ms without it.
bool WaitForLine(int fd, int line, int ms, Clock* clock) {
  WaitTimer timer(clock);
  // The steady clock keeps the deadline right if the system time is changed during the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    bool ok = false;
    const int bits = ModemLines(fd, ok);
    // A port whose lines cannot be read counts as ready, so a missing feature does not become a
    // timeout. The test comes before the deadline check, so the line is looked at once even with a
    // wait of 0.
    if (!ok || (bits & line) != 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // Modem lines give no readiness on a descriptor; look again shortly.
    ::poll(nullptr, 0, 10);
  }
}

// Real waiting time for writes that make no progress before they count as
// a device timeout.
constexpr int kWriteStallMs = 10000;

}  // namespace

// Fields go by position: speed, parity, data bits, stop bits, then options in any order. A blank
// or absent field keeps the default of SerialSettings. "9600,E,7,1,CS,DS500" gives even parity, 7
// data bits, no clear-to-send wait and 500 ms for data-set-ready.
SerialSettings ParseSerialSettings(std::string_view text) {
  SerialSettings s;
  std::vector<std::string> fields;
  size_t pos = 0;
  for (;;) {
    size_t comma = text.find(',', pos);
    fields.push_back(Upper(TrimBlanks(text.substr(pos, comma == std::string_view::npos ? comma : comma - pos))));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  // The views point into fields, so the vector must not change after this.
  auto field = [&](size_t i) -> std::string_view {
    return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
  };
  if (!field(0).empty()) {
    s.baud = Number(field(0), 115200);
    // A number in range is not enough: 9601 passes Number but has no termios constant.
    if (s.baud <= 0 || BaudConstant(s.baud) == B0) BadSettings(text, "speed");
  }
  if (!field(1).empty()) {
    if (field(1).size() != 1 || std::string_view("NEOSM").find(field(1)[0]) == std::string_view::npos) {
      BadSettings(text, "parity");
    }
    s.parity = field(1)[0];
  }
  if (!field(2).empty()) {
    s.data_bits = Number(field(2), 8);
    // The upper limit is Number's; its -1 for bad text also falls below 5, so one test covers
    // both.
    if (s.data_bits < 5) BadSettings(text, "data bits");
  }
  if (!field(3).empty()) {
    s.stop_bits = Number(field(3), 2);
    if (s.stop_bits < 1) BadSettings(text, "stop bits");
  }
  bool cs_given = false;
  for (size_t i = 4; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    // A bare option takes the fallback; anything after the prefix must be a whole number up to
    // max. BadSettings does not return, so a negative v goes no further.
    auto value = [&](size_t prefix, int fallback, int max) {
      if (f.size() == prefix) return fallback;
      const int v = Number(f.substr(prefix), max);
      if (v < 0) BadSettings(text, std::string(f));
      return v;
    };
    if (f.empty()) continue;
    // Compared whole, so "RS5" matches no branch and ends up as an unknown option.
    if (f == "RS") {
      s.raise_rts = false;
    } else if (f.rfind("CS", 0) == 0) {
      s.cts_ms = value(2, 0, 65535);
      cs_given = true;
    } else if (f.rfind("DS", 0) == 0) {
      s.dsr_ms = value(2, 0, 65535);
    } else if (f.rfind("CD", 0) == 0) {
      s.cd_ms = value(2, 0, 65535);
    } else if (f.rfind("RB", 0) == 0) {
      // "RB" alone gives 4096 and "RB64" is raised to 128. The size becomes the ring queue's
      // modulus.
      s.receive_queue = std::max(value(2, 4096, 32767), 128);
    } else if (f.rfind("OP", 0) == 0 || f.rfind("TB", 0) == 0) {
      // The number is checked for form and range, then dropped.
      value(2, 0, 65535);
    } else if (f != "ASC" && f != "BIN" && f != "LF") {
      BadSettings(text, "option " + std::string(f));
    }
  }
  // Decided after the loop so that the order of RS and CS does not matter: "RS,CS100" and
  // "CS100,RS" both keep the 100 ms wait.
  if (!s.raise_rts && !cs_given) s.cts_ms = 0;
  return s;
}

void ApplySerialSettings(const SerialSettings& settings, termios& t) {
  ::cfmakeraw(&t);
  // cfmakeraw sets character size and parity itself, so it has to run before the flags below are
  // chosen.
  const speed_t speed = BaudConstant(settings.baud);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  // Clears what the port had before, since the switches below only add bits. Clearing CRTSCTS
  // leaves the driver's hardware flow control off.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
  switch (settings.data_bits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  switch (settings.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    // CMSPAR makes the parity bit constant: 0 without PARODD (space), 1 with it (mark).
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    default: break;
  }
  if (settings.stop_bits == 2) t.c_cflag |= CSTOPB;
  // CLOCAL makes the driver ignore the carrier line, and CREAD turns the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  // Without software flow control the bytes 0x11 and 0x13 pass as data.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With the descriptor non-blocking, VMIN 1 makes an empty read EAGAIN, so
  // that a read of 0 bytes means the line has hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

SerialMapping SerialPortMapping(int port) {
  const std::string name = "COM" + std::to_string(port);
  if (std::optional<PortSetting> setting = FindPortSetting(name)) {
    std::string path = setting->text;
    if (path.rfind("~/", 0) == 0) {
      // Drops only the tilde and keeps the slash. Without HOME the path stays as written.
      if (const char* home = std::getenv("HOME"); home != nullptr) path = home + path.substr(1);
    }
    return {path, setting->source};
  }
  // COM ports count from 1 and the device names from 0: COM1 is /dev/ttyS0.
  return {"/dev/ttyS" + std::to_string(port - 1), "default"};
}

double ElapsedOnClock(double start, double now) {
  double elapsed = now - start;
  // Times are seconds of the day, so a negative difference means midnight has passed: from 86395
  // to 3 is 8 seconds. It covers one midnight, not several.
  if (elapsed < 0) elapsed += 86400.0;
  return elapsed;
}

// ---------------------------------------------------------------- open

std::unique_ptr<SerialChannel> OpenSerialPort(int port, std::string_view settings_text,
                                              Clock* clock) {
  // Parsed first, so bad settings throw before a device is touched.
  const SerialSettings settings = ParseSerialSettings(settings_text);
  const SerialMapping map = SerialPortMapping(port);
  const std::string name = "COM" + std::to_string(port);
  const std::string where = name + " (" + map.path + ")";

  // Always throws; the return type only lets callers write "return fail(...)".
  auto fail = [&](int err) -> std::unique_ptr<SerialChannel> {
    switch (err) {
      case ENOENT:
      case ENXIO:
      case ENODEV:
      case ENOTDIR:
        throw DosError(kErrDeviceUnavailable, where + ": no such device");
      case EACCES:
      case EPERM:
        throw DosError(kErrPermissionDenied,
                       where + ": permission denied; join the dialout group");
      default:
        throw DosError(kErrDeviceIO, where + ": " + std::strerror(err));
    }
  };

  if (map.path.empty()) return fail(ENOENT);
  // Only terminal devices: a mapping that names a file (perhaps from a ports
  // file that came with a folder of survey files) is refused before anything
  // is opened or written.
  struct stat st;
  if (::stat(map.path.c_str(), &st) != 0) return fail(errno);
  if (!S_ISCHR(st.st_mode)) {
    throw DosError(kErrDeviceUnavailable, where + ": not a serial device");
  }
  // O_NONBLOCK keeps the open from waiting for a carrier and is also what the channel's reads and
  // writes rely on. O_NOCTTY stops the line from becoming the controlling terminal.
  const int fd = ::open(map.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // Until a SerialChannel exists nothing else owns the descriptor, so it is closed before the
  // throw. errno is kept across close because the thrower may report it.
  auto close_and = [&](auto&& thrower) {
    const int err = errno;
    ::close(fd);
    errno = err;
    thrower();
  };
  termios t{};
  // Checks the open descriptor again, as the path may name something else by now. tcgetattr also
  // turns away character devices that are not terminals, such as /dev/null.
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || ::tcgetattr(fd, &t) != 0) {
    close_and([&] { throw DosError(kErrDeviceUnavailable, where + ": not a serial device"); });
  }
  ApplySerialSettings(settings, t);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    close_and([&] { fail(errno); });
  }

  // Modem lines: DTR up, RTS as asked.  A port that refuses the request has
  // none (a pseudo-terminal); that is no error.
  bool modem_lines = true;
  int dtr = TIOCM_DTR;
  if (::ioctl(fd, TIOCMBIS, &dtr) != 0) {
    if (!NoModemLines(errno)) close_and([&] { fail(errno); });
    modem_lines = false;
  }
  if (modem_lines) {
    int rts = TIOCM_RTS;
    ::ioctl(fd, settings.raise_rts ? TIOCMBIS : TIOCMBIC, &rts);
    // Reads the lines back: if their state cannot be read, the port is treated as having none and
    // the waits below are skipped.
    bool ok = false;
    ModemLines(fd, ok);
    modem_lines = ok;
  }
  if (modem_lines && settings.dsr_ms > 0 && !WaitForLine(fd, TIOCM_DSR, settings.dsr_ms, clock)) {
    ::close(fd);
    throw DosError(kErrDeviceTimeout, where + ": no data-set-ready");
  }
  if (modem_lines && settings.cd_ms > 0 && !WaitForLine(fd, TIOCM_CD, settings.cd_ms, clock)) {
    ::close(fd);
    throw DosError(kErrDeviceTimeout, where + ": no carrier");
  }
  // From here the channel owns the descriptor and closes it.
  return std::make_unique<SerialChannel>(fd, where, settings, modem_lines, clock);
}

// ---------------------------------------------------------------- channel

SerialChannel::SerialChannel(int fd, std::string name, const SerialSettings& settings,
                             bool modem_lines, Clock* clock)
    : fd_(fd),
      name_(std::move(name)),
      settings_(settings),
      modem_lines_(modem_lines),
      clock_(clock),
      queue_(static_cast<size_t>(settings.receive_queue)),
      capacity_(static_cast<size_t>(settings.receive_queue)) {}

SerialChannel::~SerialChannel() {
  if (fd_ >= 0) ::close(fd_);
}

void SerialChannel::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Keeps the destructor from closing the same number again, when it may belong to another open
  // file.
  fd_ = -1;
}

// Returns normally while bytes are still queued, so callers need a path for that case. Once the
// queue is empty it throws and notes that the hang-up has been reported.
void SerialChannel::HungUp() {
  hung_up_ = true;
  if (count_ > 0) return;  // what has arrived is read first; 57 comes then
  hangup_reported_ = true;
  throw DosError(kErrDeviceIO, name_ + ": the line hung up");
}

bool SerialChannel::WaitClearToSend() {
  if (!modem_lines_ || settings_.cts_ms <= 0) return true;
  return WaitForLine(fd_, TIOCM_CTS, settings_.cts_ms, clock_);
}

void SerialChannel::Write(std::string_view bytes) {
  if (fd_ < 0 || hung_up_) throw DosError(kErrDeviceIO, name_ + ": the line is closed");
  // Asked once per call, before the first byte, not again between partial writes.
  if (!WaitClearToSend()) throw DosError(kErrDeviceTimeout, name_ + ": no clear-to-send");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The device's output buffer is full: wait until it takes more.
      pollfd p{fd_, POLLOUT, 0};
      int r;
      {
        WaitTimer timer(clock_);
        // The limit applies to one wait without progress, so a long text on a slow line may take
        // longer in total. The scope ends the timer before the result is handled.
        r = ::poll(&p, 1, kWriteStallMs);
      }
      if (r == 0) throw DosError(kErrDeviceTimeout, name_ + ": the line takes nothing");
      // HungUp may return when unread bytes remain; the next turn then tries the write again and
      // meets the device's own error.
      if (r > 0 && (p.revents & (POLLERR | POLLHUP)) != 0 && (p.revents & POLLOUT) == 0) HungUp();
      continue;
    }
    if (n < 0 && errno == EIO) HungUp();
    // Also reached after HungUp has returned: the write has failed even though input is still
    // waiting to be read.
    throw DosError(kErrDeviceIO, name_ + ": " + std::strerror(errno));
  }
}

void SerialChannel::Fill() {
  if (fd_ < 0) return;
  if (hung_up_) {
    // Tells the reader about the hang-up once; later calls find an empty queue, and ReadByte gives
    // -1.
    if (count_ == 0 && !hangup_reported_) HungUp();
    return;
  }
  uint8_t buf[1024];
  bool overflow = false;
  for (;;) {
    const size_t room = capacity_ - count_;
    // With a full queue it still reads, into buf alone, to learn whether more has arrived. With
    // capacity 128 and 100 queued, the first read asks for 28; if a further read brings 5, they
    // are dropped and count as overflow.
    const size_t want = room > 0 ? std::min(room, sizeof buf) : sizeof buf;
    const ssize_t n = ::read(fd_, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno != EIO) throw DosError(kErrDeviceIO, name_ + ": " + std::strerror(errno));
    if (n <= 0) {
      // EIO, or the end of the line: the other end is gone.
      HungUp();
      break;
    }
    const size_t got = static_cast<size_t>(n);
    const size_t keep = std::min(got, capacity_ - count_);
    // Writes behind the newest byte and wraps round: with head_ 126, count_ 1 and capacity 128,
    // two bytes land at 127 and 0.
    for (size_t i = 0; i < keep; ++i) queue_[(head_ + count_ + i) % capacity_] = buf[i];
    count_ += keep;
    if (keep < got) overflow = true;
    // Fewer bytes than asked for means the device is drained for now.
    if (got < want) break;
  }
  // Thrown after the loop, so the bytes that fitted stay queued and can still be read.
  if (overflow) throw DosError(kErrCommBufferOverflow, name_ + ": receive queue overflow");
}

int SerialChannel::ReadByte() {
  if (count_ == 0) Fill();
  // -1 means that nothing has arrived yet or that the line is dead; it is not an error.
  if (count_ == 0) return -1;
  const uint8_t b = queue_[head_];
  head_ = (head_ + 1) % capacity_;
  --count_;
  return b;
}

void SerialChannel::Unread(uint8_t byte) {
  if (count_ == capacity_) return;
  // Steps back one place; adding the capacity first keeps the unsigned value from going below
  // zero, so 0 becomes 127 with capacity 128.
  head_ = (head_ + capacity_ - 1) % capacity_;
  queue_[head_] = byte;
  ++count_;
}

// True when no byte is waiting at this moment, which on a live line may change. It can throw,
// since Length calls Fill.
bool SerialChannel::AtEnd() { return Length() == 0; }

int64_t SerialChannel::Length() {
  Fill();
  return static_cast<int64_t>(count_);
}

bool SerialChannel::WaitInput(double seconds) {
  // Rounds up, so a short positive wait is not cut to 0: 0.0005 s gives 1 ms. The cap of an hour
  // keeps the product within int.
  const int ms = seconds <= 0 ? 0 : static_cast<int>(std::min(seconds, 3600.0) * 1000.0 + 0.999);
  if (count_ > 0) {
    // Bytes wait already: a caller that waits here wants more of them (a
    // count of characters), so the wait is a real wait for the next bytes,
    // never a return at once that would spin without the clock moving.
    if (fd_ >= 0 && !hung_up_ && count_ < capacity_) {
      pollfd p{fd_, POLLIN, 0};
      int r;
      {
        WaitTimer timer(clock_);
        r = ::poll(&p, 1, ms);
      }
      // A full queue does not get here: unread device data would end the poll at once, and Fill
      // would have to drop it.
      if (r > 0) Fill();
    } else {
      WaitTimer timer(clock_);
      ::poll(nullptr, 0, ms);
    }
    // True because bytes were queued before the wait, even if no new ones came.
    return true;
  }
  if (fd_ < 0 || hung_up_) {
    // A dead line: the wait is still a wait (the program looks for Esc
    // between them), never a spin.
    WaitTimer timer(clock_);
    ::poll(nullptr, 0, ms);
    return false;
  }
  pollfd p{fd_, POLLIN, 0};
  int r;
  {
    WaitTimer timer(clock_);
    r = ::poll(&p, 1, ms);
  }
  // A signal that cuts the wait short is not an error; the call just reports that no input has
  // come.
  if (r < 0 && errno != EINTR) throw DosError(kErrDeviceIO, name_ + ": " + std::strerror(errno));
  if (r > 0) {
    Fill();
    // Covers a hang-up that poll reports while the read found nothing and gave no error.
    if (count_ == 0 && (p.revents & (POLLHUP | POLLERR)) != 0) HungUp();
  }
  return count_ > 0;
}

}  // namespace platform
