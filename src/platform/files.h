#pragma once
// DOS-style files and devices on small channel numbers (1-4 are used; up to
// 15 are allowed).  Every failure throws DosError.
//
// Names are typed by users: "/" and "\" both separate directories; an
// existing file whose name differs only in letter case is found; new files
// get the name as typed.  "COM1".."COM4" (with an optional ":settings" tail)
// and "LPT1"/"LPT2" (each with an optional trailing ":") open the ports
// through the DeviceProvider, and "SCRN:" the screen.
//
// Host mapping of names (HostPath): blanks around a name are dropped; a
// leading drive prefix such as "C:" is dropped too, since the host has one
// file tree ("C:\DATA\X.R17" is "/DATA/X.R17", "C:X.R17" is "X.R17" in the
// current directory); "*", "?" and any other ":" make a bad file name (64).
//
// Text input stops at a Ctrl-Z (0x1A) byte, as DOS text files end there;
// files opened for random access read every byte.
//
// Only regular files are opened as files: a directory, a FIFO, a device node
// (/dev/zero) or a socket gives 75 (path/file access error), so that no read
// can wait for ever or go on without end.  A line or value longer than
// kMaxLineLength is cut there (the rest of it is passed over), so that memory
// stays bounded whatever a file holds.
//
// Replacing a file (OpenMode::kReplace): the new contents are written under
// a temporary name in the same folder (".NAME.XXXXXX", hidden from the
// listing) and Close() renames it over the old file only once everything is
// written and flushed to the disk.  A failed write, Abandon(), or a channel
// left open when the Files object goes away removes the temporary file and
// leaves the old file (or no file, when there was none) as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class OpenMode { kInput, kOutput, kAppend, kRandom, kReplace };

constexpr int kMaxChannel = 15;

// The longest line (or value) a read hands back; far above any record the
// programs' files have.
constexpr size_t kMaxLineLength = 64 * 1024;

// TakeLine: the room was filled before the line ended.
constexpr int kLineFull = -2;
// What Channel::SkipLinesUntil found.
enum class SkipResult { kFound, kEnd, kTooLong, kUnsupported };

// One open file or device.
class Channel {
 public:
  virtual ~Channel() = default;
  // Writes bytes as they stand (callers add "\r\n" for a line end).
  virtual void Write(std::string_view bytes) = 0;
  // Writes the text and CR LF, exactly as Write(text) then Write("\r\n")
  // would (a channel may do it in one step).
  virtual void WriteLine(std::string_view text) {
    Write(text);
    Write("\r\n");
  }
  // Next byte, or -1 at the end (files) / when nothing is waiting (devices).
  virtual int ReadByte() = 0;
  // Next byte for line and value reads.  Files: as ReadByte.  A device may
  // wait here for the byte to arrive (and throw 24 when it gives up); -1
  // ends the read with what has arrived.
  virtual int WaitByte() { return ReadByte(); }
  // Pushes one byte back so the next ReadByte returns it.
  virtual void Unread(uint8_t byte) = 0;
  // Appends the bytes up to (not including) the next CR, LF or end of the
  // data, at most `room` of them; returns the byte that stopped it (-1 at
  // the end, kLineFull when the room is used up first) without taking it.
  // Files do it a buffer at a time.
  virtual int TakeLine(std::string& out, size_t room) {
    for (;;) {
      if (room == 0) return kLineFull;
      int b = WaitByte();
      if (b < 0) return -1;
      if (b == '\r' || b == '\n') { Unread(static_cast<uint8_t>(b)); return b; }
      out.push_back(static_cast<char>(b));
      --room;
    }
  }
  // Passes over whole lines (ended by CR LF, LF, CR) until the next one
  // starts with `first`, which is left untaken (kFound); kEnd at the end of
  // the data; kTooLong at a line longer than `room`.  Channels that cannot
  // do it in bulk say kUnsupported and are read line by line instead.
  virtual SkipResult SkipLinesUntil(char first, size_t room) {
    (void)first, (void)room;
    return SkipResult::kUnsupported;
  }
  // Takes up to n values as Files::ReadValue reads them from a file,
  // straight from the bytes already read ahead: unquoted values, each with
  // its separator, none reaching past the end of those bytes.  Returns how
  // many were taken (their views point into the channel's buffer and are
  // valid until its next operation); stops, taking nothing more, at the
  // first value it cannot take that way.  Devices take none.
  virtual size_t TakeValues(std::string_view* out, size_t n) {
    (void)out, (void)n;
    return 0;
  }
  // Up to n bytes as ReadByte gives them (a text file's data end at a
  // Ctrl-Z), into dst; how many, 0 at the end.  Files copy a buffer at a
  // time, or read straight into dst when their buffer is empty.
  virtual size_t TakeBytes(char* dst, size_t n) {
    size_t got = 0;
    for (int b; got < n && (b = ReadByte()) >= 0;) dst[got++] = static_cast<char>(b);
    return got;
  }
  // Hands buffered bytes to the host now, so that a failure shows at once.
  virtual void Flush() {}
  // Closes without finishing: a file being replaced is dropped and the old
  // one kept.  Never throws.
  virtual void Abandon() {
    try {
      Close();
    } catch (...) {
      // Nothing is kept that a failure could spoil.
    }
  }
  virtual bool AtEnd() = 0;
  // Files: length in bytes.  Devices: bytes waiting in the receive queue.
  virtual int64_t Length() = 0;
  // Devices: size of the receive queue.  Files: length.
  virtual int64_t QueueSize() { return Length(); }
  // Devices: waits up to `seconds` (really, on the device) until a byte can
  // be read; true when one can.  Files: true unless at the end.
  virtual bool WaitInput(double seconds) {
    (void)seconds;
    return !AtEnd();
  }
  virtual void Close() = 0;
};

// Serial and printer ports; later parts give the real devices.  Returning
// nullptr means the device is unavailable (error 68).
class DeviceProvider {
 public:
  virtual ~DeviceProvider() = default;
  // port: 1-4; settings: the text after "COMn:" (such as "9600,N,8,1,RS,DS").
  virtual std::unique_ptr<Channel> OpenSerial(int port, std::string_view settings) = 0;
  // port: 1-2.
  virtual std::unique_ptr<Channel> OpenPrinter(int port) = 0;
  // "SCRN:", the screen as an output device.
  virtual std::unique_ptr<Channel> OpenScreen() { return nullptr; }
};

class Files {
 public:
  Files();
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  void set_devices(DeviceProvider* devices) { devices_ = devices; }

  // Input: the file must exist (53).  Output: created or truncated.  Append:
  // created when missing.  Random: devices (and files opened for update).
  // Replace: as output, but the old file stays until Close() (above).
  void Open(int channel, std::string_view name, OpenMode mode);
  // Appending without risk to what the file holds: the old contents and
  // what is written after them go to a replacement (as OpenMode::kReplace)
  // that takes the file's place at Close(); Abandon() or a failed write
  // leaves the old file byte for byte.  A missing file is made new.
  void OpenAppending(int channel, std::string_view name);
  // Input from bytes in memory instead of a disk file, read exactly as a
  // file of those bytes opened for input would be.  The bytes are not
  // copied: they must outlive the channel.  (The fuzz targets and benchmarks
  // read this way, without the host's file calls.)
  void OpenBytes(int channel, std::string_view bytes);
  // Output into a caller's string (appended to; it must outlive the
  // channel), written exactly as a file opened for output would be.
  void OpenBytesOutput(int channel, std::string& sink);
  // From now on, opening exactly this name (blanks around it ignored) for
  // input reads the bytes instead of a disk file, as OpenBytes does (a
  // second call for the name changes the bytes).  For code that opens its
  // file by name (the settings reader) under a fuzzer.
  void SetMemoryFile(std::string_view name, std::string_view bytes);
  bool IsOpen(int channel) const;
  // Closing a channel that is not open does nothing.  A replaced file is
  // put in place here; a failure to write it is thrown here (once more, when
  // a write already reported it) and the old file stays.
  void Close(int channel);
  // Closes without finishing (a replaced file keeps its old contents); never
  // throws.  Nothing happens for a channel that is not open.
  void Abandon(int channel);
  void CloseAll();
  // Writes what is buffered for the channel to the host now, so that a full
  // disk is reported where the writing is, not at Close().
  void Flush(int channel);

  // Reads one line without its end (CR LF, LF or CR).  62 at the end.
  // Reading from a channel opened for output: 54; a channel that is not
  // open: 52 (so for every channel operation below).  A line longer than
  // kMaxLineLength is cut to that length.
  std::string ReadLine(int channel);
  // The same into a caller's string (its capacity is kept); false when the
  // line was longer than kMaxLineLength (the first kMaxLineLength bytes are
  // in `line`, the rest of the line is passed over).
  bool ReadLine(int channel, std::string& line);
  // Passes over lines until the next one starts with `first`: true when
  // one is next (ReadLine takes it), false at the end of the data.  A line
  // longer than kMaxLineLength on the way sets too_long and returns true.
  // Files are passed over a buffer at a time, without copying; a device is
  // not passed over (true while it has data: the caller looks at the line).
  bool SkipToLineStartingWith(int channel, char first, bool& too_long);
  // Reads one value: leading blanks skipped; ends at a comma or the line end
  // (the separator is consumed); a value in double quotes may hold commas.
  // 62 when nothing is left.  Files: line ends before the value are skipped
  // too (a value never is an empty line).  Devices: an empty line is an
  // empty value, and an LF after a CR is skipped.
  std::string ReadValue(int channel);
  // Reads n values as n calls of ReadValue would (62 when the data end
  // before the last one, with the ones before it read).  The views are
  // valid until the next operation on the channel.  Files hand their
  // values over from the read buffer without copying them.
  void ReadValues(int channel, std::string_view* values, size_t n);
  // Reads the text of one number, as BASIC's INPUT# reads a numeric
  // variable: leading blanks and line ends skipped; the number ends at a
  // blank, a comma or the line end; blanks after it and then one comma or
  // line end are consumed.  The caller converts the text.  62 when nothing
  // is left.
  std::string ReadNumberText(int channel);
  // Reads up to n bytes (devices: what is waiting, at most n).  Files: 62
  // when nothing is left.
  std::string ReadBytes(int channel, int n);
  // The same bytes as ReadBytes into dst, for readers that take a file
  // apart themselves: returns how many, 0 (no error) when nothing is left.
  // A text file's data end at a Ctrl-Z.  Files hand over a buffer at a
  // time; while the channel's own buffer is empty, a read of at least its
  // size goes from the host straight into dst.
  size_t ReadBlock(int channel, char* dst, size_t n);
  // True when nothing more can be read.  Output channels: 54.
  bool Eof(int channel);
  int64_t Length(int channel);
  int64_t QueueSize(int channel);
  // Waits up to `seconds` for input on the channel (Channel::WaitInput).
  bool WaitInput(int channel, double seconds);

  // Writes text; PrintLine adds CR LF.  The column (for 14-column zones) is
  // kept per channel, 1-based.
  void Print(int channel, std::string_view text);
  void PrintLine(int channel, std::string_view text);
  int Column(int channel) const;

  // Deletes a file (53 when there is none).
  void Delete(std::string_view name);
  // True when the name (found case-insensitively) is an existing regular file.
  bool Exists(std::string_view name) const;

  // Directory listing: the first name matching a pattern with wildcards
  // ("*.R17", "DATA\\H*.*"; matched case-insensitively), then the next on
  // each call with no pattern, then "".  Names are returned without the
  // directory, as stored on disk, in sorted order (letter case ignored,
  // then exact).  Only regular files are listed; names starting with "."
  // (hidden on the host) are not.  A directory that does not exist gives ""
  // (no match); one that cannot be read throws.
  std::string FirstMatch(std::string_view pattern);
  std::string NextMatch();

  // The current drive and directory as shown to the user: the host's
  // current directory ("/home/ann/survey"); the host has no drive letters.
  std::string CurrentDirectory() const;

  // The host path a user's name refers to (separators converted, an existing
  // entry found case-insensitively component by component: the exact name
  // first, then the folder's index of names, platform/folder_index.h).
  static std::string HostPath(std::string_view name);
  // Renames `from` to `to` (replacing a file of that name), as
  // platform::RenameFile does; an older file `to` named is let go only once
  // the rename is done, so that freeing its blocks does not hold up the
  // other names of its folder meanwhile (files written at once).
  static void RenameOver(std::string_view from, std::string_view to);
  // The folder a user's folder name refers to, as one text whatever the
  // spelling ("out", "./OUT/", "/home/ann/out" give the same): the host's
  // full path of HostPath(folder), or HostPath(folder) when it cannot be
  // had (no such folder).  Safe to call from several threads.
  static std::string FolderIdentity(std::string_view folder);

 private:
  struct Slot;
  Slot& slot(int channel);
  const Slot& slot(int channel) const;
  // The write buffer of the last file closed, kept for the next file
  // written (declared before the slots, so that it outlives them).
  std::string spare_write_buffer_;
  std::vector<std::unique_ptr<Slot>> slots_;
  DeviceProvider* devices_ = nullptr;
  std::vector<std::string> matches_;
  size_t next_match_ = 0;
  std::vector<std::pair<std::string, std::string_view>> memory_files_;
};

// The instructions with which files pass over lines in bulk (Channel::
// SkipLinesUntil): kWidest, the default, the widest the processor has;
// kBaseline those every processor of its kind has; kPlain a byte at a time.
// Only the speed differs (the tests compare the results of all three).
enum class SkipInstructions { kWidest, kBaseline, kPlain };
void UseSkipInstructions(SkipInstructions which);

// Wildcard match as DOS does it, case-insensitively: "*" any run, "?" any one
// character; "*.*" matches every name, also one without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
