// Writing files: modes, columns, buffering and a full disk.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_size_limit.h"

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

// A disk that takes no more (a file-size limit: EFBIG, as a full disk's
// ENOSPC): the disk-full error must come out, also when the bytes were
// still in the buffer at Close.
TEST_F(FilesTest, FullDiskIsReported) {
  testcommon::FileSizeLimit full(4096);
  files_.Open(1, "FULL.TXT", OpenMode::kOutput);
  files_.Print(1, std::string(8000, 's'));
  EXPECT_EQ(CodeOf([&] { files_.Close(1); }), 61);
  EXPECT_FALSE(files_.IsOpen(1));  // closed all the same

  files_.Open(1, "FULL.TXT", OpenMode::kOutput);
  EXPECT_EQ(CodeOf([&] { files_.Print(1, std::string(1000000, 'x')); }), 61);
  EXPECT_EQ(CodeOf([&] { files_.Close(1); }), 0);  // reported once

  files_.Open(1, "FULL.TXT", OpenMode::kOutput);
  files_.Open(2, "OK.TXT", OpenMode::kOutput);
  files_.Print(1, std::string(8000, 'l'));
  files_.Print(2, "kept");
  EXPECT_EQ(CodeOf([&] { files_.CloseAll(); }), 61);
  EXPECT_FALSE(files_.IsOpen(2));
  EXPECT_EQ(Read("OK.TXT"), "kept");
}

// Replacing a file: the old contents stay until the new ones are complete.
// Every way of not finishing leaves the old file byte for byte and no
// temporary file beside it.
TEST_F(FilesTest, ReplacingKeepsTheOldFileUntilTheNewOneIsComplete) {
  const std::string old = "old contents\r\n";
  struct Case {
    const char* what;
    std::function<void(platform::Files&)> after_open;  // the writing, then not finishing
    int code;  // the error of the last step
  };
  const Case cases[] = {
      {"abandoned", [](platform::Files& f) { f.Print(1, "new"); f.Abandon(1); }, 0},
      {"disk full at a flush",
       [](platform::Files& f) {
         testcommon::FileSizeLimit full(4096);
         f.Print(1, std::string(8000, 'n'));
         EXPECT_EQ(CodeOf([&] { f.Flush(1); }), 61);
         EXPECT_EQ(CodeOf([&] { f.Print(1, "more"); }), 61);  // no hole in the middle
         f.Close(1);
       },
       61},
      {"disk full at the close",
       [](platform::Files& f) {
         testcommon::FileSizeLimit full(4096);
         f.Print(1, std::string(8000, 'n'));
         f.Close(1);
       },
       61},
      {"left open when the files go", [](platform::Files& f) { f.Print(1, "new"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("KEEP.R17", old);
    {
      platform::Files files;
      files.Open(1, "keep.r17", OpenMode::kReplace);  // found by its letters
      EXPECT_EQ(CodeOf([&] { c.after_open(files); }), c.code);
      EXPECT_FALSE(c.code != 0 && files.IsOpen(1));
    }
    EXPECT_EQ(Read("KEEP.R17"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
  }

  // Finished: the new contents under the old name, the old file's
  // permissions kept; a new file is made the same way.
  ::chmod("KEEP.R17", 0640);
  files_.Open(1, "KEEP.R17", OpenMode::kReplace);
  files_.PrintLine(1, "new");
  EXPECT_EQ(Read("KEEP.R17"), old);  // not yet
  files_.Close(1);
  EXPECT_EQ(Read("KEEP.R17"), "new\r\n");
  struct stat st;
  ASSERT_EQ(::stat("KEEP.R17", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  files_.Open(1, "FRESH.TXT", OpenMode::kReplace);
  files_.Print(1, "fresh");
  files_.Close(1);
  EXPECT_EQ(Read("FRESH.TXT"), "fresh");
}

// A new file made by replacement has no name in the folder until it is
// complete: nothing is seen while it is written, nothing is left when it is
// given up, and a file made under its name meanwhile is replaced by it.
TEST_F(FilesTest, ANewFileAppearsOnlyWhenComplete) {
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  };
  files_.Open(1, "NEW.TXT", OpenMode::kReplace);
  files_.Print(1, std::string(100000, 'n'));
  files_.Flush(1);
  EXPECT_TRUE(entries().empty());
  files_.Abandon(1);
  EXPECT_TRUE(entries().empty());

  files_.Open(1, "NEW.TXT", OpenMode::kReplace);
  files_.Print(1, "mine");
  Write("NEW.TXT", "made meanwhile");
  files_.Close(1);
  EXPECT_EQ(Read("NEW.TXT"), "mine");
  EXPECT_EQ(entries(), std::vector<std::string>{"NEW.TXT"});

  const mode_t mask = ::umask(027);
  files_.Open(1, "MASKED.TXT", OpenMode::kReplace);
  files_.Close(1);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat("MASKED.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, ReplacingWhatIsNoFileOrCannotBeWritten) {
  MakeDir("SUB");
  ::symlink("TARGET.TXT", "LINK.TXT");
  Write("TARGET.TXT", "target");
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "SUB", OpenMode::kReplace); }), 75);
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "NODIR/X.TXT", OpenMode::kReplace); }), 76);
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "/sys/X.TXT", OpenMode::kReplace); }), 70);
  // A link stays a link; what it points at gets the new contents.
  files_.Open(1, "LINK.TXT", OpenMode::kReplace);
  files_.Print(1, "through the link");
  files_.Close(1);
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.TXT"));
  EXPECT_EQ(Read("TARGET.TXT"), "through the link");
}

}  // namespace
}  // namespace files_test

namespace files_test {
namespace {

// Appending through a replacement: the old bytes (a DOS end-of-file mark
// among them) and the new ones take the file's place at the close; given
// up, the old file keeps its bytes; a missing file is made new.
TEST_F(FilesTest, AppendingSafelyKeepsTheOldBytesUntilTheClose) {
  const std::string old = std::string("line 1\r\n\x1a") + "after the mark\r\n";
  Write("A.TXT", old);
  files_.OpenAppending(1, "a.txt");
  files_.PrintLine(1, "line 2");
  EXPECT_EQ(Read("A.TXT"), old);
  files_.Close(1);
  EXPECT_EQ(Read("A.TXT"), old + "line 2\r\n");

  files_.OpenAppending(1, "A.TXT");
  files_.PrintLine(1, "not kept");
  files_.Abandon(1);
  EXPECT_EQ(Read("A.TXT"), old + "line 2\r\n");

  files_.OpenAppending(1, "NEW.TXT");
  files_.Print(1, "new");
  files_.Close(1);
  EXPECT_EQ(Read("NEW.TXT"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 2);
}

}  // namespace
}  // namespace files_test
