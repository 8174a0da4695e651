#include "shell/config.h"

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
  std::array<int16_t, 9> values{};
  bool ok = true;
  try {
    files.Open(kConfigChannel, kConfigFileName, platform::OpenMode::kInput);
    for (auto& v : values) {
      const auto n = ParseConfigNumber(files.ReadValue(kConfigChannel));
      if (!n) {
        ok = false;
        break;
      }
      v = *n;
    }
  } catch (const platform::DosError&) {
    ok = false;
  }
  files.Close(kConfigChannel);
  if (!ok) {
    SetDefaults(k);
    return;
  }
  for (int i = 0; i < 8; ++i) k.ProfileColour[i + 1] = values[i];
  k.store->PlotGaps = values[8];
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
