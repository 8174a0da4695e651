// libFuzzer target for the settings readers: the same bytes as KORVEL.INI
// (read from memory by the program's own reader) and as a ports file
// (KORVEL-PORTS.INI: the entry of every port, and a printer setting's
// parsing).  Never a crash; KORVEL.INI's nine values, written as the program
// writes them, read back the same; a port entry is never empty and has no
// blanks around it.  Built and run by scripts/fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvel/korvel_state.h"
#include "platform/devices.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "shell/config.h"
#include "ui/numtext.h"

namespace {

korvel::Korvel& Program() {
  static platform::VirtualPC* pc = new platform::VirtualPC(platform::Adapter::kVga);
  static korvel::Korvel* k = new korvel::Korvel(*pc);
  return *k;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void CheckConfig(std::string_view bytes) {
  korvel::Korvel& k = Program();
  k.pc.files().SetMemoryFile(shell::kConfigFileName, bytes);
  shell::ReadConfig(k);
  const auto colours = k.ProfileColour;
  const int16_t gaps = k.store->PlotGaps;
  std::string written;
  for (int i = 1; i <= 8; ++i) written += ui::NumPrint(int32_t{colours[i]}) + "\r\n";
  written += ui::NumPrint(int32_t{gaps}) + "\r\n";
  k.pc.files().SetMemoryFile(shell::kConfigFileName, written);
  shell::ReadConfig(k);
  if (k.ProfileColour != colours || k.store->PlotGaps != gaps) Fail("KORVEL.INI does not read back");
  if (k.pc.files().IsOpen(1)) Fail("KORVEL.INI left open");
}

void CheckPorts(std::string_view bytes) {
  for (const char* port : {"LPT1", "LPT2", "COM1", "com4"}) {
    int line = 0;
    const auto entry = platform::PortEntry(bytes, port, &line);
    if (!entry) continue;
    if (entry->empty() || entry->front() == ' ' || entry->back() == ' ' || line < 1) {
      Fail("a port entry with blanks around it, empty, or without its line");
    }
    platform::SplitCommandLine(*entry);
    // Only settings without a path: a path is looked up on the disk.
    if (entry->rfind("command:", 0) == 0) {
      const auto target = platform::ParsePrinterSetting(*entry);
      if (target && target->argv.empty()) Fail("a command without a program");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckConfig(bytes);
  CheckPorts(bytes);
  return 0;
}
