#pragma once
// The map screen of the Contour File Menu: the points of the file just
// written, gridded and shown as a colour map on the graphics screen, with
// the survey lines and points, a colour bar and a scale bar.  Esc goes back.
#include <string>
#include <vector>

#include "korvel/korvel_state.h"
#include "map/survey_map.h"

namespace output {

// The hint on the map screen's bottom row.
inline constexpr const char* kMapScreenHint = "<Esc> back to the menu   <L> linear / inverse distance";

// Shows the map of `points` (the file `file_name`, readings of `component`:
// 'Q' or 'I'); when the map module is missing or the gridding fails, a
// message window over the menu (text page 0) says why.  The screen is back
// in text mode on return; the caller draws its menu again.
void ShowContourMap(korvel::Korvel& k, const std::vector<map::MapPoint>& points, char component,
                    const std::string& file_name);

}  // namespace output
