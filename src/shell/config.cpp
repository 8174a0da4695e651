#include "shell/config.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "lineops/save_lines.h"
#include "platform/errors.h"
#include "ui/numtext.h"

namespace shell {
namespace {

constexpr int kConfigChannel = 1;

void SetDefaults(korvel::Korvel& k) {
  for (int i = 0; i < 8; ++i) k.ProfileColour[i + 1] = korvel::kIniDefaultColours[i];
  k.store->PlotGaps = korvel::kDefaultPlotGaps;
}

// A whole field that is a number in the signed 16-bit range (rounded to the
// nearest integer, as an integer variable takes it).
std::optional<int16_t> ParseConfigNumber(const std::string& field) {
  const char* begin = field.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  const double r = std::nearbyint(v);
  if (!(r >= -32768 && r <= 32767)) return std::nullopt;
  return static_cast<int16_t>(r);
}

}  // namespace

void ReadConfig(korvel::Korvel& k) {
  auto& files = k.pc.files();
  // The nine values in file order: ProfileColour(1..8), then PlotGaps.
  std::array<int16_t*, 9> targets{};
  for (int i = 0; i < 8; ++i) targets[i] = &k.ProfileColour[i + 1];
  targets[8] = &k.store->PlotGaps;
  // Any failure (no file, the file ended, a number that is not one or lies
  // outside the 16-bit range) puts all nine values back to their defaults,
  // and reading goes on with the next number into the next value: a bad
  // number loses what came before it, not what comes after.
  bool open = true;
  try {
    files.Open(kConfigChannel, kConfigFileName, platform::OpenMode::kInput);
  } catch (const platform::DosError&) {
    open = false;
  }
  for (int16_t* target : targets) {
    std::optional<int16_t> n;
    if (open) {
      try {
        n = ParseConfigNumber(files.ReadValue(kConfigChannel));
      } catch (const platform::DosError&) {
        n.reset();
      }
    }
    if (n) {
      *target = *n;
    } else {
      SetDefaults(k);
    }
  }
  files.Close(kConfigChannel);
}

void WriteConfig(korvel::Korvel& k) {
  auto& files = k.pc.files();
  try {
    // Replaced whole or not at all: a failure keeps the settings file that
    // was there and leaves no empty one.
    files.Open(kConfigChannel, kConfigFileName, platform::OpenMode::kReplace);
    for (int i = 1; i <= 8; ++i) files.PrintLine(kConfigChannel, ui::NumPrint(int32_t{k.ProfileColour[i]}));
    files.PrintLine(kConfigChannel, ui::NumPrint(int32_t{k.store->PlotGaps}));
    files.Close(kConfigChannel);
  } catch (...) {
    files.Abandon(kConfigChannel);
    throw;
  }
}

std::string ConfigNotWrittenText(int code) {
  return std::string(kConfigFileName) + " not written: " + lineops::SaveErrorText(code);
}

}  // namespace shell
