/*
 * Feeds raw terminal bytes to DecodeTermInput and checks the keys, the other events and the number
 * of bytes it reports as consumed. The decoder gets the whole buffer on each call, plus a flag
 * that says whether the input has gone quiet. Bytes it does not consume belong to an unfinished
 * sequence, and the caller must hand them in again with the next bytes appended. The tables cover
 * complete input first, then redraw and device answers, then cut-off input with the flag off and
 * on, and last a stream fed one byte at a time.
 */
#include "frontend/term/term_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontend::term {
namespace {

using platform::Key;

Key C(uint8_t c) { return Key::Char(c); }
Key X(uint8_t scan) { return Key::Extended(scan); }

// Events of other kinds are left out, so a test that compares only this list would not notice a
// stray redraw or device answer.
std::vector<Key> Keys(const DecodeResult& r) {
  std::vector<Key> keys;
  for (const TermEvent& e : r.events) {
    if (e.kind == TermEvent::Kind::kKey) keys.push_back(e.key);
  }
  return keys;
}

// What terminals send for the keys the programs read, and the chords that
// stand in for the keys some terminals cannot send.
TEST(TermKeys, SequencesGiveTheirKeys) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, since the Ctrl+Space case is a single NUL byte,
    // which needs an explicit length.
    std::string bytes;
    std::vector<Key> keys;
  };
  // The modifier in a sequence is one plus a bit sum of Shift 1, Alt 2 and Ctrl 4, so 2 is Shift,
  // 3 is Alt and 5 is Ctrl. Literals such as "\x1b" "1" are split because a hex escape takes in
  // every hex digit after it; joined, the 1 would become part of the escape.
  const std::vector<Case> cases = {
      {"printable", "aZ 1~", {C('a'), C('Z'), C(' '), C('1'), C('~')}},
      {"Enter", "\r", {C(13)}},
      {"Ctrl+Enter / Ctrl+J", "\n", {C(10)}},
      {"Tab", "\t", {C(9)}},
      {"Backspace (DEL)", "\x7f", {C(8)}},
      {"Backspace (BS)", "\x08", {C(8)}},
      {"other control characters stay", "\x01\x1a", {C(1), C(26)}},
      {"Ctrl+Space has no PC character", std::string("\0", 1), {}},
      {"F1-F4 (SS3)", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"F1-F5 (VT220)", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {X(59), X(60), X(61), X(62), X(63)}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(64), X(65), X(66), X(67), X(68)}},
      {"F1-F5 (Linux console)", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {X(59), X(60), X(61), X(62), X(63)}},
      {"F3 with Ctrl", "\x1b[1;5R", {X(61)}},
      {"arrows (CSI)", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
      {"arrows (SS3)", "\x1bOA\x1bOB\x1bOC\x1bOD", {X(72), X(80), X(77), X(75)}},
      {"Home End", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {X(71), X(79), X(71), X(79), X(71), X(79), X(71), X(79)}},
      {"PgUp PgDn Del", "\x1b[5~\x1b[6~\x1b[3~", {X(73), X(81), X(83)}},
      {"Ctrl+Left Ctrl+Right (xterm)", "\x1b[1;5D\x1b[1;5C", {X(115), X(116)}},
      {"Alt+Left Alt+Right count as Ctrl", "\x1b[1;3D\x1b[1;3C", {X(115), X(116)}},
      {"Shift+Left is Left", "\x1b[1;2D", {X(75)}},
      {"Ctrl+Up is Up", "\x1b[1;5A", {X(72)}},
      {"Ctrl+PgUp Ctrl+PgDn (xterm)", "\x1b[5;5~\x1b[6;5~", {X(132), X(118)}},
      {"Alt+PgUp Alt+PgDn", "\x1b[5;3~\x1b[6;3~", {X(132), X(118)}},
      {"Ctrl+Left Ctrl+Right (rxvt)", "\x1bOd\x1bOc", {X(115), X(116)}},
      {"Ctrl+PgUp Ctrl+PgDn (rxvt)", "\x1b[5^\x1b[6^", {X(132), X(118)}},
      {"Esc just before a key stays Esc", "\x1b\x1b[D\x1b\x1b[5~", {C(27), X(75), C(27), X(73)}},
      {"Ctrl+Enter (modifyOtherKeys)", "\x1b[27;5;13~", {C(10)}},
      {"Ctrl+Enter (CSI u)", "\x1b[13;5u", {C(10)}},
      {"Enter (CSI u)", "\x1b[13u", {C(13)}},
      {"Ctrl+letter (modifyOtherKeys)", "\x1b[27;5;97~", {C(1)}},
      {"chords: Ctrl+B Ctrl+F", "\x02\x06", {X(115), X(116)}},
      {"chords: Ctrl+U Ctrl+D", "\x15\x04", {X(132), X(118)}},
      {"chords: Alt+1 .. Alt+0 are F1 .. F10", "\x1b" "1\x1b" "9\x1b" "0\x1b[27;3;50~", {X(59), X(67), X(68), X(60)}},
      {"keypad Enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOk", {C(13), C('0'), C('9'), C('+')}},
      {"Esc then a letter", "\x1bx", {C(27), C('x')}},
      {"unknown sequences are skipped whole", "\x1b[2~\x1b[23~\x1b[I\x1b[?1;2R" "a", {C('a')}},
      {"UTF-8 to code page 437", "\xc3\xa9\xe2\x95\x94\xc3\x9f", {C(0x82), C(0xC9), C(0xE1)}},
      {"UTF-8 glyphs of the control range", "\xe2\x98\xba", {C(0x01)}},
      {"characters without a code page 437 form are dropped", "\xe2\x82\xac" "b", {C('b')}},
      {"bytes that are not UTF-8 are Latin-1", "\xe9\xff", {C(0x82), C(0x98)}},
  };
  for (const Case& c : cases) {
    const DecodeResult r = DecodeTermInput(c.bytes, false);
    EXPECT_EQ(Keys(r), c.keys) << c.what;
    // Input that gives no key must be consumed too, or it would stay in the caller's buffer and be
    // decoded again.
    EXPECT_EQ(r.consumed, c.bytes.size()) << c.what;
  }
}

TEST(TermKeys, CtrlLRedrawsAndDeviceAttributesAreReported) {
  DecodeResult r = DecodeTermInput("\x0c", false);
  // An assertion, not an expectation, because the next line indexes the first event.
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].kind, TermEvent::Kind::kRedraw);

  struct Case {
    std::string answer;
    bool sixel;
  };
  // A 4 means sixel only after the first parameter: 62;4;22 has it, while a lone 4 in first place
  // does not.
  for (const Case& c : std::vector<Case>{{"\x1b[?62;4;22c", true}, {"\x1b[?1;2c", false}, {"\x1b[?4c", false}}) {
    r = DecodeTermInput(c.answer, false);
    // The message leaves out the leading ESC, so a failure does not send a live sequence to the
    // terminal.
    ASSERT_EQ(r.events.size(), 1u) << c.answer.substr(1);
    EXPECT_EQ(r.events[0].kind, TermEvent::Kind::kDeviceAttributes);
    EXPECT_EQ(r.events[0].sixel, c.sixel) << c.answer.substr(1);
  }
}

// A sequence split across reads waits for the rest; a lone ESC is the Esc
// key only once the input has been quiet.
TEST(TermKeys, UnfinishedSequencesWaitForMore) {
  const std::vector<std::string> prefixes = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[",
                                             "\xc3", "\xe2\x95"};
  for (const std::string& p : prefixes) {
    // The leading letter shows that finished keys are delivered at once: one byte is consumed and
    // just the tail is held back.
    const DecodeResult r = DecodeTermInput("a" + p, false);
    EXPECT_EQ(Keys(r), std::vector<Key>{C('a')}) << p.substr(1);
    EXPECT_EQ(r.consumed, 1u) << p.substr(1);
  }

  struct Quiet {
    std::string bytes;
    std::vector<Key> keys;
  };
  // Once quiet, nothing may be held back: ESC [ becomes the Esc key and a plain bracket.
  const std::vector<Quiet> quiet = {
      {"\x1b", {C(27)}},
      {"\x1b\x1b", {C(27), C(27)}},
      {"\x1b[", {C(27), C('[')}},
      {"\x1bO", {C(27), C('O')}},
      {"\xc3\xa9\xc3", {C(0x82)}},  // a cut-off character is dropped
  };
  for (const Quiet& q : quiet) {
    const DecodeResult r = DecodeTermInput(q.bytes, true);
    EXPECT_EQ(r.consumed, q.bytes.size()) << q.bytes.substr(1);
    EXPECT_EQ(Keys(r), q.keys) << q.bytes.substr(1);
  }
}

// Bytes arriving one at a time give the same keys as all at once.
TEST(TermKeys, ByteByByteEqualsAllAtOnce) {
  const std::string stream =
      "ab\x1b[1;5D\x1bOP\x1b[5;5~\r\n\xc3\xa9\x1b[[C\x1b[6;3~\x1b[27;5;13~\x02z\x1b[13;5u\xe2\x95\x9d";
  const std::vector<Key> whole = Keys(DecodeTermInput(stream, false));
  std::vector<Key> pieces;
  std::string pending;
  for (char ch : stream) {
    pending += ch;
    const DecodeResult r = DecodeTermInput(pending, false);
    const std::vector<Key> keys = Keys(r);
    pieces.insert(pieces.end(), keys.begin(), keys.end());
    // Keeps just the unfinished tail. For ESC [1;5D the first five bytes pile up with nothing
    // consumed, and the sixth completes Ctrl+Left and empties the buffer.
    pending.erase(0, r.consumed);
  }
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(pieces, whole);
  // Spelled out as well, since the two ways of decoding could agree and both be wrong.
  EXPECT_EQ(whole, (std::vector<Key>{C('a'), C('b'), X(115), X(59), X(132), C(13), C(10), C(0x82), X(61), X(118),
                                     C(10), X(115), C('z'), C(10), C(0xBC)}));
}

}  // namespace
}  // namespace frontend::term
