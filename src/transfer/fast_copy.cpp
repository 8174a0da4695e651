// The fast copy: PIKOLAN asks the logger's program DUMP for one pair of
// files or for every pair its directory file lists, writes them to disk in
// the logger's layout, converts them and shows what was copied, missing or
// made by another instrument.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "logger/conversion.h"
#include "logger/link.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "transfer/pikolan.h"
#include "transfer/pikolan_state.h"
#include "ui/numtext.h"

namespace transfer {
namespace {

using logger::WaitResult;
using platform::DosError;

// The one file number used for receiving, for reading the directory and for rewriting headers.
// Since they share it, each step closes it before the next one opens it.
constexpr int kFile = 2;
constexpr int kPassHeader = 0, kPassData = 1, kPassDirectory = 10;
// Sent to the logger in place of a file name once the directory list is used up.
constexpr const char* kEndOfRun = "XXXXX????";
constexpr size_t kMaxStoredFirstLines = 10;

// Esc while the program waited for the logger.
struct CopyStopped {};

// Removes blanks only. Line ends stay, which is why ReceiveFile turns them into blanks before it
// trims the last piece.
std::string Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void WriteAt(Pikolan& p, int row, int col, std::string_view text) {
  p.pc.screen().Locate(row, col);
  p.pc.screen().Print(text);
}

void Bar(Pikolan& p, std::string_view text) {
  p.ui.SetColour(0, 7);
  p.ui.PrintCentred(text, 24);
  p.ui.SetColour(7, 0);
}

void Wait(Pikolan& p, double seconds) { p.pc.clock().Sleep(seconds); }

// What a code decides: the tag written as third line of the header and data files, whether the
// year suffix follows "KRV" in the header file, and whether the pair is reported as made by
// another instrument.
struct InstrumentCode {
  std::string header_tag, data_tag;
  bool year_in_header = false;
  bool foreign = true;
};

// The table of instrument codes (characters 2 and 3 of a header line; M is
// characters 5 and 6 as a number).
std::optional<InstrumentCode> LookUpCode(const std::string& line) {
  // "A35B01" has the code "35" and M = 1, which gives the tags @R17HDN and @R17DAB and is not
  // foreign. Lines too short for a part give an empty text for it.
  const std::string code = line.size() >= 3 ? line.substr(1, 2) : "";
  const double m = std::nearbyint(ui::Val(line.size() > 4 ? line.substr(4, 2) : ""));
  if (code == "35") return InstrumentCode{"@R17HDN", m == 1 ? "@R17DAB" : "@R17DAS", false, false};
  if (code == "11") return InstrumentCode{"@I11HDN", m == 1 ? "@I11DAB" : "@I11DAS", false, true};
  if (code == "16") return InstrumentCode{m == 1 ? "@I16HDD" : "@I16HDA", "@I16DAC", true, true};
  if (code == "14") return InstrumentCode{"@I14HDN", "@I14DAS", true, true};
  if (code == "19") return InstrumentCode{"@I19HDH", m >= 1 ? "@I19DAB" : "@I19DAS", true, true};
  // No known code is not an error: the caller holds the line back and tries the next one.
  return std::nullopt;
}

// A name from the logger's directory may name a file in the current
// directory only.
bool SafeLoggerName(const std::string& name) {
  // Two points in a row are refused anywhere in the name, so "A..B" fails while "LINE.1" passes.
  // Run, RewriteCode19Headers and Convert all ask this, so a refused name is left out of each
  // step.
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  return name != "." && name != ".." && name.find("..") == std::string::npos;
}

// One copy from opening the port to the closing lists. Run asks for a file, CountReply reads how
// many lines will come, and ReceiveFile writes them to disk; the header pass leaves the survey
// name and data tag for the data pass. After the port is closed the files on disk are rewritten
// where needed and converted.
class FastCopy {
 public:
  explicit FastCopy(Pikolan& p) : p_(p), link_(p) {}
  void Run();

 private:
  // One pass: the count reply, then the file.  false when the request
  // failed and the copy goes back to the menu.
  enum class Reply { kFile, kMissingInRun, kFailed };
  Reply CountReply(int pass, long& count);
  void ReceiveFile(int pass, long count);
  void ReadDirectory();
  void ShowDirectory();
  void RewriteCode19Headers();
  void Convert();
  void ShowLists();
  void Failed(std::string_view l20, std::string_view l21, std::string_view l22);

  Pikolan& p_;
  logger::Link link_;
  // What was last asked of the logger: "ALL", a name without H or D, or the end mark.
  std::string request_;
  bool all_ = false;
  // 0 for a single pair or before the directory has arrived, n while names_[n - 1] is being
  // copied, -99 once the end mark is chosen.
  int index_ = 0;
  std::vector<std::string> names_;  // the names of the directory copy
  std::string header_name_, data_name_;
  // What the header pass learned for the data pass.
  std::string survey_;
  std::string data_tag_;
  // Pairs whose files did not arrive whole (disk names).
  std::vector<std::string> incomplete_;
};

// Reports a failed request and closes the port before it waits for the key. CountReply then
// returns kFailed and Run ends without converting or showing the lists.
void FastCopy::Failed(std::string_view l20, std::string_view l21, std::string_view l22) {
  p_.pc.Tone(100, 2);
  p_.ui.SetColour(7, 0);
  p_.ui.PrintCentred(l20, 20);
  p_.ui.PrintCentred(l21, 21);
  p_.ui.PrintCentred(l22, 22);
  link_.Close();
  p_.ui.SetColour(16, 7);
  p_.ui.PrintCentred(std::string_view("  any key to continue...  "), 24);
  p_.ui.SetColour(7, 0);
  p_.ui.WaitAnyKey();
}

// Reads the logger's answer to a request: 0 stands for no usable answer, -1 for a file that does
// not exist, anything else for the number of lines to come. It also decides whether a missing file
// ends the copy or just skips to the next name.
FastCopy::Reply FastCopy::CountReply(int pass, long& count) {
  auto& ui = p_.ui;
  const double limit = request_ == "ALL" ? 10 : 5;
  // The queue was emptied before the request went out: a logger that
  // answers at once must not lose its reply here.
  const double start = p_.pc.clock().SecondsSinceMidnight();
  ui.SetColour(7, 0);
  while (link_.WaitingCount() < 10) {
    // The clock counts from midnight, so the difference goes through ElapsedOnClock instead of a
    // plain subtraction.
    const double elapsed = platform::ElapsedOnClock(start, p_.pc.clock().SecondsSinceMidnight());
    WriteAt(p_, 22, 26, "Confirming communication" + ui::FormatPattern("##.##", elapsed));
    if (elapsed >= limit) break;
    // Waits in steps of 0.1 second so that the time on the screen keeps running. At 4.95 of 5
    // seconds the last step is 0.05, which keeps the limit exact.
    const double slice = limit - elapsed < 0.1 ? limit - elapsed : 0.1;
    if (link_.WaitForCount(10, slice) == WaitResult::kStopped) throw CopyStopped{};
  }
  const std::string reply = link_.TakeWaiting(link_.WaitingCount());
  // Running out of time is no failure in itself: a reply shorter than 10 characters is still read
  // here. An empty one gives 0.
  count = static_cast<long>(std::nearbyint(ui::Val(reply)));
  ui.ClearRows(20, 22);
  ui.ClearRows(24, 24);
  if (count == 0) {
    Failed(" NO CONNECTION", "Check RS232 cable, check if the logger is ON and DUMP is running",
           "(If it is running, re-start DUMP in the logger)");
    return Reply::kFailed;
  }
  // Tested before the case for a run because all_ is also true here. Without the directory there
  // are no names to go on with, so the copy ends.
  if (count == -1 && pass == kPassDirectory) {
    Failed("File FILEDIR does not exist in the Polycorder", "Files have to be transferred one by one",
           "Check directory of the Polycorder using Mode 4-1");
    return Reply::kFailed;
  }
  if (count == -1 && all_) {
    p_.pc.Tone(100, 2);
    Bar(p_, "File not found, please wait...");
    // A data file missing after its header arrived is named as the file.
    p_.MissingList += (pass == kPassData ? "D" + request_ : request_) + " ";
    // The index moves on here because Run goes straight to its next round and does not count the
    // name again.
    ++index_;
    Wait(p_, 2);
    ui.ClearRows(24, 24);
    return Reply::kMissingInRun;
  }
  if (count == -1) {
    Failed("File " + p_.FileChoice + " is listed in FILEDIR, however",
           "files H" + p_.FileChoice + " and/or D" + p_.FileChoice + " do not exist in the Polycorder",
           "Check directory of the Polycorder using Mode 4-1");
    return Reply::kFailed;
  }
  p_.pc.Tone(50, 1);
  return Reply::kFile;
}

// Receives one file. The logger is sent the number 10 once the file is open and again when it is
// closed. The end of the file is recognised by the logger falling silent, not by the line count;
// the count is compared afterwards to find files that did not arrive whole.
void FastCopy::ReceiveFile(int pass, long count) {
  auto& ui = p_.ui;
  auto& files = p_.pc.files();
  std::string target;
  if (pass == kPassHeader) {
    target = header_name_;
    ui.PrintCentred("Transferred file H" + request_ + " to " + target, 20);
  } else if (pass == kPassData) {
    target = data_name_;
    ui.PrintCentred("Transferred file D" + request_ + " to " + target, 20);
  } else {
    target = kDirectoryCopy;
    ui.PrintCentred(std::string_view("Transferred FILEDIR"), 20);
  }
  // The file takes its name only when it ends, so that an older file stays
  // whole until then; a file given up (Esc, an error) leaves nothing behind.
  files.Close(kFile);
  files.Open(kFile, target, platform::OpenMode::kReplace);
  AbandonUnlessDone dropper{files, kFile};
  // Anything left over from the count reply has to go before the logger is told to start, or it
  // would be read as part of the first line.
  link_.TakeWaiting(link_.WaitingCount());
  link_.SendNumber(10);
  int lines = 0;
  Bar(p_, "Transmitting data");
  ui.SetColour(7, 0);
  WriteAt(p_, 21, 26, "Transmitting Line " + std::string(5, ' ') + " of" + ui::NumText(static_cast<int32_t>(count)));
  // The number of characters that must be waiting before a line is read. If it is not reached
  // within a second the loop ends, and the shorter remainder is picked up below.
  int threshold = pass == kPassHeader ? 80 : pass == kPassData ? 6 : 10;
  ui.SetColour(15, 0);
  bool recognised = false;
  std::vector<std::string> stored;
  for (;;) {
    const WaitResult w = link_.WaitForCount(threshold, 1.0);
    if (w == WaitResult::kStopped) throw CopyStopped{};
    if (w == WaitResult::kTimedOut) break;
    std::string field;
    const WaitResult f = link_.ReceiveField(field, 1.0);
    if (f == WaitResult::kStopped) throw CopyStopped{};
    if (f == WaitResult::kTimedOut) break;
    ++lines;
    WriteAt(p_, 21, 44, ui::NumText(int32_t{lines}).substr(0, 5));
    if (pass == kPassDirectory) {
      files.PrintLine(kFile, field);
    } else if (pass == kPassHeader && !recognised) {
      // Lines before the first known code are held back, up to ten, because the three lines
      // written ahead of them depend on that code.
      if (stored.size() < kMaxStoredFirstLines) stored.push_back(field);
      const auto code = LookUpCode(field);
      if (!code) continue;
      recognised = true;
      const bool code19 = field.substr(1, 2) == "19";
      // The survey name is 16 characters long and starts at character 24 for code "19", at
      // character 28 for the others. A line that ends earlier gives an empty name.
      survey_ = Trim(code19 ? (field.size() > 23 ? field.substr(23, 16) : "")
                            : (field.size() > 27 ? field.substr(27, 16) : ""));
      data_tag_ = code->data_tag;
      files.PrintLine(kFile, code->year_in_header ? "KRV" + p_.YearSuffix : "KRV");
      files.PrintLine(kFile, "H" + survey_);
      files.PrintLine(kFile, code->header_tag);
      for (const std::string& line : stored) files.PrintLine(kFile, line);
      if (code->foreign) p_.ForeignList += "H(D)" + survey_ + " ";
      // With the limit left at 80, a last line of 71 characters would time out instead of being
      // read.
      if (code19) threshold = 71;
    } else if (pass == kPassData && lines == 1) {
      // The data file opens with the survey name and tag learned from the header, so the header
      // pass has to come first. The survey joins the copied list as soon as the first data line is
      // here.
      files.PrintLine(kFile, "KRV" + p_.YearSuffix);
      files.PrintLine(kFile, "D" + survey_);
      files.PrintLine(kFile, data_tag_);
      files.PrintLine(kFile, field);
      p_.CopiedList += survey_ + " ";
    } else {
      // Later lines are trimmed, whereas the first data line and the held header lines are written
      // as they came.
      files.PrintLine(kFile, Trim(field));
    }
  }
  ui.SetColour(7, 0);
  // What is left of a line the logger did not end (its line end, if one
  // came, is not part of it).
  std::string rest = link_.TakePartialField() + link_.TakeWaiting(link_.WaitingCount());
  for (char& c : rest) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  rest = Trim(rest);
  // A single leftover character is dropped and does not count as a line.
  if (rest.size() > 1) {
    files.PrintLine(kFile, rest);
    ++lines;
  }
  p_.pc.Tone(50, 1);
  // The closing mark of the file; ReadDirectory and RewriteCode19Headers stop at it.
  files.PrintLine(kFile, "&");
  files.Close(kFile);
  dropper.done = true;
  // Kept twice for different uses: incomplete_ holds bare disk names that Convert compares,
  // IncompleteList is the text shown to the user.
  if (lines < count) {
    incomplete_.push_back(target);
    p_.IncompleteList += target + "(incomplete) ";
  }
  link_.SendNumber(10);
  ui.ClearRows(20, 22);
  ui.ClearRows(24, 24);
}

// Fills names_ from the directory copy on disk, so ReceiveFile must have closed that file before.
// Reading ends at the "&" it wrote.
void FastCopy::ReadDirectory() {
  auto& files = p_.pc.files();
  names_.clear();
  files.Close(kFile);
  files.Open(kFile, kDirectoryCopy, platform::OpenMode::kInput);
  while (!files.Eof(kFile)) {
    std::string field = files.ReadValue(kFile);
    if (!field.empty() && field[0] == '&') break;
    if (field.empty()) continue;
    names_.push_back(Trim(field));
  }
  files.Close(kFile);
}

void FastCopy::ShowDirectory() {
  std::vector<std::string> lines(1);
  for (const std::string& name : names_) {
    // A line stays below 61 characters including the blank after the name: 55 + 5 + 1 = 61 starts
    // a new line. After eleven lines the display stops, but the remaining names are still copied.
    if (lines.back().size() + name.size() + 1 >= 61) {
      if (lines.size() == 11) break;
      lines.emplace_back();
    }
    lines.back() += name + " ";
  }
  auto& ui = p_.ui;
  ui.SetColour(0, 7);
  ui.DrawFrame(4, 5, static_cast<int>(lines.size()) + 6, 75);
  ui.PrintCentred(std::string_view("Files to be transferred:"), 5);
  for (size_t i = 0; i < lines.size(); ++i) ui.PrintCentred(lines[i], 6 + static_cast<int>(i));
  ui.SetColour(7, 0);
}

// Each round of the outer loop sends one request. For ALL the first request brings the directory
// and sets index_ to 1; the following rounds take the names in order until the list ends. A single
// pair needs one round.
void FastCopy::Run() {
  auto& ui = p_.ui;
  ui.SetColour(0, 7);
  ui.ClearRows(24, 24);
  ui.SetColour(7, 0);
  index_ = 0;
  all_ = p_.FileChoice == "ALL";
  link_.Open(p_.PortName);
  request_ = p_.FileChoice;
  header_name_ = p_.DiskHeaderName;
  data_name_ = p_.DiskDataName;
  try {
    for (;;) {
      p_.pc.files().Close(kFile);
      if (index_ > 0) {
        // The directory is read when the first name is due, after its own pass has closed the
        // file.
        if (index_ == 1) {
          ReadDirectory();
          ShowDirectory();
        }
        Bar(p_, "Looking for next file");
        // Past the last name "&" stands for the end of the list, so an empty directory ends the
        // run at once.
        const std::string name = index_ <= static_cast<int>(names_.size()) ? names_[index_ - 1] : "&";
        p_.pc.Tone(50, 1);
        Wait(p_, 1);
        if (name == "&") {
          request_ = kEndOfRun;
          index_ = -99;
        } else if (!SafeLoggerName(name)) {
          // Nothing is written outside the current directory.
          p_.IncompleteList += name + "(name refused) ";
          // A refused name is not requested from the logger, so there is no reply to wait for.
          ++index_;
          continue;
        } else {
          request_ = name;
          header_name_ = "H" + name;
          data_name_ = "D" + name;
        }
      }
      // CountReply relies on this queue being empty: old characters would be read as the count.
      link_.TakeWaiting(link_.WaitingCount());
      link_.SendLine(request_);
      // The end mark has been sent and gets no reply here; control goes on to closing the port and
      // converting.
      if (index_ == -99) break;
      int pass = request_ == "ALL" ? kPassDirectory : kPassHeader;
      bool next_name = false;
      for (;;) {
        long count = 0;
        const Reply r = CountReply(pass, count);
        // Failed has already closed the port.
        if (r == Reply::kFailed) return;
        if (r == Reply::kMissingInRun) {
          next_name = true;
          break;
        }
        ReceiveFile(pass, count);
        // One request covers both files: after the header the data file's count is read without
        // sending the name again.
        if (pass == kPassHeader) {
          pass = kPassData;
          continue;
        }
        break;
      }
      if (next_name) continue;
      if (pass == kPassDirectory) {
        index_ = 1;
        continue;
      }
      if (!all_) break;
      ++index_;
    }
  } catch (const CopyStopped&) {
    // By now the unwinding has passed through ReceiveFile, so a half-written file is already
    // abandoned. Files completed earlier stay on disk unconverted, and the chosen names stay in
    // the menu because ShowLists is not reached.
    link_.Close();
    p_.pc.files().Close(kFile);
    ui.SetColour(7, 0);
    p_.ui.ShowMessage(1, 0, 3, std::string_view("Copy stopped with <Esc>, port closed"), std::string_view(), 10, 10);
    return;
  }
  link_.Close();
  RewriteCode19Headers();
  Convert();
  ShowLists();
}

// Header files of code "19" get the direction and component letters the
// conversion reads.
void FastCopy::RewriteCode19Headers() {
  auto& files = p_.pc.files();
  Bar(p_, " Setting Direction and Components ");
  std::vector<std::string> headers;
  if (all_) {
    for (const std::string& n : names_) {
      if (SafeLoggerName(n)) headers.push_back("H" + n);
    }
  } else {
    headers.push_back(p_.DiskHeaderName);
  }
  for (const std::string& h : headers) {
    if (!files.Exists(h)) continue;
    std::vector<std::string> lines;
    files.Close(kFile);
    files.Open(kFile, h, platform::OpenMode::kInput);
    while (!files.Eof(kFile) && lines.size() < 500) lines.push_back(files.ReadLine(kFile));
    files.Close(kFile);
    // The third line is the tag ReceiveFile wrote. Headers of other codes are left as they are.
    if (lines.size() < 3 || lines[2].compare(0, 4, "@I19") != 0) continue;
    for (size_t i = 3; i < lines.size(); ++i) {
      std::string& l = lines[i];
      if (l == "&") break;
      // Characters 50 and 71 are written below, so a shorter line is first filled with blanks.
      if (l.size() < 71) l.resize(71, ' ');
      // A zero in characters 52 to 56 means that neither letter applies, so both places are
      // blanked.
      if (ui::Val(l.substr(51, 5)) == 0) {
        l[70] = ' ';
        l[49] = ' ';
      } else {
        const char c = l[70];
        l[70] = c == '0' ? 'G' : c == '1' ? 'Q' : c == '2' ? 'I' : c == '3' ? 'B' : 'S';
        l[49] = l[49] == '2' ? 'D' : 'U';
      }
    }
    files.Open(kFile, h, platform::OpenMode::kReplace);
    AbandonUnlessDone dropper{files, kFile};
    // The first three lines go back whole; the others are cut to 71 characters, so the component
    // letter ends the line.
    for (size_t i = 0; i < lines.size(); ++i) files.PrintLine(kFile, i < 3 ? lines[i] : lines[i].substr(0, 71));
    files.Close(kFile);
    dropper.done = true;
  }
}

// Converts the pairs now on disk. A pair is passed over if a file is missing, if its data tag is
// not that of the RX170, or if it arrived incomplete and an older output exists.
void FastCopy::Convert() {
  auto& ui = p_.ui;
  struct Pair {
    std::string header, data, output;
  };
  std::vector<Pair> pairs;
  if (all_) {
    for (const std::string& n : names_) {
      if (SafeLoggerName(n)) pairs.push_back({"H" + n, "D" + n, n + ".R17"});
    }
  } else {
    pairs.push_back({p_.DiskHeaderName, p_.DiskDataName, p_.CreatedName});
  }
  Bar(p_, "Converting Polycorder format to KORVEL format");
  for (const Pair& pair : pairs) {
    const bool have_header = DiskFileLength(p_, pair.header) > 2;
    const bool have_data = DiskFileLength(p_, pair.data) > 2;
    if (!have_header || !have_data) {
      // What was copied stays; the lists say which file is missing.
      const std::string missing = !have_data ? pair.data : pair.header;
      if (!all_) {
        p_.pc.Tone(100, 2);
        ui.SetColour(7, 0);
        ui.ClearRows(20, 22);
        ui.PrintCentred("File " + pair.data + " or " + pair.header + " do not exist", 21);
        ui.PrintCentred(std::string_view("any key to continue..."), 22);
        ui.WaitAnyKey();
        ui.ClearRows(20, 22);
      } else if (p_.MissingList.find(missing + " ") == std::string::npos &&
                 p_.MissingList.find(missing.substr(1) + " ") == std::string::npos) {
        p_.MissingList += missing + " ";
      }
      continue;
    }
    if (!logger::ReadDataFileTag(p_.pc.files(), pair.data).rx170) continue;
    bool partial = false;
    for (const std::string& f : incomplete_) partial = partial || f == pair.header || f == pair.data;
    // An incomplete pair is still converted when there is no earlier output that could be lost.
    if (partial && p_.pc.files().Exists(pair.output)) {
      // An older data file is not replaced by one made from files that did
      // not arrive whole.
      p_.IncompleteList += pair.output + "(kept, not converted) ";
      continue;
    }
    ui.SetColour(7, 0);
    ui.ClearRows(20, 22);
    ui.PrintCentred("Converting " + pair.data + "/" + pair.header + " to " + pair.output, 21);
    logger::ConvertLoggerPair(p_, pair.header, pair.data, pair.output, !all_);
  }
}

// Names wrapped into lines: a blank that comes when the line already holds
// more than 68 characters closes it.
std::vector<std::string> Wrap(const std::string& list, size_t max_lines, size_t last_max) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : list) {
    if (c == ' ' && line.size() > 68) {
      lines.push_back(line);
      line.clear();
      // Once max_lines are full the remaining names are left out, since the callers size their
      // frames by the number of lines.
      if (lines.size() == max_lines) return lines;
      continue;
    }
    line.push_back(c);
  }
  if (!line.empty() && line.size() <= last_max) lines.push_back(line);
  return lines;
}

// Ends a copy that ran through. The names are cleared so that the menu asks for new ones, then
// each list that holds something gets a page of its own: missing, foreign, incomplete. They are
// emptied at the end so that the next copy reports just its own files.
void FastCopy::ShowLists() {
  auto& ui = p_.ui;
  p_.FileChoice.clear();
  p_.LoggerHeaderName.clear();
  p_.LoggerDataName.clear();
  p_.DiskHeaderName.clear();
  p_.DiskDataName.clear();
  p_.CreatedName.clear();
  ui.SetColour(7, 0);
  ui.ClearRows(20, 22);
  ui.ClearRows(24, 24);
  if (!p_.MissingList.empty()) {
    const auto lines = Wrap(p_.MissingList, 20, 72);
    const int n = static_cast<int>(lines.size());
    ui.SetColour(7, 0);
    ui.DrawFrame(3, 1, n + 7, 80);
    ui.PrintCentred(std::string_view("Following files are listed in FILEDIR but do not exist in the Polycorder"), 4);
    ui.PrintCentred(std::string_view("(they were probably erased using Mode 4-2)"), 5);
    for (int i = 0; i < n; ++i) ui.PrintCentred(lines[i], 6 + i);
    ui.PrintCentred(std::string_view("press any key to continue..."), n + 6);
    ui.WaitAnyKey();
  }
  if (!p_.ForeignList.empty()) {
    const auto lines = Wrap(p_.ForeignList, 12, 66);
    const int n = static_cast<int>(lines.size());
    ui.SetColour(7, 0);
    ui.DrawFrame(6, 4, n + 11, 76);
    ui.PrintCentred(std::string_view("Following files were acquired using other than RX170 instrument."), 7);
    for (int i = 0; i < n; ++i) ui.PrintCentred(lines[i], 8 + i);
    ui.PrintCentred(std::string_view("Above files were copied to the disk in the Polycorder format"), n + 9);
    ui.PrintCentred(std::string_view("and they can be converted using proper KRV program"), n + 10);
    ui.PrintCentred(std::string_view("  press any key to continue...  "), n + 11);
    ui.WaitAnyKey();
  }
  if (!p_.IncompleteList.empty()) {
    const auto lines = Wrap(p_.IncompleteList, 12, 72);
    const int n = static_cast<int>(lines.size());
    ui.SetColour(7, 0);
    ui.DrawFrame(6, 4, n + 10, 76);
    ui.PrintCentred(std::string_view("Following files did not arrive whole or were not written"), 7);
    for (int i = 0; i < n; ++i) ui.PrintCentred(lines[i], 8 + i);
    ui.PrintCentred(std::string_view("(the logger stopped sending, or a name held a drive or directory)"), n + 8);
    ui.PrintCentred(std::string_view("  press any key to continue...  "), n + 9);
    ui.WaitAnyKey();
  }
  ui.SetColour(7, 0);
  p_.ForeignList.clear();
  p_.MissingList.clear();
  p_.IncompleteList.clear();
}

}  // namespace

// The choices come in through p and the results go back through it. The FastCopy object lives for
// one copy, so its index, names and incomplete files start fresh each time.
void CopyFiles(Pikolan& p) {
  FastCopy copy(p);
  copy.Run();
}

}  // namespace transfer
