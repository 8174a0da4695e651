#pragma once
// The one type-ahead rule of the interactive front ends, after the PC's
// keyboard buffer: a person's keys wait in the order typed, at most
// kCapacity of them, and reach the program's keyboard one at a time, when
// its queue is empty; the keys of a script (--keys) go first.  A key that
// finds 15 waiting is refused: the window drops it (a key held down fills
// the buffer, as on the PC), the terminal leaves it in the terminal's own
// input until there is room, so that pasted text is not lost.
#include <cstddef>
#include <deque>

#include "frontend/input/keyscript.h"
#include "platform/keyboard.h"

namespace frontend {

class TypeAhead {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Keeps the key; false (and nothing kept) when kCapacity keys wait.
  bool Type(platform::Key key);
  std::size_t room() const { return kCapacity - keys_.size(); }
  bool empty() const { return keys_.empty(); }

  // When the keyboard's queue is empty: the script's next key, else the
  // next key typed (unless people_wait, while the person cannot see the
  // screen).  True when a key was handed over.
  bool Deliver(platform::Keyboard& keyboard, ScriptFeeder& feeder, bool people_wait = false);

 private:
  std::deque<platform::Key> keys_;
};

}  // namespace frontend
