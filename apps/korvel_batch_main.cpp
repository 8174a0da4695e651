// korvel-batch: KORVEL's conversions and outputs from the command line, for
// many files at a time.  Each input is done on its own: a failure is named
// on stderr and the next input goes on; the exit status is 1 when any input
// failed (2 for a wrong command line).  Progress goes to stderr only when it
// is a terminal.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "batch/map_command.h"
#include "batch/plots.h"
#include "output/plotter_settings.h"
#include "output/printer_settings.h"
#include "platform/errors.h"

namespace {

// One value of this type belongs to each subcommand. CLI11 keeps references to its fields and
// writes through them while parsing, so the object must stay where it is until the command line
// has been read.
struct Common {
  std::vector<std::string> inputs;
  std::string output_dir;
  // Empty means no name was given. Destination then derives the name from the input, and main lets
  // a name through only together with exactly one input.
  std::string output;
  // The initial values here are the real defaults. The default_str calls further down only change
  // what the help text shows, so both places must be changed together.
  char mode = 'V';
  char orient = '1';
};

// Filled by AddGeometry for contour, csv and map, and turned into the library's options by
// GeometryFrom. The NAME=VALUE texts stay unparsed until then.
struct Geometry {
  // The csv and map subcommands offer no --format option. For csv this value therefore stands and
  // becomes 'G' in main, while map passes 'A' to GeometryFrom itself.
  std::string format = "geosoft";
  char component = 'B';
  int geometry = 5;
  float interval = 0;
  float first = 0;
  // Each of these options may be repeated on the command line, one element per value. An empty
  // list of lines selects every line.
  std::vector<std::string> lines, coordinates, points, numbers;
};

// With outputs false a subcommand gets only the file list. Those that write several files per
// input then add --output-dir themselves and have no --output, since one name could not serve them
// all.
void AddCommon(CLI::App* cmd, Common& c, bool outputs) {
  cmd->add_option("files", c.inputs, "Input files")->required();
  if (outputs) {
    cmd->add_option("-d,--output-dir", c.output_dir,
                    "Folder of the files written (default: each input's folder)");
    cmd->add_option("-o,--output", c.output, "Name of the file written (one input only)");
  }
}

// The checks restrict both values to the letters and digits the loader is handed, so the code
// after parsing passes them on without testing them again.
void AddSelection(CLI::App* cmd, Common& c) {
  cmd->add_option("-m,--mode", c.mode, "Dipole mode of the lines: V or H")
      ->check(CLI::IsMember({'V', 'H'}))->default_str("V");
  cmd->add_option("-r,--orientation", c.orient, "Orientation of the lines: 1 or 2")
      ->check(CLI::IsMember({'1', '2'}))->default_str("1");
}

// Registers the options shared by contour, csv and map. Which of them matter depends on the
// geometry number; a value given for another geometry is accepted here and copied along by
// GeometryFrom all the same.
void AddGeometry(CLI::App* cmd, Geometry& g) {
  cmd->add_option("-g,--geometry", g.geometry,
                  "Survey geometry: 1 lines along X, Y by interval or line name; 2 lines along X, "
                  "Y given per line; 3 lines along Y, X by interval or line name; 4 lines along "
                  "Y, X given per line; 5 arbitrary, two points per line")
      ->check(CLI::Range(1, 5))->default_str("5");
  cmd->add_option("--interval", g.interval,
                  "Geometries 1 and 3: distance between lines (0: the line names give the "
                  "coordinate)");
  cmd->add_option("--first", g.first,
                  "Geometries 1 and 3 with an interval: coordinate of the first line");
  cmd->add_option("--coordinate", g.coordinates,
                  "Geometries 2 and 4: NAME=VALUE, a line's cross coordinate (lines without "
                  "one are left out)");
  cmd->add_option("--points", g.points,
                  "Geometry 5: NAME=X0,Y0,X1,Y1, a line's initial and a further point (lines "
                  "without them are left out)");
  cmd->add_option("--line-number", g.numbers,
                  "Geometry 5 in the GEOSOFT format: NAME=NUMBER (default: X0)");
  // Takes the short name -l, so a subcommand that calls AddGeometry cannot define its own -l. The
  // list subcommand, which does not call it, defines one for a single line.
  cmd->add_option("-l,--line", g.lines, "Write only this line (repeatable; default: every line)");
}

// What the user sees of the inputs on stderr: each failure named; on a
// terminal, the input under way and what each one came to.
class StderrReport : public batch::Report {
 public:
  // Whether stderr is a terminal is asked once, here. When it is redirected, no escape sequences
  // or progress lines reach the file, only the failures.
  explicit StderrReport(size_t count) : count_(count), progress_(isatty(STDERR_FILENO) != 0) {}
  void Next(size_t index, const std::string& input) override {
    // Carriage return and ESC[K go back to the first column and clear the row. No newline follows,
    // so Done can overwrite the text. The index counts from 0: the first of three inputs shows as
    // [1/3].
    if (progress_) std::cerr << "\r\x1b[K[" << index + 1 << "/" << count_ << "] " << input << std::flush;
  }
  // Called once after each Next. A success is printed only on a terminal, a failure in both cases,
  // and the failure count that sets the exit status grows here alone.
  void Done(size_t, const std::string&, const batch::Outcome& outcome) override {
    if (!outcome.failed) {
      if (progress_) std::cerr << "\r\x1b[K" << outcome.text << "\n";
      return;
    }
    // Clears the pending progress row first, or the message would be appended to the input's name.
    if (progress_) std::cerr << "\r\x1b[K";
    std::cerr << "korvel-batch: " << outcome.text << "\n";
    ++failed_;
  }
  // The exit status: 1 when any input failed.
  int Finish() const {
    // The summary, for example "2 of 5 failed", is left out when nothing failed or when stderr is
    // no terminal. The returned status is the same either way.
    if (progress_ && failed_ > 0) std::cerr << failed_ << " of " << count_ << " failed\n";
    return failed_ > 0 ? 1 : 0;
  }

 private:
  size_t count_;
  bool progress_;
  size_t failed_ = 0;
};

// Runs `one` for every input, one after another; names each failure on
// stderr.
int ForEachInput(const std::vector<std::string>& inputs,
                 const std::function<std::string(const std::string&)>& one) {
  StderrReport report(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    report.Next(i, inputs[i]);
    // A fresh outcome per input keeps a failure from carrying over to the next one.
    batch::Outcome outcome;
    try {
      outcome.text = one(inputs[i]);
    } catch (const batch::Failure& e) {
      // Only batch::Failure is turned into a reported outcome. Any other exception passes this
      // handler and the one in main too, so work done for an input must signal a failure that
      // should not stop the run with that type.
      outcome.failed = true;
      outcome.text = e.what();
    }
    report.Done(i, inputs[i], outcome);
  }
  return report.Finish();
}

// A name from --output is used exactly as given and is not joined to --output-dir. Otherwise the
// name comes from the input and the extension. With several inputs a fixed name would be
// overwritten each time, which main's check on the number of inputs rules out.
std::string Destination(const Common& c, const std::string& input, const std::string& ext) {
  return c.output.empty() ? batch::OutputName(input, c.output_dir, ext) : c.output;
}

// Builds the options once per run, before any input is opened. It is called outside the per-input
// loop, so a batch::Failure raised while taking apart a NAME=VALUE text reaches main's handler and
// ends the whole run with status 2.
batch::GeometryOptions GeometryFrom(const Common& c, const Geometry& g, char format) {
  batch::GeometryOptions o;
  // The format letter is cast straight to the enumeration. Callers must pass one of the letters
  // used in this program: 'A' for generic, 'S' for SURFER or 'G' for GEOSOFT.
  o.settings.format = static_cast<output::ContourFormat>(format);
  o.settings.component = g.component;
  o.settings.geometry = g.geometry;
  o.settings.interval = g.interval;
  o.settings.mode = c.mode;
  o.settings.orient = c.orient;
  o.first = g.first;
  o.lines.insert(g.lines.begin(), g.lines.end());
  // Coordinates and line numbers share the form NAME=VALUE and so the same parser, but fill
  // separate tables. Points carry four values per name and need their own.
  for (const auto& t : g.coordinates) batch::AddCoordinate(o.coordinates, t);
  for (const auto& t : g.points) batch::AddPoints(o.points, t);
  for (const auto& t : g.numbers) batch::AddCoordinate(o.numbers, t);
  return o;
}

// The map command's options beside the geometry's.
struct MapArgs {
  Common c;
  Geometry g;
  // Kept as the text typed. RunMapCommand turns it into the enumeration after the parse, and the
  // check on the option admits only the two known words.
  std::string method = "idw";
  batch::MapCommand command;
};

// Binds the options to the caller's object, which must outlive the parse. The returned pointer is
// how main later asks whether this subcommand was chosen.
CLI::App* AddMapCommand(CLI::App& app, MapArgs& m) {
  CLI::App* cmd = app.add_subcommand(
      "map", "Grid the points of data files in a contour geometry and draw the map NAME_MAP.PNG "
             "(colour map, survey lines and points, colour bar, scale bar); --geotiff also "
             "writes the grid NAME.TIF");
  AddCommon(cmd, m.c, false);
  cmd->add_option("-d,--output-dir", m.c.output_dir,
                  "Folder of the files written (default: each input's folder)");
  AddSelection(cmd, m.c);
  AddGeometry(cmd, m.g);
  // Geometry starts with 'B', both components, which a map cannot show and the check below
  // refuses. The check does not run on an initial value, so the default has to be replaced here.
  m.g.component = 'Q';
  cmd->add_option("-c,--component", m.g.component, "Q conductivity (mS/m) or I inphase (ppt)")
      ->check(CLI::IsMember({'Q', 'I'}))->default_str("Q");
  cmd->add_option("--method", m.method,
                  "idw: inverse distance to a power; linear: linear in the Delaunay triangles "
                  "(no data outside them)")
      ->check(CLI::IsMember({"idw", "linear"}))->default_str("idw");
  cmd->add_option("--power", m.command.map.power, "Inverse distance: the power of the distance")
      ->check(CLI::Range(0.0, 20.0))->default_str("2");
  // No default_str is given, because the default depends on the survey: with a longer side of 500
  // m, 1/250 makes a cell of 2 m.
  cmd->add_option("--cell", m.command.map.cell,
                  "Side of a grid cell in metres (default: 1/250 of the survey's longer side)")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--radius", m.command.map.radius,
                  "Inverse distance: only points within this many metres count; nodes with none "
                  "are no data (default: every point counts)")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--width", m.command.width, "Width of the picture in pixels")
      ->check(CLI::Range(320, 8000))->default_str("640");
  cmd->add_option("--height", m.command.height, "Height of the picture in pixels")
      ->check(CLI::Range(240, 8000))->default_str("480");
  cmd->add_flag("--geotiff", m.command.geotiff,
                "Also write the grid as a GeoTIFF NAME.TIF in the survey's coordinates");
  cmd->add_option("--epsg", m.command.epsg,
                  "The GeoTIFF's coordinate system as an EPSG code (default: none)")
      ->check(CLI::Range(1, 999999));
  return cmd;
}

// Completes the command from the parsed options, loads the map module once and then draws a map
// per input. The order matters: the geometry texts are checked first, and without the module no
// input is touched.
int RunMapCommand(platform::Files& files, store::SurveyStore& store, MapArgs& m) {
  m.command.geometry = GeometryFrom(m.c, m.g, 'A');
  m.command.map.component = m.g.component;
  m.command.map.method = m.method == "linear" ? map::Method::kLinear : map::Method::kInverseDistance;
  platform::MapModule module;
  std::string error;
  // A module that cannot be loaded would fail for every input alike, so it is reported once and
  // the run ends with status 1.
  if (!module.Load(error)) {
    std::cerr << "korvel-batch: no map can be made: " << error << "\n";
    return 1;
  }
  return ForEachInput(m.c.inputs, [&](const std::string& in) {
    // The empty third value asks for no particular line. The store is shared by all inputs, so
    // loading has to come before WriteMap reads it.
    batch::LoadDataFile(files, in, {m.c.mode, m.c.orient, ""}, store);
    const std::string stem = batch::OutputName(in, m.c.output_dir, "");
    // Takes the bare file name for WriteMap: in "data/A.R17" the slash is at 4, so the text from 5
    // on is "A.R17". Without a slash the text is taken from 0, that is, whole.
    const size_t slash = in.rfind('/');
    return batch::WriteMap(module, store, m.command, stem, in.substr(slash == std::string::npos ? 0 : slash + 1));
  });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"korvel-batch: KORVEL's logger conversion, listings, contour files and CSV "
               "tables for many files at a time"};
  // Exactly one subcommand must be given, so at most one of the parsed() tests below is true, and
  // the order of the branches does not decide between them.
  app.require_subcommand(1);
  app.set_version_flag("--version", "korvel-batch 1.0");

  // The option variables of all subcommands are locals of main, declared before the parse and read
  // after it. CLI11 holds references to them, so none may move into an inner scope.
  Common convert_c;
  std::string variant = "korvel";
  CLI::App* convert = app.add_subcommand(
      "convert", "Convert logger pairs (HNAME and DNAME) into data files NAME.R17");
  AddCommon(convert, convert_c, false);
  convert->add_option("-d,--output-dir", convert_c.output_dir,
                      "Folder of the data files written (default: the pair's folder)");
  convert->add_option("--variant", variant,
                      "korvel: as KORVEL converts (numbers rounded); pikolan: as PIKOLAN "
                      "converts (numbers cut)")
      ->check(CLI::IsMember({"korvel", "pikolan"}))->default_str("korvel");

  Common list_c;
  // "ALL" stands for every line. The loader is given an empty name in its place, while ListingText
  // gets the word itself.
  std::string profile = "ALL";
  CLI::App* list = app.add_subcommand("list", "List data files to stdout as the listing file");
  AddCommon(list, list_c, false);
  AddSelection(list, list_c);
  list->add_option("-l,--line", profile, "List only this line (default: every line)");

  Common contour_c;
  Geometry contour_g;
  CLI::App* contour = app.add_subcommand(
      "contour", "Write contour package files (NAME.TXT generic, NAME.DAT SURFER, NAME.XYZ GEOSOFT)");
  AddCommon(contour, contour_c, true);
  AddSelection(contour, contour_c);
  AddGeometry(contour, contour_g);
  contour->add_option("-f,--format", contour_g.format, "generic, surfer or geosoft")
      ->check(CLI::IsMember({"generic", "surfer", "geosoft"}))->default_str("geosoft");
  contour->add_option("-c,--component", contour_g.component,
                      "Q conductivity, I inphase, B both")
      ->check(CLI::IsMember({'Q', 'I', 'B'}))->default_str("B");

  Common csv_c;
  Geometry csv_g;
  CLI::App* csv = app.add_subcommand("csv", "Write CSV tables NAME.CSV with X and Y in a contour geometry");
  AddCommon(csv, csv_c, true);
  AddSelection(csv, csv_c);
  AddGeometry(csv, csv_g);

  Common plot_c;
  // Both start false so that "not given" can be told apart from a choice. The default picture is
  // settled after the parse, when it is known whether the other flag was set.
  bool plot_png = false, plot_svg = false;
  CLI::App* screen = app.add_subcommand(
      "plot", "Draw the screen plot (VGA, 640 x 480) of data files as NAME.PNG and/or NAME.SVG");
  AddCommon(screen, plot_c, true);
  AddSelection(screen, plot_c);
  screen->add_flag("--png", plot_png, "Write the picture NAME.PNG (the default without --svg)");
  screen->add_flag("--svg", plot_svg,
                   "Write the picture NAME.SVG (the pixels as rectangles, 640 x 480)");

  Common hpgl_c;
  bool hpgl_plt = false, hpgl_png = false, hpgl_svg = false;
  // The -1 means that no smoothing was given. The range check admits only 0 to 9 from the user, so
  // it cannot be mistaken for a typed value.
  int smoothing = -1, width = 1025, height = 753;
  CLI::App* hpgl = app.add_subcommand(
      "hpgl", "The pen plotter's plot (settings of PLOT11.INI in the current folder): NAME.PLT "
              "(HPGL), NAME_HPGL.PNG and/or NAME_HPGL.SVG (what the plotter draws)");
  AddCommon(hpgl, hpgl_c, false);
  AddSelection(hpgl, hpgl_c);
  hpgl->add_option("-d,--output-dir", hpgl_c.output_dir,
                   "Folder of the files written (default: each input's folder)");
  hpgl->add_flag("--plt", hpgl_plt, "Write the HPGL stream NAME.PLT");
  hpgl->add_flag("--png", hpgl_png,
                 "Write the picture NAME_HPGL.PNG (the default without --plt and --svg)");
  hpgl->add_flag("--svg", hpgl_svg,
                 "Write the picture NAME_HPGL.SVG (the pens' lines in plotter units)");
  std::string hpgl_settings;
  hpgl->add_option("--settings", hpgl_settings,
                   "Plotter settings file to use in place of PLOT11.INI of the current folder");
  hpgl->add_option("--smoothing", smoothing, "Points per station interval, 0-9 (default: the settings file's)")
      ->check(CLI::Range(0, 9));
  hpgl->add_option("--width", width, "Width of the picture in pixels")->check(CLI::Range(16, 20000))->default_str("1025");
  hpgl->add_option("--height", height, "Height of the picture in pixels")->check(CLI::Range(16, 20000))->default_str("753");

  Common printer_c;
  bool printer_prn = false, printer_png = false, printer_svg = false;
  CLI::App* printer = app.add_subcommand(
      "printer", "The dot-matrix printer's plot (settings of PRNT11.INI in the current folder): "
                 "NAME.PRN (the printer's bytes), NAME_PRN.PNG and/or NAME_PRN.SVG (the printed "
                 "page)");
  AddCommon(printer, printer_c, false);
  AddSelection(printer, printer_c);
  printer->add_option("-d,--output-dir", printer_c.output_dir,
                      "Folder of the files written (default: each input's folder)");
  printer->add_flag("--prn", printer_prn, "Write the printer's bytes NAME.PRN");
  printer->add_flag("--png", printer_png,
                    "Write the page NAME_PRN.PNG (the default without --prn and --svg)");
  printer->add_flag("--svg", printer_svg,
                    "Write the page NAME_PRN.SVG (the dots, on paper of its size in inches)");
  std::string printer_settings;
  printer->add_option("--settings", printer_settings,
                      "Printer settings file to use in place of PRNT11.INI of the current folder");

  MapArgs map_args;
  CLI::App* map_cmd = AddMapCommand(app, map_args);

  // This macro returns from main on a parse error and also after --help or --version, so
  // everything below runs only with a complete command line.
  CLI11_PARSE(app, argc, argv);

  // No flag or --png alone gives the PNG, --svg alone only the SVG, and both flags give both
  // files.
  if (screen->parsed() && !plot_svg) plot_png = true;
  if (screen->parsed() && plot_png && plot_svg && !plot_c.output.empty()) {
    std::cerr << "korvel-batch: --output names one file; with --png and --svg use --output-dir\n";
    return 2;
  }

  // These are the three subcommands that got --output from AddCommon. Those not chosen still have
  // an empty name and pass, so there is no need to ask which one was parsed.
  for (Common* c : {&contour_c, &csv_c, &plot_c}) {
    if (!c->output.empty() && c->inputs.size() != 1) {
      std::cerr << "korvel-batch: --output names one file; use --output-dir for many inputs\n";
      return 2;
    }
  }

  platform::Files files;
  // A settings file named on the command line is read whole and stands in
  // for the one the menus read from the current folder.
  std::string settings_bytes;
  const auto use_settings = [&](const std::string& path, const char* name) {
    // No --settings option given: nothing is registered, and the run goes on with the file from
    // the current folder.
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!(in && bytes << in.rdbuf()) && !in.eof()) {
      std::cerr << "korvel-batch: cannot read settings file " << path << "\n";
      return false;
    }
    // The bytes are put in main's string and not in a local of the lambda, so they stay alive
    // during the plots that follow.
    settings_bytes = bytes.str();
    files.SetMemoryFile(name, settings_bytes);
    return true;
  };
  // Done before any input is read, so an unreadable settings file ends the run with status 2 and
  // no output is half made. The test on the subcommand keeps one plotter's settings from being
  // looked at for another.
  if (hpgl->parsed() && !use_settings(hpgl_settings, output::kPlotterSettingsFile)) return 2;
  if (printer->parsed() && !use_settings(printer_settings, output::kPrinterIniName)) return 2;
  // A single store serves the whole run. Each input's lambda loads into it first and then draws or
  // lists from it, so results must be written out before the next input.
  auto store = std::make_unique<store::SurveyStore>();
  try {
    if (convert->parsed()) {
      const ui::Variant v = variant == "pikolan" ? ui::Variant::kPikolan : ui::Variant::kKorvel;
      // Convert and the two exports below do not use ForEachInput: the library function walks the
      // inputs itself and is handed the report to call back.
      StderrReport report(convert_c.inputs.size());
      batch::ConvertInputs(convert_c.inputs, convert_c.output_dir, v, report);
      return report.Finish();
    }
    if (list->parsed()) {
      return ForEachInput(list_c.inputs, [&](const std::string& in) {
        // The line filter is applied while loading as well as in the listing.
        batch::LoadDataFile(files, in, {list_c.mode, list_c.orient, profile == "ALL" ? "" : profile},
                            *store);
        const std::string text = batch::ListingText(*store, profile);
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed per input so that the listing is out before Done writes to stderr; with both on
        // one terminal the order would otherwise be mixed.
        std::fflush(stdout);
        return in + ": listed";
      });
    }
    if (contour->parsed() || csv->parsed()) {
      const bool is_csv = csv->parsed();
      // From here on contour and csv share one path. They differ in the option sets, the csv mark
      // and the extension.
      const Common& c = is_csv ? csv_c : contour_c;
      const Geometry& g = is_csv ? csv_g : contour_g;
      const char format = g.format == "generic" ? 'A' : g.format == "surfer" ? 'S' : 'G';
      batch::ExportJob job;
      job.geometry = GeometryFrom(c, g, format);
      job.load = {c.mode, c.orient, ""};
      job.csv = is_csv;
      // For csv the flag decides before the format letter is looked at. For contour, 'A' gives
      // .TXT, 'S' gives .DAT and 'G' gives .XYZ.
      job.extension = is_csv ? ".CSV" : format == 'A' ? ".TXT" : format == 'S' ? ".DAT" : ".XYZ";
      job.output_dir = c.output_dir;
      job.output = c.output;
      StderrReport report(c.inputs.size());
      batch::ExportInputs(c.inputs, job, report);
      return report.Finish();
    }
    if (map_cmd->parsed()) return RunMapCommand(files, *store, map_args);
    if (screen->parsed()) {
      return ForEachInput(plot_c.inputs, [&](const std::string& in) {
        batch::LoadDataFile(files, in, {plot_c.mode, plot_c.orient, ""}, *store);
        std::string done;
        if (plot_png) {
          const std::string out = Destination(plot_c, in, ".PNG");
          batch::WritePngFile(out, batch::ScreenPlotImage(*store));
          done = out;
        }
        if (plot_svg) {
          const std::string out = Destination(plot_c, in, ".SVG");
          batch::WriteWholeFile(files, out, batch::ScreenPlotSvg(*store));
          // The separator is added only when a name is there already, so the message reads "A.PNG,
          // A.SVG: written" for two files and "A.SVG: written" for one.
          done += (done.empty() ? "" : ", ") + out;
        }
        return done + ": written";
      });
    }
    if (hpgl->parsed()) {
      // The picture is only the fallback here: --plt alone writes no PNG, while --plt with --png
      // writes both.
      if (!hpgl_plt && !hpgl_svg) hpgl_png = true;
      return ForEachInput(hpgl_c.inputs, [&](const std::string& in) {
        batch::LoadDataFile(files, in, {hpgl_c.mode, hpgl_c.orient, ""}, *store);
        // Must stand between loading and HpglStream, which takes the prepared store.
        batch::PreparePlot(*store);
        // The stream is made once and used for all three outputs, so the PNG and SVG show exactly
        // the commands that the .PLT file holds.
        const std::string stream = batch::HpglStream(files, *store, smoothing);
        std::string done;
        if (hpgl_plt) {
          const std::string out = batch::OutputName(in, hpgl_c.output_dir, ".PLT");
          batch::WriteWholeFile(files, out, stream);
          done = out;
        }
        if (hpgl_png) {
          // The suffix _HPGL keeps this picture from overwriting NAME.PNG, which the plot
          // subcommand writes for the same input in the same folder.
          const std::string out = batch::OutputName(in, hpgl_c.output_dir, "_HPGL.PNG");
          batch::WritePngFile(out, batch::HpglImage(stream, width, height));
          done += (done.empty() ? "" : ", ") + out;
        }
        if (hpgl_svg) {
          const std::string out = batch::OutputName(in, hpgl_c.output_dir, "_HPGL.SVG");
          batch::WriteWholeFile(files, out, batch::HpglSvgText(stream));
          done += (done.empty() ? "" : ", ") + out;
        }
        return done + ": written";
      });
    }
    if (printer->parsed()) {
      if (!printer_prn && !printer_svg) printer_png = true;
      return ForEachInput(printer_c.inputs, [&](const std::string& in) {
        batch::LoadDataFile(files, in, {printer_c.mode, printer_c.orient, ""}, *store);
        batch::PreparePlot(*store);
        std::string done;
        if (printer_prn) {
          const std::string out = batch::OutputName(in, printer_c.output_dir, ".PRN");
          // Unlike the pen plotter's branch, each printer output is made separately from the store
          // and the settings, not from one shared stream.
          batch::WriteWholeFile(files, out, batch::PrinterStream(files, *store));
          done = out;
        }
        if (printer_png) {
          const std::string out = batch::OutputName(in, printer_c.output_dir, "_PRN.PNG");
          batch::WritePngFile(out, batch::PrinterImage(files, *store));
          done += (done.empty() ? "" : ", ") + out;
        }
        if (printer_svg) {
          const std::string out = batch::OutputName(in, printer_c.output_dir, "_PRN.SVG");
          batch::WriteWholeFile(files, out, batch::PrinterSvg(files, *store));
          done += (done.empty() ? "" : ", ") + out;
        }
        return done + ": written";
      });
    }
  } catch (const batch::Failure& e) {
    // Reached by failures raised outside the per-input loop, such as those from GeometryFrom. They
    // concern the run as a whole, hence status 2 and not 1.
    std::cerr << "korvel-batch: " << e.what() << "\n";
    return 2;
  }
  // Each subcommand registered above returns from its own branch. A new one without a branch would
  // end here with status 0 and do nothing.
  return 0;
}
