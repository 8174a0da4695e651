// The parameter dialog of the line operations.
#include "lineops/line_parameters.h"

#include <cctype>
#include <string>

#include "lineops/line_window.h"

namespace lineops {
namespace {

constexpr int kQuestionColumn = 21;
constexpr int kLastPromptColumn = 78;

char Upper(const std::string& key) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

// One of two answers; Enter takes the default.  False (after the low tone)
// for any other key.
bool AskChoice(korvel::Korvel& k, const std::string& question, char first, char second,
               char& answer) {
  const char fallback = answer == first ? second : first;
  k.pc.screen().Print(question + fallback + "):");
  const std::string key = k.ui.ReadKey();
  const char ch = Upper(key);
  if (ch == first || ch == second) {
    answer = ch;
  } else if (ch == platform::kEnter) {
    answer = fallback;
  } else {
    k.pc.Tone(100, 1);
    return false;
  }
  return true;
}

// A new value of a plot selection that would hide the changed line widens
// the selection to both.
void KeepInPlot(char& selection, char value) {
  if (selection != 'B' && selection != value) selection = 'B';
}

// Trailing blanks are no part of a line name.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void EditLineParameters(korvel::Korvel& k, int line_number) {
  platform::Screen& scr = k.pc.screen();
  store::SurveyStore& s = *k.store;
  store::ProfileLine& line = s.Line[static_cast<size_t>(line_number)];

  for (;;) {
    k.ui.ClearRow(1, 1);
    scr.SetForeground(kTitleColour);
    std::string title = "Line " + line.LineName + " ";
    title += line.LineComponent;
    title += '/';
    title += line.LineMode;
    title += '/';
    title += line.LineOrient;
    scr.Print(title);
    scr.Locate(1, kQuestionColumn);
    scr.SetForeground(kTextColour);
    scr.Print("(N)ame, (M)ode or (O)rient., <Esc>exit (default is N):");
    const char choice = Upper(k.ui.ReadKey());
    scr.Locate(1, kQuestionColumn);
    scr.Print(std::string(kLastPromptColumn - kQuestionColumn + 1, ' '));
    scr.Locate(1, kQuestionColumn);

    if (choice == platform::kEsc) return;
    if (choice == 'M') {
      char mode = line.LineMode == 'V' ? 'V' : 'H';
      if (!AskChoice(k, "Mode (V)ertical or (H)orizontal (default is ", 'V', 'H', mode)) continue;
      line.LineMode = mode;
      KeepInPlot(s.PlotModeSel, mode);
      return;
    }
    if (choice == 'O') {
      char orient = line.LineOrient == '1' ? '1' : '2';
      if (!AskChoice(k, "Instrument Orientation (1) or (2) (default is ", '1', '2', orient)) {
        continue;
      }
      line.LineOrient = orient;
      KeepInPlot(s.PlotOrientSel, orient);
      return;
    }

    scr.Print("New line name (default is " + line.LineName + "):");
    std::string text;
    int exit_key = 0;
    do {
      text = k.ui.ReadFieldAtCursor(store::kMaxLineName, kTextColour, exit_key);
    } while (exit_key != 0);
    // Esc keeps the old name as Enter does.
    if (text == std::string(1, platform::kEsc)) return;
    text = TrimRight(text);
    if (!text.empty()) line.LineName = text;
    return;
  }
}

}  // namespace lineops
