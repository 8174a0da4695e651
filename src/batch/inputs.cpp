#include "batch/inputs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/parallel.h"

namespace batch {
namespace {

// What one input came to.
struct Item {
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
  if (workers == 0) workers = platform::WorkerCount();
  report.Next(0, inputs[0]);
  const size_t n = inputs.size();
  const size_t bodies = std::min(workers, n);
  // One after another, no input waits for another.
  const std::vector<bool> after =
      bodies > 1 ? SharedWithEarlier(inputs, files_of) : std::vector<bool>(n, false);
  // Each worker thread takes the next input not yet taken, with a Worker of
  // its own (its buffers stay warm on its thread).  Outcomes are told in the
  // inputs' order, by whichever thread completes the run of them; an input
  // that shares a file with an earlier one waits until every input before
  // it is told.
  std::vector<Item> items(n);
  std::vector<Worker> body_workers(bodies);
  std::atomic<size_t> next{0};
  std::atomic<size_t> told{0};  // inputs 0 .. told - 1 are told (all of them once stopped)
  std::atomic<bool> stop{false};
  std::mutex telling;            // one thread tells at a time
  std::vector<char> done(n, 0);  // under `telling`
  std::exception_ptr unexpected;  // under `telling`
  auto tell = [&](size_t index) {
    std::lock_guard<std::mutex> lock(telling);
    done[index] = 1;
    size_t t = told.load();
    for (; t < n && done[t] && !stop.load(); ++t) {
      Item& item = items[t];
      if (item.unexpected) {
        // The run ends at this input, as it would one after another.
        unexpected = item.unexpected;
        stop.store(true);
        t = n;
        break;
      }
      if (item.outcome.failed) ++failed;
      report.Done(t, inputs[t], item.outcome);
      if (t + 1 < n) report.Next(t + 1, inputs[t + 1]);
      item.outcome = Outcome{};
    }
    told.store(t);
    told.notify_all();
  };
  platform::RunOnWorkers(bodies, [&](size_t body) {
    for (size_t i; !stop.load() && (i = next.fetch_add(1)) < n;) {
      if (after[i]) {
        for (size_t t = told.load(); t < i; t = told.load()) told.wait(t);
        if (stop.load()) return;
      }
      DoOne(work, body_workers[body], inputs[i], items[i]);
      tell(i);
    }
  });
  if (unexpected) std::rethrow_exception(unexpected);
  return failed;
}

size_t ConvertInputs(const std::vector<std::string>& inputs, const std::string& output_dir,
                     ui::Variant variant, Report& report, size_t workers) {
  return RunInputs(
      inputs,
      [&](const std::string& in) {
        const PairNames names = LoggerPairNames(in, output_dir);
        return InputFiles{{names.header, names.data}, {names.output}};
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
        std::string& text = w.text;
        if (job.csv) {
          CsvTextInto(text, s, job.geometry, count);
        } else {
          ContourTextInto(text, s, job.geometry, count);
        }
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
