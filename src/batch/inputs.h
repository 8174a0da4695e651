#pragma once
// The inputs of one korvel-batch command (often a shell glob of hundreds of
// files) done several at once over the machine's cores, with everything the
// user sees as when they are done one after another: each input's outcome
// is reported in the order of the inputs, every failure with its text, the
// rest still done, and every file written holds the bytes it would hold.
//
// Each worker has its own platform::Files (channels and buffers are not
// shared between threads) and its own store.  Inputs that share a file (two
// names of one logger pair, two inputs written to one output, an input that
// an earlier input writes) are done one after another in their given order,
// so that the last one wins as it would.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "platform/files.h"
#include "store/survey_store.h"
#include "ui/numtext.h"

namespace batch {

// What one input came to: the text shown when it is done, or its failure.
struct Outcome {
  bool failed = false;
  std::string text;
};

// Hears of the inputs in their order: Next(i) before input i's outcome is
// awaited (for a progress line), then Done(i).
class Report {
 public:
  virtual ~Report() = default;
  virtual void Next(size_t index, const std::string& input) { (void)index, (void)input; }
  virtual void Done(size_t index, const std::string& input, const Outcome& outcome) = 0;
};

// What a worker holds for the inputs it does.
class Worker {
 public:
  platform::Files files;
  std::string text;  // what is written, kept from one input to the next
  // Made when first asked for.
  store::SurveyStore& Store();

 private:
  std::unique_ptr<store::SurveyStore> store_;
};

// The files an input reads and writes, as the user named them.
struct InputFiles {
  std::vector<std::string> reads, writes;
};

// One input's work: the text shown when it is done, or Failure.
using InputWork = std::function<std::string(Worker& worker, const std::string& input)>;
// The files of one input; Failure when its name already tells it fails
// (it is then done, and fails, in its turn).
using InputFilesOf = std::function<InputFiles(const std::string& input)>;

// Does every input and reports each; returns the number that failed.
// `workers` inputs are under way at once (0: as many as the machine has
// cores for; 1: one after another on the calling thread).  An exception
// other than Failure ends the run at its input, as it would one after
// another (inputs after it may have been done meanwhile).
size_t RunInputs(const std::vector<std::string>& inputs, const InputFilesOf& files_of,
                 const InputWork& work, Report& report, size_t workers = 0);

// `korvel-batch convert`: every logger pair named converted into
// output_dir (each pair's own folder when "").  Done text:
// "NAME.R17: N lines".
size_t ConvertInputs(const std::vector<std::string>& inputs, const std::string& output_dir,
                     ui::Variant variant, Report& report, size_t workers = 0);

// `korvel-batch contour` and `csv`: every data file loaded and written as
// a contour file or CSV table.
struct ExportJob {
  GeometryOptions geometry;
  LoadOptions load;
  bool csv = false;
  std::string extension;   // ".TXT", ".DAT", ".XYZ", ".CSV"
  std::string output_dir;  // "" each input's folder
  std::string output;      // the one input's output name, or ""
};
size_t ExportInputs(const std::vector<std::string>& inputs, const ExportJob& job, Report& report,
                    size_t workers = 0);

}  // namespace batch
