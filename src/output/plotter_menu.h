#pragma once
// The Plotter Menu of the plot screen (F8, "P"): the settings of a pen
// plot, "GO TO PLOT" (the HPGL stream to a plotter port or appended to a
// file), a picture of what the plotter would draw ("V"), and the three
// exits, which save PLOT11.INI.
#include <cstdint>
#include <string>

#include "korvel/korvel_state.h"
#include "output/plotter_settings.h"

namespace output {

// Results: 6 back to the screen plot (ResumeFlag is then 1), 1 the main
// menu, 2 end the program.  Works in text mode 80 x 25.
void PlotterMenu(korvel::Korvel& k, int16_t& result);

// One curve's pen and line type (line type 7 shown and typed as 1).
void AskPenAndLineType(korvel::Korvel& k, int16_t& line_type, int16_t& pen,
                       const std::string& curve);

// The wrong-input message on msg_row with its key wait; then (row >= 1)
// the blank text at (row, col).
void ShowWrongInput(korvel::Korvel& k, int row, int col, int msg_row, const std::string& blank);

// The message of a device or file error during a plot.
std::string PlotErrorText(int code);

// The settings string of the serial plotter port.
inline constexpr const char* kPlotterSerialSettings = "9600,S,7,1,RS,CS65535,DS,CD";
// How long a serial plotter may leave the buffer query unanswered.
inline constexpr double kBufferAnswerSeconds = 10.0;
// Free buffer bytes a command line waits for.
inline constexpr int kBufferBytesNeeded = 80;

}  // namespace output
