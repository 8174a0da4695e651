/*
 * Loads RX170 data files into a store, converts logger file pairs, and turns a loaded store into
 * listing, contour and CSV text that can then be written to disk. The text builders only read the
 * store, so LoadDataFile has to fill it first. What the contour writer would ask about a line is
 * answered from GeometryOptions through GivenAnswers, and the CSV rows take the same answers. File
 * errors and bad arguments leave as Failure with a message ready to show.
 */
#include "batch/batch.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "batch/float_text.h"
#include "logger/conversion.h"
#include "output/listing.h"
#include "platform/errors.h"
#include "ui/error_texts.h"

namespace batch {
namespace {

using platform::DosError;

// Shared by LoadDataFile and WriteWholeFile. Each gives the channel up before it returns or
// reports a file error, so they can follow one another on the same Files.
constexpr int kChannel = 3;

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The folder part of a path with its "/" ("" for none) and the rest.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// An empty folder stays empty: adding "/" would turn a name in the current directory into one at
// the root.
std::string WithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

[[noreturn]] void FailFile(const std::string& name, const DosError& e) {
  throw Failure(name + ": " + ui::EnterDataFilesErrorText(e.code()));
}

// strtof stops at the first character it cannot use, so the end is compared with the full length
// and "12x" is refused. Empty text needs its own test, because there the end equals the start and
// would pass. The whole argument is passed along only for the message.
float ParseNumber(const std::string& text, const std::string& whole) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const float v = std::strtof(begin, &end);
  if (text.empty() || end != begin + text.size()) throw Failure("not a number: " + whole);
  return v;
}

// The answers of GeometryOptions as the writer asks for them.
class GivenAnswers : public output::LineQuestions {
 public:
  GivenAnswers(const store::SurveyStore& s, const GeometryOptions& o) : s_(s), o_(o) {}
  bool WriteLine(int line) override { return o_.lines.empty() || o_.lines.count(Name(line)) > 0; }
  void Points(int line, float& x0, float& y0, float& x1, float& y1) override {
    auto it = o_.points.find(Name(line));
    if (it == o_.points.end()) {
      x0 = y0 = x1 = y1 = 0;  // no direction: the line is left out
      return;
    }
    x0 = it->second[0], y0 = it->second[1], x1 = it->second[2], y1 = it->second[3];
  }
  float LineNumber(int line, float x0) override {
    auto it = o_.numbers.find(Name(line));
    // Without a given number the line takes x0, the coordinate the writer hands in.
    return it == o_.numbers.end() ? x0 : it->second;
  }
  bool CrossCoordinate(int line, float& c) override {
    auto it = o_.coordinates.find(Name(line));
    // c stays untouched here; the false result tells the writer that no coordinate was given.
    if (it == o_.coordinates.end()) return false;
    c = it->second;
    return true;
  }

 private:
  // Answers are looked up by name, not by index, so lines that share a name get the same answers.
  std::string Name(int line) const { return s_.Line[line].LineName; }
  const store::SurveyStore& s_;
  const GeometryOptions& o_;
};

// The running coordinate the writer starts from (the menu's first line
// coordinate less the interval).
float RunningStart(const GeometryOptions& o) {
  // With a first coordinate of 100 and an interval of 25 this gives 75, one step before the first
  // line. With no interval the first coordinate is not used.
  return o.settings.interval != 0.0f ? o.first - o.settings.interval : 0.0f;
}

output::ContourSettings WriterSettings(const GeometryOptions& o) {
  output::ContourSettings set = o.settings;
  // Derived from the list of names, overriding whatever the settings held, so that the two cannot
  // disagree.
  set.all_lines = o.lines.empty();
  return set;
}

}  // namespace

// The store is cleaned before the file is opened, so a failed load does not leave the earlier
// survey in place. An empty line name asks for every line of the given mode and orientation.
void LoadDataFile(platform::Files& files, const std::string& path, const LoadOptions& options,
                  store::SurveyStore& s) {
  int16_t resume = 0;
  store::CleanStore(s, resume);
  store::ScanResult r;
  store::ScanRequest request;
  request.all = options.line.empty();
  request.wanted = options.line;
  request.choice.mode = options.mode;
  request.choice.orient = options.orient;
  store::LoaderState state;
  try {
    files.Open(kChannel, path, platform::OpenMode::kInput);
    std::string header;
    const bool whole = files.ReadLine(kChannel, header);
    if (!whole || !store::IsDataFileHeader(header)) {
      // Closed by hand because the handlers below, which abandon the channel, take only DosError
      // and RecordTooLong.
      files.Close(kChannel);
      throw Failure("File " + path + " is not in RX170 data file format");
    }
    r = store::ScanDataFile(s, state, files, kChannel, request);
    files.Close(kChannel);
  } catch (const DosError& e) {
    files.Abandon(kChannel);
    FailFile(path, e);
  } catch (const store::RecordTooLong&) {
    files.Abandon(kChannel);
    throw Failure("File " + path + " is not in RX170 data file format");
  }
  const std::string mode(1, options.mode), orient(1, options.orient);
  switch (r.stop) {
    case store::ScanStop::kFormat:
      throw Failure("File " + path + " is not in RX170 data file format");
    case store::ScanStop::kLineLimit:
      throw Failure(path + ": Maximum 60 lines, enter rest of lines separately");
    case store::ScanStop::kPointLimit:
      throw Failure(path + ": Over 6000 data points, line " + r.stop_line + " won't be created");
    case store::ScanStop::kEnd:
      break;
  }
  // From here on the scan reached the end but added nothing. The messages tell apart a file
  // without this mode and orientation, a named line recorded with others, and a name that does not
  // occur.
  if (r.lines_added > 0) return;
  if (request.all) {
    throw Failure("Profiles with Mode " + mode + " and Orientation " + orient +
                  " are not present in file " + path);
  }
  if (r.name_found) {
    throw Failure("Profile line " + options.line + " exists, but not with Mode " + mode +
                  " and Orientation " + orient);
  }
  throw Failure("Profile line " + options.line + " does not exist in file " + path);
}

// Either half of the pair may be given, and the case of its first letter is used for both names.
// With no output folder, "in/dsite1.dat" gives "in/hsite1.dat", "in/dsite1.dat" and
// "in/SITE1.R17".
PairNames LoggerPairNames(const std::string& path, const std::string& output_dir) {
  const auto [folder, file] = SplitFolder(path);
  if (file.size() < 2 || (Upper(file.substr(0, 1)) != "H" && Upper(file.substr(0, 1)) != "D")) {
    throw Failure(path + ": not a logger file (its name starts with H or D)");
  }
  const bool lower = file[0] == 'h' || file[0] == 'd';
  const std::string rest = file.substr(1);
  PairNames n;
  n.header = folder + (lower ? "h" : "H") + rest;
  n.data = folder + (lower ? "d" : "D") + rest;
  std::string stem = Upper(rest);
  const size_t dot = stem.find('.');
  if (dot != std::string::npos) stem.resize(dot);
  n.output = WithSlash(output_dir.empty() ? folder : output_dir) + stem + ".R17";
  return n;
}

int ConvertPair(platform::Files& files, const PairNames& names, ui::Variant variant) {
  // Checked one by one before any reading, so that the message names the file that is absent.
  for (const std::string* name : {&names.header, &names.data}) {
    if (!files.Exists(*name)) throw Failure(*name + ": " + ui::EnterDataFilesErrorText(platform::kErrFileNotFound));
  }
  try {
    if (!logger::ReadDataFileTag(files, names.data).rx170) {
      throw Failure(names.header + ", " + names.data + ": These are not RX170 header and data files");
    }
  } catch (const DosError& e) {
    FailFile(names.data, e);
  }
  // Written whole or not at all: after an error the real name is untouched.
  logger::ConversionTuning whole;
  whole.whole_output = true;
  logger::ConversionResult r;
  try {
    r = logger::ConvertLoggerFiles(files, names.header, names.data, names.output, variant, {}, whole);
  } catch (const DosError& e) {
    // Closes every channel of files, so a caller should hold nothing open on it across this call.
    files.CloseAll();
    FailFile(names.output, e);
  }
  // The output exists by now although the header named no lines, so it is removed. An error while
  // deleting is dropped in favour of the message that explains the cause.
  if (r.no_lines) {
    try {
      files.Delete(names.output);
    } catch (const DosError&) {
    }
    throw Failure("There is no lines in file " + names.header);
  }
  return r.lines;
}

// "ALL" takes every line; any other text must equal the line name exactly. If nothing matches, the
// result is empty and no Failure is thrown.
std::string ListingText(const store::SurveyStore& s, const std::string& profile) {
  std::string text;
  auto put = [&](const std::string& line) { text += line + "\r\n"; };
  for (int line = 1; line <= s.LineCount; ++line) {
    const store::ProfileLine& l = s.Line[line];
    if (profile != "ALL" && l.LineName != profile) continue;
    for (const std::string& h : output::ListingHeader(s, line)) put(h);
    put(output::ListingColumns(l.LineComponent));
    // Elements 1 and 2 are the first and last point of the line, both included.
    for (int p = l.LinePointRange[1]; p <= l.LinePointRange[2]; ++p) {
      output::AppendListingRow(text, s, line, p);
      text += "\r\n";
    }
  }
  return text;
}

void AddCoordinate(std::map<std::string, float>& to, const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw Failure("expected NAME=VALUE: " + text);
  // The right side is evaluated first, so a bad number adds no entry. A name given twice keeps its
  // last value.
  to[text.substr(0, eq)] = ParseNumber(text.substr(eq + 1), text);
}

void AddPoints(std::map<std::string, std::array<float, 4>>& to, const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw Failure("expected NAME=X0,Y0,X1,Y1: " + text);
  std::array<float, 4> v{};
  std::string rest = text.substr(eq + 1);
  for (size_t i = 0; i < 4; ++i) {
    const size_t comma = rest.find(',');
    // A comma must follow each of the first three numbers and none may follow the fourth: "1,2,3"
    // fails at the third number, "1,2,3,4,5" at the fourth.
    if ((i < 3) != (comma != std::string::npos)) throw Failure("expected NAME=X0,Y0,X1,Y1: " + text);
    v[i] = ParseNumber(rest.substr(0, comma), text);
    if (comma != std::string::npos) rest = rest.substr(comma + 1);
  }
  // Stored only once all four numbers have parsed, so a bad argument leaves the map as it was.
  to[text.substr(0, eq)] = v;
}

void ContourTextInto(std::string& text, const store::SurveyStore& s, const GeometryOptions& options,
                     int& points) {
  GivenAnswers ask(s, options);
  // A fresh local for each call: the writer takes it by reference, and a value carried over from
  // an earlier call would shift the coordinates.
  float running = RunningStart(options);
  text.clear();
  points = output::WriteContourLines(s, WriterSettings(options), running, ask,
                                     [&](std::string_view t) { text += t; });
}

std::string ContourText(const store::SurveyStore& s, const GeometryOptions& options, int& points) {
  std::string text;
  ContourTextInto(text, s, options, points);
  return text;
}

// Runs the same writer with the same answers as ContourTextInto but throws the text away, so the
// points handed to placed match those of the contour text.
int ContourPoints(const store::SurveyStore& s, const GeometryOptions& options,
                  const output::PlacedPoint& placed) {
  GivenAnswers ask(s, options);
  float running = RunningStart(options);
  return output::WriteContourLines(s, WriterSettings(options), running, ask,
                                   [](std::string_view) {}, placed);
}

// Text with a comma, quote or line break is put in quotes and its own quotes are doubled: 5" PIPE
// becomes "5"" PIPE".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvText(const store::SurveyStore& s, const GeometryOptions& options, int& rows) {
  std::string text;
  CsvTextInto(text, s, options, rows);
  return text;
}

void CsvTextInto(std::string& text, const store::SurveyStore& s, const GeometryOptions& options, int& rows) {
  const output::ContourSettings set = WriterSettings(options);
  GivenAnswers ask(s, options);
  float running = RunningStart(options);
  text = "line name,station,X,Y,conductivity,inphase,mode,orientation,marker,segment start,comment\r\n";
  // A guess of 64 bytes a row saves repeated growth; longer rows still fit, since the string grows
  // as needed. The max keeps a negative count from becoming a huge size.
  text.reserve(text.size() + 64 * static_cast<size_t>(std::max<int>(s.PointCount, 0)));
  rows = 0;
  // A row is written up to its comment field as soon as its reading comes;
  // the comment (the text of the comment markers after it) ends the row
  // when the next row or the end of the line comes.
  bool row_open = false;
  std::string comment;
  auto end_row = [&] {
    if (!row_open) return;
    text += CsvField(comment);
    text += "\r\n";
    comment.clear();
    row_open = false;
  };
  // The shortest text that reads back as the same float, as Number().
  auto put_number = [](char* p, float v) { return ShortestFloatText(p, v); };
  // A one-character field, quoted when it needs to be (as CsvField).
  auto put_char = [](char* p, char c) {
    if (c != ',' && c != '"' && c != '\r' && c != '\n') {
      *p++ = c;
      return p;
    }
    const std::string quoted = CsvField(std::string(1, c));
    return std::copy(quoted.begin(), quoted.end(), p);
  };
  for (int line = 1; line <= s.LineCount; ++line) {
    const store::ProfileLine& l = s.Line[line];
    if (l.LineMode != set.mode || l.LineOrient != set.orient) continue;
    if (!set.all_lines && !ask.WriteLine(line)) continue;
    output::LinePlacement place;
    // running is passed by reference from line to line, so lines are placed in ascending order and
    // filtered out before this call.
    if (!output::PlaceLine(s, set, line, running, ask, place)) continue;
    const std::string name = CsvField(l.LineName);
    // Component 'I' has inphase only and 'Q' conductivity only; others have both.
    const bool has_cond = l.LineComponent != 'I', has_inph = l.LineComponent != 'Q';
    for (int p = l.LinePointRange[1]; p <= l.LinePointRange[2]; ++p) {
      const store::SurveyPoint& pt = s.Point[p];
      if (pt.PointFlag == store::kCommentMarkerFlag) {
        const float value = l.LineComponent == 'I' ? pt.Inph : pt.Cond;
        // A comment marker carries its comment's number in the reading value, as kCommentBase plus
        // the number. Adding 0.5 before the cut rounds to the nearest, so 2.999 still gives 3.
        const int number = static_cast<int>(value - store::kCommentBase + 0.5f);
        // The range test guards the index into Comment. A marker before the line's first row has
        // no row to join and is passed over.
        if (row_open && number >= 1 && number <= s.CommentCount) {
          if (!comment.empty()) comment += "; ";
          comment += s.Comment[number];
        }
        continue;
      }
      end_row();
      float x = 0, y = 0;
      output::PointPosition(s, set.geometry, line, place, p, x, y);
      // Four numbers of at most 15 characters and the short fields.
      char row[4 * 32 + 16];
      // Five numbers of 15 characters, ten commas, two flags and two one-character fields of up to
      // four when quoted make 95 of the 144 bytes. A further column has to be counted in here, as
      // nothing below checks the end.
      char* q = row;
      *q++ = ',';
      q = put_number(q, pt.Station);
      *q++ = ',';
      q = put_number(q, x);
      *q++ = ',';
      q = put_number(q, y);
      *q++ = ',';
      // A skipped reading leaves its field empty, while the commas are still written so that the
      // columns stay in place.
      if (has_cond && !(pt.Cond > store::kSkippedAbove)) q = put_number(q, pt.Cond);
      *q++ = ',';
      if (has_inph && !(pt.Inph > store::kSkippedAbove)) q = put_number(q, pt.Inph);
      *q++ = ',';
      q = put_char(q, l.LineMode);
      *q++ = ',';
      q = put_char(q, l.LineOrient);
      *q++ = ',';
      *q++ = (pt.PointFlag & store::kFlagMarker) ? '1' : '0';
      *q++ = ',';
      *q++ = (pt.PointFlag & store::kFlagSegment) ? '1' : '0';
      *q++ = ',';
      text += name;
      text.append(row, static_cast<size_t>(q - row));
      row_open = true;
      ++rows;
    }
    end_row();  // a comment marker reaches no row of the next line
  }
}

void WriteWholeFile(platform::Files& files, const std::string& name, const std::string& text) {
  try {
    files.Open(kChannel, name, platform::OpenMode::kReplace);
    files.Print(kChannel, text);
    // Close is inside the try as well, so an error that shows only while finishing the file is
    // reported too.
    files.Close(kChannel);
  } catch (const DosError& e) {
    files.Abandon(kChannel);
    FailFile(name, e);
  }
}

std::string OutputName(const std::string& input, const std::string& output_dir,
                       const std::string& extension) {
  const auto [folder, file] = SplitFolder(input);
  std::string stem = Upper(file);
  const size_t dot = stem.rfind('.');
  // Only the last extension goes, unlike in LoggerPairNames: "in/site1.v2.r17" with ".CSV" gives
  // "in/SITE1.V2.CSV". A dot in first place is kept, or the stem would be empty.
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  return WithSlash(output_dir.empty() ? folder : output_dir) + stem + extension;
}

}  // namespace batch
