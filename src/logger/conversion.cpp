#include "logger/conversion.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "logger/conversion_pipeline.h"
#include "logger/conversion_record.h"
#include "logger/conversion_steps.h"
#include "platform/errors.h"
#include "platform/parallel.h"
#include "store/data_file.h"

namespace logger {
namespace {

using platform::DosError;
using namespace steps;

// The output is handed to the file this many bytes at a time: as much as
// the file's own buffer holds, so that each chunk goes to the host in one
// call without being copied there first.
constexpr size_t kOutputChunk = 256 * 1024;

// End of the conversion: the normal ends, told apart only for the result.
struct Finished {};

class Converter {
 public:
  Converter(platform::Files& files, ui::Variant variant, const ConvertingLineHook& on_line)
      : f_(files), variant_(variant), on_line_(on_line) {}

  ConversionResult Run(std::string_view header_name, std::string_view data_name,
                       std::string_view output_name, const ConversionTuning& tuning);

 private:
  // Output lines gather in out_ and go to the file a chunk at a time.
  void Emit(std::string_view line) {
    if (used_ + line.size() + 2 > kOutputChunk) {
      FlushOutput();
      if (line.size() + 2 > kOutputChunk) {
        f_.PrintLine(kOut, line);
        return;
      }
    }
    std::memcpy(out_.get() + used_, line.data(), line.size());
    used_ += line.size();
    out_[used_++] = '\r';
    out_[used_++] = '\n';
  }
  // Room for one reading record and its line end at out_.get() + used_.
  char* RecordRoom() {
    if (used_ + store::kReadingRecordLength + 2 > kOutputChunk) FlushOutput();
    return out_.get() + used_;
  }
  void EndRecord(const char* end) {
    used_ = static_cast<size_t>(end - out_.get());
    out_[used_++] = '\r';
    out_[used_++] = '\n';
  }
  void FlushOutput() {
    if (used_ == 0) return;
    const size_t n = used_;
    used_ = 0;  // a failed write is reported once
    f_.Print(kOut, std::string_view(out_.get(), n));
  }
  void WritePending() {
    pending_.Write([&](std::string_view text) { Emit(text); });
  }
  void AddPending(const std::string& record) { pending_.Add(record); }
  // A line record: its header and time records; returns after the line's
  // last segment with the record that starts the next line in record_ (or
  // throws Finished).
  void ConvertLine();
  // One reading of the station; false when the segment ended (the station
  // loop starts again, or the next line's record is in record_).
  enum class Pass { kDone, kSegmentEnd, kNextLine };
  Pass ReadOne(char orient_digit, bool& first_at_station);
  void ReadRecord(float& x, float& y, int64_t& flag) {
    // Reading past the end of the data file throws 62: the normal end.
    std::string_view v[3];
    if (two_values_) {
      f_.ReadValues(kData, v, 3);
      x = ValueOf(v[0]);
      y = ValueOf(v[1]);
      flag = FlagOf(v[2]);
    } else {
      f_.ReadValues(kData, v, 2);
      x = ValueOf(v[0]);
      y = 0.0f;
      flag = FlagOf(v[1]);
    }
  }

  platform::Files& f_;
  ui::Variant variant_;
  const ConvertingLineHook& on_line_;
  ConversionResult result_;
  bool two_values_ = true;
  std::string year_two_;
  std::string first_output_name_;  // line 2 of the data file
  std::string record_;
  LineState line_;
  HeldComments pending_;
  std::unique_ptr<char[]> out_ = std::make_unique_for_overwrite<char[]>(kOutputChunk);
  size_t used_ = 0;
};

Converter::Pass Converter::ReadOne(char orient_digit, bool& first_at_station) {
  for (;;) {
    float x = 0, y = 0;
    int64_t flag = 0;
    ReadRecord(x, y, flag);
    if (x > 4.0f && x <= 5.0f && flag != 0) x = 6.0f;
    if ((x >= -4.0f && x <= 3.999f) || x == 6.0f) {
      const Flags fl = DecodeFlags(flag);
      float cond, inph;
      ScaleReading(x, y, fl.range, line_.component, cond, inph);
      char letter = first_at_station ? 'S' : 'R';
      if (line_.next_is_segment_start) letter = 'N';
      line_.next_is_segment_start = false;
      first_at_station = false;
      // KORVEL's number field rounds the station it is given, as its
      // FormatFixed always has: the rounding carries on to the next station.
      EndRecord(WriteConvertedReading(RecordRoom(), letter, fl.dipole, orient_digit, fl.marker,
                                      line_.station, cond, inph, variant_));
      return Pass::kDone;
    }
    if (x == 5.0f) {
      WritePending();
      throw Finished{};
    }
    if (x == 7.0f || x == 7.5f) {
      WritePending();
      if (!NextHeader(f_, record_)) throw Finished{};
      if (NamesALine(record_)) return Pass::kNextLine;
      if (!line_.Continue(record_)) throw Finished{};
      return Pass::kSegmentEnd;
    }
    if (x == 4.0f) {
      std::string comment;
      if (!NextHeader(f_, comment)) throw DosError(platform::kErrInputPastEnd);
      AddPending(comment);
      continue;
    }
    Emit(kDummyRecord);
  }
}

void Converter::ConvertLine() {
  const std::string name = line_.Open(
      record_, variant_, first_output_name_, year_two_, [&](std::string_view text) { Emit(text); },
      [&](const std::string& r) { AddPending(r); });
  ++result_.lines;
  if (on_line_) on_line_(TrimEnd(name));
  for (;;) {  // stations
    line_.station += line_.increment;
    bool first_at_station = true;
    bool segment_end = false;
    for (int o = 1; o <= line_.orient_passes && !segment_end; ++o) {
      for (int d = 1; d <= line_.mode_passes && !segment_end; ++d) {
        switch (ReadOne(static_cast<char>('0' + o), first_at_station)) {
          case Pass::kDone:
            break;
          case Pass::kSegmentEnd:
            segment_end = true;
            break;
          case Pass::kNextLine:
            return;
        }
      }
    }
    if (!segment_end) WritePending();
  }
}

ConversionResult Converter::Run(std::string_view header_name, std::string_view data_name,
                                std::string_view output_name, const ConversionTuning& tuning) {
  struct Closer {
    Converter& c;
    platform::Files& f;
    bool whole_output;
    int unwinding = std::uncaught_exceptions();
    ~Closer() {
      if (whole_output && std::uncaught_exceptions() > unwinding && f.IsOpen(kOut)) f.Abandon(kOut);
      // What was converted before an error goes to the output too.
      try {
        c.FlushOutput();
      } catch (const DosError&) {
      }
      for (int ch : {kHeader, kData, kOut}) {
        try {
          f.Close(ch);
        } catch (const DosError&) {
        }
      }
    }
  } closer{*this, f_, tuning.whole_output};
  f_.Open(kHeader, header_name, platform::OpenMode::kInput);
  f_.Open(kData, data_name, platform::OpenMode::kInput);
  const int64_t length = f_.Length(kData);
  if (length >= tuning.blocks_from && length > 0 && platform::WorkerCount() >= tuning.min_workers) {
    const ConversionResult r = ConvertPairInBlocks(f_, output_name, variant_, on_line_, tuning);
    f_.Close(kOut);  // its last bytes, whose error is the conversion's
    return r;
  }
  f_.Open(kOut, output_name, OutputMode(tuning));
  if (length == 0) {
    f_.Close(kOut);
    return result_;
  }
  try {
    std::string line1, tag;
    f_.ReadLine(kData, line1);
    f_.ReadLine(kData, first_output_name_);
    f_.ReadLine(kData, tag);
    f_.ReadLine(kData);
    if (!tag.empty() && tag[0] == '@') tag = LastChars(tag, 6);
    two_values_ = !(tag.size() >= 6 && tag[5] == 'S');
    year_two_ = LastChars(LastChars(line1, 4), 2);
    for (int i = 0; i < 3; ++i) f_.ReadLine(kHeader);
    bool have_record = false;
    for (;;) {
      if (!have_record && !NextHeader(f_, record_)) break;
      have_record = false;
      if (!record_.empty() && record_[0] == '&') break;
      if (ui::Val(Cols(record_, 75, 5)) == 0) continue;
      ConvertLine();
      have_record = true;  // the record that starts the next line
    }
    if (result_.lines == 0) result_.no_lines = true;
  } catch (const Finished&) {
  } catch (const DosError& e) {
    if (e.code() != platform::kErrInputPastEnd) throw;
    // Past the end of the header or data file: the comments waiting are
    // written and the pair is done.
    WritePending();
  }
  FlushOutput();
  f_.Close(kOut);  // its last bytes, whose error is the conversion's
  return result_;
}

}  // namespace

DataFileTag ReadDataFileTag(platform::Files& files, std::string_view data_name) {
  DataFileTag t;
  files.Close(kData);
  files.Open(kData, data_name, platform::OpenMode::kInput);
  std::string lines[3];
  for (std::string& line : lines) {
    if (files.Eof(kData)) break;
    files.ReadLine(kData, line);
  }
  files.Close(kData);
  t.year = LastChars(lines[0], 4);
  t.name = lines[1];
  t.tag = lines[2];
  if (!t.tag.empty() && t.tag[0] == '@') t.tag = LastChars(t.tag, 6);
  t.rx170 = t.tag.compare(0, 3, "R17") == 0;
  return t;
}

ConversionResult ConvertLoggerFiles(platform::Files& files, std::string_view header_name,
                                    std::string_view data_name, std::string_view output_name,
                                    ui::Variant variant, const ConvertingLineHook& on_line,
                                    const ConversionTuning& tuning) {
  Converter c(files, variant, on_line);
  return c.Run(header_name, data_name, output_name, tuning);
}

}  // namespace logger
