#pragma once
// An HPGL pen plotter on the serial line, for the plot's software
// handshaking: the buffer query ESC ".B" (ended by ";" or ":") is answered
// with the free bytes of the plotter's buffer and CR, as HP plotters do.
// Everything else is the plot: it fills the buffer, which the pen empties
// completely between two queries unless more than the whole buffer came
// in between; so a long run of points since the last query gets a small
// answer and the query again gets the whole buffer.  The plot is kept in
// the memory as PLOTTED.HPG (the queries left out) when the line ends, and
// every query is noted on the display.  Answers are replies for the
// misbehaviours (drop-reply:N leaves the N-th query unanswered).
#include <string>

#include "simulator/faults.h"
#include "simulator/memory.h"
#include "simulator/modes.h"

namespace simulator {

inline constexpr const char* kPlottedFile = "PLOTTED.HPG";
inline constexpr long kPlotterBuffer = 1024;

class PlotterMode : public Mode {
 public:
  PlotterMode(LoggerMemory& memory, Faults& faults) : memory_(memory), faults_(faults) {}
  void Start(Output& out) override;
  void Received(std::string_view bytes, Output& out) override;
  void Ended(Output& out) override;

  const std::string& plot() const { return plot_; }
  long queries() const { return queries_; }

 private:
  LoggerMemory& memory_;
  Faults& faults_;
  std::string plot_;
  std::string query_;     // an ESC sequence under way
  long since_query_ = 0;  // plot bytes since the last answer
  long queries_ = 0;
};

}  // namespace simulator
