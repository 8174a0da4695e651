#pragma once
// The conventions every exchange with the logger shares: the port on
// channel 1, the line settings, text out with CR alone, fields in (a comma
// or CR ends one), the receive queue and the waits.
//
// Every wait for the logger is a real wait on the port, in slices, and
// between slices looks at the keyboard for Esc only (other keys stay queued
// for the prompt they were typed for): a logger that never answers cannot
// hold the program.  Timed waits measure the time-of-day clock, across
// midnight.
#include <cstdint>
#include <string>
#include <string_view>

#include "session/session.h"

namespace logger {

// The link settings after the port name: 9600 baud, no parity, 8 data
// bits, 1 stop bit, no RTS, CTS or DSR (a three-wire cable is enough).
inline constexpr std::string_view kLinkSettings = ":9600,N,8,1,RS,DS";
inline constexpr int kLinkChannel = 1;

// Gathers fields from the bytes the logger sends: leading blanks are
// skipped; a comma or CR ends the field; an LF right after a CR (also when
// it comes in a later read) belongs to that line end and is dropped.  A
// field that reaches kMaxField bytes without an end is delivered as it is,
// so garbage on the line cannot grow one without bound.
class FieldReader {
 public:
  static constexpr size_t kMaxField = 255;
  // Takes one byte; true when a field is complete (Take gives it).
  bool Feed(uint8_t byte);
  std::string Take();
  // What has arrived of a field not ended yet; the reader starts afresh.
  std::string TakePending() {
    std::string out = complete_ ? std::string() : field_;
    field_.clear();
    started_ = complete_ = false;
    return out;
  }

 private:
  std::string field_;
  bool started_ = false;
  bool after_cr_ = false;
  bool complete_ = false;
};

enum class WaitResult {
  kDone,      // what was waited for has arrived
  kStopped,   // Esc was pressed on the PC
  kTimedOut,  // the time limit passed
};

// No time limit for a wait.
inline constexpr double kNoLimit = -1;

class Link {
 public:
  explicit Link(session::Session& s) : s_(s) {}
  // A link that goes out of scope (also by an error) closes its port.
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Closes channel 1 and opens the port ("COM1".."COM4") on it with the
  // link settings.  DosError as the port's open raises it.
  void Open(std::string_view port_name);
  // send text: the characters only.
  void SendText(std::string_view text);
  // send line: the characters and one CR (no LF).
  void SendLine(std::string_view text);
  // send number: a whole number as a line, " 10 " and CR.
  void SendNumber(int32_t value);
  // receive field: waits until a field has arrived.  With watch_esc, Esc on
  // the keyboard ends the wait (kStopped).
  WaitResult ReceiveField(std::string& field, double limit_seconds = kNoLimit,
                          bool watch_esc = true);
  // Waits until at least `count` characters wait in the queue.
  WaitResult WaitForCount(int count, double limit_seconds, bool watch_esc = true);
  // waiting count: characters in the receive queue, without waiting.
  int WaitingCount();
  // take waiting: removes and returns up to n characters from the queue.
  std::string TakeWaiting(int n);
  // What a receive field that timed out had taken of a field not ended
  // yet (a logger that stopped in the middle of a line); it is not handed
  // to the next receive field.
  std::string TakePartialField() { return reader_.TakePending(); }
  // close: closes channel 1.
  void Close();

  // How long one slice of a wait lasts at most (seconds): how soon Esc is
  // seen while the logger is silent.
  static constexpr double kSliceSeconds = 0.05;

 private:
  // One slice: true to go on waiting; false when Esc stopped the wait or the
  // limit has passed (result says which).
  bool WaitSlice(double start, double limit_seconds, bool watch_esc, WaitResult& result);

  session::Session& s_;
  FieldReader reader_;
  bool open_ = false;
};

// The text KORVEL's logger screens show for an error number of the link.
std::string LinkErrorText(int code);

}  // namespace logger
