#pragma once
// The viewer the Contour File Menu shows a written file in: a window over a
// copy of the menu (page 3), 18 lines a page; PgDn shows the next page, Down
// moves the lines up by one, Esc leaves.
#include <string>

#include "korvel/korvel_state.h"

namespace output {

inline constexpr int kViewerChannel = 2;

// Shows the file `name` from its beginning; `points` is the number of points
// just written and `component` ('Q', 'I' or 'B') names the columns.  Leaves
// page 3 shown and the file closed; the caller goes back to page 0.  File
// errors are thrown.
void ViewContourFile(korvel::Korvel& k, const std::string& name, int points, char component);

}  // namespace output
