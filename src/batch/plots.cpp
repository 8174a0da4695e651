/*
 * Renders a store's profile plot without a display, in three forms: the program's screen, an HPGL
 * plotter stream and a printer stream. Each form can also become a pixel image or SVG. The screen
 * form sets plot defaults on its own copy of the store, while the plotter and printer forms take
 * the store as it stands, so PreparePlot has to run before them if those defaults are wanted.
 * WritePngFile puts a finished image on disk.
 */
#include "batch/plots.h"

#include "batch/batch.h"
#include "korvel/korvel_state.h"
#include "output/hpgl_plot.h"
#include "output/hpgl_preview.h"
#include "output/plotter_settings.h"
#include "output/printer_plot.h"
#include "output/printer_preview_screen.h"
#include "output/printer_settings.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "platform/png.h"
#include "platform/rename.h"
#include "plot/plot_render.h"
#include "plot/plot_screen.h"
#include "plot/plot_settings.h"
#include "svg/svg.h"
#include "ui/error_texts.h"

namespace batch {
namespace {

class StringHost : public output::HpglHost {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace

// The PlotState is dropped on return; what lasts is what SetEntryDefaults changes in the store
// itself.
void PreparePlot(store::SurveyStore& s) {
  plot::PlotState st;
  plot::SetEntryDefaults(s, st);
}

// Works on a private machine and a copy of the store, so the caller's store stays unchanged by the
// defaults and range repairs.
platform::PixelImage ScreenPlotImage(const store::SurveyStore& s) {
  platform::VirtualPC pc(platform::Adapter::kVga);
  korvel::Korvel k(pc);
  *k.store = s;
  // ProfileColour is filled from index 1 while the defaults start at 0: default 0 goes to entry 1,
  // default 7 to entry 8.
  for (int i = 0; i < 8; ++i) k.ProfileColour[static_cast<size_t>(i + 1)] = korvel::kIniDefaultColours[static_cast<size_t>(i)];
  k.display.screen_mode = 12;
  plot::PlotState st;
  plot::SetEntryDefaults(*k.store, st);
  // Tested after the defaults are set and before graphics start, so a store without panels ends in
  // a Failure, not a blank picture.
  if (k.store->PanelCount <= 0) throw Failure("There is no line to plot");
  // An empty axis range is widened as the program does; its message waits
  // for the key put in the queue here.
  pc.keyboard().Push(platform::Key::Char(' '));
  plot::RepairEmptyRanges(k);
  if (!plot::EnterGraphics(k)) throw Failure("NO GRAPHIC MODE");
  plot::DrawPlotScreen(k, st);
  return platform::RenderScreen(pc.screen());
}

std::string HpglStream(platform::Files& files, const store::SurveyStore& s, int smoothing) {
  output::PlotterSettings ps = output::EnterPlotterSettings(files, s);
  // A negative value keeps the smoothing from the plotter settings; 0 is a real choice and
  // replaces it.
  if (smoothing >= 0) ps.Smoothing = static_cast<int16_t>(smoothing);
  StringHost host;
  output::WriteHpglPlot(s, ps, s.PlotGaps, host);
  output::WriteHpglEnd(host, true);
  return host.text;
}

platform::PixelImage HpglImage(const std::string& stream, int width, int height) {
  return output::RenderHpglImage(output::InterpretHpgl(stream), width, height);
}

std::string PrinterStream(platform::Files& files, const store::SurveyStore& s) {
  const output::PrinterPlotSettings set = output::ToPlotSettings(output::EnterPrinterSettings(files, s));
  output::StringSink sink;
  output::PrintPlot(s, set, sink);
  return sink.bytes();
}

platform::PixelImage PrinterImage(platform::Files& files, const store::SurveyStore& s) {
  return output::PreviewPage(s, output::ToPlotSettings(output::EnterPrinterSettings(files, s)));
}

std::string ScreenPlotSvg(const store::SurveyStore& s) { return svg::PixelImageSvg(ScreenPlotImage(s)); }

std::string HpglSvgText(const std::string& stream) {
  return output::HpglSvg(output::InterpretHpgl(stream));
}

std::string PrinterSvg(platform::Files& files, const store::SurveyStore& s) {
  return output::PreviewPrinted(s, output::ToPlotSettings(output::EnterPrinterSettings(files, s))).Svg();
}

// The image goes to a temporary name and takes the real one only by the final rename, so an
// earlier error leaves an existing picture as it was.
void WritePngFile(const std::string& name, const platform::PixelImage& image) {
  const std::string temporary = platform::TemporaryNameFor(name);
  platform::Files files;
  try {
    // Created through the files first, so that a missing folder or a
    // write-protected one gets the programs' error number and text.
    files.Open(1, temporary, platform::OpenMode::kOutput);
    // Closed before WritePng, which opens the same file by its host path.
    files.Close(1);
    // A false result is turned into a DosError so that it shares the cleanup and message below.
    if (!platform::WritePng(platform::Files::HostPath(temporary), image)) {
      throw platform::DosError(platform::kErrDeviceIO);
    }
    platform::RenameFile(temporary, name);
  } catch (const platform::DosError& e) {
    // Channel 1 is given up first, as it may still hold the temporary file that is deleted next.
    files.Abandon(1);
    try {
      if (files.Exists(temporary)) files.Delete(temporary);
    } catch (const platform::DosError&) {
      // The real name is untouched either way.
    }
    throw Failure(name + ": " + ui::EnterDataFilesErrorText(e.code()));
  }
}

}  // namespace batch
