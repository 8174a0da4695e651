#include "batch/inputs.h"

#include <algorithm>
#include <exception>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/parallel.h"
#include "platform/rename.h"

namespace batch {
namespace {

// One input under way: its index, what it came to, and whether it must
// wait for every input before it.
struct Item {
  size_t index = 0;
  bool after_earlier = false;
  Outcome outcome;
  std::exception_ptr unexpected;
};

// The name two spellings of one file share: the folder as the host knows
// it and the file's name with letter case folded (names found
// case-insensitively reach one file).
class FileKeys {
 public:
  std::string Key(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : base) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
      it = folders_.emplace(folder, platform::Files::FolderIdentity(folder.empty() ? "." : folder)).first;
    }
    return it->second + "/" + base;
  }

 private:
  std::unordered_map<std::string, std::string> folders_;
};

// For each input: true when it shares a file with an input before it
// (reads what one wrote, writes what one read or wrote).
std::vector<bool> SharedWithEarlier(const std::vector<std::string>& inputs,
                                    const InputFilesOf& files_of) {
  std::vector<bool> after(inputs.size(), false);
  FileKeys keys;
  std::set<std::string> read, written;
  for (size_t i = 0; i < inputs.size(); ++i) {
    InputFiles f;
    try {
      f = files_of(inputs[i]);
    } catch (const Failure&) {
      continue;  // nothing read or written
    }
    std::vector<std::string> r, w;
    for (const std::string& n : f.reads) r.push_back(keys.Key(n));
    for (const std::string& n : f.writes) w.push_back(keys.Key(n));
    bool shared = false;
    for (const std::string& k : r) shared = shared || written.count(k) > 0;
    for (const std::string& k : w) shared = shared || written.count(k) > 0 || read.count(k) > 0;
    after[i] = shared;
    read.insert(r.begin(), r.end());
    written.insert(w.begin(), w.end());
  }
  return after;
}

void DoOne(const InputWork& work, Worker& worker, const std::string& input, Item& item) {
  try {
    item.outcome.text = work(worker, input);
    item.outcome.failed = false;
  } catch (const Failure& e) {
    item.outcome.failed = true;
    item.outcome.text = e.what();
  } catch (...) {
    item.unexpected = std::current_exception();
  }
}

}  // namespace

store::SurveyStore& Worker::Store() {
  if (!store_) store_ = std::make_unique<store::SurveyStore>();
  return *store_;
}

size_t RunInputs(const std::vector<std::string>& inputs, const InputFilesOf& files_of,
                 const InputWork& work, Report& report, size_t workers) {
  if (inputs.empty()) return 0;
  size_t failed = 0;
  auto finish = [&](Item& item) {
    if (item.unexpected) std::rethrow_exception(item.unexpected);
    if (item.outcome.failed) ++failed;
    report.Done(item.index, inputs[item.index], item.outcome);
    if (item.index + 1 < inputs.size()) report.Next(item.index + 1, inputs[item.index + 1]);
  };
  if (workers == 0) workers = platform::WorkerCount();
  report.Next(0, inputs[0]);
  if (workers == 1 || inputs.size() == 1) {
    Worker worker;
    for (size_t i = 0; i < inputs.size(); ++i) {
      Item item;
      item.index = i;
      DoOne(work, worker, inputs[i], item);
      finish(item);
    }
    return failed;
  }
  const std::vector<bool> after = SharedWithEarlier(inputs, files_of);
  // A place per input under way, each with its own worker; an input that
  // shares a file with an earlier one is done in its turn of the ordered
  // last stage, when every input before it is done.
  const size_t slots = std::min(workers, inputs.size());
  std::vector<Item> items(slots);
  std::vector<Worker> place_workers(slots);
  size_t next = 0;
  platform::RunPipeline(
      slots,
      [&](size_t slot) {
        if (next == inputs.size()) return false;
        items[slot] = Item{};
        items[slot].index = next;
        items[slot].after_earlier = after[next];
        ++next;
        return true;
      },
      [&](size_t slot) {
        Item& item = items[slot];
        if (!item.after_earlier) DoOne(work, place_workers[slot], inputs[item.index], item);
      },
      [&](size_t slot) {
        Item& item = items[slot];
        if (item.after_earlier) DoOne(work, place_workers[slot], inputs[item.index], item);
        finish(item);
      });
  return failed;
}

size_t ConvertInputs(const std::vector<std::string>& inputs, const std::string& output_dir,
                     ui::Variant variant, Report& report, size_t workers) {
  return RunInputs(
      inputs,
      [&](const std::string& in) {
        const PairNames names = LoggerPairNames(in, output_dir);
        return InputFiles{{names.header, names.data},
                          {names.output, platform::TemporaryNameFor(names.output)}};
      },
      [&](Worker& w, const std::string& in) {
        const PairNames names = LoggerPairNames(in, output_dir);
        const int lines = ConvertPair(w.files, names, variant);
        return names.output + ": " + std::to_string(lines) + " lines";
      },
      report, workers);
}

size_t ExportInputs(const std::vector<std::string>& inputs, const ExportJob& job, Report& report,
                    size_t workers) {
  auto destination = [&](const std::string& in) {
    return job.output.empty() ? OutputName(in, job.output_dir, job.extension) : job.output;
  };
  return RunInputs(
      inputs,
      [&](const std::string& in) { return InputFiles{{in}, {destination(in)}}; },
      [&](Worker& w, const std::string& in) {
        store::SurveyStore& s = w.Store();
        LoadDataFile(w.files, in, job.load, s);
        int count = 0;
        const std::string text = job.csv ? CsvText(s, job.geometry, count) : ContourText(s, job.geometry, count);
        const std::string out = destination(in);
        if (count == 0) {
          throw Failure(in + ": There is not data written into file (check component, "
                             "mode, orientation and the lines' coordinates)");
        }
        WriteWholeFile(w.files, out, text);
        return out + ": " + std::to_string(count) + (job.csv ? " rows" : " data points");
      },
      report, workers);
}

}  // namespace batch
