#include "output/plotter_port.h"

#include <string>

#include "platform/errors.h"

namespace output {
namespace {

// Seconds from start to now on the time-of-day clock (which starts again
// at midnight).
double Since(double start, double now) { return now >= start ? now - start : now + 86400.0 - start; }

}  // namespace

void PlotterPort::Write(std::string_view bytes) { pc_.files().Print(channel_, bytes); }

bool PlotterPort::EscPressed() {
  if (!stopped_ && pc_.PollEsc()) stopped_ = true;
  return stopped_;
}

// Waits up to `seconds` for bytes on the port, on the device itself (the
// time is told to the PC's clock).  A channel that cannot wait would make
// the caller's loop spin: the rest of the time is slept on the PC's clock.
void PlotterPort::WaitForInput(double seconds) {
  platform::Clock& clock = pc_.clock();
  const double before = clock.SecondsSinceMidnight();
  if (pc_.files().WaitInput(channel_, seconds)) return;
  const double waited = Since(before, clock.SecondsSinceMidnight());
  if (waited < seconds) clock.Sleep(seconds - waited);
}

int PlotterPort::ReadAnswer() {
  platform::Clock& clock = pc_.clock();
  const double start = clock.SecondsSinceMidnight();
  std::string digits;
  for (;;) {
    if (EscPressed()) return -1;
    const std::string got = pc_.files().ReadBytes(channel_, 1);
    if (got.empty()) {
      if (Since(start, clock.SecondsSinceMidnight()) >= answer_seconds_) {
        throw platform::DosError(platform::kErrDeviceTimeout,
                                 "The plotter did not answer the buffer query");
      }
      WaitForInput(0.02);
      continue;
    }
    const char c = got[0];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (!digits.empty() && (c == '\r' || c == '\n' || c == ',' || c == ';')) {
      return std::stoi(digits.size() > 6 ? std::string("999999") : digits);
    }
    // Blanks, line ends before the number and anything else are passed over.
  }
}

bool PlotterPort::WaitForBuffer() {
  if (!software_ || !answers_ || stopped_) return false;
  for (;;) {
    Write("\x1b.B;\r\n");
    const int free = ReadAnswer();
    if (free < 0 || free >= bytes_needed_) return true;
  }
}

}  // namespace output
