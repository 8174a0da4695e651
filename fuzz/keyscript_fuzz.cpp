// libFuzzer target for the key-script parser: any bytes either parse or
// throw KeyScriptError; keys that parse are written back as a script that
// parses to the same keys.  Built and run by scripts/fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/input/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::Key> keys;
  try {
    keys = frontend::ParseKeyScript(text);
  } catch (const frontend::KeyScriptError&) {
    return 0;
  }
  std::string again;
  try {
    again = frontend::EncodeKeyScript(keys);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "parsed keys cannot be written: %s\n", e.what());
    std::abort();
  }
  if (frontend::ParseKeyScript(again) != keys) {
    std::fprintf(stderr, "written script parses to other keys\n");
    std::abort();
  }
  return 0;
}
