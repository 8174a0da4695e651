#pragma once
// PrintPlot: the panels of the screen plot on a 9-pin dot-matrix printer as
// double-density bit-image bands (120 dots an inch across, 72 down), with
// the title and the line names as printer text.  The bytes go to a sink (the
// printer port LPT1 in the program, a string in tests and benchmarks); only
// one band of 8 dot rows is held at a time.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/survey_store.h"

namespace output {

// What the Printer Plot Menu hands to the printing: sizes in inches.
struct PrinterPlotSettings {
  float plot_width = 8.0f;
  float panel_height = 0.0f;
  float gap = 0.0f;
  float left_margin = 0.0f;
  float top_margin = 0.0f;
  int paper_width = 8;       // whole inches
  char family = 'E';         // 'E' Epson 9-pin, 'I' IBM Proprinter
  std::string title;
  char title_position = 'T';  // 'T', 'B', 'N'
  char title_centring = 'P';  // 'P', 'A', 'R', 'L', 'N'
  char title_size = 'N';      // 'C' condensed, 'N' normal
  char labels_position = 'O'; // 'O', 'I', 'V', 'H'
  bool line_names = false;
  bool panel_box = false;
  bool comment_marks = false;
  std::string axis_unit = "metres";  // "None" prints no unit
  float axis_level = 0.0f;           // where the length axis is drawn
};

// Where the printer's bytes go.  Send may throw platform::DosError.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual void Send(std::string_view bytes) = 0;
};

// A sink that keeps every byte (tests, the preview without a printer).
class StringSink : public PrinterSink {
 public:
  void Send(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The widest paper the band raster holds.
constexpr int kMaxPaperWidth = 16;

// Prints the plot.  No form feed and no printer reset at the end.
void PrintPlot(const store::SurveyStore& s, const PrinterPlotSettings& set, PrinterSink& sink);

// ---- the pieces of the printing, for tests

// Columns 0-1981 of the band raster (column 0 is never sent).
constexpr int kRasterColumns = 1982;
constexpr float kNoSample = -9999.0f;

struct PrinterGeometry {
  int line_dots = 0;     // L
  int plot_dots = 0;     // W
  int x0 = 0, x1 = 0;    // left and right edges
  int sent = 0;          // K, columns sent per band
  int label_left = 1;    // leftmost label column
  float station_from = 0.0f;
  float dots_per_station = 0.0f;
  float cond_scale = 0.0f;  // inches per unit
  float inph_scale = 0.0f;
  int bottom_row = 0;  // B
  int axis_row = 0;    // A
  int gap_dots = 0;

  int Column(float station) const;
  static int Row(float range_top, float value, float scale);
};

PrinterGeometry ComputePrinterGeometry(const store::SurveyStore& s, const PrinterPlotSettings& set);

// One band: 8 dot rows from first_row; a byte and eight dot flags a column.
class BandRaster {
 public:
  void Clear(int first_row);
  int first_row() const { return first_; }
  bool HasRow(int row) const { return row >= first_ && row < first_ + 8; }
  // Sets the dot (row counted in the panel); a dot outside the band or the
  // raster's columns is left out, a dot already set is not added again.
  void SetDot(int column, int row);
  // The dots of a row in columns from..to (those in the raster).
  void SetRun(int from, int to, int row);
  // The dots of rows from_row..to_row (those in the band) in a column.
  void SetRows(int column, int from_row, int to_row);
  void OrColumn(int column, uint8_t bits);  // adds the dots of the bits
  void SetColumn(int column, uint8_t byte);  // all eight flags as the byte
  uint8_t Byte(int column) const;
  const uint8_t* bytes() const { return bytes_.data(); }  // columns 0-1981
  uint8_t* bytes() { return bytes_.data(); }

 private:
  int first_ = 1;
  std::array<uint8_t, kRasterColumns> bytes_{};
};

// Appends the bytes of a band: ESC "L", the count bytes of `sent` columns,
// the columns 1 to sent, CR LF.
void AppendBandBytes(const BandRaster& band, int sent, std::string& out);

// The curve of one line: for each column from X0 to X1, the distance below
// range_top (in value units) or kNoSample.  Comment points add columns to
// the list from its first entry; comment_count becomes the larger of its
// old value and the number found.
using CurveSamples = std::array<float, kRasterColumns>;
struct CommentColumns {
  std::array<int, store::kMaxComments + 1> column{};  // [1..count]
  int count = 0;
};
void SampleCurve(const store::SurveyStore& s, int line, bool inphase, float range_top,
                 const PrinterGeometry& g, CurveSamples& samples, CommentColumns& comments);

// The dots of one curve, one a column: the row of each inner column's
// sample (the sample times the component's scale).  Each column keeps the
// band its dot lies in (counted within a window of bands) and its bit.  A
// curve whose dots lie in a few bands sets a band's dots by looking at all
// its columns, 16 at a time; one that spans many bands keeps its columns
// sorted by band, so that a band costs what it draws.  The memory does not
// grow with the length of the paper.
class CurveDots {
 public:
  // From the samples of the inner columns (X0 + 1 to X1 - 1) of g.
  void Set(const CurveSamples& samples, float scale, const PrinterGeometry& g);
  // Sets the curve's dots that lie in the band.
  void Draw(BandRaster& band);
  // The same for several curves at once (those over few bands in one pass
  // over the columns).
  static void Draw(BandRaster& band, CurveDots* const* curves, int count);

 private:
  static constexpr int kWindowBands = 255;  // a column's band 255: none in the window
  static constexpr int kFewBands = 32;      // spans of more bands are sorted
  static constexpr int kNoRow = -1000000;
  void Index(int window);

  // Written before they are read (Set, Index): not cleared.
  std::array<int32_t, kRasterColumns> row_;
  std::array<uint8_t, kRasterColumns> band_;   // within the window
  std::array<uint8_t, kRasterColumns> bit_;
  std::array<uint32_t, kRasterColumns> sorted_;       // column | bit << 16, by band
  std::array<int16_t, kWindowBands + 1> start_;      // of each band in sorted_
  bool by_band_ = false;                               // sorted_ holds the dots
  int low_ = 0, high_ = -1;                            // bands with dots
  int first_ = 1, last_ = 0;                           // columns with dots
  int window_ = -1;                                    // the window indexed
  int from_ = 1, to_ = 0;                              // inner columns
};

struct RasterLabel {
  std::string text;
  int column = 0;  // start column (value axes: set when drawn)
  int row = 0;     // top row
};

// The labels of a value axis; raises rows_to_print to the lowest label's
// top row + 6.
std::vector<RasterLabel> PlaceValueLabels(float major, float range_top, float range_bottom,
                                          float scale, char labels_position, int axis_row,
                                          int bottom_row, int& rows_to_print);

// The labels of the length axis; raises rows_to_print to their row + 6.
std::vector<RasterLabel> PlaceLengthLabels(const store::SurveyStore& s, const PrinterGeometry& g,
                                           char labels_position, int& rows_to_print);

// Draws a text in the 6 x 7 font with its top row at `top_row`: only the
// rows in the band, only the columns of the raster.
void DrawRasterText(BandRaster& band, std::string_view text, int start_column, int top_row);

// The text of a label value: the number text without its leading blank,
// at most 6 characters.
std::string LabelText(float value);

}  // namespace output
