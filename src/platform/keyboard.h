#pragma once
// The PC keyboard queue.  A key is a character, or an extended key given as
// the character 0 followed by its scan code.
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

// Scan codes of the extended keys the programs use.
enum Scan : uint8_t {
  kScanF1 = 59, kScanF2, kScanF3, kScanF4, kScanF5, kScanF6, kScanF7, kScanF8,
  kScanF9, kScanF10 = 68,
  kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanDel = 83,
  kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlPgDn = 118,
  kScanCtrlPgUp = 132,
};

// Characters with a meaning of their own.
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kCtrlEnter = 10;
constexpr char kEnter = 13;
constexpr char kEsc = 27;

// One whole key as the layers above the platform see it.  Ask it what it
// is (is(kEsc), is_scan(kScanDown), function_key() == 3, upper() == 'Y')
// rather than taking its text apart.
struct Key {
  uint8_t ch = 0;    // 0 for an extended key
  uint8_t scan = 0;  // scan code of an extended key
  static Key Char(uint8_t c) { return Key{c, 0}; }
  static Key Extended(uint8_t s) { return Key{0, s}; }
  bool extended() const { return ch == 0; }
  // The character typed (0 for an extended key).
  char character() const { return extended() ? '\0' : static_cast<char>(ch); }
  // The character upper-cased (ASCII letters only; 0 for an extended key).
  char upper() const {
    const char c = character();
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // The key is this character (never true for an extended key).
  bool is(char c) const { return !extended() && ch == static_cast<uint8_t>(c); }
  // The key is the extended key with this scan code.
  bool is_scan(uint8_t s) const { return extended() && scan == s; }
  // 1-10 for F1-F10, else 0.
  int function_key() const {
    return extended() && scan >= kScanF1 && scan <= kScanF10 ? scan - kScanF1 + 1 : 0;
  }
  // One character, or "\0" + scan code (never "").
  std::string text() const;
  bool operator==(const Key&) const = default;
};

class Keyboard {
 public:
  void Push(Key key) { queue_.push_back(key); }
  bool empty() const { return queue_.empty() && pending_scan_ < 0; }
  // Takes the next whole key; false when the queue is empty.
  bool Take(Key& key);
  // Takes one character: an extended key gives 0 now and its scan code on the
  // next call.  False when nothing is queued.
  bool TakeChar(uint8_t& ch);
  void Clear();

 private:
  std::deque<Key> queue_;
  int pending_scan_ = -1;
};

}  // namespace platform
