#pragma once
// The survey data file (".R17"): the name rule for typed file names, the
// writer of the header and of one line of the store, and the reader of one
// line group with the scan that the Enter Data Files Menu runs over a file.
//
// A data file is a header record ("RX170 ..."), then line groups: an "L"
// record, the "T" record right after it and the body records ("S", "N", "R"
// readings, "X" skipped readings, "C" comments) up to the next "L" record or
// the end of the file.  Records are written with CR LF; the reader takes CR
// LF, LF alone and a last line without a line end alike (platform::Files).
//
// Nothing here draws: the reader hands back a status for the 60-line and
// 6000-point stops and the dialog shows the messages, so tests, the fuzz
// target and the benchmarks run it without a screen.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "store/survey_store.h"
#include "ui/numtext.h"

namespace store {

// ---- names

// The rule for a typed data-file name: no "." in the file's own name gives
// NAME.R17; a "." as the last character is dropped and the name used without
// an extension; otherwise the name is used as typed.  Only the part after
// the last "\" or "/" is searched, so a "." in a directory name ("..\DATA",
// "SURVEY.95\LINES") is not taken for an extension.
std::string ApplyDataFileExtension(std::string_view name);

// The name the header record carries: everything up to and including the
// first ":" is dropped, then everything up to and including the last "\" or
// "/".
std::string HeaderFileName(std::string_view file_name);

// ---- records, as written (without the line end)
//
// The writers that take plain values serve every program that writes data
// files: KORVEL's saving from the store, and the conversion of logger files
// in both programs, which has no store.  The variant picks the program's
// own header text and number field (KORVEL rounds, PIKOLAN cuts).

// The program text a header record starts with: "RX170 V1.0 " (KORVEL) or
// "RX170 V1.00 " (PIKOLAN).
std::string_view HeaderProgramText(ui::Variant variant);
// The program text + name_field fitted into 12 + " " + tail.
std::string HeaderRecord(std::string_view name_field, std::string_view tail, ui::Variant variant);
// KORVEL's saving: "RX170 V1.0 " + own name fitted into 12 + " PC" (26
// characters).
std::string HeaderRecord(std::string_view file_name);
// "L   " + name fitted into 8 + " " + component, mode, orientation + "  " +
// direction letter + tail, as given.
std::string LineRecord(std::string_view name, char component, char mode, char orient,
                       char direction, std::string_view tail);
// A line of the store: tail "  N 0.0" (26 characters).
std::string LineRecord(const ProfileLine& line);
// "T   hh:mm d1-d2-d3" (18 characters).
std::string TimeRecord(const ProfileLine& line);
// The last two characters of the number's signed text: 9 -> " 9", 95 ->
// "95", 123 -> "23", -5 -> "-5".
std::string TwoCharNumber(int value);
// One 10-column field with 3 decimals.  The rounding FormatFixed applies is
// written back into the value.  A magnitude of 1E7 or more is written as
// FormatFixed forms it (its seven significant digits, or the exponent form
// that fits in the field, "1.5000E+12") and the value becomes what the field
// reads back as, so that the store holds what the file holds.  A value that
// is not finite is written as the largest finite value of its sign, a NaN as
// a skipped reading (8000).
std::string NumberField(float& value, ui::Variant variant = ui::Variant::kKorvel);
// A reading record from plain values: letter ("S", "R" or "N"), mode,
// orientation, marker digit, then station, conductivity and inphase as
// NumberField writes them (the values written are written back).
std::string ReadingRecord(char letter, char mode, char orient, bool marker, float& station,
                          float& cond, float& inph, ui::Variant variant = ui::Variant::kKorvel);
// The same record written at dst (kReadingRecordLength characters, no line
// end); returns its end.
inline constexpr size_t kReadingRecordLength = 34;
char* WriteReadingRecord(char* dst, char letter, char mode, char orient, bool marker,
                         float& station, float& cond, float& inph,
                         ui::Variant variant = ui::Variant::kKorvel);
// A reading record of point p of line `line` ("S"/"N", mode, orientation,
// marker digit, station, conductivity, inphase), or the "C" record of a
// comment marker.  Writes the rounded values back into the point.
std::string BodyRecord(SurveyStore& s, int line, int point);

// ---- writer (file errors are thrown as platform::DosError)

// Writes the header record of a data file named `file_name` (a drive and
// directories are left out of the record).
void WriteDataFileHeader(platform::Files& files, int channel, std::string_view file_name);
// Writes line `line` of the store: its "L" and "T" records, then one record
// per point.  After it the written points hold the values the file holds.
void WriteLineGroup(SurveyStore& s, int line, platform::Files& files, int channel);

// ---- reader

// True when the record is a data file's header (it starts with "RX170").
bool IsDataFileHeader(std::string_view record);
// Columns 5-12 of an "L" record with trailing blanks removed.
std::string RecordLineName(std::string_view record);

// What the reader keeps from one line group to the next: the segment flag
// ("N" sets it, "S" clears it) lives from program start across every line
// and file loaded.
struct LoaderState {
  bool segment = false;
};

enum class GroupStatus {
  kAdded,       // the line is in the store
  kNoReading,   // no reading was taken: the line was dropped
  kLineLimit,   // it would have been the 61st line: nothing changed
  kPointLimit,  // a point would have been the 6001st: the line was dropped
};

struct GroupResult {
  GroupStatus status = GroupStatus::kNoReading;
  std::string name;         // the line's name
  bool at_end = false;      // the end of the file ended the group
  std::string next_record;  // else the "L" record that ended it
};

struct LineChoice {
  char mode = 'V';     // wanted dipole mode, 'V' or 'H'
  char orient = '1';   // wanted orientation, '1' or '2'
  bool mercury_switch = true;  // MercurySwitch is "Y": column 2 picks the mode
};

// The value of a reading's number field, columns from..to (1-based) of a
// body record, as Val reads the text, in single precision (beyond the float
// range: the largest value of its sign; not a number: 0).  The fields as
// the writer forms them ("    12.345") are read in one pass over fixed
// places; any other text goes through Val.
float FieldValue(std::string_view record, size_t from, size_t to);

// Called with the line's name when its body starts to be read.
using ReadingLineHook = std::function<void(const std::string& name)>;

// Reads the line group whose "L" record the caller has read (and found
// wanted) from the open channel into the store.  A stop or a file error
// leaves the store's counts and ranges as they were before the line (a file
// error is thrown on).
GroupResult ReadLineGroup(SurveyStore& s, LoaderState& state, platform::Files& files,
                          int channel, std::string_view line_record, const LineChoice& choice,
                          const ReadingLineHook& on_reading = {});

struct ScanRequest {
  bool all = true;      // every line, or only `wanted`
  std::string wanted;   // compared exactly with the names in the file
  LineChoice choice;
};

// kFormat: a record longer than any the format has (platform::
// kMaxLineLength): the file is no data file (a file without line ends).
enum class ScanStop { kEnd, kLineLimit, kPointLimit, kFormat };

struct ScanResult {
  ScanStop stop = ScanStop::kEnd;
  int lines_added = 0;
  bool name_found = false;  // the wanted name has an "L" record in the file
  std::string stop_line;    // the line being read when a limit stopped it
};

// Thrown by the reader for a record longer than platform::kMaxLineLength.
struct RecordTooLong : std::runtime_error {
  RecordTooLong() : std::runtime_error("record longer than any of a data file") {}
};

// The scan of the Enter Data Files Menu over a channel positioned after the
// header record: every "L" record whose name matches and whose columns 15
// and 16 allow the chosen mode and orientation is read with ReadLineGroup;
// the record that ended a group is examined next.  A wanted name stops the
// scan after its first line read.
ScanResult ScanDataFile(SurveyStore& s, LoaderState& state, platform::Files& files, int channel,
                        const ScanRequest& request, const ReadingLineHook& on_reading = {});

// ---- checks

// What a store filled by loading always keeps: counts within the
// capacities, each line's points a non-empty run directly after the line
// before it and ending at PointCount, flags 0..3 or -1, every marker naming
// a comment 1..CommentCount, names and comment texts within their lengths,
// every point's station within the station range (unless check_ranges is
// false: writing rounds the stations and the ranges are not recomputed when
// lines change).  "" when all hold, else the first fault found.
std::string CheckLoadedStore(const SurveyStore& s, bool check_ranges = true);

}  // namespace store
