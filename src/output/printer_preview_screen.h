#pragma once
// The print preview: the printer plot's page on the graphics screen, made
// by feeding the printer's bytes to the preview interpreter as they are
// generated (nothing goes to the printer).  PgDn/PgUp and the arrows
// scroll, W writes the whole page to "PREVIEW.PNG" in the current
// directory, Esc or Enter go back.  Leaves text mode set (the caller draws
// its page anew).
#include "korvel/korvel_state.h"
#include "output/printer_plot.h"
#include "output/printer_preview.h"

namespace output {

inline constexpr const char* kPreviewFileName = "PREVIEW.PNG";

// The page the printer plot would print: the dots, and as a picture.
PrinterPreview PreviewPrinted(const store::SurveyStore& s, const PrinterPlotSettings& set);
platform::PixelImage PreviewPage(const store::SurveyStore& s, const PrinterPlotSettings& set);

// The preview screen; without a graphics mode a message says so.
void ShowPrinterPreview(korvel::Korvel& k, const store::SurveyStore& s,
                        const PrinterPlotSettings& set);

}  // namespace output
