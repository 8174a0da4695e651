#pragma once
// The serial line between a mode and the PC: paces the bytes both ways at
// the baud rate (10 bits a byte: start, 8 data, stop), queues replies and
// pauses, applies close-after, and writes the transcript. Pure: the caller
// hands in the time, the bytes that arrived, and writes what Due returns.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/modes.h"
#include "simulator/output.h"

namespace simulator {

class Observer {
 public:
  virtual ~Observer() = default;
  // A line for the logger's display.
  virtual void Display(std::string_view) {}
  // A line of the transcript: time since the start in seconds, "in" for
  // bytes from the PC, "out" for bytes to it, "--" for an event.
  virtual void Transcript(std::string_view) {}
};

struct LinkOptions {
  bool pacing = true;
  long baud = 9600;
  std::optional<uint64_t> close_after;  // bytes sent before the line is closed
};

class Link {
 public:
  Link(Mode& mode, LinkOptions options, Observer* observer = nullptr);

  void Start(TimePoint now);
  // Bytes read from the line at this time. With pacing they reach the mode
  // as a 9600 baud line would deliver them, one byte time after another.
  void Received(std::string_view bytes, TimePoint now);
  // A line typed on the simulator's keyboard.
  void Typed(std::string_view line, TimePoint now);
  // The line is gone for good.
  void End(TimePoint now);
  // Hands the mode what has arrived by now and returns the bytes due on
  // the line by now.
  std::string Due(TimePoint now);
  // When Due has something to do next; nothing while all is quiet.
  std::optional<TimePoint> NextWake() const;
  // close-after has been reached: the bytes Due returned last are the last
  // ones, and the line is to be closed.
  bool closing() const { return closing_; }
  // A note of the host's own for the display and the transcript.
  void Event(std::string_view text, TimePoint now);

  Duration byte_time() const { return byte_time_; }
  uint64_t sent() const { return sent_; }

 private:
  struct Item {
    TimePoint queued;
    bool pause = false;
    Duration length{};
    std::string bytes;
    size_t pos = 0;
  };
  void Apply(Output& out, TimePoint now);
  void Log(TimePoint now, std::string_view what, std::string_view text);

  Mode& mode_;
  LinkOptions options_;
  Observer* observer_;
  Duration byte_time_{};
  TimePoint start_{};
  std::deque<Item> out_;
  TimePoint out_ready_{};       // when the line is free for the next byte out
  std::deque<std::pair<TimePoint, char>> in_;  // bytes in, with their delivery time
  TimePoint in_free_{};
  uint64_t sent_ = 0;
  bool closing_ = false;
};

}  // namespace simulator
