/*
 * Takes a program from its command line to its exit status. RunProgram parses the options, reads
 * the key script and enters the folder, then a Run builds the front end and the virtual PC, calls
 * the program's entry function and turns the way it ends into a status. Finish writes the dumps
 * asked for. A program switch goes through HandOver instead, which carries options and unread keys
 * over to the companion and replaces the process. Paths must be settled before the folder changes,
 * and the front end released before the exec.
 */
#include "frontend/run.h"
#include "frontend/frontend_module.h"
#include "frontend/frontends.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "frontend/headless/dumps.h"
#include "frontend/headless/headless.h"
#include "frontend/input/keyscript.h"
#include "frontend/headless/sound_log.h"

namespace frontend {

namespace {

// Needed because RunProgram changes the current directory before any dump is written: a relative
// path resolved later would land in the program's folder. The file need not exist yet, and if the
// current directory cannot be found the path is kept as given.
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.string();
}

// CompanionArgs puts these names on the companion's command line, so they must stay the spellings
// that ParseRunOptions accepts for --frontend.
const char* FrontendName(FrontendKind kind) {
  switch (kind) {
    case FrontendKind::kHeadless:
      return "headless";
    case FrontendKind::kWindow:
      return "sdl";
    case FrontendKind::kTerminal:
      return "term";
  }
  // Reached only by a value outside the enumerators. Leaving out a default label lets the compiler
  // warn when a new kind has no case.
  return "headless";
}

// As with FrontendName, the spellings must match what ParseRunOptions accepts, here for --adapter.
const char* AdapterName(platform::Adapter adapter) {
  switch (adapter) {
    case platform::Adapter::kVga:
      return "vga";
    case platform::Adapter::kEga:
      return "ega";
    case platform::Adapter::kCga:
      return "cga";
    case platform::Adapter::kNone:
      return "none";
  }
  return "vga";
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file is no error: inserting nothing sets the fail bit on buf, not on in, so text
  // becomes empty and the result is true.
  if (in.bad()) return false;
  text = buf.str();
  return true;
}

// A script handed over by the previous program is read from an inherited
// descriptor; keep it from being handed on again by a later exec.
void StopInheriting(const std::string& keys_file) {
  const std::string prefix = "/dev/fd/";
  if (keys_file.compare(0, prefix.size(), prefix) != 0) return;
  const int fd = std::atoi(keys_file.c_str() + prefix.size());
  // atoi gives 0 when no number follows the prefix, so such a name is left alone, as are the
  // standard streams 0 to 2. For "/dev/fd/7" descriptor 7 stays open here but is closed by the
  // next exec.
  if (fd > 2) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// One run of the program on its PC with its front end.
class Run {
 public:
  // The kind is passed separately because options.frontend may be unset when DefaultFrontend made
  // the choice.
  Run(const ProgramInfo& info, const RunOptions& options, FrontendKind kind)
      : info_(info), options_(options), kind_(kind) {}

  int Execute(std::vector<platform::Key> script);

 private:
  int Finish(int status);
  int HandOver(const platform::ProgramSwitch& request);
  std::string Prefix() const { return info_.name + ": "; }

  // References, not copies: the caller must keep both objects alive for as long as the Run, as
  // RunProgram does.
  const ProgramInfo& info_;
  const RunOptions& options_;
  FrontendKind kind_;
  std::unique_ptr<platform::VirtualPC> pc_;
  std::unique_ptr<ScriptedFrontend> frontend_;
  SoundRecorder sounds_;
  // Set once HandOver has tried to write the log, whether or not that worked, so that a later
  // Finish does not write the same sounds again.
  bool sound_log_written_ = false;
};

// Builds the parts in the order they depend on each other, then runs the entry function. The PC
// gets only a plain pointer to the front end, which this object owns.
int Run::Execute(std::vector<platform::Key> script) {
  std::unique_ptr<platform::Clock> clock;
  if (kind_ == FrontendKind::kHeadless) {
    frontend_ = std::make_unique<HeadlessFrontend>(std::move(script));
    clock = std::make_unique<platform::VirtualClock>();
  } else {
    std::string error;
    FrontendSetup setup{options_, info_.name, std::move(script)};
    // The window and the terminal are modules, loaded only now that one is
    // chosen: a headless run never loads their libraries.
    frontend_ = LoadFrontend(kind_, std::move(setup), error);
    if (!frontend_) {
      std::cerr << Prefix() << error << '\n';
      // Returns without Finish, which needs pc_, and that is not built until further down.
      return 2;
    }
    clock = std::make_unique<platform::RealClock>();
  }
  pc_ = std::make_unique<platform::VirtualPC>(options_.adapter, std::move(clock));
  pc_->set_frontend(frontend_.get());
  // The recorder stands between the speaker and the front end's sound. Muting replaces only its
  // target with null; the recorder remains the speaker's sink, and its text is what goes to the
  // sound log.
  sounds_ = SoundRecorder(options_.mute ? nullptr : frontend_->sound());
  pc_->speaker().set_sink(&sounds_);

  try {
    // Every ending but a program switch passes through Finish, so the dumps are written after a
    // failure too. Handlers are tried in order, so the specific ones stay ahead of the general
    // ones.
    return Finish(info_.entry(*pc_));
  } catch (const platform::ScriptEnded&) {
    return Finish(0);
  } catch (const platform::ProgramExit& exit) {
    return Finish(exit.status);
  } catch (const platform::ProgramSwitch& request) {
    return HandOver(request);
  } catch (const platform::CloseRequested& close) {
    // A program that does not end by itself on a closed window just stops.
    return Finish(close.status);
  } catch (const std::exception& e) {
    std::cerr << Prefix() << "stopped by an unexpected error: " << e.what() << '\n';
    // The result can be ignored: Finish never changes a status that is already nonzero.
    Finish(1);
    return 1;
  } catch (...) {
    std::cerr << Prefix() << "stopped by an unexpected error\n";
    Finish(1);
    return 1;
  }
}

// Writes the dumps and the sound log; a file that cannot be written turns a
// successful run into a failed one.
int Run::Finish(int status) {
  // HandOver detaches the front end before its exec, so when that exec fails there is none left to
  // finish here.
  if (platform::Frontend* fe = pc_->frontend()) fe->Finish(*pc_);
  bool ok = true;
  // Reports a failure and goes on, so one file that cannot be written does not keep the others
  // from being tried.
  auto check = [&](bool written, const std::string& what, const std::string& path) {
    if (!written) {
      std::cerr << Prefix() << "cannot write " << what << " " << path << ": " << std::strerror(errno) << '\n';
      ok = false;
    }
  };
  if (!options_.screen_dump.empty())
    check(WriteTextFile(options_.screen_dump, ScreenDumpText(*pc_)), "screen dump", options_.screen_dump);
  if (!options_.attr_dump.empty())
    check(WriteTextFile(options_.attr_dump, AttrDumpText(*pc_)), "attribute dump", options_.attr_dump);
  if (!options_.png.empty()) check(WriteScreenPng(*pc_, options_.png), "picture", options_.png);
  if (!options_.svg.empty()) check(WriteScreenSvg(*pc_, options_.svg), "picture", options_.svg);
  if (!options_.sound_log.empty() && !sound_log_written_)
    check(WriteTextFile(options_.sound_log, sounds_.Text(), options_.sound_log_append), "sound log",
          options_.sound_log);
  // A nonzero status from the program is kept, as it says more than the failed dump: 3 stays 3,
  // while 0 becomes 1.
  if (!ok && status == 0) return 1;
  return status;
}

// The steps that can fail come first, while the front end is still up; only then is it released
// and the process replaced. Each failure reports its reason and ends through Finish with status 1.
int Run::HandOver(const platform::ProgramSwitch& request) {
  const std::string program = request.program.empty() ? info_.companion : request.program;
  auto fail = [&](const std::string& why) {
    std::cerr << Prefix() << "cannot start " << program << ": " << why << '\n';
    Finish(1);
    return 1;
  };
  const std::string path = platform::CompanionPath(program);
  if (path.empty()) return fail("it is not installed beside " + info_.name);

  // The companion goes on with the keys this program has not read, as
  // type-ahead survives a program change on the PC.
  std::string keys_file;
  if (kind_ == FrontendKind::kHeadless || !options_.keys_file.empty()) {
    std::string script;
    try {
      // TakeUnread empties the keyboard queue as well, so the script starts with keys already
      // queued but not read, followed by those not yet typed.
      script = EncodeKeyScript(frontend_->feeder().TakeUnread(pc_->keyboard()));
    } catch (const std::invalid_argument& e) {
      return fail(std::string("cannot pass on the key script: ") + e.what());
    }
    keys_file = MakeInheritedScriptFile(script);
    if (keys_file.empty()) return fail(std::string("cannot pass on the key script: ") + std::strerror(errno));
  }
  // The sounds so far go to the log now; the companion adds its own.
  RunOptions next = options_;
  if (!options_.sound_log.empty()) {
    // This has to happen before the exec, which discards the recorder along with the rest of the
    // process's memory.
    if (!WriteTextFile(options_.sound_log, sounds_.Text(), options_.sound_log_append)) {
      sound_log_written_ = true;  // tried once; say so once
      return fail("cannot write sound log " + options_.sound_log + ": " + std::strerror(errno));
    }
    sound_log_written_ = true;
    // Without this the companion would start the log afresh and lose the sounds just written: a
    // run begun with --sound-log passes on --sound-log-append with the same path.
    next.sound_log_append = true;
  }
  std::vector<std::string> args = CompanionArgs(next, kind_, keys_file);
  // By convention the first argument is the program's own path; CompanionArgs leaves it out.
  args.insert(args.begin(), path);
  // A window closes and a terminal is given back before the companion
  // takes over.
  pc_->set_frontend(nullptr);
  frontend_.reset();
  // An exec drops whatever still sits in the stream buffers, so they are flushed first.
  std::cout.flush();
  std::cerr.flush();
  platform::ExecProgram(path, args);
  // Reached only when the exec failed, so errno holds the reason.
  return fail(std::strerror(errno));
}

}  // namespace

RunOptions ParseRunOptions(const std::vector<std::string>& args) {
  RunOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (name.rfind("--", 0) == 0) {
      // Splits at the first "=", so "--png=a=b.png" gives the name "--png" and the value
      // "a=b.png". A single-dash argument is never split.
      const auto eq = name.find('=');
      if (eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    // Steps i past a value given as a separate argument, so the loop does not read it again as an
    // option. It must therefore be called just once for each option.
    auto value = [&]() -> std::string {
      if (inline_value) {
        if (inline_value->empty()) throw UsageError("option " + name + " needs a value");
        return *inline_value;
      }
      if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("option " + name + " needs a value");
      return args[++i];
    };
    auto flag = [&]() {
      if (inline_value) throw UsageError("option " + name + " takes no value");
    };
    if (name == "--frontend") {
      const std::string v = value();
      if (v == "headless") {
        o.frontend = FrontendKind::kHeadless;
      } else if (v == "sdl") {
        o.frontend = FrontendKind::kWindow;
      } else if (v == "term") {
        o.frontend = FrontendKind::kTerminal;
      } else {
        throw UsageError("unknown front end '" + v + "' (sdl, term or headless)");
      }
    } else if (name == "--keys") {
      o.keys_file = value();
    } else if (name == "--screen-dump") {
      o.screen_dump = AbsolutePath(value());
    } else if (name == "--attr-dump") {
      o.attr_dump = AbsolutePath(value());
    } else if (name == "--png") {
      o.png = AbsolutePath(value());
    } else if (name == "--svg") {
      o.svg = AbsolutePath(value());
    } else if (name == "--sound-log") {
      o.sound_log = AbsolutePath(value());
      // Both sound log options set the same path, so the last one on the command line decides the
      // file and whether it is added to.
      o.sound_log_append = false;
    } else if (name == "--sound-log-append") {
      o.sound_log = AbsolutePath(value());
      o.sound_log_append = true;
    } else if (name == "--adapter") {
      const std::string v = value();
      if (v == "vga") {
        o.adapter = platform::Adapter::kVga;
      } else if (v == "ega") {
        o.adapter = platform::Adapter::kEga;
      } else if (v == "cga") {
        o.adapter = platform::Adapter::kCga;
      } else if (v == "none") {
        o.adapter = platform::Adapter::kNone;
      } else {
        throw UsageError("unknown adapter '" + v + "' (vga, ega, cga or none)");
      }
    } else if (name == "--mute") {
      flag();
      o.mute = true;
    } else if (name == "--help" || name == "-h") {
      flag();
      o.help = true;
    } else if (name.rfind("-", 0) == 0) {
      // Checked after all known options, so what falls through to the branches below is a folder
      // name.
      throw UsageError("unknown option " + name);
    } else if (o.folder.empty()) {
      o.folder = name;
    } else {
      throw UsageError("unexpected argument '" + name + "' (the program takes one folder)");
    }
  }
  return o;
}

std::string UsageText(const std::string& program) {
  std::string upper = program;
  // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
  // char can hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "usage: " + program +
         " [options] [FOLDER]\n"
         "  FOLDER                        start " + upper +
         " in the folder that holds your survey\n"
         "                                (default: the current directory)\n"
         "  --frontend sdl|term|headless  how the PC is shown (headless: scripted, no screen)\n"
         "  --keys FILE                   type the key script in FILE ahead of the program\n"
         "  --screen-dump FILE            at the end, write the screen as text\n"
         "  --attr-dump FILE              at the end, write the screen's attribute bytes\n"
         "  --png FILE                    at the end, write the screen as a PNG picture\n"
         "  --svg FILE                    at the end, write the screen as an SVG picture\n"
         "                                (the plotter and printer previews as vectors)\n"
         "  --sound-log FILE              write a line for every sound made\n"
         "  --sound-log-append FILE       the same, adding to FILE\n"
         "  --adapter vga|ega|cga|none    the best graphics mode the PC offers (default vga)\n"
         "  --mute                        make no sound\n"
         "  --help                        show this text\n";
}

FrontendKind DefaultFrontend(const RunOptions&) {
  // A key file does not change the choice: its keys are typed ahead of the
  // person in the window and the terminal too.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  if ((display && *display) || (wayland && *wayland)) return FrontendKind::kWindow;
  return FrontendKind::kTerminal;
}

// Each option added here must be one ParseRunOptions understands. The folder is left out because
// the current directory survives an exec, and the dump paths are already absolute.
std::vector<std::string> CompanionArgs(const RunOptions& o, FrontendKind kind, const std::string& keys_file) {
  std::vector<std::string> args = {"--frontend", FrontendName(kind), "--adapter", AdapterName(o.adapter)};
  if (!keys_file.empty()) args.insert(args.end(), {"--keys", keys_file});
  if (!o.screen_dump.empty()) args.insert(args.end(), {"--screen-dump", o.screen_dump});
  if (!o.attr_dump.empty()) args.insert(args.end(), {"--attr-dump", o.attr_dump});
  if (!o.png.empty()) args.insert(args.end(), {"--png", o.png});
  if (!o.svg.empty()) args.insert(args.end(), {"--svg", o.svg});
  if (!o.sound_log.empty())
    args.insert(args.end(), {o.sound_log_append ? "--sound-log-append" : "--sound-log", o.sound_log});
  if (o.mute) args.push_back("--mute");
  return args;
}

std::string MakeInheritedScriptFile(const std::string& script) {
  // No close-on-exec flag is given, since the descriptor has to stay open in the next program.
  int fd = memfd_create("key-script", 0);
  if (fd < 0) {
    // No memory files: an unlinked file in the temporary directory.
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/key-script-XXXXXX";
    fd = mkstemp(name.data());
    if (fd < 0) return "";
    // mkstemp has filled in the real name by now. With the name removed, the data lives on until
    // the last descriptor is closed, so no file is left behind.
    unlink(name.c_str());
  }
  std::size_t done = 0;
  while (done < script.size()) {
    // A write may take only part of the data, so the loop continues from the bytes done so far;
    // one interrupted by a signal is simply repeated.
    const ssize_t n = write(fd, script.data() + done, script.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, which HandOver reads for its message.
      const int err = errno;
      close(fd);
      errno = err;
      return "";
    }
    done += static_cast<std::size_t>(n);
  }
  // Where opening /dev/fd/N shares this descriptor's offset, the reader would otherwise start at
  // the end and find nothing.
  lseek(fd, 0, SEEK_SET);
  return "/dev/fd/" + std::to_string(fd);
}

int RunProgram(int argc, char** argv, const ProgramInfo& info) {
  const std::string& name = info.name;
  RunOptions options;
  try {
    // With argc 0 the range is empty instead of starting past its end.
    options = ParseRunOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  } catch (const UsageError& e) {
    std::cerr << name << ": " << e.what() << '\n' << UsageText(name);
    return 2;
  }
  if (options.help) {
    std::cout << UsageText(name);
    return 0;
  }
  const FrontendKind kind = options.frontend.value_or(DefaultFrontend(options));

  std::vector<platform::Key> script;
  // The key file is read before the folder changes because, unlike the dump paths, its path is not
  // made absolute. A bad script also ends the run before any front end opens.
  if (!options.keys_file.empty()) {
    std::string text;
    if (!ReadWholeFile(options.keys_file, text)) {
      std::cerr << name << ": cannot read key file " << options.keys_file << ": " << std::strerror(errno) << '\n';
      return 2;
    }
    StopInheriting(options.keys_file);
    try {
      script = ParseKeyScript(text);
    } catch (const KeyScriptError& e) {
      std::cerr << name << ": key file " << options.keys_file << ", " << e.what() << '\n';
      return 2;
    }
  }
  // File names on the command line were taken from where the program was
  // started; the program itself works in its folder.
  if (!options.folder.empty()) {
    std::error_code ec;
    std::filesystem::current_path(options.folder, ec);
    if (ec) {
      std::cerr << name << ": cannot start in folder " << options.folder << ": " << ec.message() << '\n';
      return 2;
    }
  }
  Run run(info, options, kind);
  return run.Execute(std::move(script));
}

}  // namespace frontend
