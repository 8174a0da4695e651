#pragma once
// The HPGL command stream of a plot: the panels of the screen plot laid out
// on paper with the Plotter Menu's sizes, each curve with its pen and line
// type, optionally clipped and smoothed, comments and markers along the
// length axis, axes with tics and labels, profile names and the title.
//
// The commands are text lines written as print lists: an item followed by a
// comma is padded with blanks to the next 14-column print zone (columns 1,
// 15, 29, ... counted from the start of the output line, with no wrap at
// column 80), numbers are in the number text, lines end with CR LF, labels
// end with ETX (character 3).  Plotters ignore the blanks and line ends
// between parameters.
//
// The generator only writes and asks its host: it draws nothing on the
// screen, so tests and benchmarks run it without one.
#include <cstdint>
#include <string>
#include <string_view>

#include "output/plotter_settings.h"
#include "store/survey_store.h"

namespace output {

inline constexpr char kEtx = '\x03';

// What the plot needs from around it.
class HpglHost {
 public:
  virtual ~HpglHost() = default;
  // The bytes for output 1.  May throw DosError.
  virtual void Write(std::string_view bytes) = 0;
  // WaitForPlotterBuffer (before every command line but the point lines of
  // a curve); true when it wrote its query line (which ends the output
  // line).  May throw DosError.
  virtual bool WaitForBuffer() { return false; }
  // True while WaitForBuffer may write or wait (a plotter that answers the
  // buffer query): the lines written so far must then reach the plotter
  // first.  A host that never asks keeps getting them in large pieces.
  virtual bool AsksForBuffer() const { return false; }
  // The keyboard polled without waiting: true for Esc.
  virtual bool EscPressed() { return false; }
  // The title does not fit: the message and its key wait.
  virtual void NoRoomForTitle() {}
};

// Writes print lists to a host and keeps the output line's column.  Lines
// are handed to the host some kilobytes at a time, and always before a
// buffer wait that asks the plotter.
class HpglWriter {
 public:
  explicit HpglWriter(HpglHost& host) : host_(host) {}
  // An item followed by a comma: written, then padded to the next zone.
  HpglWriter& Z(std::string_view text);
  HpglWriter& Z(float value);
  HpglWriter& Z(int value);
  // An item followed by a semicolon (or the last item): not padded.
  HpglWriter& S(std::string_view text);
  HpglWriter& S(float value);
  HpglWriter& S(int value);
  // Ends the output line (CR LF) / leaves it open for the next print.
  void End();
  void NoEnd() {}
  // WaitForPlotterBuffer between two lines.
  void Wait();
  // Hands everything written so far to the host.
  void Flush();
  int column() const { return column_; }

 private:
  void Pad();
  HpglHost& host_;
  std::string out_;  // what is not handed over yet
  int column_ = 1;   // of the output line, after out_
};

enum class PlotEnd { kDone, kStopped };

// The whole plot, from "IN;SI..." to the title.  Esc (polled before and
// after every curve, after every line of a panel and at every tic) stops
// it at once.  DosError from the host passes through.
PlotEnd WriteHpglPlot(const store::SurveyStore& s, const PlotterSettings& ps, int16_t gaps,
                      HpglHost& host);

// The closing line of every plot that was not broken off by an error:
// WaitForPlotterBuffer, then "PA 0,0; SP0;" (pen home, pen put away).
void WriteHpglEnd(HpglHost& host, bool wait);

// The number text of a value as the stream writes it (leading blank or
// "-", then the trailing blank).
std::string HpglNumber(float value);

}  // namespace output
