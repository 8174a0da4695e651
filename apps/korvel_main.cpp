/*
 * Hands the command line to RunProgram with a callback into RunKorvel.
 */
#include "frontend/run.h"
#include "shell/korvel.h"

int main(int argc, char** argv) {
  return frontend::RunProgram(argc, argv,
                              {"korvel", "pikolan", [](platform::VirtualPC& pc) { return shell::RunKorvel(pc); }});
}
