// The type-ahead rule both interactive front ends follow.
#include "frontend/input/type_ahead.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using frontend::ScriptFeeder;
using frontend::TypeAhead;
using platform::Key;

// Moves keys one at a time from the feeder or the typed queue through a keyboard of its own, until
// Deliver refuses, and returns them in the order they came out. The guard ends the loop at 100
// keys, so a Deliver that never refuses gives a failed comparison and not a hang.
std::vector<Key> Drain(TypeAhead& t, ScriptFeeder& feeder, bool people_wait = false) {
  platform::Keyboard kb;
  std::vector<Key> got;
  for (int guard = 0; guard < 100; ++guard) {
    if (!t.Deliver(kb, feeder, people_wait)) break;
    // One key at a time: nothing more is handed over while one waits.
    EXPECT_FALSE(t.Deliver(kb, feeder, people_wait));
    Key k;
    EXPECT_TRUE(kb.Take(k));
    got.push_back(k);
  }
  return got;
}

TEST(TypeAhead, FifteenKeysWaitInOrderAndTheSixteenthIsRefused) {
  TypeAhead t;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(t.Type(Key::Char(static_cast<uint8_t>('a' + i))));
  EXPECT_EQ(t.room(), 0u);
  EXPECT_FALSE(t.Type(Key::Char('z')));
  ScriptFeeder none;
  const std::vector<Key> got = Drain(t, none);
  ASSERT_EQ(got.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], Key::Char(static_cast<uint8_t>('a' + i)));
  EXPECT_TRUE(t.Type(Key::Char('z')));  // room again
}

TEST(TypeAhead, ScriptKeysGoFirstAndPeopleWaitWhileTheScreenCannotBeSeen) {
  TypeAhead t;
  t.Type(Key::Char('p'));
  ScriptFeeder feeder({Key::Char('s'), Key::Extended(platform::kScanF1)});
  EXPECT_EQ(Drain(t, feeder, /*people_wait=*/true),
            (std::vector<Key>{Key::Char('s'), Key::Extended(platform::kScanF1)}));
  // The script is used up and 'p' is still held back. The drain after this one, without
  // people_wait, shows that 'p' was kept and not dropped.
  EXPECT_TRUE(Drain(t, feeder, /*people_wait=*/true).empty());
  EXPECT_EQ(Drain(t, feeder), std::vector<Key>{Key::Char('p')});
}

TEST(TypeAhead, NothingIsHandedOverWhileTheProgramHasAKeyWaiting) {
  TypeAhead t;
  t.Type(Key::Char('x'));
  ScriptFeeder none;
  platform::Keyboard kb;
  kb.Push(Key::Char('k'));
  // 'k' went straight into the keyboard, so Deliver has to refuse and leave 'x' in the queue.
  EXPECT_FALSE(t.Deliver(kb, none));
  EXPECT_FALSE(t.empty());
}

}  // namespace
