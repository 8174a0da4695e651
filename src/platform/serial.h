#pragma once
// Serial ports COM1-COM4 on host serial devices (termios).
//
// A port is opened with a settings text of the form
//   SPEED,PARITY,DATA,STOP[,option...]
// such as "9600,N,8,1,RS,DS" (the logger) or "9600,S,7,1,RS,CS65535,DS,CD"
// (the plotter).  Parity N, E, O, S (space) or M (mark); 5-8 data bits; 1 or
// 2 stop bits.  Options: RS (request-to-send is not raised; clear-to-send is
// then not checked unless CS is given), CS[ms] (wait up to ms for
// clear-to-send before each write; CS alone or CS0: no check), DS[ms]
// (data-set-ready at the open), CD[ms] (carrier detect at the open), RB[n]
// (receive queue size), and ASC, BIN, LF, OP[ms], TB[n], which are taken and
// have no effect here.  Without RS, CS waits 1000 ms; DS waits 1000 ms unless
// given; CD is not checked unless given.  Flow control is never used.
//
// A pseudo-terminal has no modem lines and refuses the requests for them: a
// port that refuses them is taken as one without modem lines, whose CTS, DSR
// and CD checks are passed over.
//
// Which host device a port is: the environment variable KORVEL_COM1 ..
// KORVEL_COM4, else the port's entry in the ports file (platform/devices.h),
// else /dev/ttyS0 .. /dev/ttyS3.  The device must be a terminal device (a
// serial port or a pseudo-terminal); anything else is refused with 68.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

struct termios;

namespace platform {

struct SerialSettings {
  int baud = 9600;
  char parity = 'N';
  int data_bits = 8;
  int stop_bits = 1;
  bool raise_rts = true;
  int cts_ms = 1000;  // 0: clear-to-send is not checked
  int dsr_ms = 1000;  // 0: data-set-ready is not checked
  int cd_ms = 0;      // 0: carrier detect is not checked
  int receive_queue = 4096;
};

// Throws DosError 64 (bad file name) for a settings text it cannot use.
SerialSettings ParseSerialSettings(std::string_view text);

// Puts the settings into a terminal's attributes: raw mode, speed, data
// bits, parity, stop bits, no flow control, the modem lines' state ignored
// by the receiver (CLOCAL).  (A pseudo-terminal keeps only 8 bits without
// parity whatever it is given; a real port takes them all.)
void ApplySerialSettings(const SerialSettings& settings, termios& t);

// The host device of COM1..COM4: where the name comes from (for messages)
// and the path.
struct SerialMapping {
  std::string path;
  std::string source;  // "KORVEL_COM1", "/home/ann/.config/korvel/KORVEL-PORTS.INI line 2", "default"
};
SerialMapping SerialPortMapping(int port);

// One open serial port.  Received bytes are gathered into the receive
// queue when the program looks at it (Length, ReadByte, WaitInput); a queue
// that cannot take what has arrived raises 69 (the bytes that did not fit
// are lost).  A line that hangs up (the device is unplugged, the other end
// of a pseudo-terminal closes) raises 57 once; after that the port reads
// nothing and its waits only wait.
class SerialChannel : public Channel {
 public:
  // Takes the open, configured descriptor.
  SerialChannel(int fd, std::string name, const SerialSettings& settings, bool modem_lines,
                Clock* clock);
  ~SerialChannel() override;

  void Write(std::string_view bytes) override;
  int ReadByte() override;
  void Unread(uint8_t byte) override;
  bool AtEnd() override;
  int64_t Length() override;
  int64_t QueueSize() override { return static_cast<int64_t>(capacity_); }
  bool WaitInput(double seconds) override;
  void Close() override;

  bool modem_lines() const { return modem_lines_; }

 private:
  void Fill();
  void HungUp();
  bool WaitClearToSend();

  int fd_;
  std::string name_;
  SerialSettings settings_;
  bool modem_lines_;
  Clock* clock_;
  std::vector<uint8_t> queue_;  // ring buffer
  size_t head_ = 0, count_ = 0, capacity_;
  bool hung_up_ = false;
  bool hangup_reported_ = false;
};

// Opens COMn (1-4) with the settings text.  Errors: 64 bad settings; 68 no
// such device, or not a terminal device; 70 permission (with the dialout
// group named); 57 any other failure; 24 when DSR or CD is checked and does
// not come.
std::unique_ptr<SerialChannel> OpenSerialPort(int port, std::string_view settings, Clock* clock);

// Seconds from `start` to `now` on the time-of-day clock, which starts again
// at 0 at midnight: a `now` below `start` has passed midnight.
double ElapsedOnClock(double start, double now);

}  // namespace platform
