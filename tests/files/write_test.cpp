// Writing files: modes, columns, buffering and a full disk.
#include <string>

#include "files_fixture.h"

namespace files_test {
namespace {

using platform::OpenMode;

TEST_F(FilesTest, OutputTruncatesAndEndsLinesWithCrLf) {
  Write("OUT.TXT", "old contents that must go");
  files_.Open(1, "OUT.TXT", OpenMode::kOutput);
  files_.Print(1, "A");
  files_.PrintLine(1, "B");
  files_.PrintLine(1, "");
  EXPECT_EQ(files_.Length(1), 6);  // buffered bytes count
  files_.Close(1);
  EXPECT_EQ(Read("OUT.TXT"), "AB\r\n\r\n");
}

TEST_F(FilesTest, AppendCreatesThenAppends) {
  files_.Open(2, "NEW.TXT", OpenMode::kAppend);
  EXPECT_EQ(files_.Length(2), 0);
  files_.PrintLine(2, "one");
  files_.Close(2);
  files_.Open(2, "new.txt", OpenMode::kAppend);  // same file, found by letters
  EXPECT_EQ(files_.Length(2), 5);
  files_.PrintLine(2, "two");
  files_.Close(2);
  EXPECT_EQ(Read("NEW.TXT"), "one\r\ntwo\r\n");
}

TEST_F(FilesTest, ColumnFollowsWhatWasWritten) {
  struct Step {
    const char* text;
    bool line;
    int column;
  };
  const Step steps[] = {
      {"", false, 1},          {"abc", false, 4},    {"x", true, 1},
      {"ab\r\ncd", false, 3},  {"12345678901234", false, 17},
      {"", true, 1},           {"tail\r", false, 1},
  };
  files_.Open(1, "COL.TXT", OpenMode::kOutput);
  EXPECT_EQ(files_.Column(1), 1);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    if (s.line) {
      files_.PrintLine(1, s.text);
    } else {
      files_.Print(1, s.text);
    }
    EXPECT_EQ(files_.Column(1), s.column);
  }
}

TEST_F(FilesTest, RandomModeWritesWhereTheReaderStands) {
  Write("UPD.TXT", "hello\r\nworld\r\n");
  files_.Open(1, "UPD.TXT", OpenMode::kRandom);
  EXPECT_EQ(files_.ReadLine(1), "hello");
  files_.Print(1, "W");
  EXPECT_EQ(files_.ReadLine(1), "orld");
  EXPECT_TRUE(files_.Eof(1));
  files_.Close(1);
  EXPECT_EQ(Read("UPD.TXT"), "hello\r\nWorld\r\n");

  files_.Open(1, "FRESH.DAT", OpenMode::kRandom);  // created when missing
  EXPECT_TRUE(files_.Eof(1));
  files_.Print(1, "x");
  files_.Close(1);
  EXPECT_EQ(Read("FRESH.DAT"), "x");
}

TEST_F(FilesTest, LargeOutputIsWrittenWhole) {
  std::string chunk(1000, 'z');
  files_.Open(1, "LARGE.TXT", OpenMode::kOutput);
  for (int i = 0; i < 2000; ++i) files_.PrintLine(1, chunk + std::to_string(i));
  files_.Close(1);
  files_.Open(1, "LARGE.TXT", OpenMode::kInput);
  for (int i = 0; i < 2000; ++i) {
    if (files_.ReadLine(1) != chunk + std::to_string(i)) {
      ADD_FAILURE() << "line " << i;
      break;
    }
  }
  EXPECT_TRUE(files_.Eof(1));
}

// Writes to /dev/full fail with ENOSPC: the disk-full error must come out,
// also when the bytes were still in the buffer at Close.
TEST_F(FilesTest, FullDiskIsReported) {
  files_.Open(1, "/dev/full", OpenMode::kOutput);
  files_.Print(1, "small");
  EXPECT_EQ(CodeOf([&] { files_.Close(1); }), 61);
  EXPECT_FALSE(files_.IsOpen(1));  // closed all the same

  files_.Open(1, "/dev/full", OpenMode::kOutput);
  EXPECT_EQ(CodeOf([&] { files_.Print(1, std::string(200000, 'x')); }), 61);
  EXPECT_EQ(CodeOf([&] { files_.Close(1); }), 0);  // reported once

  files_.Open(1, "/dev/full", OpenMode::kOutput);
  files_.Open(2, "OK.TXT", OpenMode::kOutput);
  files_.Print(1, "lost");
  files_.Print(2, "kept");
  EXPECT_EQ(CodeOf([&] { files_.CloseAll(); }), 61);
  EXPECT_FALSE(files_.IsOpen(2));
  EXPECT_EQ(Read("OK.TXT"), "kept");
}

}  // namespace
}  // namespace files_test
