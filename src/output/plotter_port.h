#pragma once
// Output 1 of a plot as the HPGL stream sees it: the bytes go to the open
// channel; WaitForPlotterBuffer with software handshaking asks a serial
// plotter for its free buffer (ESC ".B;") and reads the number it answers,
// again until at least 80 bytes are free.  A file or a parallel port cannot
// answer, so there the query is neither sent nor waited on.  An answer
// that does not come within the time limit is a device timeout (24); Esc
// during the wait stops the plot, and nothing is waited on after that.
#include <string_view>

#include "output/hpgl_plot.h"
#include "platform/pc.h"

namespace output {

class PlotterPort : public HpglHost {
 public:
  // software: handshaking "S"; answers: the output is a serial port.
  PlotterPort(platform::VirtualPC& pc, int channel, bool software, bool answers,
              double answer_seconds, int bytes_needed)
      : pc_(pc),
        channel_(channel),
        software_(software),
        answers_(answers),
        answer_seconds_(answer_seconds),
        bytes_needed_(bytes_needed) {}

  void Write(std::string_view bytes) override;
  bool WaitForBuffer() override;
  bool AsksForBuffer() const override { return software_ && answers_ && !stopped_; }
  bool EscPressed() override;

  // Esc was pressed (during the plot or a buffer wait).
  bool stopped() const { return stopped_; }

 private:
  // The plotter's answer to one query: its number, or -1 after Esc.
  int ReadAnswer();
  void WaitForInput(double seconds);

  platform::VirtualPC& pc_;
  int channel_;
  bool software_;
  bool answers_;
  double answer_seconds_;
  int bytes_needed_;
  bool stopped_ = false;
};

}  // namespace output
