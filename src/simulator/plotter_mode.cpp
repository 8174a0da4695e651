/*
 * Sorts incoming bytes into plot data and escape sequences, and answers buffer queries from a
 * count of recent plot bytes. query_ and the count outlive a call, so a query may arrive split
 * over several.
 */
#include "simulator/plotter_mode.h"

#include <algorithm>

namespace simulator {

void PlotterMode::Start(Output& out) { out.Note("plotter mode"); }

void PlotterMode::Received(std::string_view bytes, Output& out) {
  for (char c : bytes) {
    if (query_.empty() && c != '\x1b') {
      plot_.push_back(c);
      ++since_query_;
      continue;
    }
    query_.push_back(c);
    // The limit of 8 bytes keeps a sequence without an end mark from swallowing the plot.
    if (c != ';' && c != ':' && query_.size() < 8) continue;
    if (query_ == "\x1b.B;" || query_ == "\x1b.B:") {
      ++queries_;
      // 300 bytes since the last query leave 724; 1500 give 0, as min keeps the result from going
      // negative.
      const long free = kPlotterBuffer - std::min(kPlotterBuffer, since_query_);
      since_query_ = 0;
      out.Note("buffer query: " + std::to_string(free) + " bytes free");
      SendReply(faults_, out, std::to_string(free) + "\r");
    } else {
      // Another device control sequence: taken as part of the plot.
      plot_ += query_;
    }
    query_.clear();
  }
}

void PlotterMode::Ended(Output& out) {
  if (plot_.empty()) return;
  out.Note(memory_.Write(kPlottedFile, plot_) ? std::string("plot kept as ") + kPlottedFile
                                              : std::string("could not keep the plot"));
}

}  // namespace simulator
