// Reading text files: lines, values, numbers, bytes.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files_fixture.h"

namespace files_test {
namespace {

using platform::OpenMode;
using Strings = std::vector<std::string>;

struct Case {
  const char* what;
  std::string content;
  Strings expected;
};

// Reads with the given read until it reports 62, which must come.
template <class R>
Strings ReadAll(R read) {
  Strings out;
  for (int guard = 0; guard < 1000; ++guard) {
    try {
      out.push_back(read());
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.code(), 62);
      return out;
    }
  }
  ADD_FAILURE() << "no end reported";
  return out;
}

TEST_F(FilesTest, LineEnds) {
  const Case cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"no final line end", "a\r\nlast", {"a", "last"}},
      {"empty lines", "\r\n\n\r", {"", "", ""}},
      {"CR CR LF and LF CR", "a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
      {"Ctrl-Z ends the text", std::string("a\r\nb\x1A" "junk\r\n"), {"a", "b"}},
      {"Ctrl-Z on a line of its own", "a\r\n\x1A\r\n", {"a"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("T.TXT", c.content);
    files_.Open(2, "T.TXT", OpenMode::kInput);
    Strings lines;
    while (!files_.Eof(2)) lines.push_back(files_.ReadLine(2));
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(CodeOf([&] { files_.ReadLine(2); }), 62);
    files_.Close(2);
  }
}

TEST_F(FilesTest, HugeLineWithBinaryBytes) {
  std::string big;
  for (int i = 0; i < 3 * 1024 * 1024; ++i) {
    char c = static_cast<char>(i % 256);
    if (c == '\r' || c == '\n' || c == 0x1A) c = '\0';
    big.push_back(c);
  }
  Write("BIG.DAT", big + "\r\n" + big.substr(0, 1000) + "\r\nend");
  files_.Open(1, "BIG.DAT", OpenMode::kInput);
  // A line longer than the bound is cut there; the rest of it is passed
  // over, and the next line reads as it stands.
  std::string line;
  EXPECT_FALSE(files_.ReadLine(1, line));
  EXPECT_EQ(line.size(), platform::kMaxLineLength);
  EXPECT_TRUE(line == big.substr(0, platform::kMaxLineLength));
  EXPECT_TRUE(files_.ReadLine(1, line));
  EXPECT_TRUE(line == big.substr(0, 1000));
  EXPECT_EQ(files_.ReadLine(1), "end");
  EXPECT_TRUE(files_.Eof(1));
}

// A line of exactly the bound is whole; one byte more is cut.  Files and
// bytes in memory alike, whatever ends the line.
TEST_F(FilesTest, LineOfTheBoundIsWhole) {
  const size_t most = platform::kMaxLineLength;
  const std::string ends[] = {"\r\nnext", "\nnext", "\rnext", "", "\x1a" "after"};
  for (const size_t length : {most - 1, most, most + 1}) {
    for (const std::string& end : ends) {
      SCOPED_TRACE(std::to_string(length) + " then " + std::to_string(end.size()) + " bytes");
      const std::string text = std::string(length, 'y') + end;
      Write("BOUND.TXT", text);
      platform::Files memory;
      memory.OpenBytes(1, text);
      files_.Open(1, "BOUND.TXT", OpenMode::kInput);
      for (platform::Files* f : {&files_, &memory}) {
        std::string line;
        EXPECT_EQ(f->ReadLine(1, line), length <= most);
        EXPECT_EQ(line, std::string(std::min(length, most), 'y'));
        if (end.size() > 1 && end[0] != '\x1a') {
          EXPECT_EQ(f->ReadLine(1), "next");
        }
        EXPECT_TRUE(f->Eof(1));
        f->Close(1);
      }
    }
  }
}

// Names that are no regular file: refused at the open with the access
// error, in every mode, so that no read waits for a writer that never
// writes (a FIFO) or goes on for ever (/dev/zero).
TEST_F(FilesTest, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(::mkfifo("PIPE.R17", 0600), 0);
  MakeDir("DIR.R17");
  const char* names[] = {"PIPE.R17", "/dev/zero", "/dev/null", "DIR.R17"};
  const OpenMode modes[] = {OpenMode::kInput, OpenMode::kOutput, OpenMode::kAppend,
                            OpenMode::kRandom, OpenMode::kReplace};
  for (const char* name : names) {
    for (const OpenMode mode : modes) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(static_cast<int>(mode)));
      EXPECT_EQ(CodeOf([&] { files_.Open(1, name, mode); }), 75);
      EXPECT_FALSE(files_.IsOpen(1));
    }
  }
}

// Values are bounded as lines are: a file of one endless value keeps
// memory flat and reads as a value cut at the bound.
TEST_F(FilesTest, OverlongValuesAreCut) {
  const std::string endless(3 * platform::kMaxLineLength, '7');
  Write("VAL.TXT", endless + "," + endless + "\r\n");
  files_.Open(1, "VAL.TXT", OpenMode::kInput);
  EXPECT_EQ(files_.ReadValue(1).size(), platform::kMaxLineLength);
  EXPECT_EQ(files_.ReadNumberText(1).size(), platform::kMaxLineLength);
  EXPECT_TRUE(files_.Eof(1));
}

// A name served from memory: opened for input it reads the bytes (also
// empty ones), never the disk; other modes and names go to the disk.
// Output into memory is what a file would get.
TEST_F(FilesTest, NamesServedFromMemoryAndOutputIntoMemory) {
  Write("CONF.INI", "on disk");
  const std::string bytes = " 1 \r\n 2 \r\n";
  files_.SetMemoryFile("CONF.INI", bytes);
  files_.Open(1, " CONF.INI ", OpenMode::kInput);
  EXPECT_EQ(files_.ReadValue(1), "1");
  EXPECT_EQ(files_.ReadValue(1), "2");
  EXPECT_TRUE(files_.Eof(1));
  files_.Close(1);
  files_.SetMemoryFile("CONF.INI", "");
  files_.Open(1, "CONF.INI", OpenMode::kInput);
  EXPECT_TRUE(files_.Eof(1));
  files_.Close(1);
  files_.Open(1, "CONF.INI", OpenMode::kAppend);
  EXPECT_EQ(files_.Length(1), 7);
  files_.Close(1);

  std::string sink;
  files_.OpenBytesOutput(2, sink);
  files_.Print(2, "ab");
  EXPECT_EQ(files_.Column(2), 3);
  files_.PrintLine(2, "c");
  EXPECT_EQ(CodeOf([&] { files_.ReadLine(2); }), 54);
  files_.Close(2);
  EXPECT_EQ(sink, "abc\r\n");
}

// Bytes in memory read exactly as the same bytes in a file do.
TEST_F(FilesTest, BytesInMemoryReadAsAFile) {
  const std::string texts[] = {
      "RX170 x\r\nL   A\r\n\r\nlast",
      "a,b , \"c,d\"\n12  ,-3\r\r\n7 8\x1a after the end",
      std::string(platform::kMaxLineLength + 5, 'x') + "\ry",
      "",
      "\n\r\n\r",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    Write("SAME.TXT", text);
    platform::Files memory;
    memory.OpenBytes(1, text);
    files_.Open(1, "SAME.TXT", OpenMode::kInput);
    EXPECT_EQ(memory.Length(1), files_.Length(1));
    // Lines, values and numbers mixed, until both end.
    for (int step = 0; step < 40; ++step) {
      const bool at_end = files_.Eof(1);
      ASSERT_EQ(memory.Eof(1), at_end);
      if (at_end) break;
      std::string a, b;
      switch (step % 3) {
        case 0: {
          const bool whole = files_.ReadLine(1, a);
          EXPECT_EQ(memory.ReadLine(1, b), whole);
          break;
        }
        case 1: {
          const int code = CodeOf([&] { a = files_.ReadValue(1); });
          EXPECT_EQ(CodeOf([&] { b = memory.ReadValue(1); }), code);
          break;
        }
        default: {
          const int code = CodeOf([&] { a = files_.ReadNumberText(1); });
          EXPECT_EQ(CodeOf([&] { b = memory.ReadNumberText(1); }), code);
        }
      }
      EXPECT_EQ(a, b) << "step " << step;
    }
    files_.Close(1);
  }
}

TEST_F(FilesTest, RandomAccessReadsPastCtrlZ) {
  Write("BIN.DAT", std::string("ab\x1A" "cd\r\n"));
  files_.Open(1, "BIN.DAT", OpenMode::kRandom);
  EXPECT_EQ(files_.ReadLine(1), std::string("ab\x1A" "cd"));
  EXPECT_TRUE(files_.Eof(1));
}

TEST_F(FilesTest, ReadValue) {
  const Case cases[] = {
      {"blanks around, comma and line end", "  alpha , beta\r\ngamma\r\n", {"alpha", "beta", "gamma"}},
      {"quotes keep commas", "\"a, b\",c\r\n", {"a, b", "c"}},
      {"blanks after the closing quote", "\"q\"  ,next", {"q", "next"}},
      {"empty value between commas", "a,,b", {"a", "", "b"}},
      {"empty lines are skipped", "\r\n\r\n  x\r\n\r\n", {"x"}},
      {"inner blanks stay", "1 2,3\n", {"1 2", "3"}},
      {"comma at the end of a line", "a,\r\nb", {"a", "b"}},
      {"quote left open ends at the line end", "\"open\r\nnext", {"open", "next"}},
      {"lone CR ends a value", "x\ry", {"x", "y"}},
      {"Ctrl-Z ends the data", std::string("x,y\x1A,z"), {"x", "y"}},
      {"only blanks", "   \r\n  ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("V.TXT", c.content);
    files_.Open(3, "V.TXT", OpenMode::kInput);
    EXPECT_EQ(ReadAll([&] { return files_.ReadValue(3); }), c.expected);
    files_.Close(3);
  }
}

TEST_F(FilesTest, ReadNumberText) {
  const Case cases[] = {
      {"print-zone layout", " 7  1 \r\n 3\r\n", {"7", "1", "3"}},
      {"commas and blanks before them", "1,2\r\n-3.5E+02 ,4", {"1", "2", "-3.5E+02", "4"}},
      {"trailing empty lines", " 12  \r\n\r\n", {"12"}},
      {"empty item between commas", "1 ,,2", {"1", "", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("N.INI", c.content);
    files_.Open(1, "N.INI", OpenMode::kInput);
    EXPECT_EQ(ReadAll([&] { return files_.ReadNumberText(1); }), c.expected);
    files_.Close(1);
  }
}

// A value read takes its whole line end, so a line read after it starts on
// the next line.
TEST_F(FilesTest, ValuesThenLines) {
  Write("MIX.TXT", "a,b\r\nline two\r\n9 \r\nrest\r\n");
  files_.Open(1, "MIX.TXT", OpenMode::kInput);
  EXPECT_EQ(files_.ReadValue(1), "a");
  EXPECT_EQ(files_.ReadValue(1), "b");
  EXPECT_EQ(files_.ReadLine(1), "line two");
  EXPECT_EQ(files_.ReadNumberText(1), "9");
  EXPECT_EQ(files_.ReadLine(1), "rest");
  EXPECT_TRUE(files_.Eof(1));
}

TEST_F(FilesTest, ReadBytesAndLength) {
  Write("B.DAT", std::string("abcdef\x1A" "g"));
  files_.Open(1, "B.DAT", OpenMode::kInput);
  EXPECT_EQ(files_.Length(1), 8);
  EXPECT_EQ(files_.QueueSize(1), 8);
  EXPECT_EQ(files_.ReadBytes(1, 4), "abcd");
  EXPECT_EQ(files_.ReadBytes(1, 10), "ef");
  EXPECT_EQ(files_.ReadBytes(1, 0), "");
  EXPECT_EQ(CodeOf([&] { files_.ReadBytes(1, 1); }), 62);
}

}  // namespace
}  // namespace files_test

namespace files_test {
namespace {

// The lines a scan for "L" lines finds: passed over in bulk through a file,
// and line by line through the same bytes in memory (which has no bulk
// skip); both must find the same lines and end the same way.
Strings ScanForL(platform::Files& files, bool& too_long) {
  Strings found;
  too_long = false;
  for (int guard = 0; guard < 100000; ++guard) {
    if (!files.SkipToLineStartingWith(1, 'L', too_long) || too_long) break;
    found.push_back(files.ReadLine(1));
  }
  files.Close(1);
  return found;
}

// Sets the skip's instructions for a scope; the widest again after it.
struct SkipInstructionsFor {
  explicit SkipInstructionsFor(platform::SkipInstructions which) {
    platform::UseSkipInstructions(which);
  }
  ~SkipInstructionsFor() { platform::UseSkipInstructions(platform::SkipInstructions::kWidest); }
};

TEST_F(FilesTest, PassingOverLinesFindsWhatReadingLineByLineFinds) {
  const size_t buffer = 256 * 1024;  // the files' read buffer
  std::vector<std::pair<std::string, std::string>> cases = {
      {"crlf", "Lone\r\nx\r\nLtwo\r\n"},
      {"lf and lone cr", "x\nLone\rLtwo\ry\n\nLthree"},
      {"first line", "Lfirst\r\nmore"},
      {"ctrl-z mid-line ends", "x\r\nab\x1aLnot\r\n"},
      {"ctrl-z at a line start ends", "x\r\n\x1aLnot\r\n"},
      {"no L at all", "a\r\nb\r\nc"},
      {"empty", ""},
      {"cr at the buffer's end, lf after it", std::string(buffer - 1, 'x') + "\r\nLafter\r\n"},
      {"cr lf across the buffer's end", std::string(buffer - 2, 'x') + "\r\nLafter\r\n"},
      {"lone cr at the buffer's end", std::string(buffer - 1, 'x') + "\rLafter\r\n"},
      {"L at the buffer's start", std::string(buffer - 2, 'x') + "\r\nLat\r\n"},
      // The bulk skip looks at 64 bytes at a time.
      {"line end as a block's last byte", std::string(63, 'x') + "\nLnext\r\n"},
      {"L inside a line at a block's start", std::string(64, 'x') + "Lnot\r\nLyes"},
      {"ctrl-z as a block's first byte", std::string(64, 'x') + "\x1a\r\nLnot"},
      {"ctrl-z as the buffer's last byte", std::string(buffer - 1, 'x') + "\x1a\r\nLnot"},
      {"ctrl-z at the next buffer's start", std::string(buffer - 2, 'x') + "\r\n\x1aLnot"},
      {"L as the last byte", "x\r\nL"},
      {"short last block", "x\r\n" + std::string(buffer + 5, 'y') + "\rLend"},
      {"the longest line", "x\r\n" + std::string(platform::kMaxLineLength, 'y') + "\r\nLok"},
  };
  // Random lines from a small alphabet, long enough to cross buffers.
  uint32_t r = 7;
  for (int n = 0; n < 6; ++n) {
    std::string text;
    while (text.size() < 3 * buffer) {
      r = r * 1103515245u + 12345u;
      const char* pieces[] = {"L", "x", "\r", "\n", "\r\n", "Lline", "data"};
      text += pieces[(r >> 16) % 7];
    }
    cases.push_back({"random", text});
  }
  // The same with each set of instructions the skip can use.
  const platform::SkipInstructions instructions[] = {platform::SkipInstructions::kWidest,
                                                     platform::SkipInstructions::kBaseline,
                                                     platform::SkipInstructions::kPlain};
  for (const platform::SkipInstructions which : instructions) {
    SCOPED_TRACE(static_cast<int>(which));
    const SkipInstructionsFor use(which);
    for (const auto& [what, text] : cases) {
      SCOPED_TRACE(what);
      Write("SCAN.TXT", text);
      bool file_long = false, memory_long = false;
      files_.Open(1, "SCAN.TXT", OpenMode::kInput);
      const Strings from_file = ScanForL(files_, file_long);
      files_.OpenBytes(1, text);
      const Strings from_memory = ScanForL(files_, memory_long);
      EXPECT_EQ(from_file, from_memory);
      EXPECT_EQ(file_long, memory_long);
    }
  }
  // Every way finds exactly the L lines of a plain file.
  Write("SCAN.TXT", "Lone\r\nx\r\nLtwo\r\n");
  files_.Open(1, "SCAN.TXT", OpenMode::kInput);
  bool too_long = false;
  EXPECT_EQ(ScanForL(files_, too_long), (Strings{"Lone", "Ltwo"}));
}

TEST_F(FilesTest, PassingOverALineTooLongSaysSo) {
  const std::string text = "x\r\n" + std::string(70 * 1024, 'y') + "\r\nLlate\r\n";
  Write("LONG.TXT", text);
  files_.Open(1, "LONG.TXT", OpenMode::kInput);
  bool too_long = false;
  EXPECT_TRUE(files_.SkipToLineStartingWith(1, 'L', too_long));
  EXPECT_TRUE(too_long);
  files_.Close(1);
}

// Where the bound of a line's length lies, also for a line that crosses
// from one read buffer into the next, and what a Ctrl-Z means outside text.
TEST_F(FilesTest, PassingOverLinesAtTheBoundsOfLengthAndText) {
  const size_t most = platform::kMaxLineLength;
  std::string near_buffer_end;  // short lines up to 1000 bytes before the buffer's end
  while (near_buffer_end.size() < 256 * 1024 - 1000) near_buffer_end += "xxxxxxx\r\n";
  near_buffer_end.resize(256 * 1024 - 1000);  // it ends in the middle of a line
  struct Bound {
    const char* what;
    std::string text;
    OpenMode mode;
    bool too_long;
    Strings found;  // when not too long
  };
  const Bound cases[] = {
      {"the longest line", "x\r\n" + std::string(most, 'y') + "\r\nLok", OpenMode::kInput, false,
       {"Lok"}},
      {"one byte more", "x\r\n" + std::string(most + 1, 'y') + "\r\nLno", OpenMode::kInput, true,
       {}},
      {"the longest across buffers", near_buffer_end + "\n" + std::string(most, 'y') + "\nLok",
       OpenMode::kInput, false, {"Lok"}},
      {"one more across buffers", near_buffer_end + "\n" + std::string(most + 1, 'y') + "\nLno",
       OpenMode::kInput, true, {}},
      {"one more, ended by ctrl-z", "x\n" + std::string(most + 1, 'y') + "\x1a", OpenMode::kInput,
       true, {}},
      {"the longest, ended by ctrl-z", "x\n" + std::string(most, 'y') + "\x1a\nLno",
       OpenMode::kInput, false, {}},
      {"one more as the last line", "x\n" + std::string(most + 1, 'y'), OpenMode::kInput, true, {}},
      {"a long line wanted is no fault", "x\nL" + std::string(most + 10, 'y') + "\nLb",
       OpenMode::kInput, false, {"L" + std::string(most - 1, 'y'), "Lb"}},
      {"ctrl-z ends text", "x\r\n\x1aLa\r\nLb\r\n", OpenMode::kInput, false, {}},
      {"ctrl-z is a byte outside text", "x\r\n\x1aLa\r\nLb\x1a\r\n", OpenMode::kRandom, false,
       {std::string("Lb\x1a")}},
  };
  for (const platform::SkipInstructions which :
       {platform::SkipInstructions::kWidest, platform::SkipInstructions::kBaseline,
        platform::SkipInstructions::kPlain}) {
    SCOPED_TRACE(static_cast<int>(which));
    const SkipInstructionsFor use(which);
    for (const Bound& c : cases) {
      SCOPED_TRACE(c.what);
      Write("BOUND.TXT", c.text);
      files_.Open(1, "BOUND.TXT", c.mode);
      bool too_long = false;
      const Strings found = ScanForL(files_, too_long);
      EXPECT_EQ(too_long, c.too_long);
      if (!c.too_long) {
        EXPECT_EQ(found, c.found);
      }
    }
  }
}

}  // namespace
}  // namespace files_test
