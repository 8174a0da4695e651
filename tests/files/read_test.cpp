// Reading text files: lines, values, numbers, bytes.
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
  Write("BIG.DAT", big + "\r\nend");
  files_.Open(1, "BIG.DAT", OpenMode::kInput);
  std::string line = files_.ReadLine(1);
  EXPECT_EQ(line.size(), big.size());
  EXPECT_TRUE(line == big);
  EXPECT_EQ(files_.ReadLine(1), "end");
  EXPECT_TRUE(files_.Eof(1));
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
