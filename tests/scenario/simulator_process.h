#pragma once
// loggersim on its own pseudo-terminal for scenario tests, reached through
// KORVEL_COM1; its memory is a folder the test fills.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"

namespace scenario {

class SimulatorProcess {
 public:
  SimulatorProcess(const std::filesystem::path& memory, const std::filesystem::path& dir,
                   std::vector<std::string> args) {
    link_ = (dir / "logger").string();
    out_path_ = dir / "sim.out";
    const std::string bin = ProgramPath("loggersim").string();
    std::vector<std::string> all{bin, "--dir", memory.string(), "--no-pacing", "--link", link_};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = open("/dev/null", O_RDONLY);
      dup2(out, 1);
      dup2(in, 0);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 500 && !(std::filesystem::exists(link_) && !ReadFile(out_path_).empty()); ++i)
      usleep(10000);
  }
  ~SimulatorProcess() { Stop(); }
  // Ends the simulator as a user does (SIGTERM) and waits for it.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // What the simulator keeps in its memory folder, once it holds `want`:
  // the program may end before the simulator has read the last line from
  // the line, so a loaded machine needs a moment (at most 10 s).
  static std::string Kept(const std::filesystem::path& file, const std::string& want) {
    std::string got;
    for (int i = 0; i < 1000; ++i) {
      got = std::filesystem::exists(file) ? ReadFile(file) : std::string();
      if (got == want) break;
      usleep(10000);
    }
    return got;
  }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;
  const std::string& link() const { return link_; }
  std::string Output() const { return ReadFile(out_path_); }

 private:
  pid_t pid_ = -1;
  std::string link_;
  std::filesystem::path out_path_;
};

}  // namespace scenario
