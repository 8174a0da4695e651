#pragma once
// The picture of a survey map: the grid as a colour map, the survey lines
// (each segment joined up on its own) and points over it, a colour bar with its values and a scale bar.  One
// drawing serves the screen (the virtual PC's 16-colour framebuffer, where
// the colours come in bands) and the PNG (RGBA, a continuous ramp), through
// a small canvas.  Text goes on the 8 x 8 character cells of both.
#include <cstdint>
#include <string>
#include <vector>

#include "map/survey_map.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace map {

// What a pixel is painted with.
enum class Ink { kBackground, kText, kFrame, kLine, kPoint, kPointRim };

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The colour of t (0 lowest, 1 highest) on the ramp.
  virtual void RampPixel(int x, int y, double t) = 0;
  // RampPixel(x + i, y, t[i]) for each i < n where paint[i] is set.
  virtual void RampRow(int x, int y, const double* t, const uint8_t* paint, int n);
  virtual void Pixel(int x, int y, Ink ink) = 0;
  // Every pixel in the ink.
  virtual void Fill(Ink ink);
  // Text at a character cell (row and column from 1, 8 x 8 pixels each).
  virtual void Text(int row, int col, const std::string& text, Ink ink) = 0;
  // How many distinct colours the ramp has here (0: continuous).
  virtual int RampSteps() const = 0;
};

// The virtual PC's graphics screen (mode 12, 9 or 2).
class ScreenCanvas : public Canvas {
 public:
  explicit ScreenCanvas(platform::Screen& screen) : screen_(screen) {}
  int width() const override { return screen_.width(); }
  int height() const override { return screen_.height(); }
  void RampPixel(int x, int y, double t) override;
  void Pixel(int x, int y, Ink ink) override;
  void Text(int row, int col, const std::string& text, Ink ink) override;
  int RampSteps() const override;

 private:
  platform::Screen& screen_;
};

// An RGBA picture on white.
class ImageCanvas : public Canvas {
 public:
  explicit ImageCanvas(platform::PixelImage& image) : image_(image) {}
  int width() const override { return image_.width; }
  int height() const override { return image_.height; }
  void RampPixel(int x, int y, double t) override;
  void RampRow(int x, int y, const double* t, const uint8_t* paint, int n) override;
  void Pixel(int x, int y, Ink ink) override;
  void Fill(Ink ink) override;
  void Text(int row, int col, const std::string& text, Ink ink) override;
  int RampSteps() const override { return 0; }

 private:
  platform::PixelImage& image_;
};

// The ramp's colour of t in 0-1 as 0xRRGGBB (a viridis-like ramp: dark
// blue, teal, green, yellow; lightness rises steadily).
uint32_t RampRgb(double t);

struct MapPicture {
  std::string title;   // e.g. "SURVEY.XYZ: Conductivity (mS/m)"
  std::string method;  // MethodText
  std::string hint;    // bottom row, e.g. "<Esc> back to the menu"; "" none
  char component = 'Q';
  const std::vector<MapPoint>* points = nullptr;
  const SurveyGrid* grid = nullptr;
};

// Where the parts go on a canvas of width x height.
struct MapLayout {
  int map_x = 0, map_y = 0, map_w = 0, map_h = 0;  // the map's pixels
  double scale = 1;                                 // pixels per metre
  int bar_x = 0, bar_y = 0, bar_w = 0, bar_h = 0;   // the colour bar
  int label_col = 0;                                // column of its values
  int scale_row = 0;                                // text row under the scale bar
};
MapLayout LayOut(const GridPlan& plan, int width, int height);

// A round length for the scale bar: 1, 2 or 5 times a power of ten, at
// most `longest`.
double ScaleBarLength(double longest);
// The values labelled on the colour bar: round numbers from low to high
// (low and high themselves when fewer than two round numbers fit).
std::vector<double> BarTicks(double low, double high, int most);
// A value as the labels show it (no more decimals than the step needs).
std::string TickText(double value, double step);

// Draws the whole map.
void DrawMap(Canvas& canvas, const MapPicture& picture);

}  // namespace map
