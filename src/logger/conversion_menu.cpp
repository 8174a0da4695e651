// KORVEL's File Conversion Menu: converts logger files copied earlier, one
// pair at a time, and keeps a log of what it converted.
#include <array>
#include <string>
#include <vector>

#include "logger/conversion.h"
#include "logger/screens.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "ui/error_texts.h"

namespace logger {
namespace {

using namespace platform;

const std::span<const ui::ErrorTextEntry> kMenuErrors = ui::kWritingFilesErrors;

void WriteAt(session::Session& s, int row, int col, std::string_view text) {
  s.pc.screen().Locate(row, col);
  s.pc.screen().Print(text);
}

// Page 0 is drawn while page 3 is the one on view, and shown only when complete, so the menu isn't
// seen half built. It leaves page 0 both active and visible, the page that the file list and the
// overwrite question later save to page 2 and restore.
void DrawMenuScreen(session::Session& s) {
  auto& ui = s.ui;
  auto& screen = s.pc.screen();
  screen.SetVisiblePage(3);
  screen.SetActivePage(0);
  ui.SetColour(7, 0);
  screen.Clear();
  ui.DrawScreenFrame(5, 0, 0, 20, 23, 0);
  // The divider in column 40 makes the two halves that LogEntry fills: its 35-character entries
  // take columns 5 to 39 on the left and 43 to 77 on the right.
  WriteAt(s, 5, 40, "\xD1");
  for (int row = 6; row <= 19; ++row) WriteAt(s, row, 40, "\xB3");
  WriteAt(s, 20, 40, "\xC1");
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("***  File Conversion Menu  ***"), 2);
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("Converts Polycorder data files to KORVEL file format"), 4);
  screen.SetVisiblePage(0);
}

// Where the name part starts: after a drive letter and colon and after the
// last "\" (or "/").
size_t NamePartStart(const std::string& name) {
  // For "C:HSITE" the result is 2, for "C:\DATA\HSITE" it is 8. A name that ends in a separator
  // gives its own length, so callers must check before indexing with it.
  size_t start = (name.size() >= 2 && name[1] == ':') ? 2 : 0;
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos && slash + 1 > start) start = slash + 1;
  return start;
}

// The first character of the name part is replaced, not added to: "DSITE.1" with 'H' becomes
// "HSITE.1". So the user may type either file of a pair and both names follow from it. An empty
// name part comes back unchanged.
std::string WithPrefix(const std::string& name, char letter) {
  std::string out = name;
  const size_t at = NamePartStart(name);
  if (at < out.size()) out[at] = letter;
  return out;
}

void Hint(session::Session& s, std::string_view text) {
  s.ui.SetColour(0, 7);
  s.ui.ClearRows(24, 24);
  s.ui.PrintCentred(text, 24);
  s.ui.SetColour(7, 0);
}

// The names of every header file "H*.*" whose data file is there too.
std::vector<std::string> PairNames(Files& files) {
  std::vector<std::string> names;
  // The search runs to its end before the loop below calls Exists, so no other file call comes
  // between FirstMatch and NextMatch.
  for (std::string n = files.FirstMatch("H*.*"); !n.empty(); n = files.NextMatch()) names.push_back(n);
  std::vector<std::string> pairs;
  for (const std::string& n : names) {
    if (files.Exists(WithPrefix(n, 'D'))) pairs.push_back(n);
  }
  return pairs;
}

// F1: the header files of the pairs in the current directory, in a window
// that Del removes.
void FileList(session::Session& s) {
  auto& ui = s.ui;
  auto& screen = s.pc.screen();
  auto& files = s.pc.files();
  ui.SetColour(31, 0);
  ui.PrintCentred(std::string_view(" <Please wait> "), 22);
  ui.SetColour(7, 0);
  const std::vector<std::string> names = PairNames(files);
  ui.ClearRows(22, 22);
  if (names.empty()) {
    s.pc.Tone(70, 2);
    ui.SetColour(15, 0);
    ui.PrintCentred(std::string_view("No data files in current directory"), 22);
    ui.SetColour(7, 0);
    // The message stays until a key is pressed.
    s.pc.WaitKey();
    ui.ClearRows(22, 22);
    return;
  }
  constexpr int kPerRow = 5, kMaxRows = 18;
  constexpr std::array<int, 5> kCols{6, 20, 34, 48, 62};
  const int total = static_cast<int>(names.size());
  // Rounded up, so 12 names take 3 rows. The cap of 18 rows makes a page at most 90 names.
  int rows = (total + kPerRow - 1) / kPerRow;
  if (rows > kMaxRows) rows = kMaxRows;
  const int per_page = rows * kPerRow;
  // Page 2 keeps the menu as it was under the window; Del copies it back.
  screen.CopyPage(0, 2);
  int first = 0;
  for (;;) {
    ui.SetColour(1, 7);
    ui.DrawFrame(1, 2, rows + 2, 79);
    ui.PrintCentred(" Data files in directory " + files.CurrentDirectory().substr(0, 50) + " ", 1);
    ui.PrintCentred(total > 72 ? std::string_view(" <PgDn> and <PgUp> to see more files, <Delete> to erase this window ")
                               : std::string_view(" <Delete> key to erase this window "),
                    rows + 2);
    // Names run across the rows: i = 7 lands on row 3, column 34. The second condition stops a
    // last page that isn't full, and 13 characters leave a blank before the next column.
    for (int i = 0; i < per_page && first + i < total; ++i) {
      WriteAt(s, 2 + i / kPerRow, kCols[i % kPerRow], names[first + i].substr(0, 13));
    }
    ui.SetColour(7, 0);
    for (;;) {
      const Key key = s.pc.WaitKey();
      if (key.is_scan(kScanDel)) {
        screen.CopyPage(2, 0);
        return;
      }
      if (key.is_scan(kScanPgDn)) {
        // Moving on only when a further name exists, and always by a whole page, keeps first a
        // multiple of per_page, so PgUp never takes it below 0.
        if (first + per_page < total) {
          first += per_page;
          break;
        }
        s.pc.Tone(60, 1);
      } else if (key.is_scan(kScanPgUp)) {
        if (first > 0) {
          first -= per_page;
          break;
        }
        s.pc.Tone(60, 1);
      }
    }
  }
}

// The log of converted pairs: 14 entries in the left half, then 14 in the
// right half, then the left half again.
void LogEntry(session::Session& s, int& count, const std::string& data, const std::string& output) {
  // The 18th entry (count 17) goes to row 9, column 43; the 29th is back at slot 0 and replaces
  // the oldest.
  const int slot = count % 28;
  ++count;
  const int row = 6 + slot % 14;
  const int col = slot < 14 ? 5 : 43;
  s.ui.SetColour(7, 0);
  // Blanks the whole entry first, since a shorter name would leave the tail of the one it
  // replaces.
  WriteAt(s, row, col, std::string(35, ' '));
  WriteAt(s, row, col, "(H)" + data.substr(0, 14));
  WriteAt(s, row, col + 17, "\x1A");
  WriteAt(s, row, col + 18, output.substr(0, 14));
}

// Compares the host paths, so two spellings that lead to the same path count as one file.
bool SameFile(const std::string& a, const std::string& b) {
  return Files::HostPath(a) == Files::HostPath(b);
}

}  // namespace

void FileConversionMenu(session::Session& s) {
  auto& ui = s.ui;
  auto& files = s.pc.files();
  DrawMenuScreen(s);
  int logged = 0;
  for (;;) {
    // The try block is inside the loop: a file error shows its text and the menu asks for a header
    // file again, with the log and its count kept.
    try {
      ui.SetColour(0, 7);
      ui.ClearRows(24, 24);
      ui.SetColour(7, 0);
      ui.PrintCentred("  Current Directory: " + files.CurrentDirectory().substr(0, 50) + "  ", 20);
      Hint(s, "<F1> list data files     <Esc> exit");
      ui.SetColour(15, 0);
      ui.ClearRows(21, 22);
      WriteAt(s, 21, 6, "Polycorder header file to be converted: ");
      int exit_key = 0;
      std::string answer = ui.EditLine(28, 15, 0, exit_key);
      if (exit_key == kScanF1) {
        FileList(s);
        continue;
      }
      if (exit_key != 0) continue;
      // Esc arrives as the answer's text with exit_key at 0, which is why it is tested after the
      // exit keys.
      if (answer == "\x1B") break;
      if (answer.empty()) continue;
      const std::string header = WithPrefix(answer, 'H');
      const std::string data = WithPrefix(answer, 'D');
      // Thrown here so that a missing half of the pair is reported by the same handler as the
      // errors of real file calls.
      if (!files.Exists(header) || !files.Exists(data)) throw DosError(kErrFileNotFound);
      if (!ReadDataFileTag(files, data).rx170) {
        ui.ClearRows(20, 22);
        s.pc.Beep();
        ui.ShowMessage(1, 0, 3, std::string_view("These are not RX170 header and data files"),
                       std::string_view(), 5, 15);
        continue;
      }
      // The default output: the name part after its prefix letter, up to its
      // first ".", in the current directory.
      std::string base = answer.substr(NamePartStart(answer));
      // "HSITE.1" becomes "SITE.1" and then "SITE.R17". The test for empty is needed because
      // substr(1) throws on an empty string; a name without a "." is kept whole.
      base = base.empty() ? base : base.substr(1);
      base = base.substr(0, base.find('.')) + ".R17";
      std::string output;
      bool stop = false;
      bool refused = false;
      for (;;) {
        // A refused name's note stays on row 24 while the name is asked again.
        Hint(s, refused ? "That is one of the files to be converted: choose another name, <Esc> exit"
                        : "<Esc> exit");
        ui.SetColour(15, 0);
        ui.ClearRows(22, 22);
        WriteAt(s, 22, 6, "File to be created (default is " + base + "): ");
        output = ui.EditLine(28, 15, 0, exit_key);
        if (exit_key != 0) continue;
        if (output == "\x1B") {
          stop = true;
          break;
        }
        if (output.empty()) output = base;
        // "O" at the question below would empty that file before it is read.
        refused = SameFile(output, header) || SameFile(output, data);
        if (refused) {
          s.pc.Beep();
          continue;
        }
        if (files.Exists(output)) {
          files.Close(2);
          files.Open(2, output, OpenMode::kInput);
          const int64_t length = files.Length(2);
          files.Close(2);
          // An existing file of two bytes or fewer is replaced without asking.
          if (length > 2) {
            s.pc.Beep();
            auto& screen = s.pc.screen();
            screen.CopyPage(0, 2);
            ui.SetColour(0, 7);
            ui.DrawFrame(10, 10, 15, 70);
            ui.PrintCentred(">>>   File " + output + " already exists   <<<", 12);
            ui.PrintCentred(std::string_view("(O)verwrite or any other key to change names :"), 13);
            const Key key = s.pc.WaitKey();
            screen.CopyPage(2, 0);
            ui.SetColour(7, 0);
            // The menu was copied back before this test, so the name is asked again on a restored
            // screen.
            if (key.upper() != 'O') continue;
          }
        }
        break;
      }
      // Esc at the output name leaves the whole menu, not just this question.
      if (stop) break;
      Hint(s, "<Esc> exit");
      ui.SetColour(7, 0);
      ui.ClearRows(21, 22);
      ui.PrintCentred("Converting " + header + "/" + data + " to " + output, 21);
      // Returns only once the output is in place and throws on a file error, so LogEntry records
      // just the pairs that were completed.
      ConvertLoggerPair(s, header, data, output);
      ui.ClearRows(21, 22);
      LogEntry(s, logged, data, output);
    } catch (const DosError& e) {
      // Frees the channels the length check, the tag reading and the conversion use, whichever of
      // them failed, so that the next round can open them again.
      for (int ch = 2; ch <= 4; ++ch) files.Close(ch);
      ui.SetColour(7, 0);
      ui.ShowMessage(1, 0, 3, ui::ErrorText(kMenuErrors, e.code()), std::string_view(), 5, 10);
    }
  }
  ui.SetColour(7, 0);
}

}  // namespace logger
