// The conversion a block at a time over the cores against the conversion a
// record at a time: generated pairs of every kind of record, odd fields and
// line ends, cut into blocks of many sizes, must give the same bytes, the
// same result, the same lines told to on_line and the same error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_size_limit.h"
#include "common/logger_files.h"
#include "common/temp_dir.h"
#include "logger/conversion.h"
#include "logger/conversion_record.h"
#include "logger/conversion_values.h"
#include "platform/files.h"
#include "platform/parallel.h"

namespace {

using namespace testcommon;
using ui::Variant;

struct Outcome {
  std::string output;
  logger::ConversionResult result;
  std::vector<std::string> lines;
  int error = 0;  // the DosError's number, -1 for another exception
  bool operator==(const Outcome& o) const {
    return output == o.output && result.lines == o.result.lines &&
           result.no_lines == o.result.no_lines && lines == o.lines && error == o.error;
  }
};

// A hook that throws at its `throw_at`-th line (0: never).
Outcome Convert(Variant v, const logger::ConversionTuning& tuning, int throw_at = 0) {
  Outcome o;
  platform::Files files;
  try {
    o.result = logger::ConvertLoggerFiles(
        files, "HPAIR", "DPAIR", "OUT.R17", v,
        [&](const std::string& name) {
          o.lines.push_back(name);
          if (static_cast<int>(o.lines.size()) == throw_at) throw std::runtime_error("hook");
        },
        tuning);
  } catch (const platform::DosError& e) {
    o.error = e.code();
  } catch (const std::runtime_error&) {
    o.error = -1;
  }
  o.output = ReadBytes("OUT.R17");
  return o;
}

logger::ConversionTuning OnePass() {
  logger::ConversionTuning t;
  t.blocks_from = std::numeric_limits<int64_t>::max();
  return t;
}

logger::ConversionTuning Blocks(size_t block, size_t slots = 0) {
  logger::ConversionTuning t;
  t.blocks_from = 0;
  t.min_workers = 1;
  t.block = block;
  t.slots = slots;
  return t;
}

// Generated logger pairs: line, comment and continuation records in the
// header; readings of every range and flag, over-range and dummy values,
// comments, segment ends and the end value in the data, with odd fields
// (quotes, blanks, empty, words, exponents, long digit runs), records over
// several lines or several to a line, and CR LF, LF or CR line ends.
class PairMaker {
 public:
  // Without `odd`: only what the logger writes (but the line ends), and
  // nothing that ends the data early.
  explicit PairMaker(uint32_t seed, bool odd = true)
      : rng_(seed), odd_(odd), odd_count_(!odd ? 1 << 30 : seed % 4 == 2 ? 50 : 2000) {}

  void Make(size_t readings, std::string& header, std::string& data) {
    const bool one_value = Chance(4);
    const std::string eol = LineEnd();
    header = "KRV" + eol + "HGEN" + eol + "@R17HDN" + eol;
    if (Chance(5)) header += "JUNK RECORD" + eol;
    header += Line("L1") + eol;
    data = "KRV:2026" + eol + "DGEN" + eol + (one_value ? "@R17DAS" : "@R17DAB") + eol +
           "RX170" + eol;
    int line_no = 1;
    for (size_t i = 0; i < readings; ++i) {
      const int kind = Pick(1000);
      std::string x;
      if (kind < 900) {
        x = Number(-4.0, 3.999);
      } else if (kind < 925) {
        x = "4";
        header += Comment() + eol;
      } else if (kind < 945) {
        x = Chance(2) ? "7" : "7.5";
        if (Chance(3)) {
          header += Line("L" + std::to_string(++line_no)) + eol;
        } else {
          header += Continuation(odd_ && Chance(300) ? "    0" : "   25") + eol;
        }
      } else if (kind < 960) {
        x = Chance(2) ? "6" : "4.5";
      } else if (kind < 975 && odd_) {
        x = Odd();
      } else if (kind < 976 && odd_ && Chance(20)) {
        x = "5";
      } else {
        x = Chance(2) ? Number(8.0, 1000.0) : Number(-9.0, -4.01, 2);  // dummies
      }
      std::vector<std::string> values{x};
      if (!one_value) values.push_back(odd_ && Chance(30) ? Odd() : Number(-1.0, 1.0));
      values.push_back(odd_ && Chance(100) ? "\"open, to the line end" : Flag());
      if (Chance(odd_count_)) values.push_back(Number(0, 1));  // a value too many
      if (Chance(odd_count_)) values.pop_back();                // or one too few
      data += Join(values, eol);
      data += Chance(50) ? LineEnd() : eol;
    }
    if (Chance(2)) data += "5,0,0" + eol;
    if (!Chance(8)) data += "&" + eol;
    if (Chance(10)) data += std::string("1,2,0\x1a") + "3,3,0" + eol;  // the data end at Ctrl-Z
    if (Chance(8) && !data.empty()) data.pop_back();                    // no last line end
    if (!Chance(8)) header += "&" + eol;
  }

 private:
  bool Chance(int one_in) { return Pick(one_in) == 0; }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string LineEnd() {
    static const char* const kEnds[] = {"\r\n", "\r\n", "\n", "\r"};
    return kEnds[Pick(4)];
  }
  std::string Number(double lo, double hi, int least_decimals = 0) {
    char buf[48];
    // Cut down to its decimals, so that it stays inside [lo, hi].
    const int decimals = least_decimals + Pick(6 - least_decimals);
    const double scale = std::pow(10.0, decimals);
    const double v = std::floor(std::uniform_real_distribution<double>(lo, hi)(rng_) * scale) / scale;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
  }
  std::string Flag() {
    static const char* const kFlags[] = {"0", "0", "0", "4", "5", "6", "8", "16", "128", "152",
                                         "192", "-24", "3", "1E9", "-7.5", "9999999999"};
    return kFlags[Pick(16)];
  }
  std::string Odd() {
    static const char* const kOdd[] = {"\"0.5\"", "\"1,5\"x", "\"1.5\"", "  0.25  ", "\t-1\t",
                                       "", "abc", "1E3", "-2.5E-1", "0.000000123",
                                       "12345678901234567", "1e40", "+.5", "3.", "--1", "1 2",
                                       "\"\"", "2 ", " 1", "\"0.25\"75"};
    return kOdd[Pick(20)];
  }
  std::string Join(const std::vector<std::string>& values, const std::string& eol) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += Chance(25) ? "," + eol : ",";  // a record over two lines
      out += values[i];
    }
    return out;
  }
  std::string Line(const std::string& name) {
    HeaderFields f;
    f.orient = Chance(3) ? " 2" : " 1";
    f.component = "BIQ2"[Pick(4)];
    f.mode = "VHB "[Pick(4)];
    if (Chance(4)) f.comment = "LINE COMMENT";
    f.increment = Chance(5) ? ".3337" : "   10";
    f.first = Chance(5) ? "12345" : "  100";
    return LineRec(name, f);
  }
  std::string Comment() { return CommentRec(Chance(2) ? "ROCK" : "CREEK AND BRIDGE X"); }
  std::string Continuation(const std::string& count) {
    return ContinuationRec(Chance(2) ? "    5" : " 2.5 ", "  300", count);
  }
  std::mt19937 rng_;
  bool odd_;
  int odd_count_;  // one record in this many has a value too many, as many one too few
};

class ConversionBlocks : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-conv-blocks-")); }
  void TearDown() override { temp_.Leave(); }
  // A generated pair of `readings` readings written as HPAIR and DPAIR;
  // returns the data file's size.
  static size_t WritePair(uint32_t seed, size_t readings, bool odd = true) {
    PairMaker maker(seed, odd);
    std::string header, data;
    maker.Make(readings, header, data);
    WriteBytes("HPAIR", header);
    WriteBytes("DPAIR", data);
    return data.size();
  }
  TempDir temp_;
};

TEST_F(ConversionBlocks, GeneratedPairsGiveTheSameBytesInBlocksOfEverySize) {
  const size_t kBlocks[] = {1, 2, 7, 64, 333, 4096, 65536, 256 * 1024};
  int compared = 0;
  for (uint32_t seed = 1; seed <= 48; ++seed) {
    // Up to some 400 KB: more than one block of the programs' size.
    const size_t data_size = WritePair(seed, seed % 8 == 0 ? 20000 : (seed * 97) % 1500);
    for (Variant v : {Variant::kKorvel, Variant::kPikolan}) {
      const Outcome want = Convert(v, OnePass());
      for (size_t i = 0; i < std::size(kBlocks); ++i) {
        // The tiny blocks only on the smaller pairs.
        if (kBlocks[i] < 64 && data_size > 40000) continue;
        const size_t slots = (seed + i) % 3 == 0 ? 1 + (seed % 3) : 0;
        const Outcome got = Convert(v, Blocks(kBlocks[i], slots));
        ++compared;
        ASSERT_TRUE(got == want) << "seed " << seed << ", block " << kBlocks[i] << ", slots "
                                 << slots << ", " << data_size << " data bytes, error "
                                 << got.error << " / " << want.error << ", lines "
                                 << got.lines.size() << " / " << want.lines.size() << ", output "
                                 << got.output.size() << " / " << want.output.size();
      }
    }
  }
  EXPECT_GT(compared, 500);
}

TEST_F(ConversionBlocks, OneThreadAndManyGiveTheSameBytes) {
  WritePair(4241, 30000, false);
  const Outcome many = Convert(Variant::kKorvel, Blocks(4096));
  Outcome one;
  {
    platform::WorkerLimit limit(1);
    one = Convert(Variant::kKorvel, Blocks(4096));
  }
  EXPECT_TRUE(one == many);
  EXPECT_TRUE(many == Convert(Variant::kKorvel, OnePass()));
  EXPECT_GT(many.output.size(), 500000u);
}

// A large pair of plain readings as the logger writes it goes through the
// blocks with the programs' own settings.
TEST_F(ConversionBlocks, ALargePairWithTheDefaultsMatchesTheRecordAtATimeWay) {
  std::string data = DataFile("BIG", {});
  data.resize(data.size() - 3);  // without its "&"
  for (int i = 0; i < 120000; ++i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f,%.4f,%d\r\n", 0.3 + (i % 97) * 0.001,
                  0.1 - (i % 53) * 0.002, (i % 5 == 0) ? 4 : 0);
    data += buf;
    if (i % 10000 == 9999) data += "7,0,0\r\n";
  }
  data += "5,0,0\r\n&\r\n";
  std::vector<std::string> records{LineRec("BIG")};
  for (int k = 0; k < 12; ++k) records.push_back(ContinuationRec("    5", "  300", "   10"));
  WriteBytes("HPAIR", HeaderFile("BIG", records));
  WriteBytes("DPAIR", data);
  ASSERT_GT(data.size(), static_cast<size_t>(logger::ConversionTuning{}.blocks_from));
  for (Variant v : {Variant::kKorvel, Variant::kPikolan}) {
    const Outcome got = Convert(v, {});
    EXPECT_TRUE(got == Convert(v, OnePass()));
    EXPECT_GT(got.output.size(), 120000u * 36);
  }
}

// A hook that throws: the output holds what was converted before the call,
// as the record at a time way leaves it.
TEST_F(ConversionBlocks, WhatWasConvertedBeforeAThrowingHookIsWritten) {
  WritePair(77, 6000);
  const Outcome all = Convert(Variant::kKorvel, OnePass());
  ASSERT_GE(all.lines.size(), 4u);
  for (int at : {1, 2, static_cast<int>(all.lines.size())}) {
    const Outcome want = Convert(Variant::kKorvel, OnePass(), at);
    ASSERT_EQ(want.error, -1);
    for (size_t block : {16u, 4096u}) {
      EXPECT_TRUE(Convert(Variant::kKorvel, Blocks(block), at) == want) << at << ", " << block;
    }
  }
}

// A full disk: the same error, and the output holds what was written
// before it, as the record at a time way leaves it.  The lines told to
// on_line by then are the first ones, as many as were converted before
// the write that failed (how many depends on how much a write takes).
TEST_F(ConversionBlocks, AFailedWriteLeavesWhatWasWrittenBeforeIt) {
  WritePair(5, 40000, false);
  const Outcome all = Convert(Variant::kKorvel, OnePass());
  auto first_lines = [&](const Outcome& o) {
    return o.lines.size() <= all.lines.size() &&
           std::equal(o.lines.begin(), o.lines.end(), all.lines.begin());
  };
  for (rlim_t limit : {rlim_t{1000}, rlim_t{300000}, rlim_t{1200000}}) {
    Outcome want, got;
    {
      FileSizeLimit full(limit);
      want = Convert(Variant::kKorvel, OnePass());
      got = Convert(Variant::kKorvel, Blocks(8192));
    }
    EXPECT_EQ(want.error, 61) << limit;
    EXPECT_EQ(got.error, 61) << limit;
    EXPECT_EQ(want.output.size(), limit);
    EXPECT_TRUE(got.output == want.output) << limit << ": " << got.output.size();
    EXPECT_TRUE(first_lines(got) && first_lines(want) && !got.lines.empty()) << limit;
  }
}

// The values scanner against Files::ReadValue on the same bytes, cut into
// two pieces at every place.
TEST(ValueScanner, TakesTheValuesReadValueReadsWhereverTheBytesAreCut) {
  const std::vector<std::string> cases = {
      "1,2,3\r\n4,5,6\r\n", "  0.5 ,\t-1\t,x y \n\n\r\n7", "\"a,b\"c,\"open\r\n\"\",9",
      ",,\r,\n,", "1,\r\n2\r3\n", "\"x\"  ,  \"y\"\r\n", "\"1\"5,\"2\" 7\r\"3\"", "abc",
      "   \r\n  ", "1E3,-.5,+2.",
      std::string("1") + std::string(70000, '9') + ",2", "\"" + std::string(70000, 'q') + "\"z,3",
      std::string(66000, ' ') + "5 " + std::string(66000, ' ') + ",6"};
  for (const std::string& bytes : cases) {
    std::vector<double> want;
    {
      platform::Files files;
      files.OpenBytes(1, bytes);
      for (;;) {
        try {
          want.push_back(logger::ReadingValue(files.ReadValue(1)));
        } catch (const platform::DosError&) {
          break;
        }
      }
    }
    const size_t step = bytes.size() > 1000 ? 997 : 1;
    for (size_t cut = 0; cut <= bytes.size(); cut += step) {
      logger::ValueScanner scanner;
      std::vector<double> got;
      scanner.Feed(bytes.data(), bytes.data() + cut, got);
      scanner.Feed(bytes.data() + cut, bytes.data() + bytes.size(), got);
      scanner.End(got);
      ASSERT_EQ(got.size(), want.size()) << bytes.substr(0, 40) << ", cut at " << cut;
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << bytes.substr(0, 40) << ", cut at " << cut << ", value " << i;
      }
    }
  }
}

}  // namespace
