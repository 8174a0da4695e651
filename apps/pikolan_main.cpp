#include "frontend/run.h"
#include "transfer/pikolan.h"

int main(int argc, char** argv) {
  return frontend::RunProgram(
      argc, argv, {"pikolan", "korvel", [](platform::VirtualPC& pc) { return transfer::RunPikolan(pc); }});
}
