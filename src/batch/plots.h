#pragma once
// The pictures of korvel-batch: the screen plot, the HPGL plot and the
// printer plot of a loaded data file, made by the interactive programs' own
// code (the screen plot on a virtual PC of its own, the plotter and printer
// plots through their previews), and their files.
#include <string>

#include "platform/files.h"
#include "platform/render.h"
#include "store/survey_store.h"

namespace batch {

// The settings every screen plot starts from (its entry defaults and the
// panels); the plots below need them.
void PreparePlot(store::SurveyStore& s);

// The plot screen as "GO TO PLOT" draws it in the VGA mode (640 x 480) with
// the default colours, the function-key bar included.
platform::PixelImage ScreenPlotImage(const store::SurveyStore& s);

// The HPGL stream the Plotter Menu writes to a file, with the settings of
// PLOT11.INI in the current folder (the defaults without one); smoothing
// 0-9 replaces the file's, -1 keeps it.
std::string HpglStream(platform::Files& files, const store::SurveyStore& s, int smoothing = -1);
// What the plotter draws for the stream, on white paper, width x height.
platform::PixelImage HpglImage(const std::string& stream, int width, int height);

// The printer plot's bytes with the settings of PRNT11.INI in the current
// folder (the defaults without one), and the page they print.
std::string PrinterStream(platform::Files& files, const store::SurveyStore& s);
platform::PixelImage PrinterImage(platform::Files& files, const store::SurveyStore& s);

// The same three as SVG pictures: the screen plot as rectangles of runs of
// one colour (pixel for pixel the PNG), the plotter's drawing as polylines
// in plotter units on the 10.25 by 7.53 inch paper, and the printed page's
// dots on paper of its size in inches.
std::string ScreenPlotSvg(const store::SurveyStore& s);
std::string HpglSvgText(const std::string& stream);
std::string PrinterSvg(platform::Files& files, const store::SurveyStore& s);

// Writes the picture as a PNG file, replacing an older one only once the
// new one is whole.  Failure when it cannot be written.
void WritePngFile(const std::string& name, const platform::PixelImage& image);

}  // namespace batch
