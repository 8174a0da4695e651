// loggersim: plays the Polycorder 720 logger's side of the serial link, on
// a pseudo-terminal of its own or on a device, so that KORVEL and PIKOLAN
// can be used and tested without the logger.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "loggersim_host.h"
#include "simulator/faults.h"
#include "simulator/lines.h"
#include "simulator/link.h"
#include "simulator/modes.h"
#include "simulator/terminal_mode.h"

namespace {

namespace fs = std::filesystem;
using simulator::Clock;

// Printed by --help as it stands. The defaults and limits named in it, such as 9600 baud and 20
// ms, are plain text and must be kept in step with the code by hand.
constexpr const char* kHelp = R"(Usage: loggersim --mode MODE --dir FOLDER [options]

Plays the Polycorder 720 data logger's side of the serial link for KORVEL
and PIKOLAN. The logger's memory is the directory FOLDER (made when it is
missing): each file in it is one logger file, by its name ("HLINE1" and
"DLINE1" are the header and data files of survey LINE1).

The line: without --device, loggersim makes a pseudo-terminal and prints
its path as the first line of its standard output; point a program at it,
e.g. KORVEL_COM1=/dev/pts/7 korvel. loggersim keeps that pseudo-terminal
open (raw, 8 data bits, no parity, 1 stop bit) for its whole run, so the
programs may close and reopen it as often as they like; bytes sent while no
program has it open wait in it until one reads them. With --device PATH it
serves that device instead (a serial port, or one end of a socat pair such
as: socat -d -d pty,raw,echo=0,link=/tmp/com1 pty,raw,echo=0,link=/tmp/logger)
and ends when the device hangs up. Everything else it shows (the logger's
display) follows on standard output, one line each.

Modes:
  --mode copy       the resident copy program DUMP: shows and sends READY,
                    then answers each request line. NAME gets the count
                    reply of file HNAME (the number of lines, right-aligned
                    in 10 columns, then CR), and after the line " 10 "
                    ("go") its lines; the next "go" gets the count reply of
                    DNAME, "go" its lines, and a last "go" ends the pair.
                    ALL gets FILEDIR the same way: the file FILEDIR when the
                    folder holds one, else one line for each survey NAME
                    whose HNAME and DNAME are both there. XXXXX???? ends an
                    ALL run and gets no reply. A file not held gets the
                    count -1. Lines are sent without their end mark "&" and
                    padded with blanks to the width the PC reads a line at:
                    80 for header files, 6 for data files, 10 for FILEDIR.
                    Any other line while a pair is under way is taken as a
                    new request (what is still queued is dropped).
  --mode receive    receive mode 3-2: asks for each line with an empty line
                    (CR) and keeps the lines until the line "#"; the file
                    (with "#", CR LF after each line) is kept in FOLDER as
                    RECEIVED.720 or the name given with --receive-name,
                    replacing an older one. Then it asks for the next file.
                    Lines that came before the line ended without "#" are
                    kept as NAME.PART.
  --mode send       send mode 2-2: answers each "A" with the next line of
                    the file chosen with --send-file, ended by CR; the file
                    ends with a line "&" (sent even when the file has none).
                    After the "&" the next --send-file is chosen (after the
                    last, the first). A file name typed on standard input
                    chooses that file and starts it from its first line.
  --mode terminal   terminal mode 7-3: shows every line that arrives as
                    "<< line"; sends every line typed on standard input, or
                    read from the --script file, ended by CR.
  --mode plotter    not the logger but an HPGL pen plotter, for KORVEL's
                    Plotter Menu with software handshaking: answers each
                    buffer query ESC ".B;" with its free buffer bytes (of
                    1024) and CR, and keeps what it was sent (without the
                    queries) in FOLDER as PLOTTED.HPG when the line ends.
                    A reply is one answer to a query.

Options:
  --dir FOLDER          the logger's memory (required)
  --send-file NAME      send mode: a file of FOLDER to send (repeatable)
  --receive-name NAME   receive mode: the name to keep a file as
  --script FILE         terminal mode: lines to send at the start; a line
                        "@pause SECONDS" sends nothing and waits that long
  --device PATH         serve this device instead of a new pseudo-terminal
  --link PATH           also make PATH a symbolic link to the pseudo-terminal
                        (removed at the end); e.g. --link /tmp/logger
  --no-pacing           send and take bytes as fast as the line allows;
                        by default both ways are paced like the baud rate
                        (10 bits a byte), as a real line would
  --baud N              pacing and line speed (default 9600)
  --turnaround MS       copy mode: quiet time before each count reply, so it
                        never meets the PC emptying its queue (default 20)
  --log FILE            writes every byte both ways with time stamps: lines
                        "SECONDS in|out "BYTES"" (in = from the PC, escaped
                        as \r \n \xHH) and "SECONDS -- EVENT"
  --misbehave WHAT      misbehave on purpose, the same way on every run
                        (repeatable). A reply is the count reply (copy), the
                        line answering one "A" (send), the CR asking for a
                        line, the first one at the start being reply 1
                        (receive), a line sent (terminal).
      drop-reply:N              reply N is not sent
      stall:N:SECONDS           the line stays quiet SECONDS before reply N
      garbage:N                 reply N is replaced by 16 bytes of garbage
                                and a CR
      stop-mid-file:NAME:BYTES  sending file NAME stops after BYTES bytes,
                                once; the copy program then carries on as if
                                the file had ended, send mode answers no more
      close-after:BYTES         closes the line after sending BYTES bytes
                                and ends
  --help                this text

loggersim ends cleanly on SIGINT, SIGTERM or SIGHUP, when its device hangs
up, and after close-after. Names that arrive on the line are never taken
outside FOLDER: a name with "/", "\", "..", a leading "." or a control
character is a file the logger does not hold.
Exit status: 0 after a clean end, 1 when the line or folder cannot be used,
2 for a wrong command line.
)";

// The handler only stores the number, since little else is allowed in a signal handler. The main
// loop tests it at the top of each round.
volatile sig_atomic_t g_signal = 0;
void OnSignal(int signo) { g_signal = signo; }

// Receives what the link reports: display lines go to standard output, transcript lines to the log
// if there is one. Both are flushed line by line, so a reader on a pipe sees them at once. The
// stream is borrowed and must outlive this object.
class Sinks : public simulator::Observer {
 public:
  explicit Sinks(std::ofstream* log) : log_(log) {}
  void Display(std::string_view line) override { std::cout << line << '\n' << std::flush; }
  void Transcript(std::string_view line) override {
    if (log_) *log_ << line << '\n' << std::flush;
  }

 private:
  std::ofstream* log_;
};

// Returns the status for a wrong command line, so that callers can report and return in one
// statement.
int Usage(const std::string& why) {
  std::cerr << "loggersim: " << why << "\n(loggersim --help tells the options)\n";
  return 2;
}

// Filled by Parse and read by main. The mode is optional so that a missing --mode can be told from
// a chosen one; empty texts mean that the option was not given.
struct Args {
  std::optional<simulator::ModeKind> mode;
  std::string dir, device, link, log, script;
  long baud = 9600;
  bool pacing = true;
  simulator::ModeOptions options;
  std::vector<simulator::Fault> faults;
};

bool ParseLong(const std::string& text, long lo, long hi, long* value) {
  // Only digits pass, so signs and blanks are refused. Nine digits make at most 999999999, which
  // fits a 32-bit long, so the conversion cannot overflow.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::stol(text);
  return *value >= lo && *value <= hi;
}

// Parses the command line; returns an exit status when the run is over.
std::optional<int> Parse(int argc, char** argv, Args* a) {
  // Drops the program's name. The strings in this vector are not changed afterwards, so the
  // references taken in the loop stay valid.
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    // Handled as soon as it is met: options after it are not read, but a mistake before it is
    // reported first.
    if (opt == "--help" || opt == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (opt == "--no-pacing") {
      a->pacing = false;
      continue;
    }
    // Options that take a value are looked up before the value is fetched. A new one must be
    // entered here as well as in the chain below, or it is refused as unknown.
    static const char* const kValued[] = {"--mode", "--dir", "--send-file", "--receive-name", "--script", "--device",
                                          "--link", "--log", "--baud", "--turnaround", "--misbehave"};
    if (std::find(std::begin(kValued), std::end(kValued), opt) == std::end(kValued)) {
      return Usage("unknown option " + opt);
    }
    if (i + 1 >= args.size()) return Usage(opt + " wants a value");
    // The next word is taken whatever it looks like, so "--dir --log" makes "--log" the folder.
    // The index moves on so that the loop does not read the value as an option.
    const std::string& v = args[++i];
    long n = 0;
    if (opt == "--mode") {
      if (v == "copy") a->mode = simulator::ModeKind::kCopy;
      else if (v == "receive") a->mode = simulator::ModeKind::kReceive;
      else if (v == "send") a->mode = simulator::ModeKind::kSend;
      else if (v == "terminal") a->mode = simulator::ModeKind::kTerminal;
      else if (v == "plotter") a->mode = simulator::ModeKind::kPlotter;
      else return Usage("unknown mode \"" + v + "\" (copy, receive, send, terminal or plotter)");
    } else if (opt == "--dir") {
      a->dir = v;
    } else if (opt == "--send-file") {
      // Refused here already, since the folder class would not read such a name later either.
      if (!simulator::IsSafeName(v)) return Usage("\"" + v + "\" is not a plain file name of the folder");
      a->options.send_files.push_back(v);
    } else if (opt == "--receive-name") {
      if (!simulator::IsSafeName(v)) return Usage("\"" + v + "\" is not a plain file name of the folder");
      a->options.receive_name = v;
    } else if (opt == "--script") {
      a->script = v;
    } else if (opt == "--device") {
      a->device = v;
    } else if (opt == "--link") {
      a->link = v;
    } else if (opt == "--log") {
      a->log = v;
    } else if (opt == "--baud") {
      // The range alone is not enough: 14400 lies within it but is no rate that KnownBaud accepts,
      // so it is refused as well.
      if (!ParseLong(v, 1, 115200, &n) || !loggersim::KnownBaud(n)) {
        return Usage("baud rate " + v + " is not one of 1200 2400 4800 9600 19200 38400 57600 115200");
      }
      a->baud = n;
    } else if (opt == "--turnaround") {
      if (!ParseLong(v, 0, 10000, &n)) return Usage("--turnaround wants milliseconds from 0 to 10000");
      a->options.turnaround = std::chrono::milliseconds(n);
    } else if (opt == "--misbehave") {
      std::string error;
      auto f = simulator::ParseFault(v, &error);
      if (!f) return Usage(error);
      // Faults add up over repeated options and keep the order of the command line.
      a->faults.push_back(*f);
    }
  }
  // Rules between options are tested only after the whole line has been read, so the order in
  // which options are typed does not matter.
  if (!a->mode) return Usage("--mode is required");
  if (a->dir.empty()) return Usage("--dir is required");
  if (!a->device.empty() && !a->link.empty()) return Usage("--link goes with a pseudo-terminal, not with --device");
  if (*a->mode == simulator::ModeKind::kSend && a->options.send_files.empty()) {
    return Usage("send mode wants at least one --send-file");
  }
  if (!a->script.empty() && *a->mode != simulator::ModeKind::kTerminal) {
    return Usage("--script goes with terminal mode");
  }
  // Nothing means go on.
  return std::nullopt;
}

// Turns a moment into the waiting time that ppoll wants. A moment already past gives zero, so the
// wait returns at once; a negative time would make ppoll fail.
timespec Until(Clock::time_point now, Clock::time_point when) {
  auto d = when > now ? when - now : Clock::duration::zero();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  timespec ts{};
  // Splits the nanoseconds: 1.5 s are 1500000000 ns, which gives 1 second and 500000000
  // nanoseconds.
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  return ts;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  // Tests whether a status is there, not its value, so the 0 after --help ends the run too.
  if (auto done = Parse(argc, argv, &a)) return *done;

  std::error_code ec;
  fs::create_directories(a.dir, ec);
  // The result of making the folder is not looked at; what counts is that a folder is there now,
  // whether new or old.
  if (!fs::is_directory(a.dir, ec)) {
    std::cerr << "loggersim: cannot use folder " << a.dir << "\n";
    return 1;
  }
  loggersim::DirectoryMemory memory(a.dir);
  // A file missing at the start is reported before the line is opened, not in the middle of a
  // transfer.
  for (const std::string& name : a.options.send_files) {
    if (!memory.Read(name)) {
      std::cerr << "loggersim: the folder " << a.dir << " holds no file " << name << "\n";
      return 1;
    }
  }
  if (!a.script.empty()) {
    std::ifstream in(a.script, std::ios::binary);
    if (!in) {
      std::cerr << "loggersim: cannot read script " << a.script << "\n";
      return 1;
    }
    a.options.script = simulator::SplitLines(std::string(std::istreambuf_iterator<char>(in), {}));
    for (const std::string& line : a.options.script) {
      // A mistyped pause is caught here and not sent as text. Every script line that starts with
      // "@" must therefore be a valid pause.
      if (!line.empty() && line[0] == '@' && !simulator::ScriptPause(line)) {
        return Usage("script line \"" + line + "\" is not \"@pause SECONDS\"");
      }
    }
  }
  std::ofstream log;
  if (!a.log.empty()) {
    // An older log of the same name is emptied. The log is opened before the line, so a failure
    // here leaves no descriptor or link behind.
    log.open(a.log, std::ios::trunc);
    if (!log) {
      std::cerr << "loggersim: cannot write log " << a.log << "\n";
      return 1;
    }
  }

  std::string error;
  // From here to the main loop each failing path has to close the line itself.
  std::optional<loggersim::Line> line =
      a.device.empty() ? loggersim::OpenPty(a.baud, &error) : loggersim::OpenDevice(a.device, a.baud, &error);
  if (!line) {
    std::cerr << "loggersim: " << error << "\n";
    return 1;
  }
  if (!a.link.empty()) {
    struct stat st{};
    // lstat looks at the link and not at its target, so a link left over from an earlier run is
    // found and replaced even when its pseudo-terminal is gone. Anything else at that path is kept
    // and ends the run.
    if (lstat(a.link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        std::cerr << "loggersim: " << a.link << " exists and is no symbolic link; left alone\n";
        loggersim::CloseLine(*line);
        return 1;
      }
      unlink(a.link.c_str());
    }
    if (symlink(line->path.c_str(), a.link.c_str()) != 0) {
      std::cerr << "loggersim: cannot make the link " << a.link << ": " << std::strerror(errno) << "\n";
      loggersim::CloseLine(*line);
      return 1;
    }
  }
  // Printed after the link has been made, so a program that waits for this line can use either
  // path. The flush matters when standard output is a pipe.
  std::cout << line->path << '\n' << std::flush;

  // Signals are held back except while waiting in ppoll, so that a signal
  // always ends the wait and never comes between the check and the wait.
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
  // Writing to a closed pipe then returns an error instead of ending the program before its
  // cleanup.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);  // in the background, reading the terminal fails instead of stopping
  sigset_t blocked, waitmask;
  sigemptyset(&blocked);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, s);
  // The mask from before the block is saved in waitmask, which ppoll puts in force while it waits.
  sigprocmask(SIG_BLOCK, &blocked, &waitmask);
  // Removes the three signals in case they were already blocked when the program was started;
  // otherwise they could not end the wait.
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitmask, s);

  simulator::Faults faults(a.faults);
  // The mode decides what to answer, the link decides when the bytes are due. The objects handed
  // on are declared before their users, so they are destroyed after them.
  std::unique_ptr<simulator::Mode> mode = simulator::MakeMode(*a.mode, memory, faults, a.options);
  Sinks sinks(log.is_open() ? &log : nullptr);
  simulator::LinkOptions lo;
  lo.pacing = a.pacing;
  lo.baud = a.baud;
  // The close-after fault is carried out by the link and not by the mode, as it counts the bytes
  // sent.
  lo.close_after = faults.CloseAfter();
  simulator::Link link(*mode, lo, &sinks);

  // In the other modes standard input is not polled at all, so typed text stays unread.
  const bool use_stdin = *a.mode == simulator::ModeKind::kTerminal || *a.mode == simulator::ModeKind::kSend;
  bool stdin_open = use_stdin;
  std::string typed;    // a line typed on stdin, not ended yet
  std::string pending;  // bytes due on the line that it has not taken yet
  std::string end_reason;
  link.Start(Clock::now());

  while (true) {
    if (g_signal) {
      end_reason = std::string("ends on signal ") + strsignal(g_signal);
      break;
    }
    Clock::time_point now = Clock::now();
    // Appended and not assigned, because bytes from the last round may still be waiting for the
    // line to take them.
    pending += link.Due(now);
    // The descriptor does not block, so a write may take only part. What was taken is cut from the
    // front, and the rest keeps its order.
    while (!pending.empty()) {
      ssize_t n = write(line->fd, pending.data(), pending.size());
      if (n > 0) {
        pending.erase(0, static_cast<size_t>(n));
      } else {
        // EAGAIN means that the line is full and EINTR that a signal came. In both cases the bytes
        // stay in pending for the next round; other errors end the run.
        if (n < 0 && errno != EAGAIN && errno != EINTR) end_reason = "the line hung up";
        break;
      }
    }
    if (!end_reason.empty()) break;
    // The link alone says that it is closing; the bytes already due must have been taken by the
    // line first. DrainLine then gives the other side time to read them.
    if (link.closing() && pending.empty()) {
      loggersim::DrainLine(*line);
      end_reason = "closed the line on purpose";
      break;
    }
    pollfd fds[2] = {{line->fd, POLLIN, 0}, {0, POLLIN, 0}};
    // Asked for only while bytes are waiting. A line is writable nearly all the time, so asking
    // always would make ppoll return at once and the loop spin.
    if (!pending.empty()) fds[0].events |= POLLOUT;
    // Standard input is second in the array, so a count of 1 leaves it out.
    nfds_t nfds = stdin_open ? 2 : 1;
    std::optional<Clock::time_point> wake = link.NextWake();
    timespec ts{};
    if (wake) ts = Until(now, *wake);
    // Without a next moment from the link the wait has no limit and ends only with input, room on
    // the line or a signal.
    int r = ppoll(fds, nfds, wake ? &ts : nullptr, &waitmask);
    if (r < 0) {
      // A signal interrupted the wait; the test at the top of the loop then sees it.
      if (errno == EINTR) continue;
      end_reason = std::string("cannot wait for the line: ") + std::strerror(errno);
      break;
    }
    // Time has passed during the wait, so the arrival of the bytes is stamped with a new reading.
    now = Clock::now();
    // Hangup and error are handled by reading too: bytes that are still there are taken first, and
    // the end shows when the read returns 0 or fails.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      ssize_t n = read(line->fd, buf, sizeof buf);
      if (n > 0) {
        link.Received(std::string_view(buf, static_cast<size_t>(n)), now);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        end_reason = "the line hung up";
        break;
      }
    }
    if (stdin_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[1024];
      ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) {
        // At the end of input the descriptor would report ready forever, so it is no longer
        // polled. The run itself goes on. A background read of the terminal, which fails with
        // SIGTTIN ignored, ends up here as well.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) stdin_open = false;
      } else {
        typed.append(buf, static_cast<size_t>(n));
        size_t nl;
        // One read may bring several lines or a part of one. Complete lines are passed on in
        // order, and the remainder waits in typed for its newline.
        while ((nl = typed.find('\n')) != std::string::npos) {
          std::string text = typed.substr(0, nl);
          // Takes off the CR of text with CR LF ends. An empty line is still passed on.
          if (!text.empty() && text.back() == '\r') text.pop_back();
          typed.erase(0, nl + 1);
          link.Typed(text, now);
        }
      }
    }
  }
  // The reasons are worded to follow the program's name, as in "loggersim closed the line on
  // purpose". The event comes before End so that the log shows why the run ended.
  link.Event("loggersim " + end_reason, Clock::now());
  link.End(Clock::now());
  loggersim::CloseLine(*line);
  if (!a.link.empty()) {
    std::error_code lec;
    // Removed only if it still points to this run's pseudo-terminal; another run may have replaced
    // the link in the meantime.
    if (fs::read_symlink(a.link, lec) == fs::path(line->path)) fs::remove(a.link, lec);
  }
  return 0;
}
