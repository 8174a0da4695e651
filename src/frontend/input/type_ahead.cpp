/*
 * Refuses a key once the deque is full, and hands keys on from its front only after the script
 * feeder has nothing left to type.
 */
#include "frontend/input/type_ahead.h"

namespace frontend {

bool TypeAhead::Type(platform::Key key) {
  if (keys_.size() >= kCapacity) return false;
  keys_.push_back(key);
  return true;
}

bool TypeAhead::Deliver(platform::Keyboard& keyboard, ScriptFeeder& feeder, bool people_wait) {
  if (!keyboard.empty()) return false;
  if (!feeder.done()) return feeder.Feed(keyboard);
  if (people_wait || keys_.empty()) return false;
  keyboard.Push(keys_.front());
  keys_.pop_front();
  return true;
}

}  // namespace frontend
