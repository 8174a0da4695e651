// Saving lines to a data file.
#include "lineops/save_lines.h"

#include <array>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "lineops/line_operation.h"
#include "lineops/line_window.h"
#include "platform/errors.h"
#include "store/data_file.h"

namespace lineops {
namespace {

using namespace platform;

constexpr int kSaveChannel = 2;
constexpr int kMaxFileName = 24;
constexpr std::string_view kNamePrompt = "Name of file to be created (<Esc>exit, .R17) :";


std::string Trim(std::string_view text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  const size_t to = text.find_last_not_of(' ');
  return std::string(text.substr(from, to - from + 1));
}

// The name prompt, up to a name that may be written: a new file, an empty
// one, or one the user lets be overwritten.  An overwritten file is not
// touched here: it is replaced only once the new one is complete, so Esc at
// the picking or a failed write leaves it as it was.  "" for Esc.
std::string AskFileName(korvel::Korvel& k) {
  Files& files = k.pc.files();
  Screen& scr = k.pc.screen();
  for (;;) {
    scr.SetForeground(kTextColour);
    k.ui.ClearRow(1, 1);
    scr.Print(kNamePrompt);
    const int row = scr.cursor_row();
    const int column = scr.cursor_col();
    std::string typed;
    int exit_key = 0;
    do {
      scr.Locate(row, column);  // an extended key leaves the field where it was
      typed = k.ui.ReadFieldAtCursor(kMaxFileName, kTextColour, exit_key);
    } while (exit_key != 0);
    if (typed == std::string(1, kEsc)) return {};
    typed = Trim(typed);
    if (typed.empty()) continue;

    const std::string name = store::ApplyDataFileExtension(typed);
    // Opening for appending creates a missing file and tells the length of
    // one that is there.
    files.Open(kSaveChannel, name, OpenMode::kAppend);
    const int64_t length = files.Length(kSaveChannel);
    files.Close(kSaveChannel);
    if (length <= 1) return name;

    k.ui.ClearRow(1, 1);
    k.pc.Tone(100, 1);
    k.pc.Tone(150, 2);
    k.ui.PrintCentred(std::string_view(name + " exists, (O)verwrite or (C)hange (default is C):"),
                      1);
    if (ReadAnswerKey(k) == 'O') return name;
  }
}

void WriteLines(korvel::Korvel& k, const std::string& name, const std::vector<int>& lines) {
  Files& files = k.pc.files();
  Screen& scr = k.pc.screen();
  store::SurveyStore& s = *k.store;
  files.Open(kSaveChannel, name, OpenMode::kReplace);
  store::WriteDataFileHeader(files, kSaveChannel, name);
  scr.SetForeground(kMessageColour);
  for (const int line : lines) {
    k.ui.ClearRow(1, 1);
    scr.Print("Please wait. Writing Line " + s.Line[static_cast<size_t>(line)].LineName +
              " to file " + name + " ...");
    store::WriteLineGroup(s, line, files, kSaveChannel);
    // A full disk is told at the line that did not fit.
    files.Flush(kSaveChannel);
  }
  files.Close(kSaveChannel);
}

void ShowSaveError(korvel::Korvel& k, int code) {
  k.pc.Beep();
  // Nothing half written takes the place of a file the user had.
  k.pc.files().Abandon(kSaveChannel);
  k.pc.screen().SetForeground(kTitleColour);
  k.ui.ClearRow(1, 1);
  k.pc.screen().Print(SaveErrorText(code) + ", press any key");
  k.ui.WaitAnyKey();
}

}  // namespace

const std::span<const ui::ErrorTextEntry> kSaveErrors = ui::kWritingFilesErrors;

std::string SaveErrorText(int code) { return ui::ErrorText(kSaveErrors, code, ui::UnknownError::kPlain); }

void SaveLines(korvel::Korvel& k) {
  for (;;) {
    LineWindow window(k);
    int error = 0;
    try {
      const std::string name = AskFileName(k);
      if (!name.empty()) {
        ShowPickPrompt(k, kSaveTitle, kSaveHint);
        const Picked picked = PickLines(k, window, kSave, 0);
        if (picked.key != kEsc) WriteLines(k, name, picked.lines);
      }
    } catch (const DosError& e) {
      error = e.code();
    } catch (const std::bad_alloc&) {
      error = kErrOutOfMemory;
    }
    if (error != 0) ShowSaveError(k, error);
    window.Close();
    if (error == 0) return;
  }
}

}  // namespace lineops
