/*
 * Turns the stored profile lines into text rows and sends them to the screen, the printer or a
 * file through one output channel. ListData asks for the destination and the profile, opens the
 * channel, lets a Listing object walk the matching lines, and then closes the channel. The row
 * text comes from the free functions below the class, which need only the store and can serve
 * other writers. WriteRow forms each reading row, and RowRoom has to promise at least as many
 * bytes as WriteRow puts down. Errors of the device or disk arrive as DosError and are turned into
 * a message in ListData.
 */
#include "output/listing.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "platform/errors.h"
#include "store/data_file.h"
#include "ui/numtext.h"

namespace output {
namespace {

using platform::OpenMode;

// The channel number that opening, printing, abandoning and closing must all share.
constexpr int kOut = 1;
// Lines on the screen before the listing waits for a key.
constexpr int kScreenLines = 23;

enum class Destination { kDisplay, kPrint, kFile };

// Changes only the letters a to z; digits, punctuation and bytes above 127 pass through as they
// are.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// An empty string or one of several characters matches nothing, so callers need no length test of
// their own.
bool IsKey(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }

// One pattern for station, conductivity and inphase, so the numbers of successive rows stand under
// each other.
const ui::Pattern kField("#######.###");

// Lines are numbered from 1 to LineCount. The comparison is exact, so the caller brings the name
// to upper case first.
bool NameLoaded(const store::SurveyStore& s, const std::string& name) {
  for (int line = 1; line <= s.LineCount; ++line) {
    if (s.Line[line].LineName == name) return true;
  }
  return false;
}

// The listing once the questions are answered.
class Listing {
 public:
  Listing(korvel::Korvel& k, Destination dest) : k_(k), dest_(dest) {}

  // False when the user stopped it with Esc.
  bool Run(const std::string& profile) {
    const store::SurveyStore& s = *k_.store;
    // The loop does not stop at the first match: if several lines carry the chosen name, all of
    // them are listed in store order.
    for (int line = 1; line <= s.LineCount; ++line) {
      const store::ProfileLine& l = s.Line[line];
      // The word ALL is the wildcard here, which is also what ListData puts in for an empty
      // answer.
      if (profile != "ALL" && l.LineName != profile) continue;
      current_ = l.LineName;
      if (dest_ == Destination::kPrint) {
        // On paper every profile starts after an empty line.
        k_.pc.files().Print(kOut, "\n");
      } else if (dest_ == Destination::kDisplay) {
        k_.ui.SetColour(15, 0);
      }
      // The header goes through Write like the rows do, so its four lines count towards a full
      // screen and an Esc at the pause ends the listing here too.
      for (const std::string& text : ListingHeader(s, line)) {
        if (!Write(text)) return false;
      }
      if (dest_ == Destination::kDisplay) k_.ui.SetColour(7, 0);
      if (!Write(ListingColumns(l.LineComponent))) return false;
      if (dest_ == Destination::kFile) {
        // A file takes a line's rows as one text, formed in a buffer with
        // room for all of them; what was listed before an Esc is written
        // all the same.
        const int first = l.LinePointRange[1], last = l.LinePointRange[2];
        // The exact size is not known until the rows are formed, so this is an upper bound, taken
        // over the same points that the loop below writes.
        const size_t room = ListingLinesRoom(s, line, first, last);
        // The buffer grows but is not shrunk: after a line needing 9000 bytes, one needing 4000
        // reuses it. With first greater than last the room is 0, nothing is formed and an empty
        // text is printed.
        if (room > text_room_) {
          text_ = std::make_unique<char[]>(room);
          text_room_ = room;
        }
        char* const begin = text_.get();
        char* end = begin;
        for (int p = first; p <= last; ++p) {
          // Esc is looked for before each row, so the text up to `end` holds complete rows only.
          // Returning false leaves it to ListData whether the output is kept or abandoned.
          if (k_.pc.PollEsc()) {
            k_.pc.files().Print(kOut, std::string_view(begin, static_cast<size_t>(end - begin)));
            return false;
          }
          end = WriteListingLine(end, s, line, p);
        }
        k_.pc.files().Print(kOut, std::string_view(begin, static_cast<size_t>(end - begin)));
        // The file's rows are already out; going on to the loop below would list them a second
        // time.
        continue;
      }
      // Screen and printer get their rows one by one, so an Esc takes effect between two rows.
      for (int p = l.LinePointRange[1]; p <= l.LinePointRange[2]; ++p) {
        if (k_.pc.PollEsc()) return false;
        row_.clear();
        AppendListingRow(row_, s, line, p);
        if (!Write(row_)) return false;
      }
    }
    return true;
  }

 private:
  // Writes one line; on the screen every 23 lines wait for a key.  False
  // when that key is Esc.
  bool Write(std::string_view text) {
    // The line is printed before it is counted, so the 23rd line is already on the screen when the
    // prompt appears.
    k_.pc.files().PrintLine(kOut, text);
    if (dest_ != Destination::kDisplay || ++count_ < kScreenLines) return true;
    k_.ui.SetColour(0, 7);
    k_.ui.ClearRow(24, 1);
    k_.ui.PrintCentred(
        "Profile " + current_ + " - more to come, any key to continue or <Esc> to exit", 24);
    const std::string key = k_.ui.ReadKey();
    k_.ui.SetColour(7, 0);
    k_.ui.ClearRow(24, 1);
    // The prompt moved the cursor; the next line of the listing has to start at column 1 of the
    // row just blanked.
    k_.pc.screen().Locate(24, 1);
    // The count starts again only after a pause, not at a new profile, since several short
    // profiles may share one screen.
    count_ = 0;
    return !IsKey(key, platform::kEsc);
  }

  // A reference only: the program state must outlive the listing.
  korvel::Korvel& k_;
  Destination dest_;
  int count_ = 0;
  // Name of the line being listed, kept for the pause prompt, which Write could not know
  // otherwise.
  std::string current_;
  std::string row_;  // the row being written, its room kept from row to row
  std::unique_ptr<char[]> text_;  // a file's rows of a line, its room kept
  size_t text_room_ = 0;
};

// Reads an edited answer; an extended key starts the edit again.
std::string EditAnswer(korvel::Korvel& k, int max_length, int fg, int bg) {
  // Text typed before the extended key is dropped with it. The callers recognise Esc by the first
  // character of the returned text.
  for (;;) {
    int exit_key = 0;
    std::string text = k.ui.EditLine(max_length, fg, bg, exit_key);
    if (exit_key == 0) return text;
  }
}

// The output file's name, asked until it is a new file or one the user lets
// be appended to or overwritten (the contour writer's question); "" for Esc
// or an empty name.
std::string AskFileName(korvel::Korvel& k, bool& append, bool& overwrite) {
  ui::Toolkit& ui = k.ui;
  for (;;) {
    ui.SetColour(0, 7);
    ui.PrintCentred(std::string(65, ' '), 20);
    ui.PrintCentred(std::string_view("Enter output file name (<Esc> to exit) :"), 20);
    // The place just behind the prompt is remembered, because the warning below overwrites row 20
    // and the accepted name is printed there again.
    const int row = k.pc.screen().cursor_row(), column = k.pc.screen().cursor_col();
    // Twelve characters hold a DOS name of eight, a point and an extension of three.
    const std::string name = Upper(EditAnswer(k, 12, 0, 7));
    if (name.empty() || name[0] == platform::kEsc) return {};
    // Cleared on every round, so a name that turns out to be new returns with both flags false,
    // whatever was asked before.
    append = overwrite = false;
    if (!k.pc.files().Exists(name)) return name;
    k.pc.Tone(200, 2);
    k.pc.Tone(260, 3);
    ui.PrintCentred(std::string_view("**** This file already exist on the disk ****"), 20);
    ui.PrintCentred(std::string_view("(A)ppend, (O)verwrite or (C)hange (default is C):"), 21);
    const std::string key = Upper(ui.ReadKey());
    ui.PrintCentred(std::string(65, ' '), 21);
    // Any other key, Enter included, counts as Change and asks for a name again.
    if (IsKey(key, 'A') || IsKey(key, 'O')) {
      append = IsKey(key, 'A');
      // For an existing file exactly one of the two flags is set, and ListData derives the open
      // mode from them.
      overwrite = !append;
      ui.PrintCentred(std::string(65, ' '), 20);
      ui.PrintCentred(std::string_view("Enter output file name (<Esc> to exit) :"), 20);
      k.pc.screen().Locate(row, column);
      k.pc.screen().Print(name);
      return name;
    }
  }
}

// Meant for the error path of ListData: a second DosError thrown while the first is being handled
// would otherwise leave the function.
void CloseOutput(korvel::Korvel& k) {
  try {
    k.pc.files().Close(kOut);
  } catch (const platform::DosError&) {
    // Already reported, or nothing more can be done about it.
  }
}

}  // namespace

std::vector<std::string> ListingHeader(const store::SurveyStore& s, int line) {
  const store::ProfileLine& l = s.Line[line];
  const char* direction = l.LineDirection == 0   ? "N"
                          : l.LineDirection == 1 ? "S"
                          : l.LineDirection == 2 ? "W"
                                                 : "E";
  const char* component = l.LineComponent == 'B'   ? "Both"
                          : l.LineComponent == 'I' ? "Inphase"
                                                   : "Conductivity";
  const char* mode = l.LineMode == 'V' ? "Vertical" : "Horizontal";
  const char* orient = l.LineOrient == '1' ? "1" : "2";
  // Elements 1 and 2 are the first and last point of the line, both inclusive, as indexes into
  // Point.
  const int first = l.LinePointRange[1], last = l.LinePointRange[2];
  using store::TwoCharNumber;
  return {
      "LINE: " + l.LineName + "       Direction: " + direction,
      "Date: " + TwoCharNumber(l.LineDate[1]) + "-" + TwoCharNumber(l.LineDate[2]) + "-" +
          TwoCharNumber(l.LineDate[3]) + "    Time: " + TwoCharNumber(l.LineTime[1]) + ":" +
          TwoCharNumber(l.LineTime[2]),
      std::string("Component: ") + component + "   Dipole mode: " + mode +
          "   Instrument Orientation: " + orient,
      "Start station:" + ui::NumPrint(s.Point[first].Station) + "    Final station:" +
          ui::NumPrint(s.Point[last].Station),
  };
}

// Must name the columns in the order WriteRow puts them: station, then the reading, then inphase
// when the component is B.
std::string ListingColumns(char component) {
  std::string text = "   Station   ";
  if (component == 'B') return text + "Cond.[mS/m]  Inphase [ppt]";
  if (component == 'I') return text + "Inphase [ppt]";
  return text + "Conductivity [mS/m]";
}

std::string ListingRow(const store::SurveyStore& s, int line, int point) {
  std::string row;
  AppendListingRow(row, s, line, point);
  return row;
}

namespace {

// The lengths of these texts enter the room calculations, so they can be reworded without touching
// a number. Two spaces or more in front keep them apart from the last figure.
constexpr std::string_view kCommentLead = "  --->  Comment : ", kSkipped = "     skipped reading";
constexpr std::string_view kMarker = "  Marker", kSegment = "  New segment";
// The widest row of a reading with its CR LF.
constexpr size_t kReadingRowRoom = 3 * ui::kPatternRoom + kMarker.size() + kSegment.size() + 2;

// The comment a comment marker's row shows ("" when it has none).
std::string_view RowComment(const store::SurveyStore& s, int line, int point) {
  // A number outside 1 to CommentCount, 0 for instance, gives an empty comment; the row then shows
  // the lead text alone.
  const int comment = store::MarkerComment(s, line, point);
  if (comment >= 1 && comment <= s.CommentCount) return s.Comment[comment];
  return {};
}

// Copies without a terminating zero. The caller must have reserved the room, and chains calls by
// passing on the returned end.
char* Put(char* dst, std::string_view text) {
  std::memcpy(dst, text.data(), text.size());
  return dst + text.size();
}

// The row of a point written at dst (room for RowRoom of it), with its CR LF
// when `line_end`; returns the end.
char* WriteRow(char* dst, const store::SurveyStore& s, int line, int point, bool line_end) {
  const char component = s.Line[line].LineComponent;
  const store::SurveyPoint& p = s.Point[point];
  // This one value decides whether the row is skipped: inphase for component I, conductivity
  // otherwise. With B it is therefore the conductivity that decides for both columns.
  const float reading = component == 'I' ? p.Inph : p.Cond;
  // Tested first because a comment marker's row shows its text and no figures, so its reading must
  // not be looked at.
  if (p.PointFlag == store::kCommentMarkerFlag) {
    dst = Put(Put(dst, kCommentLead), RowComment(s, line, point));
  } else if (reading > store::kSkippedAbove) {
    dst = Put(dst, kSkipped);
  } else {
    dst = ui::WritePattern(dst, kField, p.Station);
    dst = ui::WritePattern(dst, kField, reading);
    if (component == 'B') dst = ui::WritePattern(dst, kField, p.Inph);
    if (p.PointFlag != 0) {
      // Flag 3 means both: flag 1 adds the marker text, 2 the segment text, 3 one after the other.
      // Other values add nothing.
      if (p.PointFlag == 1 || p.PointFlag == 3) dst = Put(dst, kMarker);
      if (p.PointFlag == 2 || p.PointFlag == 3) dst = Put(dst, kSegment);
    }
  }
  if (line_end) {
    *dst++ = '\r';
    *dst++ = '\n';
  }
  return dst;
}

// A reading gets the fixed maximum, three numbers plus 8 + 13 + 2 = 23 characters. A skipped row,
// 20 characters and its CR LF, fits in that as well. A comment of 5 characters needs 18 + 5 + 2 =
// 25.
size_t RowRoom(const store::SurveyStore& s, int line, int point) {
  if (s.Point[point].PointFlag != store::kCommentMarkerFlag) return kReadingRowRoom;
  return kCommentLead.size() + RowComment(s, line, point).size() + 2;
}

void AppendRow(std::string& out, const store::SurveyStore& s, int line, int point, bool line_end) {
  // A comment can be of any length and would not fit the fixed buffer below, so it is appended
  // straight to the string.
  if (s.Point[point].PointFlag == store::kCommentMarkerFlag) {
    out += kCommentLead;
    out += RowComment(s, line, point);
    if (line_end) out += "\r\n";
    return;
  }
  // Enough for a reading or skipped row with its line end; comment rows have returned by now.
  char buf[kReadingRowRoom];
  out.append(buf, static_cast<size_t>(WriteRow(buf, s, line, point, line_end) - buf));
}

}  // namespace

void AppendListingRow(std::string& out, const store::SurveyStore& s, int line, int point) {
  AppendRow(out, s, line, point, false);
}

void AppendListingLine(std::string& out, const store::SurveyStore& s, int line, int point) {
  AppendRow(out, s, line, point, true);
}

// Gives 0 when first is greater than last. A text added to WriteRow must be counted in RowRoom
// too, or the buffer sized from this sum becomes too small.
size_t ListingLinesRoom(const store::SurveyStore& s, int line, int first, int last) {
  size_t room = 0;
  for (int p = first; p <= last; ++p) room += RowRoom(s, line, p);
  return room;
}

char* WriteListingLine(char* dst, const store::SurveyStore& s, int line, int point) {
  return WriteRow(dst, s, line, point, true);
}

// Codes not listed, those of disk files among them, get the general text.
std::string ListingErrorText(int code) {
  switch (code) {
    case platform::kErrDeviceTimeout: return "Device timeout. Check printer";
    case platform::kErrDeviceFault: return "Device fault. Check printer";
    case platform::kErrOutOfPaper: return "Out of paper";
    default: return "An unexpected error has occurred";
  }
}

void ListData(korvel::Korvel& k, int page) {
  ui::Toolkit& ui = k.ui;
  platform::Screen& scr = k.pc.screen();

  // The destination.
  Destination dest = Destination::kDisplay;
  std::string file_name;
  bool append = false, overwrite = false;
  // `asked` is set before the key is examined and taken back for an unknown key, so only that case
  // draws the question again.
  for (bool asked = false; !asked;) {
    ui.ShowPromptHint(24, 1);
    ui.SetColour(0, 7);
    ui.DrawFrame(18, 5, 22, 75);
    ui.SetColour(4, 7);
    ui.PrintCentred(std::string_view(" <Esc> to exit "), 22);
    ui.SetColour(0, 7);
    ui.PrintCentred(std::string_view("(D)isplay, (P)rint or (C)reate ASCII file (default is D) :"), 19);
    const std::string key = Upper(ui.ReadKey());
    asked = true;
    if (IsKey(key, 'P')) {
      scr.Print("P");
      dest = Destination::kPrint;
    } else if (IsKey(key, 'D') || IsKey(key, platform::kEnter)) {
      scr.Print("D");
      dest = Destination::kDisplay;
    } else if (IsKey(key, 'C')) {
      scr.Print("C");
      file_name = AskFileName(k, append, overwrite);
      // Nothing has been opened yet, so leaving needs no more than the colour put back.
      if (file_name.empty()) {
        ui.SetColour(7, 0);
        return;
      }
      dest = Destination::kFile;
    } else if (IsKey(key, platform::kEsc)) {
      ui.SetColour(7, 0);
      return;
    } else {
      asked = false;
    }
  }

  // The profile.
  std::string profile;
  for (;;) {
    ui.PrintCentred(std::string_view("Specify profile or press <ENTER> for ALL :"), 21);
    const std::string answer = EditAnswer(k, 8, 7, 0);
    if (!answer.empty() && answer[0] == platform::kEsc) {
      ui.SetColour(7, 0);
      return;
    }
    // An empty answer becomes ALL; "l12" becomes "L12" before it is looked up.
    profile = answer.empty() ? "ALL" : Upper(answer);
    if (profile == "ALL" || NameLoaded(*k.store, profile)) break;
    ui.ShowMessage(1, page, 2, "Profile line " + profile + " was not entered,", std::string_view(),
                   8, 15);
    ui.SetColour(0, 7);
    ui.PrintCentred(std::string(65, ' '), 21);
  }

  // Only printer and file get a progress box, because the display listing takes the whole screen.
  if (dest != Destination::kDisplay) {
    ui.SetColour(0, 7);
    ui.DrawFrame(15, 10, 19, 70);
    if (dest == Destination::kPrint) {
      ui.PrintCentred(std::string_view("Printing..."), 17);
      ui.PrintCentred(std::string_view("(press <Esc> key to abort)"), 18);
    } else {
      ui.PrintCentred("Writing onto " + file_name + " file...", 17);
    }
  } else {
    ui.SetColour(7, 0);
  }

  // Opening, listing and closing share one handler, since a device may report its failure at any
  // of the three.
  try {
    ui.ShowPromptHint(24, 0);
    ui.SetColour(7, 0);
    const std::string name = dest == Destination::kDisplay ? "SCRN:"
                             : dest == Destination::kPrint ? "LPT1:"
                                                           : file_name;
    // A file the user lets be overwritten is replaced only by a finished
    // listing: an Esc or a failure leaves it as it was.  (A new file keeps
    // what was listed up to an Esc.)
    k.pc.files().Open(kOut, name,
                      dest != Destination::kFile ? OpenMode::kOutput
                      : append                   ? OpenMode::kAppend
                      : overwrite                ? OpenMode::kReplace
                                                 : OpenMode::kOutput);
    // Cleared only after the open has succeeded.
    if (dest == Destination::kDisplay) scr.Clear();
    Listing listing(k, dest);
    const bool finished = listing.Run(profile);
    // The unfinished replacement has to be dropped before the Close below, which would complete
    // it.
    if (!finished && overwrite) k.pc.files().Abandon(kOut);
    // After an Esc the user has already chosen to leave, so no further key is asked for.
    if (finished && dest == Destination::kDisplay) {
      ui.SetColour(0, 7);
      ui.ClearRow(25, 1);
      ui.PrintCentred(profile == "ALL"
                          ? std::string("End of data, any key to continue...")
                          : "End of profile line " + profile + ", any key to continue...",
                      25);
      ui.WaitAnyKey();
    }
    ui.SetColour(7, 0);
    // A printer command tells at its end whether it printed.
    k.pc.files().Close(kOut);
  } catch (const platform::DosError& e) {
    // The replacement is given up before the message waits for the user, and the channel is closed
    // last, with any further error swallowed.
    if (overwrite) k.pc.files().Abandon(kOut);
    ui.ShowMessage(1, 0, 3, ListingErrorText(e.code()), std::string_view(), 10, 15);
    CloseOutput(k);
    ui.SetColour(7, 0);
  }
}

}  // namespace output
