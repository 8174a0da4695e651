/*
 * Checks key scripts in both directions, and the headless front end that types them.
 * ParseKeyScript turns UTF-8 text with tokens such as <Enter> into keys, and EncodeKeyScript
 * writes keys back as such text. The later tests feed parsed keys to a virtual PC's keyboard, one
 * at a time and only into an empty queue. A wait for a key after the last one throws ScriptEnded,
 * which is how a scripted run ends, while a mere poll finds nothing.
 */
#include "frontend/input/keyscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/headless/headless.h"
#include "platform/pc.h"

namespace frontend {
namespace {

using platform::Key;

// Short forms for the tables below: C makes a key from a character code, X an extended key from
// its scan code.
Key C(uint8_t c) { return Key::Char(c); }
Key X(uint8_t scan) { return Key::Extended(scan); }

// Every key a script can name with a token, in the order of the list.
const std::vector<std::pair<std::string, Key>> kTokenKeys = {
    {"Enter", C(13)},
    {"Esc", C(27)},
    {"Bksp", C(8)},
    {"Tab", C(9)},
    {"CtrlEnter", C(10)},
    {"F1", X(59)},
    {"F2", X(60)},
    {"F3", X(61)},
    {"F4", X(62)},
    {"F5", X(63)},
    {"F6", X(64)},
    {"F7", X(65)},
    {"F8", X(66)},
    {"F9", X(67)},
    {"F10", X(68)},
    {"Up", X(72)},
    {"Down", X(80)},
    {"Left", X(75)},
    {"Right", X(77)},
    {"Home", X(71)},
    {"End", X(79)},
    {"PgUp", X(73)},
    {"PgDn", X(81)},
    {"Del", X(83)},
    {"CtrlLeft", X(115)},
    {"CtrlRight", X(116)},
    {"CtrlPgUp", X(132)},
    {"CtrlPgDn", X(118)},
    {"Lt", C('<')},
};

TEST(KeyScript, EveryTokenGivesItsKey) {
  for (const auto& [name, key] : kTokenKeys) {
    EXPECT_EQ(ParseKeyScript("<" + name + ">"), std::vector<Key>{key}) << name;
  }
}

TEST(KeyScript, Texts) {
  struct Case {
    std::string script;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"aB1 ", {C('a'), C('B'), C('1'), C(' ')}},
      // Line breaks of every kind are ignored.
      {"a\nb\r\nc\rd\n\n", {C('a'), C('b'), C('c'), C('d')}},
      {"1<Enter>2<Esc>", {C('1'), C(13), C('2'), C(27)}},
      {"<Lt>Enter>", {C('<'), C('E'), C('n'), C('t'), C('e'), C('r'), C('>')}},
      {"a>b", {C('a'), C('>'), C('b')}},
      // Token names in any letter case.
      {"<enter><ESC><f10><ctrlpgdn>", {C(13), C(27), X(68), X(118)}},
      // Characters beyond ASCII are typed as their code page 437 bytes.
      {"ä", {C(0x84)}},
      {"Zürich ß", {C('Z'), C(0x81), C('r'), C('i'), C('c'), C('h'), C(' '), C(0xE1)}},
      {"╔═╗│░", {C(0xC9), C(0xCD), C(0xBB), C(0xB3), C(0xB0)}},
      // A literal tab or escape types itself.
      {"\t\x1b", {C(9), C(27)}},
      // A byte order mark at the start is not typed.
      {"\xEF\xBB\xBFok", {C('o'), C('k')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseKeyScript(c.script), c.keys) << c.script;
  }
}

// Lines and columns count from 1, and columns count characters. In "x<Enter><Esc><PageUp>" the
// tokens before the bad one take 1 + 7 + 5 places, so it stands at column 14.
TEST(KeyScript, ErrorsNameTheCulpritAndItsPlace) {
  struct Case {
    std::string script;
    std::string named;  // in the message
    int line;
    int column;
  };
  // C0 AF is an overlong form and ED A0 80 an encoded surrogate, both invalid in UTF-8 although
  // their bit patterns look regular. The NUL case gives its length, or the string would stop at
  // "a".
  const std::vector<Case> cases = {
      {"<Foo>", "<Foo>", 1, 1},
      {"ab\n  <Enterr>", "<Enterr>", 2, 3},
      {"<F11>", "<F11>", 1, 1},
      {"x<Enter><Esc><PageUp>", "<PageUp>", 1, 14},
      // A "<" that does not open a token.
      {"a<b", "'<'", 1, 2},
      {"<", "'<'", 1, 1},
      {"<Enter", "'<'", 1, 1},
      {"< Enter>", "'<'", 1, 1},
      {"<>", "'<'", 1, 1},
      {"<Ent\ner>", "'<'", 1, 1},
      // Characters code page 437 lacks, and broken UTF-8.
      {"ok€", "U+20AC", 1, 3},
      {"\xC3", "UTF-8", 1, 1},
      {"a\xFF", "UTF-8", 1, 2},
      {"\xC0\xAF", "UTF-8", 1, 1},
      {"\xED\xA0\x80", "UTF-8", 1, 1},
      {std::string("a\0b", 3), "NUL", 1, 2},
  };
  for (const Case& c : cases) {
    try {
      ParseKeyScript(c.script);
      ADD_FAILURE() << "no error for " << c.script;
    } catch (const KeyScriptError& e) {
      // Only the named part is looked for, so the rest of the message may be reworded freely.
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_EQ(e.line(), c.line) << c.script;
      EXPECT_EQ(e.column(), c.column) << c.script;
    }
  }
}

TEST(KeyScript, EncodeWritesTokensAndCharacters) {
  // The "<" must become <Lt>, or reading the script back would take it for the start of a token.
  // Code 0x84 comes out as the UTF-8 "ä", and the blank stays a blank.
  EXPECT_EQ(EncodeKeyScript({C('<'), C('a'), C(13), X(59), C(0x84), C(' '), X(132)}),
            "<Lt>a<Enter><F1>ä <CtrlPgUp>");
}

TEST(KeyScript, EncodeRoundTripsEveryCharacterAndEveryExtendedKey) {
  std::vector<Key> keys;
  // Code 0 is left out because the encoder refuses it. The counter is an int, since a uint8_t
  // would wrap to 0 and never reach 256.
  for (int c = 1; c < 256; ++c) keys.push_back(C(static_cast<uint8_t>(c)));
  for (const auto& entry : kTokenKeys) {
    // The character keys in the table are already among the codes 1 to 255, so only the extended
    // ones are added.
    if (entry.second.extended()) keys.push_back(entry.second);
  }
  const std::string script = EncodeKeyScript(keys);
  EXPECT_EQ(ParseKeyScript(script), keys);
  // The script never holds a line break (it would be ignored on reading).
  EXPECT_EQ(script.find_first_of("\r\n"), std::string::npos);
}

TEST(KeyScript, EncodeRefusesKeysNoScriptCanType) {
  // Scan code 99 has no token in the table above, so there is no text that could stand for it.
  EXPECT_THROW(EncodeKeyScript({C('a'), X(99)}), std::invalid_argument);
  EXPECT_THROW(EncodeKeyScript({C(0)}), std::invalid_argument);
}

TEST(HeadlessFrontend, TypesOneKeyWhenTheQueueIsEmpty) {
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
  HeadlessFrontend fe(ParseKeyScript("ab"));
  // The second argument tells whether the program is waiting (true) or only polling (false). Both
  // type a key while the script lasts; they differ once it is used up.
  fe.Pump(pc, false);
  fe.Pump(pc, false);  // "a" still waits: nothing more is typed
  platform::Key key;
  ASSERT_TRUE(pc.keyboard().Take(key));
  EXPECT_EQ(key, C('a'));
  EXPECT_TRUE(pc.keyboard().empty());
  fe.Pump(pc, true);
  ASSERT_TRUE(pc.keyboard().Take(key));
  EXPECT_EQ(key, C('b'));
  EXPECT_TRUE(fe.feeder().done());
  EXPECT_THROW(fe.Pump(pc, true), platform::ScriptEnded);
  fe.Pump(pc, false);  // a poll with the script used up finds nothing
  EXPECT_TRUE(pc.keyboard().empty());
}

TEST(HeadlessFrontend, ProgramReadsTheScriptThenTheRunEndsAtTheNextWait) {
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
  HeadlessFrontend fe(ParseKeyScript("x<F2>y"));
  // From here on the PC's own key calls pump the front end, so the test no longer does it by hand.
  pc.set_frontend(&fe);
  EXPECT_EQ(pc.WaitKey(), platform::Key::Char('x'));
  EXPECT_EQ(pc.PollKey(), platform::Key::Extended(platform::kScanF2));
  EXPECT_EQ(pc.WaitChar(), 'y');
  // The script is used up, but a poll only reports that there is no key. The wait after it ends
  // the run.
  EXPECT_EQ(pc.PollKey(), std::nullopt);
  EXPECT_THROW(pc.WaitKey(), platform::ScriptEnded);
}

TEST(HeadlessFrontend, PollingMovesTheVirtualClockSoTimedLoopsEnd) {
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
  HeadlessFrontend fe;
  pc.set_frontend(&fe);
  const double start = pc.clock().SecondsSinceMidnight();
  int polls = 0;
  // The limit on polls keeps a clock that stands still from hanging the test; reaching it is the
  // failure checked below.
  while (pc.clock().SecondsSinceMidnight() < start + 1.0 && polls < 100000) {
    EXPECT_EQ(pc.PollKey(), std::nullopt);
    ++polls;
  }
  EXPECT_LT(polls, 100000);
}

TEST(ScriptFeeder, RemainingKeysAreThoseNotTyped) {
  ScriptFeeder feeder(ParseKeyScript("abc"));
  platform::Keyboard kb;
  // Feed returns whether it typed a key. The second call returns false because "a" is still in the
  // queue.
  EXPECT_TRUE(feeder.Feed(kb));
  EXPECT_FALSE(feeder.Feed(kb));
  EXPECT_EQ(feeder.Remaining(), (std::vector<Key>{C('b'), C('c')}));
  // Handing over: the key typed but not read comes first.
  EXPECT_EQ(feeder.TakeUnread(kb), (std::vector<Key>{C('a'), C('b'), C('c')}));
  EXPECT_TRUE(kb.empty());
}

}  // namespace
}  // namespace frontend
