#pragma once
// The data listing: the profile lines of the store as readable text on the
// screen (paged), on the printer (LPT1) or in a text file.  The main menu's
// "Display Data" and "Print Data" and the Screen Plot Menu's
// "Display/Print/File" open it.
#include <cstddef>
#include <string>
#include <vector>

#include "korvel/korvel_state.h"
#include "store/survey_store.h"

namespace output {

// Asks for the destination and the profile and lists.  `page` is the text
// page the caller shows (0 from the main menu, 3 from the Screen Plot Menu);
// the "not entered" message is drawn over it.  Returns when the listing is
// finished, stopped with Esc or failed; leaves colour 7 on 0 and channel 1
// closed.
void ListData(korvel::Korvel& k, int page);

// ---- the text of the listing (without line ends)

// The four header lines of line `line`: name and direction, date and time,
// component, dipole mode and orientation, first and last station.
std::vector<std::string> ListingHeader(const store::SurveyStore& s, int line);
// The column header over the points of a line with the component.
std::string ListingColumns(char component);
// The row of point `point` of line `line`.
std::string ListingRow(const store::SurveyStore& s, int line, int point);
// The same row appended to `out`, for writers that keep one buffer.
void AppendListingRow(std::string& out, const store::SurveyStore& s, int line, int point);
// The same row with its CR LF, for writers that gather a line's rows.
void AppendListingLine(std::string& out, const store::SurveyStore& s, int line, int point);
// Room for the rows of points first..last of line `line` with their CR LFs.
size_t ListingLinesRoom(const store::SurveyStore& s, int line, int first, int last);
// The row of point `point` with its CR LF written at dst, which has room for
// it (ListingLinesRoom); returns the end.
char* WriteListingLine(char* dst, const store::SurveyStore& s, int line, int point);

// The message for an error of the printer or file while listing.
std::string ListingErrorText(int code);

}  // namespace output
