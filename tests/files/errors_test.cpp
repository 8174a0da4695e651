// Error numbers: the errno table, failing opens and misused channels.
#include <cerrno>
#include <functional>
#include <string>

#include "files_fixture.h"

namespace files_test {
namespace {

using platform::OpenMode;

// The writing flag changes the answer for EACCES and EPERM: 75 when reading, 70 when writing. With
// the wrong flag a refused write would be reported as a refused read.
TEST(DosCodeFromErrno, Table) {
  struct {
    int err;
    bool writing;
    int code;
  } cases[] = {
      {ENOENT, false, 53},       {ENOTDIR, false, 76},     {EACCES, false, 75},
      {EACCES, true, 70},        {EPERM, false, 75},       {EPERM, true, 70},
      {EROFS, true, 70},         {ENOSPC, true, 61},       {EDQUOT, true, 61},
      {EFBIG, true, 61},         {EISDIR, false, 75},      {ENAMETOOLONG, false, 64},
      {EINVAL, false, 64},       {EIO, false, 57},         {EBUSY, false, 75},
      {ENODEV, false, 68},       {ENXIO, false, 68},       {ENOMEDIUM, false, 71},
      {EMEDIUMTYPE, false, 72},  {EMFILE, false, 67},      {ENFILE, false, 67},
      {ETIMEDOUT, false, 24},    {EPROTO, false, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::DosCodeFromErrno(c.err, c.writing), c.code)
        << "errno " << c.err << (c.writing ? " writing" : " reading");
  }
}

// For ENOENT the directory part of the path decides. In "D/none" D exists, so only the file is
// missing and the code is 53; in "D/E/none" D/E does not exist, which gives 76. A bare "none" has
// no directory part that could be missing.
TEST_F(FilesTest, ThrowErrnoTellsMissingDirectoryFromMissingFile) {
  MakeDir("D");
  struct {
    const char* path;
    int code;
  } cases[] = {{"D/none", 53}, {"none", 53}, {"E/none", 76}, {"D/E/none", 76}};
  for (const auto& c : cases) {
    try {
      platform::ThrowErrno(ENOENT, c.path);
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.code(), c.code) << c.path;
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
}

// The name "dir" finds DIR with case ignored and is then refused as a directory with 75. Two
// blanks count as an empty name. COM5 alone would be a file name, but with a colon it is neither
// port nor file and gives 64.
TEST_F(FilesTest, FailingOpens) {
  Write("FILE.TXT", "x");
  MakeDir("DIR");
  struct {
    const char* what;
    std::string name;
    OpenMode mode;
    int code;
  } cases[] = {
      {"missing file", "MISSING.R17", OpenMode::kInput, 53},
      {"missing directory", "NODIR\\X.R17", OpenMode::kInput, 76},
      {"create in missing directory", "NODIR\\X.R17", OpenMode::kOutput, 76},
      {"append in missing directory", "NODIR\\X.R17", OpenMode::kAppend, 76},
      {"a file used as a directory", "FILE.TXT\\X", OpenMode::kInput, 76},
      {"directory read as a file", "dir", OpenMode::kInput, 75},
      {"directory written as a file", "DIR", OpenMode::kOutput, 75},
      {"directory opened for update", "DIR", OpenMode::kRandom, 75},
      {"empty name", "  ", OpenMode::kInput, 64},
      {"wildcards", "*.R17", OpenMode::kOutput, 64},
      {"colon past the drive", "A:B:C", OpenMode::kOutput, 64},
      {"name too long", std::string(300, 'n'), OpenMode::kOutput, 64},
      {"unknown port", "COM5:9600", OpenMode::kRandom, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { files_.Open(1, c.name, c.mode); }), c.code) << c.what;
    // All cases use channel 1, so each failed open must leave it free; otherwise the next one
    // would report 55.
    EXPECT_FALSE(files_.IsOpen(1)) << c.what;
  }
  // The wildcard name must be refused before a file is created, since the host itself would accept
  // an asterisk in a name.
  EXPECT_FALSE(std::filesystem::exists("*.R17"));
}

TEST_F(FilesTest, PermissionsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  Write("SECRET.TXT", "x");
  chmod("SECRET.TXT", 0);
  MakeDir("RO");
  chmod("RO", 0555);
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "SECRET.TXT", OpenMode::kInput); }), 75);
  // Mode 0555 lets names in RO be looked up but no entry be added. The failed create counts as
  // writing, hence 70 and not the 75 of the refused read above.
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "RO\\NEW.TXT", OpenMode::kOutput); }), 70);
  chmod("RO", 0755);
}

// Channel numbers run from 1 to 15. Opening 0 or 16 and closing 99 give 52, while closing channel
// 5, valid but not open, does nothing and gives 0. Using a channel in the wrong direction gives
// 54, and a second open on a busy one 55.
TEST_F(FilesTest, ChannelMisuse) {
  Write("IN.TXT", "line\r\n");
  using Action = std::function<void()>;
  files_.Open(1, "IN.TXT", OpenMode::kInput);
  files_.Open(2, "OUT.TXT", OpenMode::kOutput);
  struct {
    const char* what;
    Action action;
    int code;
  } cases[] = {
      {"channel 0", [&] { files_.Open(0, "X.TXT", OpenMode::kOutput); }, 52},
      {"channel 16", [&] { files_.Open(16, "X.TXT", OpenMode::kOutput); }, 52},
      {"open twice", [&] { files_.Open(1, "OTHER.TXT", OpenMode::kOutput); }, 55},
      {"read unopened", [&] { files_.ReadLine(3); }, 52},
      {"value unopened", [&] { files_.ReadValue(15); }, 52},
      {"write unopened", [&] { files_.Print(3, "x"); }, 52},
      {"eof unopened", [&] { files_.Eof(3); }, 52},
      {"length unopened", [&] { files_.Length(3); }, 52},
      {"column unopened", [&] { files_.Column(3); }, 52},
      {"close channel 99", [&] { files_.Close(99); }, 52},
      {"close unopened", [&] { files_.Close(5); }, 0},
      {"write to input", [&] { files_.PrintLine(1, "x"); }, 54},
      {"read from output", [&] { files_.ReadLine(2); }, 54},
      {"bytes from output", [&] { files_.ReadBytes(2, 1); }, 54},
      {"eof of output", [&] { files_.Eof(2); }, 54},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.action), c.code) << c.what;
  // The misuse left the open channels as they were.
  EXPECT_EQ(files_.ReadLine(1), "line");
  // The second open on channel 1 must fail before it touches the disk, or it would leave an empty
  // file.
  EXPECT_FALSE(std::filesystem::exists("OTHER.TXT"));
  files_.Close(1);
  files_.Open(1, "IN.TXT", OpenMode::kInput);  // free again after Close
  EXPECT_TRUE(files_.IsOpen(1));
}

}  // namespace
}  // namespace files_test
