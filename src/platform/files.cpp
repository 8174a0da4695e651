#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/errors.h"
#include "platform/folder_index.h"

namespace platform {
namespace {

constexpr int kCtrlZ = 0x1A;
constexpr size_t kBufferSize = 256 * 1024;
// Bytes a bulk skip looks at in one step (one bit each of a mask).
constexpr size_t kBlock = 64;

bool IsBlank(int b) { return b == ' ' || b == '\t'; }
bool IsLineEnd(int b) { return b == '\r' || b == '\n'; }

// Values as Files::ReadValue reads them from text, taken from data[pos, len)
// (see Channel::TakeValues): at most n, each unquoted and ended by its
// separator inside the data.  pos moves past what was taken.
size_t TakeValuesFrom(const char* data, size_t& pos, size_t len, bool text, std::string_view* out,
                      size_t n) {
  const char* p = data + pos;
  const char* const end = data + len;
  size_t taken = 0;
  while (taken < n) {
    const char* q = p;
    while (q < end && (IsBlank(*q) || IsLineEnd(*q))) ++q;
    if (q == end || *q == '"') break;
    const char* const value = q;
    while (q < end && *q != ',' && !IsLineEnd(*q) && !(text && *q == static_cast<char>(kCtrlZ))) ++q;
    if (q == end || *q == static_cast<char>(kCtrlZ)) break;
    size_t length = static_cast<size_t>(q - value);
    if (length > kMaxLineLength) break;
    if (*q == '\r') {
      if (q + 1 == end) break;  // the LF that may follow is not read yet
      q += q[1] == '\n' ? 2 : 1;
    } else {
      ++q;
    }
    while (length > 0 && IsBlank(value[length - 1])) --length;
    out[taken++] = std::string_view(value, length);
    p = q;
  }
  pos = static_cast<size_t>(p - data);
  return taken;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Order of listed names: letter case ignored, then the exact bytes.
bool NameBefore(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(Lower(a[i]));
    auto y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A user's name without surrounding blanks and without a drive prefix,
// with "\" turned into "/".
std::string PlainName(std::string_view name) {
  std::string_view s = TrimBlanks(name);
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    s.remove_prefix(2);
  }
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool LstatOk(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// "*" any run, "?" any one character, letter case ignored.
bool Glob(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || Lower(p[pi]) == Lower(s[si]))) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// A name typed for a file (not a device) that the host must not be given.
bool BadFileName(std::string_view plain) {
  if (plain.empty()) return true;
  for (char c : plain) {
    if (c == '*' || c == '?' || c == ':' || c == '\0') return true;
  }
  return false;
}

struct DeviceName {
  enum Kind { kNone, kSerial, kPrinter, kScreen } kind = kNone;
  int port = 0;
  std::string settings;
};

// "COM1".."COM4" with an optional ":settings" tail, "LPT1"/"LPT2" with an
// optional ":", "SCRN:"; letter case ignored.
DeviceName ParseDevice(std::string_view trimmed) {
  DeviceName dev;
  std::string up;
  for (char c : trimmed) up.push_back(Upper(c));
  if (up == "SCRN:") {
    dev.kind = DeviceName::kScreen;
    return dev;
  }
  if (up.size() < 4 || (up.size() > 4 && up[4] != ':')) return dev;
  std::string_view head = std::string_view(up).substr(0, 3);
  char digit = up[3];
  if (head == "COM" && digit >= '1' && digit <= '4') {
    dev.kind = DeviceName::kSerial;
    dev.port = digit - '0';
    if (trimmed.size() > 5) dev.settings = std::string(trimmed.substr(5));
  } else if (head == "LPT" && (digit == '1' || digit == '2') && up.size() <= 5) {
    dev.kind = DeviceName::kPrinter;
    dev.port = digit - '0';
  }
  return dev;
}

// ------------------------------------------------------------ bulk skip
//
// A file's lines are passed over a block of kBlock bytes at a time.  A line
// starts right after a CR or an LF (or where the skip starts), so the lines
// starting with a byte `first` are the bytes equal to it whose byte before
// is a line end: each block gives three masks (bit k for byte k): its line
// ends, its Ctrl-Z bytes (text only) and its `first` bytes, and a block is
// looked at further only when it holds a line start with `first`, a Ctrl-Z,
// or no line end at all (the line running through it may be too long).  A
// CR LF pair is two line ends with an empty line between, which changes
// nothing here.  Nothing is copied.

struct BlockMasks {
  uint64_t ends, ctrl_z, first;
};

// Where a skip stands between blocks and buffers.
struct SkipCursor {
  int64_t base = 0;        // stream offset of the buffer's first byte
  int64_t line_start = 0;  // stream offset of the line being passed over
  uint64_t carry = 1;      // 1: the byte before the next block ended a line
};

// What ended a run of blocks; `at` is the byte it stands at (kFound: the
// line's first byte, kEnd: the Ctrl-Z, kTooLong: where the line passed the
// room).  kMore: the bytes ran out first.
enum class BlockEvent { kMore, kFound, kEnd, kTooLong };

// One block whose bytes past `n` (n <= kBlock) are masked off.
inline BlockEvent StepBlock(BlockMasks m, size_t n, size_t i, size_t room, SkipCursor& c,
                            size_t& at) {
  const uint64_t valid = n == kBlock ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  const uint64_t ends = m.ends & valid;
  const uint64_t ctrl_z = m.ctrl_z & valid;
  const uint64_t stops = ends | ctrl_z;  // what ends a line's length
  const uint64_t starts = m.first & valid & ((ends << 1) | c.carry);
  const int64_t off = c.base + static_cast<int64_t>(i);
  if (starts & 1) {  // the line running in is the one looked for
    at = i;
    return BlockEvent::kFound;
  }
  // The line running into the block is measured up to its end; a line
  // inside the block is shorter than any room a bulk skip is asked for.
  const int64_t limit = c.line_start + static_cast<int64_t>(room);
  if (stops == 0) {
    if (off + static_cast<int64_t>(n) > limit) {
      at = i + n;
      return BlockEvent::kTooLong;
    }
    c.carry = 0;
    return BlockEvent::kMore;
  }
  const int stop = __builtin_ctzll(stops);
  if (off + stop > limit) {
    at = i + static_cast<size_t>(stop);
    return BlockEvent::kTooLong;
  }
  if (const uint64_t events = starts | ctrl_z) {
    const int e = __builtin_ctzll(events);
    at = i + static_cast<size_t>(e);
    return (starts >> e) & 1 ? BlockEvent::kFound : BlockEvent::kEnd;
  }
  c.line_start = off + 64 - __builtin_clzll(stops);
  c.carry = (ends >> (n - 1)) & 1;
  return BlockEvent::kMore;
}

// The blocks of data[i, len): data must be readable up to len + kBlock.
template <class Classifier>
inline BlockEvent ScanBlocks(const Classifier& classify, const char* data, size_t i, size_t len,
                             size_t room, SkipCursor& c, size_t& at) {
  for (; len - i >= kBlock; i += kBlock) {
    const BlockEvent e = StepBlock(classify(data + i), kBlock, i, room, c, at);
    if (e != BlockEvent::kMore) return e;
  }
  if (i == len) return BlockEvent::kMore;
  return StepBlock(classify(data + i), len - i, i, room, c, at);
}

// Byte by byte, for processors without the instructions below.
struct PlainClassifier {
  char first;
  bool text;
  BlockMasks operator()(const char* p) const {
    BlockMasks m{0, 0, 0};
    for (size_t k = 0; k < kBlock; ++k) {
      const uint64_t bit = uint64_t{1} << k;
      if (IsLineEnd(p[k])) m.ends |= bit;
      if (text && p[k] == static_cast<char>(kCtrlZ)) m.ctrl_z |= bit;
      if (p[k] == first) m.first |= bit;
    }
    return m;
  }
};

using BlockScanner = BlockEvent (*)(char first, bool text, const char* data, size_t i, size_t len,
                                    size_t room, SkipCursor& c, size_t& at);

#if defined(__x86_64__)
// Sixteen bytes at a time: every x86-64 processor has these.
struct Sse2Classifier {
  __m128i cr, lf, z, f;
  uint64_t z_keep;  // outside text a Ctrl-Z is a byte like any other
  Sse2Classifier(char first, bool text)
      : cr(_mm_set1_epi8('\r')), lf(_mm_set1_epi8('\n')),
        z(_mm_set1_epi8(static_cast<char>(kCtrlZ))), f(_mm_set1_epi8(first)),
        z_keep(text ? ~uint64_t{0} : 0) {}
  BlockMasks operator()(const char* p) const {
    BlockMasks m{0, 0, 0};
#pragma GCC unroll 4
    for (size_t k = 0; k < kBlock; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      auto bits = [k](__m128i hit) {
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << k;
      };
      m.ends |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
      m.ctrl_z |= bits(_mm_cmpeq_epi8(v, z));
      m.first |= bits(_mm_cmpeq_epi8(v, f));
    }
    m.ctrl_z &= z_keep;
    return m;
  }
};

BlockEvent ScanSse2(char first, bool text, const char* data, size_t i, size_t len, size_t room,
                    SkipCursor& c, size_t& at) {
  return ScanBlocks(Sse2Classifier(first, text), data, i, len, room, c, at);
}

// Thirty-two bytes at a time, where the processor has them.
struct Avx2Classifier {
  __m256i cr, lf, z, f;
  uint64_t z_keep;
  __attribute__((target("avx2"))) Avx2Classifier(char first, bool text)
      : cr(_mm256_set1_epi8('\r')), lf(_mm256_set1_epi8('\n')),
        z(_mm256_set1_epi8(static_cast<char>(kCtrlZ))), f(_mm256_set1_epi8(first)),
        z_keep(text ? ~uint64_t{0} : 0) {}
  __attribute__((target("avx2"))) BlockMasks operator()(const char* p) const {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    auto bits = [](__m256i a, __m256i b) __attribute__((target("avx2"))) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(a))) |
             static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(b))) << 32;
    };
    return BlockMasks{
        bits(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf)),
             _mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf))),
        bits(_mm256_cmpeq_epi8(lo, z), _mm256_cmpeq_epi8(hi, z)) & z_keep,
        bits(_mm256_cmpeq_epi8(lo, f), _mm256_cmpeq_epi8(hi, f))};
  }
};

// flatten: the classifier's calls are compiled into this one function,
// which alone may use the wider instructions.
__attribute__((target("avx2"), flatten)) BlockEvent ScanAvx2(char first, bool text,
                                                             const char* data, size_t i,
                                                             size_t len, size_t room,
                                                             SkipCursor& c, size_t& at) {
  return ScanBlocks(Avx2Classifier(first, text), data, i, len, room, c, at);
}
#endif

BlockEvent ScanPlain(char first, bool text, const char* data, size_t i, size_t len, size_t room,
                     SkipCursor& c, size_t& at) {
  return ScanBlocks(PlainClassifier{first, text}, data, i, len, room, c, at);
}

BlockScanner ScannerFor(SkipInstructions which) {
#if defined(__x86_64__)
  if (which == SkipInstructions::kWidest) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return ScanAvx2;
  }
  if (which != SkipInstructions::kPlain) return ScanSse2;
#else
  (void)which;
#endif
  return ScanPlain;
}

// Chosen at the first skip (nullptr until then), not while the program's
// statics are being made.
std::atomic<BlockScanner> g_scanner{nullptr};

BlockScanner CurrentScanner() {
  BlockScanner scan = g_scanner.load(std::memory_order_relaxed);
  if (scan == nullptr) {
    scan = ScannerFor(SkipInstructions::kWidest);
    g_scanner.store(scan, std::memory_order_relaxed);
  }
  return scan;
}

// rename(2) of `from` over `to`, the file `to` names before (if any) held
// open across it: the rename then does not drop the last reference to the
// older file, which would free its blocks (on a disk mounted with discard,
// a wait for the device) while the folder is locked against every other
// name made, renamed or looked up in it; the blocks are freed at the close
// after it instead.  Returns rename's result, errno set as it left it.
int RenameOverHeld(const char* from, const char* to) {
  const int older = ::open(to, O_PATH | O_CLOEXEC | O_NOFOLLOW);  // a reference, no opening
  const int r = ::rename(from, to);
  const int err = errno;
  if (older >= 0) ::close(older);
  errno = err;
  return r;
}

// A disk file with its own read and write buffers.  A file being replaced
// is written as a file with no name in target_'s folder where the host
// makes such files (unnamed_), else under a hidden temporary name (path_);
// when it is closed complete it takes target_'s place in one step.  Where
// there was no older file it is given target_'s name at once; an older one
// is replaced by a rename, after the new contents are on the disk, so that
// it stays whole until then even through a power cut.  A new file is not
// waited for: a power cut could take it, but nothing the user had.
//
// Writes gather in the write buffer until it holds kBufferSize bytes; the
// write that fills it hands the buffer and its own bytes to the host in one
// call, without copying them.  The buffer's memory is taken from `spare`
// (the Files' kept buffer) and given back when the channel goes, so that
// one file after another is written without new memory.
void SplitPath(const std::string& path, std::string& dir, std::string& base);

class FileChannel : public Channel {
 public:
  FileChannel(int fd, std::string path, OpenMode mode, std::string target = {},
              std::string* spare = nullptr, bool unnamed = false, bool older = false)
      : fd_(fd), path_(std::move(path)), target_(std::move(target)), mode_(mode),
        text_(mode == OpenMode::kInput), unnamed_(unnamed), older_(older), spare_(spare) {}
  ~FileChannel() override {
    if (fd_ >= 0) {
      if (replacing()) {
        Abandon();
      } else {
        try {
          Flush();
        } catch (const DosError&) {
          // Close() is where a failed write is reported; a destructor cannot.
        }
        ::close(fd_);
      }
    }
    GiveBackBuffer();
  }

  void Write(std::string_view bytes) override {
    if (failed_) throw *failed_;
    DropReadAhead();
    if (wbuf_.size() + bytes.size() >= kBufferSize) {
      WriteOut(fd_, bytes);
      return;
    }
    Reserve();
    wbuf_.append(bytes);
  }

  void WriteLine(std::string_view text) override {
    if (wbuf_.size() + text.size() + 2 >= kBufferSize || failed_) {
      Write(text);
      Write("\r\n");
      return;
    }
    DropReadAhead();
    Reserve();
    wbuf_.append(text);
    wbuf_.append("\r\n", 2);
  }

  size_t TakeValues(std::string_view* out, size_t n) override {
    if (!text_) return 0;
    if (rpos_ == rlen_ && !Fill()) return 0;
    return TakeValuesFrom(rbuf_.data(), rpos_, rlen_, true, out, n);
  }

  int ReadByte() override {
    if (rpos_ == rlen_ && !Fill()) return -1;
    int b = static_cast<unsigned char>(rbuf_[rpos_]);
    if (text_ && b == kCtrlZ) return -1;
    ++rpos_;
    return b;
  }

  size_t TakeBytes(char* dst, size_t n) override {
    if (n == 0) return 0;
    if (rpos_ == rlen_) {
      if (n < kBufferSize) {
        if (!Fill()) return 0;
      } else {
        Flush();
        ssize_t got;
        do {
          got = ::read(fd_, dst, n);
        } while (got < 0 && errno == EINTR);
        if (got < 0) ThrowErrno(errno, path_);
        const auto count = static_cast<size_t>(got);
        const void* z = text_ ? std::memchr(dst, kCtrlZ, count) : nullptr;
        if (z == nullptr) return count;
        // The data end at the Ctrl-Z: it and what follows stay read ahead.
        const auto keep = static_cast<size_t>(static_cast<const char*>(z) - dst);
        if (rbuf_.size() < count - keep + kBlock) rbuf_.resize(count - keep + kBlock);
        std::memcpy(rbuf_.data(), dst + keep, count - keep);
        rpos_ = 0;
        rlen_ = count - keep;
        return keep;
      }
    }
    size_t count = std::min(n, rlen_ - rpos_);
    const char* start = rbuf_.data() + rpos_;
    if (text_) {
      if (const void* z = std::memchr(start, kCtrlZ, count)) {
        count = static_cast<size_t>(static_cast<const char*>(z) - start);
      }
    }
    std::memcpy(dst, start, count);
    rpos_ += count;
    return count;
  }

  int TakeLine(std::string& out, size_t room) override {
    for (;;) {
      if (room == 0) return kLineFull;
      if (rpos_ == rlen_ && !Fill()) return -1;
      const char* start = rbuf_.data() + rpos_;
      const size_t avail = std::min(rlen_ - rpos_, room);
      // The first CR, LF or (text) Ctrl-Z: the LF is searched in the whole
      // buffer, the other two only before it.
      const char* stop = static_cast<const char*>(std::memchr(start, '\n', avail));
      size_t n = stop ? static_cast<size_t>(stop - start) : avail;
      if (const void* cr = std::memchr(start, '\r', n)) n = static_cast<size_t>(static_cast<const char*>(cr) - start);
      if (text_) {
        if (const void* z = std::memchr(start, kCtrlZ, n)) n = static_cast<size_t>(static_cast<const char*>(z) - start);
      }
      out.append(start, n);
      rpos_ += n;
      room -= n;
      if (n < avail) {
        const int b = static_cast<unsigned char>(start[n]);
        return (text_ && b == kCtrlZ) ? -1 : b;
      }
    }
  }

  // Passes over lines a block at a time (the bulk skip above).
  SkipResult SkipLinesUntil(char first, size_t room) override {
    // A `first` that is itself a line end (or a Ctrl-Z) is no line's first
    // byte to the masks; lines shorter than a block are not measured.
    if (IsLineEnd(first) || first == static_cast<char>(kCtrlZ) || room < 2 * kBlock) {
      return SkipResult::kUnsupported;
    }
    const BlockScanner scan = CurrentScanner();
    SkipCursor cursor;
    cursor.line_start = static_cast<int64_t>(rpos_);
    for (;;) {
      if (rpos_ == rlen_) {
        cursor.base += static_cast<int64_t>(rlen_);
        if (!Fill()) return SkipResult::kEnd;
      }
      // Blocks are read whole: the bytes past the data are masked off.
      if (rbuf_.size() < rlen_ + kBlock) rbuf_.resize(rlen_ + kBlock);
      size_t at = rlen_;
      const BlockEvent e = scan(first, text_, rbuf_.data(), rpos_, rlen_, room, cursor, at);
      rpos_ = std::min(at, rlen_);
      switch (e) {
        case BlockEvent::kMore: break;
        case BlockEvent::kFound: return SkipResult::kFound;
        case BlockEvent::kEnd: return SkipResult::kEnd;
        case BlockEvent::kTooLong: return SkipResult::kTooLong;
      }
    }
  }

  void Unread(uint8_t byte) override {
    if (rpos_ > 0) {
      rbuf_[--rpos_] = static_cast<char>(byte);
      return;
    }
    // Nothing read from this buffer yet: put the byte in front of it.
    rbuf_.insert(rbuf_.begin(), static_cast<char>(byte));
    ++rlen_;
  }

  bool AtEnd() override {
    if (mode_ == OpenMode::kOutput || mode_ == OpenMode::kAppend || replacing()) return true;
    if (rpos_ == rlen_ && !Fill()) return true;
    return text_ && static_cast<unsigned char>(rbuf_[rpos_]) == kCtrlZ;
  }

  int64_t Length() override {
    Flush();
    struct stat st;
    if (::fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
    return static_cast<int64_t>(st.st_size);
  }

  void Flush() override {
    if (failed_) throw *failed_;
    Flush(fd_);
  }

  void Close() override {
    if (fd_ < 0) return;
    if (failed_) {
      const DosError e = *failed_;
      Abandon();
      throw e;
    }
    int fd = fd_;
    try {
      Flush(fd);
      if (replacing()) {
        // On the disk before it takes the old file's place.
        if (older_) SyncOrThrow(fd);
        if (unnamed_) GiveName(fd);
      }
    } catch (const DosError&) {
      if (replacing()) {
        Abandon();
      } else {
        fd_ = -1;
        ::close(fd);
      }
      throw;
    }
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR && mode_ != OpenMode::kInput) {
      const int err = errno;
      if (replacing() && !unnamed_) ::unlink(path_.c_str());
      ThrowErrno(err, replacing() ? target_ : path_, true);
    }
    if (replacing() && !unnamed_ && RenameOverHeld(path_.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      ::unlink(path_.c_str());
      ThrowErrno(err, target_, true);
    }
  }

  void Abandon() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    wbuf_.clear();
    if (replacing() && !unnamed_) ::unlink(path_.c_str());
  }

 private:
  bool replacing() const { return mode_ == OpenMode::kReplace; }

  void SyncOrThrow(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno, target_, true);
  }

  // The unnamed file, complete, gets its name: target_ itself when no file
  // has it, else a hidden name beside it that then replaces the file there.
  void GiveName(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (!older_) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
      if (errno != EEXIST) ThrowErrno(errno, target_, true);
      SyncOrThrow(fd);  // a file made there meanwhile is replaced as an older one
    }
    static std::atomic<unsigned> serial{0};
    std::string dir, base;
    SplitPath(target_, dir, base);
    std::string temp;
    for (int attempt = 0;; ++attempt) {
      temp = (dir == "/" ? std::string("/") : dir + "/") + "." + base + "." + std::to_string(::getpid()) +
             "-" + std::to_string(serial++);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno != EEXIST || attempt == 100) ThrowErrno(errno, target_, true);
    }
    if (RenameOverHeld(temp.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      ThrowErrno(err, target_, true);
    }
  }

  // Room for a full buffer, taken once: the kept buffer when there is one.
  void Reserve() {
    if (wbuf_.capacity() >= kBufferSize) return;
    if (spare_ != nullptr && spare_->capacity() >= kBufferSize && wbuf_.empty()) {
      wbuf_.swap(*spare_);
      wbuf_.clear();
      return;
    }
    wbuf_.reserve(kBufferSize);
  }

  void GiveBackBuffer() {
    if (spare_ != nullptr && wbuf_.capacity() > spare_->capacity()) {
      wbuf_.clear();
      wbuf_.swap(*spare_);
    }
  }

  bool Fill() {
    Flush();
    // Room past the data for a bulk skip's last block.
    if (rbuf_.size() < kBufferSize + kBlock) rbuf_.resize(kBufferSize + kBlock);
    ssize_t n;
    do {
      n = ::read(fd_, rbuf_.data(), kBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno(errno, path_);
    rpos_ = 0;
    rlen_ = static_cast<size_t>(n);
    return n > 0;
  }

  // Random access: bytes read ahead but not taken are given back to the
  // file position, so that a write lands where the reader stands.
  void DropReadAhead() {
    if (rpos_ == rlen_) return;
    off_t back = static_cast<off_t>(rlen_ - rpos_);
    rpos_ = rlen_ = 0;
    if (::lseek(fd_, -back, SEEK_CUR) < 0) ThrowErrno(errno, path_);
  }

  void Flush(int fd) { WriteOut(fd, {}); }

  // Writes the buffer and then `more` to the host, the buffer emptied.
  void WriteOut(int fd, std::string_view more) {
    size_t done = 0;
    const size_t total = wbuf_.size() + more.size();
    while (done < total) {
      iovec parts[2];
      int count = 0;
      if (done < wbuf_.size()) {
        parts[count++] = {wbuf_.data() + done, wbuf_.size() - done};
        if (!more.empty()) parts[count++] = {const_cast<char*>(more.data()), more.size()};
      } else {
        const size_t at = done - wbuf_.size();
        parts[count++] = {const_cast<char*>(more.data()) + at, more.size() - at};
      }
      ssize_t n = ::writev(fd, parts, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int err = n < 0 ? errno : ENOSPC;
        wbuf_.clear();  // reported once; the bytes cannot be written
        try {
          ThrowErrno(err, replacing() ? target_ : path_, true);
        } catch (const DosError& e) {
          // A replaced file with a hole in it must never take the old
          // one's place: every later write and the close fail too.
          if (replacing()) failed_ = std::make_unique<DosError>(e);
          throw;
        }
      }
      done += static_cast<size_t>(n);
    }
    wbuf_.clear();
  }

  int fd_;
  std::string path_;
  std::string target_;  // replacing: the file the temporary one becomes
  OpenMode mode_;
  bool text_;  // Ctrl-Z ends the data
  bool unnamed_;  // replacing: the file has no name until it is complete
  bool older_;    // replacing: a file had target_'s name when it was opened
  std::vector<char> rbuf_;
  size_t rpos_ = 0, rlen_ = 0;
  std::string wbuf_;
  std::unique_ptr<DosError> failed_;
  std::string* spare_;  // the Files' kept write buffer, or none
};

// Output appended to a string in memory.
class MemoryOutputChannel : public Channel {
 public:
  explicit MemoryOutputChannel(std::string& sink) : sink_(sink) {}
  void Write(std::string_view bytes) override { sink_.append(bytes); }
  void WriteLine(std::string_view text) override {
    sink_.append(text);
    sink_.append("\r\n", 2);
  }
  int ReadByte() override { return -1; }
  void Unread(uint8_t) override {}
  bool AtEnd() override { return true; }
  int64_t Length() override { return static_cast<int64_t>(sink_.size()); }
  void Close() override {}

 private:
  std::string& sink_;
};

// Bytes in memory read as a text file opened for input.
class MemoryChannel : public Channel {
 public:
  explicit MemoryChannel(std::string_view bytes) : data_(bytes) {}

  void Write(std::string_view) override {
    throw DosError(kErrBadFileMode, "Bad file mode: bytes in memory are for input");
  }
  int ReadByte() override {
    if (!back_.empty()) {
      const int b = back_.back();
      back_.pop_back();
      return b;
    }
    if (pos_ == data_.size()) return -1;
    const int b = static_cast<unsigned char>(data_[pos_]);
    if (b == kCtrlZ) return -1;
    ++pos_;
    return b;
  }
  int TakeLine(std::string& out, size_t room) override {
    while (!back_.empty()) {
      if (room == 0) return kLineFull;
      const int b = back_.back();
      if (IsLineEnd(b)) return b;
      back_.pop_back();
      out.push_back(static_cast<char>(b));
      --room;
    }
    const size_t avail = std::min(data_.size() - pos_, room);
    const size_t stop = data_.substr(pos_, avail).find_first_of("\r\n\x1a");
    const size_t n = stop == std::string_view::npos ? avail : stop;
    out.append(data_.substr(pos_, n));
    pos_ += n;
    if (n < avail) {
      const int b = static_cast<unsigned char>(data_[pos_]);
      return b == kCtrlZ ? -1 : b;
    }
    if (pos_ == data_.size()) return -1;
    return kLineFull;
  }
  size_t TakeValues(std::string_view* out, size_t n) override {
    if (!back_.empty()) return 0;
    return TakeValuesFrom(data_.data(), pos_, data_.size(), true, out, n);
  }
  size_t TakeBytes(char* dst, size_t n) override {
    size_t got = 0;
    while (got < n && !back_.empty()) {
      dst[got++] = static_cast<char>(back_.back());
      back_.pop_back();
    }
    if (got == n) return got;
    size_t count = std::min(n - got, data_.size() - pos_);
    const char* start = data_.data() + pos_;
    if (const void* z = std::memchr(start, kCtrlZ, count)) {
      count = static_cast<size_t>(static_cast<const char*>(z) - start);
    }
    std::memcpy(dst + got, start, count);
    pos_ += count;
    return got + count;
  }
  void Unread(uint8_t byte) override {
    if (back_.empty() && pos_ > 0 && static_cast<uint8_t>(data_[pos_ - 1]) == byte) {
      --pos_;
    } else {
      back_.push_back(byte);
    }
  }
  bool AtEnd() override {
    if (!back_.empty()) return false;
    return pos_ == data_.size() || static_cast<unsigned char>(data_[pos_]) == kCtrlZ;
  }
  int64_t Length() override { return static_cast<int64_t>(data_.size()); }
  void Close() override {}

 private:
  std::string_view data_;
  size_t pos_ = 0;
  std::vector<uint8_t> back_;  // bytes pushed back that were not just read
};

// The folder part of a host path ("." for a bare name) and the name in it.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

// The process's umask, read without changing it: umask() can only be read
// by setting it, and while it is 0 a file made on another thread would get
// every permission bit (or keep that mask for good, when two threads read
// it at once).  Linux tells it in /proc/self/status; elsewhere it is read
// the old way, one thread at a time.
mode_t CurrentUmask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    size_t len = 0;
    ssize_t n = 0;
    while (len < sizeof buf - 1 && ((n = ::read(fd, buf + len, sizeof buf - 1 - len)) > 0 ||
                                    (n < 0 && errno == EINTR))) {
      if (n > 0) len += static_cast<size_t>(n);
    }
    ::close(fd);
    buf[len] = '\0';
    if (const char* at = std::strstr(buf, "\nUmask:")) {
      at += 7;
      while (*at == ' ' || *at == '\t') ++at;
      mode_t mask = 0;
      bool digits = false;
      for (; *at >= '0' && *at <= '7'; ++at, digits = true) mask = static_cast<mode_t>(mask * 8 + (*at - '0'));
      if (digits) return mask;
    }
  }
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The mode bits a new file gets (0666 less the umask).
mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

[[noreturn]] void ThrowNotAFile(const std::string& path, const char* what) {
  throw DosError(kErrPathFileAccess, "Path/File access error: " + path + " is " + what);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens a file to be replaced: a temporary file beside it, with the old
// file's permissions (a new file's when there is none).
std::unique_ptr<Channel> OpenReplacement(std::string path, std::string* spare) {
  struct stat st;
  bool exists = false;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A link stays a link: what it points at is replaced.
      std::vector<char> real(PATH_MAX + 1);
      if (::realpath(path.c_str(), real.data()) != nullptr) {
        path = real.data();
      } else if (errno != ENOENT) {
        ThrowErrno(errno, path, true);
      }
    }
    if (::stat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) ThrowNotAFile(path, KindOf(st.st_mode));
      exists = true;
    }
  }
  std::string dir, base;
  SplitPath(path, dir, base);
  const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
  // A file with no name is named through /proc/self/fd, which needs no
  // privilege (naming it by its descriptor alone does).
  static const bool can_name = ::access("/proc/self/fd", X_OK) == 0;
  if (can_name) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, mode);
      return std::make_unique<FileChannel>(fd, path, OpenMode::kReplace, path, spare, true, exists);
    }
    // Not on this file system (or folder): a named temporary file.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowErrno(errno, path, true);
  }
  std::string temp = (dir == "/" ? std::string("/") : dir + "/") + "." + base + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, path, true);
  ::fchmod(fd, mode);
  return std::make_unique<FileChannel>(fd, temp, OpenMode::kReplace, path, spare, false, exists);
}

}  // namespace

struct Files::Slot {
  std::unique_ptr<Channel> channel;
  OpenMode mode = OpenMode::kInput;
  bool device = false;
  int column = 1;
  // A device line ended with CR: an LF that follows it belongs to that
  // line end (devices are not read ahead, since that could wait).
  bool skip_lf = false;
  // ReadValues: values that could not be handed over from the buffer.
  std::vector<std::string> values;

  bool readable() const { return mode == OpenMode::kInput || mode == OpenMode::kRandom; }

  // The first byte of a read.
  int First() {
    int b = channel->WaitByte();
    if (skip_lf) {
      skip_lf = false;
      if (b == '\n') b = channel->WaitByte();
    }
    return b;
  }

  // A CR was read: an LF right after it is part of the same line end.
  void AfterCr() {
    if (device) {
      skip_lf = true;
      return;
    }
    int b = channel->ReadByte();
    if (b >= 0 && b != '\n') channel->Unread(static_cast<uint8_t>(b));
  }

  // A line end byte was read (the CR LF pair is taken whole).
  void EndLine(int b) {
    if (b == '\r') AfterCr();
  }

  // Files: the next byte without taking it (-1 at the end).
  int Peek() {
    int b = channel->ReadByte();
    if (b >= 0) channel->Unread(static_cast<uint8_t>(b));
    return b;
  }

  // The column after the bytes: 1 + what follows their last line end.
  void Written(std::string_view bytes) {
    const size_t end = bytes.find_last_of("\r\n");
    if (end == std::string_view::npos) {
      column += static_cast<int>(bytes.size());
    } else {
      column = 1 + static_cast<int>(bytes.size() - end - 1);
    }
  }
};

Files::Files() { slots_.resize(kMaxChannel + 1); }

Files::~Files() {
  // A file still being replaced was not finished: its old contents stay.
  for (auto& s : slots_) {
    if (s) s->channel->Abandon();
  }
}

Files::Slot& Files::slot(int channel) {
  return const_cast<Slot&>(static_cast<const Files&>(*this).slot(channel));
}

const Files::Slot& Files::slot(int channel) const {
  if (channel < 1 || channel > kMaxChannel || !slots_[channel]) {
    throw DosError(kErrBadFileNameOrNumber,
                   "Bad file number (" + std::to_string(channel) + ")");
  }
  return *slots_[channel];
}

void Files::OpenAppending(int channel, std::string_view name) {
  Open(channel, name, OpenMode::kReplace);
  const std::string path = HostPath(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return;  // nothing to keep
    const int err = errno;
    Abandon(channel);
    ThrowErrno(err, path);
  }
  Slot& s = slot(channel);
  std::vector<char> buf(64 * 1024);
  ssize_t n = 0;
  try {
    while ((n = ::read(fd, buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR)) {
      if (n < 0) continue;
      const std::string_view bytes(buf.data(), static_cast<size_t>(n));
      s.channel->Write(bytes);
      s.Written(bytes);
    }
  } catch (...) {
    ::close(fd);
    Abandon(channel);
    throw;
  }
  const int err = n < 0 ? errno : 0;
  ::close(fd);
  if (err != 0) {
    Abandon(channel);
    ThrowErrno(err, path);
  }
}

void Files::Open(int channel, std::string_view name, OpenMode mode) {
  if (channel < 1 || channel > kMaxChannel) {
    throw DosError(kErrBadFileNameOrNumber, "Bad file number (" + std::to_string(channel) + ")");
  }
  if (slots_[channel]) {
    throw DosError(kErrFileAlreadyOpen, "File already open (" + std::to_string(channel) + ")");
  }
  auto s = std::make_unique<Slot>();
  s->mode = mode;
  std::string_view trimmed = TrimBlanks(name);
  DeviceName dev = ParseDevice(trimmed);
  if (dev.kind != DeviceName::kNone) {
    if (dev.kind != DeviceName::kSerial && mode == OpenMode::kInput) {
      throw DosError(kErrBadFileMode, "Bad file mode: " + std::string(trimmed) + " is output only");
    }
    if (devices_ != nullptr) {
      switch (dev.kind) {
        case DeviceName::kSerial: s->channel = devices_->OpenSerial(dev.port, dev.settings); break;
        case DeviceName::kPrinter: s->channel = devices_->OpenPrinter(dev.port); break;
        case DeviceName::kScreen: s->channel = devices_->OpenScreen(); break;
        case DeviceName::kNone: break;
      }
    }
    if (!s->channel) {
      throw DosError(kErrDeviceUnavailable, "Device unavailable: " + std::string(trimmed));
    }
    s->device = true;
    slots_[channel] = std::move(s);
    return;
  }

  if (mode == OpenMode::kInput) {
    for (const auto& [memory_name, bytes] : memory_files_) {
      if (memory_name == trimmed) {
        s->channel = std::make_unique<MemoryChannel>(bytes);
        slots_[channel] = std::move(s);
        return;
      }
    }
  }
  if (BadFileName(PlainName(name))) {
    throw DosError(kErrBadFileName, "Bad file name: \"" + std::string(name) + "\"");
  }
  std::string path = HostPath(name);
  if (mode == OpenMode::kReplace) {
    s->channel = OpenReplacement(path, &spare_write_buffer_);
    slots_[channel] = std::move(s);
    return;
  }
  // Non-blocking only for the open itself, so that a FIFO (with or without
  // a writer or reader) cannot hang the program; it is then refused.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kInput: flags |= O_RDONLY; break;
    case OpenMode::kOutput: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenMode::kRandom: flags |= O_RDWR | O_CREAT; break;
    case OpenMode::kReplace: break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    // A FIFO opened for writing with nobody reading it.
    if (errno == ENXIO) ThrowNotAFile(path, "a FIFO");
    ThrowErrno(errno, path, mode != OpenMode::kInput);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    ThrowErrno(err, path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    ThrowNotAFile(path, KindOf(st.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  s->channel = std::make_unique<FileChannel>(
      fd, path, mode, std::string(), mode == OpenMode::kInput ? nullptr : &spare_write_buffer_);
  slots_[channel] = std::move(s);
}

void Files::OpenBytes(int channel, std::string_view bytes) {
  if (channel < 1 || channel > kMaxChannel) {
    throw DosError(kErrBadFileNameOrNumber, "Bad file number (" + std::to_string(channel) + ")");
  }
  if (slots_[channel]) {
    throw DosError(kErrFileAlreadyOpen, "File already open (" + std::to_string(channel) + ")");
  }
  auto s = std::make_unique<Slot>();
  s->mode = OpenMode::kInput;
  s->channel = std::make_unique<MemoryChannel>(bytes);
  slots_[channel] = std::move(s);
}

void Files::OpenBytesOutput(int channel, std::string& sink) {
  if (channel < 1 || channel > kMaxChannel) {
    throw DosError(kErrBadFileNameOrNumber, "Bad file number (" + std::to_string(channel) + ")");
  }
  if (slots_[channel]) {
    throw DosError(kErrFileAlreadyOpen, "File already open (" + std::to_string(channel) + ")");
  }
  auto s = std::make_unique<Slot>();
  s->mode = OpenMode::kOutput;
  s->channel = std::make_unique<MemoryOutputChannel>(sink);
  slots_[channel] = std::move(s);
}

void Files::SetMemoryFile(std::string_view name, std::string_view bytes) {
  const std::string key(TrimBlanks(name));
  std::erase_if(memory_files_, [&](const auto& entry) { return entry.first == key; });
  memory_files_.emplace_back(key, bytes);
}

bool Files::IsOpen(int channel) const {
  return channel >= 1 && channel <= kMaxChannel && slots_[channel] != nullptr;
}

void Files::Close(int channel) {
  if (channel < 1 || channel > kMaxChannel) {
    throw DosError(kErrBadFileNameOrNumber, "Bad file number (" + std::to_string(channel) + ")");
  }
  // The channel is free again even when closing reports a failure.
  std::unique_ptr<Slot> s = std::move(slots_[channel]);
  if (s) s->channel->Close();
}

void Files::Abandon(int channel) {
  if (channel < 1 || channel > kMaxChannel) return;
  std::unique_ptr<Slot> s = std::move(slots_[channel]);
  if (s) s->channel->Abandon();
}

void Files::Flush(int channel) { slot(channel).channel->Flush(); }

void Files::CloseAll() {
  std::unique_ptr<DosError> first;
  for (int ch = 1; ch <= kMaxChannel; ++ch) {
    try {
      Close(ch);
    } catch (const DosError& e) {
      if (!first) first = std::make_unique<DosError>(e);
    }
  }
  if (first) throw *first;
}

namespace {

[[noreturn]] void ThrowBadMode(int channel, const char* what) {
  throw DosError(kErrBadFileMode,
                 std::string("Bad file mode: channel ") + std::to_string(channel) + " " + what);
}

[[noreturn]] void ThrowPastEnd(int channel) {
  throw DosError(kErrInputPastEnd, "Input past end (channel " + std::to_string(channel) + ")");
}

}  // namespace

std::string Files::ReadLine(int channel) {
  std::string line;
  ReadLine(channel, line);
  return line;
}

bool Files::ReadLine(int channel, std::string& line) {
  Slot& s = slot(channel);
  line.clear();
  if (!s.device) {
    if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
    if (s.channel->AtEnd()) ThrowPastEnd(channel);
    int b = s.channel->TakeLine(line, kMaxLineLength);
    bool whole = true;
    if (b == kLineFull) {
      // The rest of an overlong line, a buffer at a time.  The room is
      // used up by a line of exactly kMaxLineLength too: that one is whole.
      std::string rest;
      b = s.channel->TakeLine(rest, kMaxLineLength);
      whole = rest.empty();
      while (b == kLineFull) {
        rest.clear();
        b = s.channel->TakeLine(rest, kMaxLineLength);
      }
    }
    if (b >= 0) { s.channel->ReadByte(); s.EndLine(b); }
    return whole;
  }
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  int b = s.First();
  if (b < 0) ThrowPastEnd(channel);
  bool whole = true;
  while (b >= 0 && !IsLineEnd(b)) {
    if (line.size() < kMaxLineLength) {
      line.push_back(static_cast<char>(b));
    } else {
      whole = false;
    }
    b = s.channel->WaitByte();
  }
  s.EndLine(b);
  return whole;
}

bool Files::SkipToLineStartingWith(int channel, char first, bool& too_long) {
  too_long = false;
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  if (!s.device) {
    switch (s.channel->SkipLinesUntil(first, kMaxLineLength)) {
      case SkipResult::kFound: return true;
      case SkipResult::kEnd: return false;
      case SkipResult::kTooLong: too_long = true; return true;
      case SkipResult::kUnsupported: break;
    }
  }
  if (s.device) return !Eof(channel);  // devices are read line by line by the caller
  // Line by line: the next line's first byte is looked at first.
  for (;;) {
    if (Eof(channel)) return false;
    if (s.Peek() == static_cast<unsigned char>(first)) return true;
    std::string line;
    if (!ReadLine(channel, line)) {
      too_long = true;
      return true;
    }
  }
}

std::string Files::ReadValue(int channel) {
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  Channel& c = *s.channel;
  int b = s.First();
  while (IsBlank(b) || (!s.device && IsLineEnd(b))) b = c.WaitByte();
  if (b < 0) ThrowPastEnd(channel);

  std::string value;
  if (b == '"') {
    b = c.WaitByte();
    while (b >= 0 && b != '"' && !IsLineEnd(b)) {
      if (value.size() < kMaxLineLength) value.push_back(static_cast<char>(b));
      b = c.WaitByte();
    }
    // After the closing quote: anything up to the separator is dropped.
    if (b == '"') {
      do {
        b = c.WaitByte();
      } while (b >= 0 && b != ',' && !IsLineEnd(b));
    }
    s.EndLine(b);
    return value;
  }
  while (b >= 0 && b != ',' && !IsLineEnd(b)) {
    if (value.size() < kMaxLineLength) value.push_back(static_cast<char>(b));
    b = c.WaitByte();
  }
  s.EndLine(b);
  while (!value.empty() && IsBlank(value.back())) value.pop_back();
  return value;
}

void Files::ReadValues(int channel, std::string_view* values, size_t n) {
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  const size_t taken = s.device ? 0 : s.channel->TakeValues(values, n);
  if (taken == n) return;
  // The rest one at a time.  Reading on may fill the buffer anew, so the
  // values taken from it are kept apart first.
  if (s.values.size() < n) s.values.resize(n);
  for (size_t i = 0; i < taken; ++i) s.values[i].assign(values[i]);
  for (size_t i = taken; i < n; ++i) s.values[i] = ReadValue(channel);
  for (size_t i = 0; i < n; ++i) values[i] = s.values[i];
}

std::string Files::ReadNumberText(int channel) {
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  Channel& c = *s.channel;
  int b = s.First();
  while (IsBlank(b) || IsLineEnd(b)) b = c.WaitByte();
  if (b < 0) ThrowPastEnd(channel);
  std::string text;
  while (b >= 0 && b != ',' && !IsBlank(b) && !IsLineEnd(b)) {
    if (text.size() < kMaxLineLength) text.push_back(static_cast<char>(b));
    b = c.WaitByte();
  }
  if (IsBlank(b) && !s.device) {
    // Blanks after the number, then one comma or line end belong to it.
    // (Not on devices: looking further could wait for bytes to come.)
    int next = s.Peek();
    while (IsBlank(next)) {
      c.ReadByte();
      next = s.Peek();
    }
    if (next == ',' || IsLineEnd(next)) b = c.ReadByte();
  }
  s.EndLine(b);
  return text;
}

std::string Files::ReadBytes(int channel, int n) {
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  std::string out;
  if (n <= 0) return out;
  Channel& c = *s.channel;
  int b = c.ReadByte();
  if (s.skip_lf) {
    s.skip_lf = false;
    if (b == '\n') b = c.ReadByte();
  }
  while (b >= 0) {
    out.push_back(static_cast<char>(b));
    if (static_cast<int>(out.size()) == n) break;
    b = c.ReadByte();
  }
  if (out.empty() && !s.device) ThrowPastEnd(channel);
  return out;
}

size_t Files::ReadBlock(int channel, char* dst, size_t n) {
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  if (n == 0) return 0;
  if (!s.device) return s.channel->TakeBytes(dst, n);
  size_t got = 0;
  int b = s.channel->ReadByte();
  if (s.skip_lf) {
    s.skip_lf = false;
    if (b == '\n') b = s.channel->ReadByte();
  }
  while (b >= 0) {
    dst[got++] = static_cast<char>(b);
    if (got == n) break;
    b = s.channel->ReadByte();
  }
  return got;
}

bool Files::Eof(int channel) {
  Slot& s = slot(channel);
  if (!s.readable()) ThrowBadMode(channel, "is not open for reading");
  return s.channel->AtEnd();
}

int64_t Files::Length(int channel) { return slot(channel).channel->Length(); }

int64_t Files::QueueSize(int channel) { return slot(channel).channel->QueueSize(); }

bool Files::WaitInput(int channel, double seconds) { return slot(channel).channel->WaitInput(seconds); }

void Files::Print(int channel, std::string_view text) {
  Slot& s = slot(channel);
  if (s.mode == OpenMode::kInput) ThrowBadMode(channel, "is open for input");
  s.channel->Write(text);
  s.Written(text);
}

void Files::PrintLine(int channel, std::string_view text) {
  Slot& s = slot(channel);
  if (s.mode == OpenMode::kInput) ThrowBadMode(channel, "is open for input");
  s.channel->WriteLine(text);
  s.column = 1;
}

int Files::Column(int channel) const { return slot(channel).column; }

void Files::Delete(std::string_view name) {
  std::string plain = PlainName(name);
  if (BadFileName(plain) || ParseDevice(TrimBlanks(name)).kind != DeviceName::kNone) {
    throw DosError(kErrBadFileName, "Bad file name: \"" + std::string(name) + "\"");
  }
  std::string path = HostPath(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) ThrowErrno(errno, path, true);
  if (S_ISDIR(st.st_mode)) {
    throw DosError(kErrPathFileAccess, "Path/File access error: " + path + " is a directory");
  }
  if (::unlink(path.c_str()) != 0) ThrowErrno(errno, path, true);
}

bool Files::Exists(std::string_view name) const {
  std::string plain = PlainName(name);
  if (BadFileName(plain)) return false;
  struct stat st;
  return ::stat(HostPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Files::FirstMatch(std::string_view pattern) {
  matches_.clear();
  next_match_ = 0;
  std::string plain = PlainName(pattern);
  if (plain.empty()) return {};
  size_t slash = plain.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : plain.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? plain : plain.substr(slash + 1);
  if (mask.empty()) mask = "*.*";
  std::string host_dir = dir.empty() ? std::string(".") : HostPath(dir);

  DIR* d = ::opendir(host_dir.c_str());
  if (d == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    ThrowErrno(errno, host_dir);
  }
  int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n.empty() || n[0] == '.' || !WildcardMatch(mask, n)) continue;
    struct stat st;
    if (::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) matches_.emplace_back(n);
  }
  ::closedir(d);
  std::sort(matches_.begin(), matches_.end(), NameBefore);
  return NextMatch();
}

std::string Files::NextMatch() {
  if (next_match_ >= matches_.size()) return {};
  return matches_[next_match_++];
}

std::string Files::CurrentDirectory() const {
  std::vector<char> buf(PATH_MAX);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";  // the directory has gone
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string Files::HostPath(std::string_view name) {
  std::string plain = PlainName(name);
  bool absolute = !plain.empty() && plain[0] == '/';
  bool trailing = !plain.empty() && plain.back() == '/';

  std::string result = absolute ? "/" : "";
  bool looking = true;  // every directory so far exists
  size_t pos = 0;
  while (pos <= plain.size()) {
    size_t end = plain.find('/', pos);
    if (end == std::string::npos) end = plain.size();
    std::string comp = plain.substr(pos, end - pos);
    pos = end + 1;
    if (comp.empty()) continue;
    if (looking && comp != "." && comp != "..") {
      std::string dir = result.empty() ? std::string(".") : result;
      std::string exact = (result.empty() || result.back() == '/' ? result : result + "/") + comp;
      if (!LstatOk(exact)) {
        std::string found = FindInFolderFolded(dir, comp);
        if (found.empty()) {
          looking = false;
        } else {
          comp = found;
        }
      }
    }
    if (!result.empty() && result.back() != '/') result += '/';
    result += comp;
  }
  if (trailing && !result.empty() && result.back() != '/') result += '/';
  return result.empty() ? std::string(".") : result;
}

void Files::RenameOver(std::string_view from, std::string_view to) {
  const std::string src = HostPath(from);
  const std::string dst = HostPath(to);
  if (RenameOverHeld(src.c_str(), dst.c_str()) != 0) ThrowErrno(errno, dst, true);
}

std::string Files::FolderIdentity(std::string_view folder) {
  const std::string path = HostPath(folder);
  std::vector<char> real(PATH_MAX + 1);
  if (::realpath(path.c_str(), real.data()) == nullptr) return path;
  return real.data();
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  // DOS: "X.*" and "X." also take a name without an extension that "X" takes.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  }
  if (!pattern.empty() && pattern.back() == '.') {
    return Glob(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

void UseSkipInstructions(SkipInstructions which) {
  g_scanner.store(ScannerFor(which), std::memory_order_relaxed);
}

}  // namespace platform
