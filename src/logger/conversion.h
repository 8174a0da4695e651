#pragma once
// The logger's file layout and its conversion into a survey data file: one
// header file ("H" + name) and one data file ("D" + name) become one ".R17"
// file.  Both programs convert with the same code; the variant picks the
// program's first line, its reading of component "2" and its number field
// (KORVEL rounds, PIKOLAN cuts).
//
// ConvertLoggerFiles is the algorithm alone (no screen): tests, the fuzz
// target and the benchmark call it.  ConvertLoggerPair adds what the
// programs show around it and writes the output under a temporary name
// first.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "ui/numtext.h"

namespace session {
struct Session;
}

namespace logger {

// Channels of the three files while a pair is converted.
inline constexpr int kConvertOutputChannel = 2;
inline constexpr int kConvertHeaderChannel = 3;
inline constexpr int kConvertDataChannel = 4;

// The first three lines of a logger data file.
struct DataFileTag {
  std::string year;    // the last four characters of line 1
  std::string name;    // line 2 ("D" + the survey name)
  std::string tag;     // line 3, or its last six characters when it starts with "@"
  bool rx170 = false;  // the tag starts with "R17"
};
// Reads lines 1 to 3 of the data file (missing lines are empty).  DosError
// when the file cannot be opened.
DataFileTag ReadDataFileTag(platform::Files& files, std::string_view data_name);

// Called with each line's name (blanks at its end removed) as its records
// start to be converted.
using ConvertingLineHook = std::function<void(const std::string& name)>;

struct ConversionResult {
  int lines = 0;          // line headers written
  bool no_lines = false;  // the header file ended before any line record
};

// How a conversion is spread over the cores.  A data file of at least
// `blocks_from` bytes, on a machine of at least `min_workers` workers, is
// read in blocks of `block` bytes, which are taken apart into values,
// converted, formed into output and written by a pipeline of at most
// `slots` blocks at a time (0: as many as suit the machine); otherwise the
// pair is converted a record at a time on the caller's thread (which one
// core does faster).  The output is the same byte for byte either way.
// The programs keep the defaults; tests and the fuzz target set them to
// compare.  In blocks, the three channels are used from worker threads,
// each channel by one thread at a time (the output opened beside the
// reading of the other two).
struct ConversionTuning {
  int64_t blocks_from = 1 << 20;
  size_t min_workers = 2;
  size_t block = 256 * 1024;
  size_t slots = 0;
  // The output written whole or not at all (OpenMode::kReplace): it takes
  // its name, or an older file's place, only when the conversion ends
  // without an error; after one nothing of it is left and an older file
  // stays as it was.  Otherwise what was written before an error stays.
  bool whole_output = false;
};

inline platform::OpenMode OutputMode(const ConversionTuning& tuning) {
  return tuning.whole_output ? platform::OpenMode::kReplace : platform::OpenMode::kOutput;
}

// Converts the pair into `output` (created or replaced).  Reading past the
// end of either file ends the conversion normally; other file errors are
// thrown as platform::DosError with the files closed and what was written so
// far left in the output.  on_line is called on one thread at a time, in
// the order of the lines.
ConversionResult ConvertLoggerFiles(platform::Files& files, std::string_view header_name,
                                    std::string_view data_name, std::string_view output_name,
                                    ui::Variant variant, const ConvertingLineHook& on_line = {},
                                    const ConversionTuning& tuning = {});

// The conversion as the programs run it (variant from the session): shows
// "Currently converts line ..." on row 22, writes the output under a
// temporary name beside it and puts it in place when the conversion ends, and
// tells "There is no lines in file (H)..." when asked to.  On a file error
// the output keeps an older file of that name (the part written is dropped)
// or, where there was none, holds what was written; the error is thrown on.
ConversionResult ConvertLoggerPair(session::Session& s, const std::string& header_name,
                                   const std::string& data_name, const std::string& output_name,
                                   bool tell_no_lines = true);

}  // namespace logger
