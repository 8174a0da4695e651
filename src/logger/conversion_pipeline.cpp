// The conversion of a large pair over the cores.  The data file goes
// through a pipeline a block at a time:
//   read     (in order)  the next block of bytes, straight from the file;
//   values   (parallel)  the values of the block's whole lines: every line
//                        end ends a value, so the lines between the block's
//                        first and last line end are read on their own;
//                        taken as records from there (as they are when each
//                        line is a record, as the logger writes them), each
//                        with what the conversion makes of it on its own:
//                        the kind of record, a reading's conductivity,
//                        inphase, dipoles and marker;
//   convert  (in order)  the values of the line running across from the
//                        block before, the block's records (as taken above
//                        where the records before end at its first line,
//                        else from its values), those of its last,
//                        unfinished line, through the conversion's steps:
//                        header records, stations, flags, comments, as
//                        conversion.cpp takes them a record at a time; it
//                        gives each reading its letter, orientation and
//                        station, and puts every other line's text between;
//   form     (parallel)  the block's output lines;
//   write    (in order)  the lines begun in the block told to on_line, the
//                        block's output handed to the file in one call.
// The output file is opened beside all this from the start.
// A fixed number of blocks is under way at once.  The steps are the ones
// of conversion.cpp, in the same order, so the output is the same byte for
// byte; what was converted before an error is written before the error
// goes on to the caller.
#include "logger/conversion_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "logger/conversion_record.h"
#include "logger/conversion_steps.h"
#include "logger/conversion_values.h"
#include "platform/errors.h"
#include "platform/parallel.h"
#include "store/data_file.h"

namespace logger {
namespace {

using platform::DosError;
using namespace steps;

constexpr size_t kRecordRoom = store::kReadingRecordLength + 2;

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One output line: a reading's numbers, or a text in the block's texts.
// A record taken ahead that is not a reading has the letter 0 and its X
// in `station`.
struct OutLine {
  float station, cond, inph;  // a text: its offset and length in the first two
  char letter;                // 'S', 'R', 'N'; 0 for a text
  char mode, orient, marker;
};
constexpr char kReadingAhead = 1;

// An output line that goes before the block's record `before`.
struct Extra {
  size_t before;
  OutLine line;
};

struct Block {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  bool last = false;         // the data end after these bytes
  std::exception_ptr error;  // reading on after these bytes failed
  // The bytes up to and with the first line end, those after it up to and
  // with the last line end, and the rest.
  size_t head_end = 0, body_end = 0;
  std::vector<double> values;  // of the bytes between
  // Their records taken ahead (as many whole records as the values make),
  // with the letter kReadingAhead where one is a reading; the convert
  // stage gives the readings it writes their letter, and 0 to the rest.
  std::vector<OutLine> records;
  std::vector<Extra> extras;  // the other output lines, in order
  std::string texts;
  // The lines begun here: each name, and the records and extras that come
  // before its call of on_line (its header and time record among them).
  struct Begun {
    std::string name;
    size_t records, extras;
  };
  std::vector<Begun> begun;
  std::string output;
};

// What a record makes on its own, before the conversion's state: X after
// the over-range rule, and for a reading its fields but the letter,
// orientation and station.
inline bool TakeRecord(const double* v, size_t per_record, char component, OutLine& l) {
  float x = ValueOfNumber(v[0]);
  const float y = per_record == 3 ? ValueOfNumber(v[1]) : 0.0f;
  const int64_t flag = FlagOfNumber(v[per_record - 1]);
  if (x > 4.0f && x <= 5.0f && flag != 0) x = 6.0f;
  if ((x >= -4.0f && x <= 3.999f) || x == 6.0f) {
    const Flags fl = DecodeFlags(flag);
    ScaleReading(x, y, fl.range, component, l.cond, l.inph);
    l.letter = kReadingAhead;
    l.mode = fl.dipole;
    l.marker = fl.marker ? '1' : '0';
    return true;
  }
  l.station = x;
  l.letter = 0;
  return false;
}

// The conversion's steps, fed the data file's values in order.
class Steps {
 public:
  Steps(platform::Files& files, ui::Variant variant, bool two_values, std::string year_two,
        std::string first_output_name)
      : f_(files), variant_(variant), per_record_(two_values ? 3 : 2),
        year_two_(std::move(year_two)), first_output_name_(std::move(first_output_name)) {}

  size_t per_record() const { return per_record_; }
  // The component letter of the pair, once Begin() has met a line record.
  char component() const { return line_.component; }
  // Output lines go into the block, before its record `before`.
  void set_output(Block* block, size_t before) {
    out_ = block;
    before_ = before;
  }
  // The header loop up to the first line record; false when the
  // conversion ended there.
  bool Begin() { return HeaderLoop(false); }
  // The next values of the data file; false once the conversion ended.
  bool Values(const double* v, size_t n) {
    size_t i = 0;
    if (held_ > 0) {
      while (held_ < per_record_ && i < n) hold_[held_++] = v[i++];
      if (held_ < per_record_) return true;
      held_ = 0;
      if (!Record(hold_)) return false;
    }
    for (; i + per_record_ <= n; i += per_record_) {
      if (!Record(v + i)) return false;
    }
    while (i < n) hold_[held_++] = v[i++];
    return true;
  }
  // The values of the block's whole lines (the records taken ahead where
  // no values are held from before them); false once the conversion ended.
  bool Body(Block& b);
  // Past the end of the data or header file: the comments waiting are
  // written and the pair is done.
  void PastEnd() { WritePending(); }
  ConversionResult result() const { return result_; }

 private:
  void Emit(std::string_view text) {
    OutLine l{};
    const auto offset = static_cast<uint32_t>(out_->texts.size());
    const auto length = static_cast<uint32_t>(text.size());
    std::memcpy(&l.station, &offset, sizeof offset);
    std::memcpy(&l.cond, &length, sizeof length);
    out_->texts.append(text);
    out_->extras.push_back({before_, l});
  }
  void WritePending() {
    pending_.Write([&](std::string_view text) { Emit(text); });
  }
  void AddPending(const std::string& record) { pending_.Add(record); }
  bool HeaderLoop(bool have_record);
  void BeginLine();
  void BeginStation() {
    line_.station += line_.increment;
    first_at_station_ = true;
    orient_pass_ = 1;
    mode_pass_ = 1;
  }
  // A reading's letter, orientation and station, and the passes on.
  void Reading(OutLine& l) {
    l.letter = first_at_station_ ? 'S' : 'R';
    if (line_.next_is_segment_start) l.letter = 'N';
    line_.next_is_segment_start = false;
    first_at_station_ = false;
    l.orient = static_cast<char>('0' + orient_pass_);
    l.station = line_.station;
    // KORVEL's number field rounds the station it is given: the rounding
    // carries on to the next station.
    line_.station = FieldValue(line_.station, variant_);
  }
  // After a reading: the next pass, or the next station.
  void PassDone() {
    if (++mode_pass_ > line_.mode_passes) {
      mode_pass_ = 1;
      if (++orient_pass_ > line_.orient_passes) {
        WritePending();
        BeginStation();
      }
    }
  }
  bool Record(const double* v);
  bool Other(float x);

  platform::Files& f_;
  ui::Variant variant_;
  size_t per_record_;
  double hold_[3] = {};
  size_t held_ = 0;
  Block* out_ = nullptr;
  size_t before_ = 0;
  ConversionResult result_;
  std::string year_two_;
  std::string first_output_name_;
  std::string record_;
  LineState line_;
  bool first_at_station_ = true;
  int orient_pass_ = 1, mode_pass_ = 1;
  HeldComments pending_;
};

bool Steps::HeaderLoop(bool have_record) {
  for (;;) {
    if (!have_record && !NextHeader(f_, record_)) break;
    have_record = false;
    if (!record_.empty() && record_[0] == '&') break;
    if (ui::Val(Cols(record_, 75, 5)) == 0) continue;
    BeginLine();
    return true;
  }
  if (result_.lines == 0) result_.no_lines = true;
  return false;
}

void Steps::BeginLine() {
  const std::string name = line_.Open(
      record_, variant_, first_output_name_, year_two_, [&](std::string_view text) { Emit(text); },
      [&](const std::string& r) { AddPending(r); });
  ++result_.lines;
  out_->begun.push_back({TrimEnd(name), before_, out_->extras.size()});
  BeginStation();
}

bool Steps::Record(const double* v) {
  OutLine l;
  if (!TakeRecord(v, per_record_, line_.component, l)) return Other(l.station);
  Reading(l);
  out_->extras.push_back({before_, l});
  PassDone();
  return true;
}

// A record that is no reading, X after the over-range rule.
bool Steps::Other(float x) {
  if (x == 5.0f) {
    WritePending();
    return false;
  }
  if (x == 7.0f || x == 7.5f) {
    WritePending();
    if (!NextHeader(f_, record_)) return false;
    if (NamesALine(record_)) return HeaderLoop(true);
    if (!line_.Continue(record_)) return false;
    BeginStation();
    return true;
  }
  if (x == 4.0f) {
    std::string comment;
    if (!NextHeader(f_, comment)) throw DosError(platform::kErrInputPastEnd);
    AddPending(comment);
    return true;
  }
  Emit(kDummyRecord);
  return true;
}

bool Steps::Body(Block& b) {
  // Records not reached keep kReadingAhead, which is never written.
  const size_t count = b.records.size();
  if (held_ != 0) {
    before_ = 0;
    const bool going = Values(b.values.data(), b.values.size());
    before_ = count;
    return going;
  }
  for (size_t i = 0; i < count; ++i) {
    before_ = i + 1;  // the output lines of record i go after it
    OutLine& l = b.records[i];
    if (l.letter == kReadingAhead) {
      Reading(l);
      PassDone();
    } else if (!Other(l.station)) {
      return false;
    }
  }
  before_ = count;
  const size_t from = count * per_record_;
  return Values(b.values.data() + from, b.values.size() - from);
}

// The bytes of a block up to and with its first line end, and up to and
// with its last (both its size when it has none).
void SplitAtLineEnds(Block& b) {
  const char* p = b.bytes.get();
  size_t first = 0;
  while (first < b.size && !IsLineEnd(p[first])) ++first;
  if (first == b.size) {
    b.head_end = b.body_end = b.size;
    return;
  }
  size_t last = b.size;
  while (!IsLineEnd(p[last - 1])) --last;
  b.head_end = first + 1;
  b.body_end = last;
}

// Where the block's output lines come from, in their order: the extras
// before each record, then the record where it is a reading written.
template <class Reading, class Text>
void ForEachLine(const Block& b, size_t records, size_t extras, Reading&& reading, Text&& text) {
  size_t e = 0;
  auto extras_before = [&](size_t i) {
    for (; e < extras && b.extras[e].before <= i; ++e) {
      const OutLine& l = b.extras[e].line;
      if (l.letter != 0) {
        reading(l);
      } else {
        uint32_t offset, length;
        std::memcpy(&offset, &l.station, sizeof offset);
        std::memcpy(&length, &l.cond, sizeof length);
        text(std::string_view(b.texts.data() + offset, length));
      }
    }
  };
  for (size_t i = 0; i < records; ++i) {
    extras_before(i);
    const OutLine& l = b.records[i];
    if (l.letter > kReadingAhead) reading(l);
  }
  extras_before(b.records.size());
}

// The bytes of the block's output up to its record `records` and extra
// `extras`.
size_t OutputBytes(const Block& b, size_t records, size_t extras) {
  size_t total = 0;
  ForEachLine(
      b, records, extras, [&](const OutLine&) { total += kRecordRoom; },
      [&](std::string_view text) { total += text.size() + 2; });
  return total;
}

void FormOutput(Block& b, ui::Variant variant) {
  b.output.resize(OutputBytes(b, b.records.size(), b.extras.size()));
  char* p = b.output.data();
  ForEachLine(
      b, b.records.size(), b.extras.size(),
      [&](const OutLine& l) {
        float station = l.station;
        char* end = WriteConvertedReading(p, l.letter, l.mode, l.orient, l.marker == '1', station,
                                          l.cond, l.inph, variant);
        end[0] = '\r';
        end[1] = '\n';
        p = end + 2;
      },
      [&](std::string_view text) {
        std::memcpy(p, text.data(), text.size());
        p += text.size();
        *p++ = '\r';
        *p++ = '\n';
      });
}

// The conversion after the opening of the files; open_output() opens the
// output (once) and throws what opening it threw.
ConversionResult ConvertInBlocks(platform::Files& f, ui::Variant variant,
                                 const ConvertingLineHook& on_line, const ConversionTuning& tuning,
                                 const std::function<void()>& open_output) {
  std::string line1, first_output_name, tag;
  try {
    f.ReadLine(kData, line1);
    f.ReadLine(kData, first_output_name);
    f.ReadLine(kData, tag);
    f.ReadLine(kData);
    for (int i = 0; i < 3; ++i) f.ReadLine(kHeader);
  } catch (const DosError& e) {
    if (e.code() != platform::kErrInputPastEnd) throw;
    return {};  // nothing converted, nothing pending
  }
  if (!tag.empty() && tag[0] == '@') tag = LastChars(tag, 6);
  Steps steps(f, variant, !(tag.size() >= 6 && tag[5] == 'S'), LastChars(LastChars(line1, 4), 2),
              first_output_name);
  // Up to the first line record before the blocks, so that the records can
  // be taken ahead with the pair's component; its lines go out with the
  // first block.
  Block first_lines;
  steps.set_output(&first_lines, 0);
  if (!steps.Begin()) return steps.result();
  const size_t per_record = steps.per_record();
  const char component = steps.component();

  const size_t block_size = std::max<size_t>(tuning.block, 1);
  const size_t slots =
      tuning.slots != 0 ? tuning.slots : std::clamp<size_t>(platform::WorkerCount() + 1, 4, 16);
  std::vector<Block> blocks(slots);
  bool read_all = false;  // the last block has been read
  bool first = true;
  std::atomic<bool> done = false;  // the conversion ended; blocks still under way are passed over
  std::exception_ptr failure;  // what ended it, to go on to the caller
  ValueScanner across;         // the values of the lines that run from block to block
  std::vector<double> scratch;

  auto feed = [&](const char* from, const char* to) {
    scratch.clear();
    across.Feed(from, to, scratch);
    return steps.Values(scratch.data(), scratch.size());
  };
  auto convert = [&](Block& b) {
    b.extras.clear();
    b.texts.clear();
    b.begun.clear();
    if (first) {
      first = false;
      b.extras.swap(first_lines.extras);
      b.texts.swap(first_lines.texts);
      b.begun.swap(first_lines.begun);
    }
    if (done) return;
    steps.set_output(&b, 0);
    try {
      const char* p = b.bytes.get();
      if (!feed(p, p + b.head_end) || !steps.Body(b) || !feed(p + b.body_end, p + b.size)) {
        done = true;
        return;
      }
      if (b.error) std::rethrow_exception(b.error);
      if (b.last) {
        scratch.clear();
        across.End(scratch);
        if (steps.Values(scratch.data(), scratch.size())) steps.PastEnd();
        done = true;
      }
    } catch (const DosError& e) {
      done = true;
      if (e.code() == platform::kErrInputPastEnd) {
        steps.PastEnd();
      } else {
        failure = std::current_exception();
      }
    } catch (...) {
      done = true;
      failure = std::current_exception();
    }
  };
  auto take_values = [&](Block& b) {
    b.values.clear();
    SplitAtLineEnds(b);
    ValueScanner own;
    const char* p = b.bytes.get();
    own.Feed(p + b.head_end, p + b.body_end, b.values);
    const size_t count = b.values.size() / per_record;
    b.records.resize(count);
    for (size_t i = 0; i < count; ++i) {
      TakeRecord(b.values.data() + i * per_record, per_record, component, b.records[i]);
    }
  };
  auto write = [&](Block& b) {
    open_output();
    if (on_line) {
      for (const Block::Begun& begun : b.begun) {
        try {
          on_line(begun.name);
        } catch (...) {
          // What was converted before the call goes to the output.
          try {
            const size_t n = OutputBytes(b, begun.records, begun.extras);
            if (n > 0) f.Print(kOut, std::string_view(b.output).substr(0, n));
          } catch (const DosError&) {
          }
          throw;
        }
      }
    }
    if (!b.output.empty()) f.Print(kOut, b.output);
  };

  platform::RunPipeline(
        slots,
        [&](size_t slot) {
          if (read_all || done) return false;
          Block& b = blocks[slot];
          if (!b.bytes) b.bytes = std::make_unique_for_overwrite<char[]>(block_size);
          b.size = 0;
          b.last = false;
          b.error = nullptr;
          try {
            b.size = f.ReadBlock(kData, b.bytes.get(), block_size);
            b.last = b.size == 0;
          } catch (...) {
            b.error = std::current_exception();
          }
          read_all = b.last || b.error;
          return true;
        },
        {{platform::PipelineStage::kParallel, [&](size_t slot) { take_values(blocks[slot]); }},
         {platform::PipelineStage::kSerial, [&](size_t slot) { convert(blocks[slot]); }},
         {platform::PipelineStage::kParallel,
          [&](size_t slot) { FormOutput(blocks[slot], variant); }},
         {platform::PipelineStage::kSerial, [&](size_t slot) { write(blocks[slot]); }}});
  if (failure) std::rethrow_exception(failure);
  return steps.result();
}

}  // namespace

ConversionResult ConvertPairInBlocks(platform::Files& f, std::string_view output_name,
                                     ui::Variant variant, const ConvertingLineHook& on_line,
                                     const ConversionTuning& tuning) {
  // The output is opened beside the work from the start (the host's
  // truncation of an older output takes a while), at the latest by the
  // first write; its error, if any, is the one to tell.
  std::mutex open_mutex;
  bool output_open = false;
  std::exception_ptr open_error;
  auto open_output = [&] {
    std::lock_guard<std::mutex> lock(open_mutex);
    if (!output_open) {
      output_open = true;
      try {
        f.Open(kOut, output_name, OutputMode(tuning));
      } catch (...) {
        open_error = std::current_exception();
      }
    }
    if (open_error) std::rethrow_exception(open_error);
  };
  ConversionResult result;
  std::exception_ptr error;
  platform::ParallelFor(2, [&](size_t piece) {
    try {
      if (piece == 0) {
        open_output();
      } else {
        result = ConvertInBlocks(f, variant, on_line, tuning, open_output);
      }
    } catch (...) {
      if (piece == 1) error = std::current_exception();
    }
  });
  open_output();
  if (error) std::rethrow_exception(error);
  return result;
}

}  // namespace logger
