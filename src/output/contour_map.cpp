/*
 * Runs the interactive map from loading the module to returning to text mode. The first grid is
 * made before the screen leaves the menu, so that a failure can be explained over it. After that
 * each key redraws the picture, and the two interpolation methods share one set of options and
 * keep a grid each.
 */
#include "output/contour_map.h"

#include "map/map_picture.h"
#include "platform/map_module.h"

namespace output {
namespace {

bool IsGraphicsMode(int mode) { return mode == 12 || mode == 9 || mode == 2; }

// A message window over the menu, the reason cut to fit its box.
void Refuse(korvel::Korvel& k, const std::string& line1, std::string line2) {
  // 71 characters and three dots make exactly 74.
  if (line2.size() > 74) line2 = line2.substr(0, 71) + "...";
  k.ui.ShowMessage(2, 0, 3, std::string_view(line1), std::string_view(line2), 2, 15);
}

}  // namespace

void ShowContourMap(korvel::Korvel& k, const std::vector<map::MapPoint>& points, char component,
                    const std::string& file_name) {
  platform::MapModule module;
  std::string error;
  if (!module.Load(error)) {
    Refuse(k, "! THE MAP IS NOT AVAILABLE: ITS MODULE CANNOT BE LOADED !", error);
    return;
  }
  map::MapOptions options;
  // Anything but 'I' becomes conductivity, including the menu's 'B' for both components.
  options.component = component == 'I' ? 'I' : 'Q';
  map::SurveyGrid grids[2];
  bool made[2] = {false, false};
  int which = 0;  // 0 inverse distance, 1 linear
  // Changes the shared options as well as the grid, so a failed attempt leaves the wrong method
  // set until the loop sets it again.
  auto make = [&](int m) {
    options.method = m == 1 ? map::Method::kLinear : map::Method::kInverseDistance;
    made[m] = map::MakeGrid(module, points, options, grids[m], error);
    return made[m];
  };
  if (!make(0)) {
    Refuse(k, "! THE MAP CANNOT BE MADE !", error);
    return;
  }
  platform::Screen& scr = k.pc.screen();
  scr.SetMode(0);
  if (!IsGraphicsMode(k.display.screen_mode) || !scr.SetMode(k.display.screen_mode)) {
    k.ui.ShowMessage(1, 0, 3, std::string_view("NO GRAPHIC MODE"), std::string_view(""), 20, 10);
    return;
  }
  const std::string title = file_name + ": " + map::ComponentName(options.component) + " (" +
                            map::ComponentUnit(options.component) + ")";
  for (;;) {
    // Follows the grid on show, so the caption stays right after a failed switch.
    options.method = which == 1 ? map::Method::kLinear : map::Method::kInverseDistance;
    map::MapPicture pic;
    pic.title = title;
    pic.method = map::MethodText(options, grids[which].plan);
    pic.hint = kMapScreenHint;
    pic.component = options.component;
    pic.points = &points;
    pic.grid = &grids[which];
    map::ScreenCanvas canvas(scr);
    map::DrawMap(canvas, pic);
    const platform::Key key = k.pc.WaitKey();
    if (key.is(platform::kEsc)) break;
    if (key.upper() == 'L') {
      const int other = 1 - which;
      // The second grid is made on the first switch and then reused; a failed one is tried again
      // at the next L, while the current map stays.
      if (made[other] || make(other)) {
        which = other;
      } else {
        k.pc.Tone(100, 0.5);
      }
    }
  }
  scr.SetMode(0);
}

}  // namespace output
