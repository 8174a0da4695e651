#include "platform/keyboard.h"

namespace platform {

std::string Key::text() const {
  if (extended()) return std::string(1, '\0') + static_cast<char>(scan);
  return std::string(1, static_cast<char>(ch));
}

bool Keyboard::Take(Key& key) {
  if (pending_scan_ >= 0) {
    // The rest of an extended key half taken by TakeChar: its scan code, as
    // the PC's INKEY$ would give it.
    key = Key::Char(static_cast<uint8_t>(pending_scan_));
    pending_scan_ = -1;
    return true;
  }
  if (queue_.empty()) return false;
  key = queue_.front();
  queue_.pop_front();
  return true;
}

bool Keyboard::TakeChar(uint8_t& ch) {
  if (pending_scan_ >= 0) {
    ch = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return true;
  }
  if (queue_.empty()) return false;
  const Key key = queue_.front();
  queue_.pop_front();
  if (key.extended()) {
    ch = 0;
    pending_scan_ = key.scan;
  } else {
    ch = key.ch;
  }
  return true;
}

void Keyboard::Clear() {
  queue_.clear();
  pending_scan_ = -1;
}

}  // namespace platform
