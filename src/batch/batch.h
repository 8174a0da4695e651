#pragma once
// The batch commands of korvel-batch: the work of the interactive menus
// (conversion, listing, contour files) and the CSV table, without a screen.
// Files go through platform::Files, so names, errors and the way a file is
// replaced are those of the programs; the command line and the messages on
// stderr belong to the executable (apps/korvel_batch_main.cpp).
//
// Every function works on one input file and throws batch::Failure with the
// text to show for it; the caller goes on with the next file.
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "output/contour_writer.h"
#include "platform/files.h"
#include "store/data_file.h"
#include "store/survey_store.h"
#include "ui/numtext.h"

namespace batch {

// Why one file could not be done: the programs' own text where they have
// one (the DOS error number's text, "... is not in RX170 data file format").
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- loading

struct LoadOptions {
  char mode = 'V';
  char orient = '1';
  std::string line;  // "" every line, else only this one
};

// Loads the lines of the data file that match into `s` (emptied first).
void LoadDataFile(platform::Files& files, const std::string& path, const LoadOptions& options,
                  store::SurveyStore& s);

// ---- conversion

// The header and data file of a logger pair and the data file they make:
// `path` names either file of the pair ("H" or "D" + name, any letter case,
// in any folder); the output is NAME.R17 (upper case) in `output_dir`.
struct PairNames {
  std::string header, data, output;
};
PairNames LoggerPairNames(const std::string& path, const std::string& output_dir);

// Converts the pair; the output replaces an older file only when the
// conversion is complete (a failure leaves no part of a file behind).
// Returns the number of lines written.
int ConvertPair(platform::Files& files, const PairNames& names, ui::Variant variant);

// ---- the listing

// The listing of every loaded line (or `profile`) as the Display Data menu
// writes it into a file, lines ended with CR LF.
std::string ListingText(const store::SurveyStore& s, const std::string& profile = "ALL");

// ---- the geometry of contour files and the CSV table

// The answers the Contour File Menu asks for, given up front.
struct GeometryOptions {
  output::ContourSettings settings;
  float first = 0;  // geometries 1 and 3 with an interval: the first line's coordinate
  std::set<std::string> lines;                          // empty: every line
  std::map<std::string, float> coordinates;             // geometries 2 and 4
  std::map<std::string, std::array<float, 4>> points;   // geometry 5: x0, y0, x1, y1
  std::map<std::string, float> numbers;                 // geometry 5, GEOSOFT
};

// Parses "NAME=V" (coordinates, numbers) and "NAME=X0,Y0,X1,Y1" (points);
// Failure for a malformed one.
void AddCoordinate(std::map<std::string, float>& to, const std::string& text);
void AddPoints(std::map<std::string, std::array<float, 4>>& to, const std::string& text);

// The contour file's text; `points` gets the number of data points.
std::string ContourText(const store::SurveyStore& s, const GeometryOptions& options, int& points);
// The same into `text` (what it held replaced, its room kept: one string
// serves file after file).
void ContourTextInto(std::string& text, const store::SurveyStore& s, const GeometryOptions& options,
                     int& points);

// The points the contour file would hold, each handed to `placed` with its
// X and Y; returns their number.
int ContourPoints(const store::SurveyStore& s, const GeometryOptions& options,
                  const output::PlacedPoint& placed);

// The CSV table (RFC 4180: CR LF line ends, fields with a comma, quote or
// line break quoted, quotes doubled) with a header row; one row per reading
// of every line written (skipped readings with empty values), X and Y in the
// contour geometry; a comment marker's text goes into the row of the reading
// it follows.  `rows` gets the number of rows below the header.
std::string CsvText(const store::SurveyStore& s, const GeometryOptions& options, int& rows);
void CsvTextInto(std::string& text, const store::SurveyStore& s, const GeometryOptions& options, int& rows);
// One field, quoted when it needs to be.
std::string CsvField(const std::string& text);

// Writes `text` to `name`, replacing a file of that name only once it is
// all written.
void WriteWholeFile(platform::Files& files, const std::string& name, const std::string& text);

// The default output name for an input: its name without folder and
// extension, upper case, with `extension` (".XYZ"), in `output_dir` ("" for
// the input's own folder).
std::string OutputName(const std::string& input, const std::string& output_dir,
                       const std::string& extension);

}  // namespace batch
