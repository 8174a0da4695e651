// The conversion of a large pair over the cores.  The data file goes
// through a pipeline a block at a time:
//   read     (in order)  the next block of bytes, straight from the file;
//   values   (parallel)  the values of the block's whole lines: every line
//                        end ends a value, so the lines between the block's
//                        first and last line end are read on their own;
//   convert  (in order)  the values of the line running across from the
//                        block before, the block's own, those of its last,
//                        unfinished line, through the conversion's steps:
//                        header records, stations, flags, comments, as
//                        conversion.cpp takes them a record at a time; it
//                        hands on each reading as its numbers, every other
//                        line as its text;
//   form     (parallel)  the block's output lines;
//   write    (in order)  the lines begun in the block told to on_line, the
//                        block's output handed to the file in one call.
// A fixed number of blocks is under way at once.  The steps are the ones
// of conversion.cpp, in the same order, so the output is the same byte for
// byte; what was converted before an error is written before the error
// goes on to the caller.
#include "logger/conversion_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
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

constexpr int kHeader = kConvertHeaderChannel;
constexpr int kData = kConvertDataChannel;
constexpr int kOut = kConvertOutputChannel;
constexpr size_t kRecordRoom = store::kReadingRecordLength + 2;

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One output line: a reading's numbers, or a text in the block's texts.
struct OutLine {
  float station, cond, inph;  // a text: its offset and length in the first two
  char letter;                // 'S', 'R', 'N'; 0 for a text
  char mode, orient, marker;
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
  std::vector<OutLine> lines;
  std::string texts;
  // The lines begun here: each name, and how many output lines come
  // before its call of on_line (its header and time record among them).
  std::vector<std::pair<std::string, size_t>> begun;
  std::string output;
};

// The conversion's steps, fed the data file's values in order.
class Steps {
 public:
  Steps(platform::Files& files, ui::Variant variant, bool two_values, std::string year_two,
        std::string first_output_name)
      : f_(files), variant_(variant), per_record_(two_values ? 3 : 2),
        year_two_(std::move(year_two)), first_output_name_(std::move(first_output_name)) {}

  void set_output(Block* block) { out_ = block; }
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
    out_->lines.push_back(l);
  }
  bool NextHeader(std::string& record) {
    if (f_.Eof(kHeader)) return false;
    f_.ReadLine(kHeader, record);
    return true;
  }
  void WritePending() {
    for (const std::string& c : pending_) Emit("C   " + c);
    pending_.clear();
  }
  void AddPending(const std::string& record) {
    if (pending_.size() < kMaxPendingComments) pending_.push_back(TrimEnd(Cols(record, 28, 16)));
  }
  bool HeaderLoop(bool have_record);
  void BeginLine();
  void BeginStation() {
    station_ += increment_;
    first_at_station_ = true;
    orient_pass_ = 1;
    mode_pass_ = 1;
  }
  bool Record(const double* v);

  platform::Files& f_;
  ui::Variant variant_;
  size_t per_record_;
  double hold_[3] = {};
  size_t held_ = 0;
  Block* out_ = nullptr;
  ConversionResult result_;
  std::string year_two_;
  std::string first_output_name_;
  std::string record_;
  bool first_line_done_ = false;
  int orient_passes_ = 1;
  char orient_letter_ = '1';
  char component_ = 'Q';
  std::string tail_;
  char mode_ = 'V';
  int mode_passes_ = 1;
  float increment_ = 0, station_ = 0;
  bool next_is_segment_start_ = false;
  bool first_at_station_ = true;
  int orient_pass_ = 1, mode_pass_ = 1;
  std::vector<std::string> pending_;
};

bool Steps::HeaderLoop(bool have_record) {
  for (;;) {
    if (!have_record && !NextHeader(record_)) break;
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
  const std::string& r = record_;
  if (!first_line_done_) {
    first_line_done_ = true;
    const double code = ui::Val(Cols(r, 14, 2));
    orient_passes_ = (code == 0 || code == 1) ? 1 : 2;
    orient_letter_ = orient_passes_ == 1 ? '1' : 'B';
    component_ = Col(r, 24);
    if (component_ == '2' && variant_ == ui::Variant::kKorvel) component_ = 'B';
    tail_ = " " + Cols(r, 56, 1) + Cols(r, 58, 4);
    Emit(store::HeaderRecord(first_output_name_, Cols(r, 17, 6), variant_));
  }
  const char mode = Col(r, 26);
  if (mode != ' ') mode_ = mode;
  mode_passes_ = mode_ == 'B' ? 2 : 1;
  const std::string name = Cols(r, 45, 8);
  increment_ = ValueOf(Cols(r, 63, 5));
  station_ = ValueOf(Cols(r, 69, 5)) - increment_;
  next_is_segment_start_ = false;
  if (Cols(r, 28, 2) != "  ") AddPending(r);
  Emit(store::LineRecord(name, component_, mode_, orient_letter_, Col(r, 54), tail_));
  Emit("T   " + Cols(r, 8, 2) + ":" + Cols(r, 11, 2) + " " + Cols(r, 5, 2) + "-" + Cols(r, 2, 2) +
       "-" + year_two_);
  ++result_.lines;
  out_->begun.emplace_back(TrimEnd(name), out_->lines.size());
  BeginStation();
}

bool Steps::Record(const double* v) {
  float x = ValueOfNumber(v[0]);
  float y = 0.0f;
  int64_t flag;
  if (per_record_ == 3) {
    y = ValueOfNumber(v[1]);
    flag = FlagOfNumber(v[2]);
  } else {
    flag = FlagOfNumber(v[1]);
  }
  if (x > 4.0f && x <= 5.0f && flag != 0) x = 6.0f;
  if ((x >= -4.0f && x <= 3.999f) || x == 6.0f) {
    const Flags fl = DecodeFlags(flag);
    OutLine l;
    ScaleReading(x, y, fl.range, component_, l.cond, l.inph);
    l.letter = first_at_station_ ? 'S' : 'R';
    if (next_is_segment_start_) l.letter = 'N';
    next_is_segment_start_ = false;
    first_at_station_ = false;
    l.mode = fl.dipole;
    l.orient = static_cast<char>('0' + orient_pass_);
    l.marker = fl.marker ? '1' : '0';
    l.station = station_;
    // KORVEL's number field rounds the station it is given: the rounding
    // carries on to the next station.
    station_ = FieldValue(station_, variant_);
    out_->lines.push_back(l);
    if (++mode_pass_ > mode_passes_) {
      mode_pass_ = 1;
      if (++orient_pass_ > orient_passes_) {
        WritePending();
        BeginStation();
      }
    }
    return true;
  }
  if (x == 5.0f) {
    WritePending();
    return false;
  }
  if (x == 7.0f || x == 7.5f) {
    WritePending();
    if (!NextHeader(record_)) return false;
    if (Cols(record_, 45, 8) != std::string(8, ' ')) return HeaderLoop(true);
    // A continuation record: the next segment of the same line.
    increment_ = ValueOf(Cols(record_, 63, 5));
    station_ = ValueOf(Cols(record_, 69, 5)) - increment_;
    if (ui::Val(Cols(record_, 75, 4)) == 0) return false;
    next_is_segment_start_ = true;
    BeginStation();
    return true;
  }
  if (x == 4.0f) {
    std::string comment;
    if (!NextHeader(comment)) throw DosError(platform::kErrInputPastEnd);
    AddPending(comment);
    return true;
  }
  Emit(kDummyRecord);
  return true;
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

// The bytes of the block's first `count` output lines.
size_t OutputBytes(const Block& b, size_t count) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const OutLine& l = b.lines[i];
    if (l.letter != 0) {
      total += kRecordRoom;
    } else {
      uint32_t length;
      std::memcpy(&length, &l.cond, sizeof length);
      total += length + 2;
    }
  }
  return total;
}

void FormOutput(Block& b, ui::Variant variant) {
  b.output.resize(OutputBytes(b, b.lines.size()));
  char* p = b.output.data();
  for (const OutLine& l : b.lines) {
    if (l.letter != 0) {
      float station = l.station;
      char* end = WriteConvertedReading(p, l.letter, l.mode, l.orient, l.marker == '1', station,
                                        l.cond, l.inph, variant);
      end[0] = '\r';
      end[1] = '\n';
      p = end + 2;
    } else {
      uint32_t offset, length;
      std::memcpy(&offset, &l.station, sizeof offset);
      std::memcpy(&length, &l.cond, sizeof length);
      std::memcpy(p, b.texts.data() + offset, length);
      p += length;
      *p++ = '\r';
      *p++ = '\n';
    }
  }
}

}  // namespace

ConversionResult ConvertOpenedPairInBlocks(platform::Files& f, ui::Variant variant,
                                           const ConvertingLineHook& on_line,
                                           const ConversionTuning& tuning) {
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

  const size_t block_size = std::max<size_t>(tuning.block, 1);
  const size_t slots =
      tuning.slots != 0 ? tuning.slots : std::clamp<size_t>(2 * platform::WorkerCount(), 4, 24);
  std::vector<Block> blocks(slots);
  bool read_all = false;  // the last block has been read
  bool begun = false;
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
    b.lines.clear();
    b.texts.clear();
    b.begun.clear();
    if (done) return;
    steps.set_output(&b);
    try {
      if (!begun) {
        begun = true;
        if (!steps.Begin()) {
          done = true;
          return;
        }
      }
      const char* p = b.bytes.get();
      if (!feed(p, p + b.head_end) ||
          !steps.Values(b.values.data(), b.values.size()) ||
          !feed(p + b.body_end, p + b.size)) {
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
      {{platform::PipelineStage::kParallel,
        [&](size_t slot) {
          Block& b = blocks[slot];
          b.values.clear();
          SplitAtLineEnds(b);
          ValueScanner own;
          const char* p = b.bytes.get();
          own.Feed(p + b.head_end, p + b.body_end, b.values);
        }},
       {platform::PipelineStage::kSerial, [&](size_t slot) { convert(blocks[slot]); }},
       {platform::PipelineStage::kParallel, [&](size_t slot) { FormOutput(blocks[slot], variant); }},
       {platform::PipelineStage::kSerial, [&](size_t slot) {
          Block& b = blocks[slot];
          if (on_line) {
            for (const auto& [name, before] : b.begun) {
              try {
                on_line(name);
              } catch (...) {
                // What was converted before the call goes to the output.
                try {
                  const size_t n = OutputBytes(b, before);
                  if (n > 0) f.Print(kOut, std::string_view(b.output).substr(0, n));
                } catch (const DosError&) {
                }
                throw;
              }
            }
          }
          if (!b.output.empty()) f.Print(kOut, b.output);
        }}});
  if (failure) std::rethrow_exception(failure);
  return steps.result();
}

}  // namespace logger
