// libFuzzer target for the conversion of logger files: one input holds a
// header file and a data file (split at the first NUL byte; the first byte
// picks KORVEL's or PIKOLAN's variant).  The conversion must never crash or
// hang, and every line it writes must be one of the data file's records in
// its fixed layout.  The same pair converted in blocks (as large pairs are,
// here in blocks of 1 to 64 bytes picked by the first byte) must give the
// same bytes, result and lines.
//
// Built and run by scripts/fuzz.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "logger/conversion.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

std::string g_dir;

void Fail(const char* why, const std::string& line) {
  std::fprintf(stderr, "conversion wrote a bad record (%s): \"%s\"\n", why, line.c_str());
  std::abort();
}

bool IsReadingField(std::string_view f) {
  // Ten columns: blanks, then a number or a "%"-less text of digits, ".",
  // "-" and an exponent.
  if (f.size() != 10) return false;
  for (char c : f) {
    if (!(c == ' ' || c == '.' || c == '-' || c == '+' || c == 'E' || c == '*' || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

void CheckRecord(const std::string& line, bool first, ui::Variant v) {
  if (first) {
    const std::string_view start = v == ui::Variant::kKorvel ? "RX170 V1.0 " : "RX170 V1.00 ";
    if (line.compare(0, start.size(), start) != 0 || line.size() != start.size() + 19) Fail("first line", line);
    return;
  }
  if (line.rfind("L   ", 0) == 0) {
    if (line.size() != 25) Fail("line header", line);
  } else if (line.rfind("T   ", 0) == 0) {
    if (line.size() != 18 && line.size() < 14) Fail("time", line);
  } else if (line.rfind("C   ", 0) == 0) {
    if (line.size() > 20) Fail("comment", line);
  } else if (line == "DXXX  9000.000  9000.000  9000.000") {
  } else if (line.size() == 34 && (line[0] == 'S' || line[0] == 'R' || line[0] == 'N') &&
             (line[1] == 'V' || line[1] == 'H') && (line[2] == '1' || line[2] == '2') &&
             (line[3] == '0' || line[3] == '1')) {
    if (!IsReadingField(std::string_view(line).substr(4, 10)) ||
        !IsReadingField(std::string_view(line).substr(14, 10)) ||
        !IsReadingField(std::string_view(line).substr(24, 10))) {
      Fail("reading field", line);
    }
    // Conductivity and inphase never exceed 8000 in magnitude.
    for (size_t at : {14u, 24u}) {
      const double value = std::atof(line.substr(at, 10).c_str());
      if (value > 8000.0005 || value < -8000.0005) Fail("value above 8000", line);
    }
  } else {
    Fail("unknown record", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-conv-fuzz-XXXXXX";
  if (!mkdtemp(path.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  // The files are named inside it; the current directory stays, since
  // libFuzzer reads the corpus folders and writes its artifacts by the
  // relative names it was given after this returns.
  g_dir = path + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const ui::Variant variant = (data[0] & 1) ? ui::Variant::kPikolan : ui::Variant::kKorvel;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = rest.find('\0');
  const std::string_view header = rest.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  const std::string h = g_dir + "HFUZZ", d = g_dir + "DFUZZ", out = g_dir + "OUT.R17";
  std::ofstream(h, std::ios::binary | std::ios::trunc).write(header.data(), static_cast<std::streamsize>(header.size()));
  std::ofstream(d, std::ios::binary | std::ios::trunc).write(body.data(), static_cast<std::streamsize>(body.size()));
  struct Run {
    logger::ConversionResult result;
    std::vector<std::string> lines;
    std::string output;
  };
  auto convert = [&](const logger::ConversionTuning& tuning) {
    Run run;
    platform::Files files;
    try {
      run.result = logger::ConvertLoggerFiles(
          files, h, d, out, variant, [&](const std::string& line) { run.lines.push_back(line); },
          tuning);
    } catch (const platform::DosError& e) {
      std::fprintf(stderr, "unexpected file error %d: %s\n", e.code(), e.what());
      std::abort();
    }
    std::ifstream in(out, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
  };
  logger::ConversionTuning in_blocks;
  in_blocks.blocks_from = 0;
  in_blocks.min_workers = 1;
  in_blocks.block = 1 + ((data[0] >> 1) & 63);
  in_blocks.slots = 1 + ((data[0] >> 7) & 1) * 3;
  const Run blocks = convert(in_blocks);
  logger::ConversionTuning one_pass;
  one_pass.blocks_from = std::numeric_limits<int64_t>::max();
  const Run plain = convert(one_pass);
  if (blocks.output != plain.output || blocks.lines != plain.lines ||
      blocks.result.lines != plain.result.lines || blocks.result.no_lines != plain.result.no_lines) {
    std::fprintf(stderr, "in blocks of %zu: %zu bytes, %zu lines against %zu bytes, %zu lines\n",
                 in_blocks.block, blocks.output.size(), blocks.lines.size(), plain.output.size(),
                 plain.lines.size());
    std::abort();
  }
  std::ifstream in(out, std::ios::binary);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line.empty() || line.back() != '\r') Fail("line end", line);
    line.pop_back();
    CheckRecord(line, first, variant);
    first = false;
  }
  return 0;
}
