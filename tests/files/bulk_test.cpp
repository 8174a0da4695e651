// Writing through the write buffer in every size, and reading values in
// bulk: the bytes on the disk, the errors and the values read must be what
// writing or reading piece by piece gives.
#include <string>
#include <vector>

#include "common/file_size_limit.h"

#include "files_fixture.h"

namespace files_test {
namespace {

using platform::OpenMode;
using Strings = std::vector<std::string>;

constexpr size_t kBuffer = 256 * 1024;  // what a file gathers before it writes

// Writes of sizes below, at and far above the buffer, lines and plain
// bytes, into two files open at once and then into a third after they are
// closed (the buffer's memory goes from one file to the next): every file
// holds exactly its own bytes in order.
TEST_F(FilesTest, WritesOfEverySizeArriveWholeAndInOrder) {
  const size_t sizes[] = {1, 100, kBuffer - 103, 1, 1, kBuffer, 3 * kBuffer + 7, 0, 5, kBuffer - 1, 2};
  std::string expected[2];
  files_.Open(1, "ONE.TXT", OpenMode::kOutput);
  files_.Open(2, "TWO.TXT", OpenMode::kReplace);
  int k = 0;
  for (size_t size : sizes) {
    for (int ch = 1; ch <= 2; ++ch) {
      const std::string piece(size, static_cast<char>('a' + (k++ % 26)));
      if (k % 3 == 0) {
        files_.PrintLine(ch, piece);
        expected[ch - 1] += piece + "\r\n";
      } else {
        files_.Print(ch, piece);
        expected[ch - 1] += piece;
      }
    }
  }
  EXPECT_EQ(files_.Length(1), static_cast<int64_t>(expected[0].size()));
  files_.Close(1);
  files_.Close(2);
  EXPECT_EQ(Read("ONE.TXT"), expected[0]);
  EXPECT_EQ(Read("TWO.TXT"), expected[1]);

  files_.Open(3, "THREE.TXT", OpenMode::kAppend);
  files_.PrintLine(3, "short");
  files_.Close(3);
  EXPECT_EQ(Read("THREE.TXT"), "short\r\n");
}

// A full disk shows at the write that fills the buffer, not at an earlier
// one; and a write larger than the buffer reports it at once.
TEST_F(FilesTest, FullDiskShowsAtTheWriteThatFillsTheBuffer) {
  const std::string line(1000, 'f');  // 1002 bytes a line with its CR LF
  const size_t failing = kBuffer / 1002;  // the line that reaches kBuffer bytes
  testcommon::FileSizeLimit full(4096);
  for (OpenMode mode : {OpenMode::kOutput, OpenMode::kReplace}) {
    files_.Open(1, "FULL.TXT", mode);
    for (size_t i = 0; i < failing; ++i) {
      ASSERT_EQ(CodeOf([&] { files_.PrintLine(1, line); }), 0) << "line " << i;
    }
    EXPECT_EQ(CodeOf([&] { files_.PrintLine(1, line); }), 61);
    EXPECT_EQ(CodeOf([&] { files_.Close(1); }), mode == OpenMode::kReplace ? 61 : 0);

    files_.Open(1, "FULL.TXT", mode);
    EXPECT_EQ(CodeOf([&] { files_.Print(1, std::string(kBuffer + 1, 'x')); }), 61);
    files_.Abandon(1);
  }
}

// Reads groups of n values with ReadValues, and with n calls of ReadValue
// from a second reader of the same bytes; after every `line_every` groups a
// line is read from both.  Everything read, and where 62 comes, must agree.
void ExpectReadValuesAsReadValue(platform::Files& bulk, platform::Files& single, size_t n,
                                 int line_every) {
  for (int group = 0;; ++group) {
    std::string_view got[3];
    const int bulk_code = CodeOf([&] { bulk.ReadValues(1, got, n); });
    Strings want;
    const int single_code = CodeOf([&] {
      for (size_t i = 0; i < n; ++i) want.push_back(single.ReadValue(1));
    });
    ASSERT_EQ(bulk_code, single_code) << "group " << group;
    if (bulk_code != 0) {
      EXPECT_EQ(bulk_code, 62);
      return;
    }
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], want[i]) << "group " << group << " value " << i;
    if (group % line_every == line_every - 1) {
      std::string bulk_line, single_line;
      const int a = CodeOf([&] { bulk_line = bulk.ReadLine(1); });
      const int b = CodeOf([&] { single_line = single.ReadLine(1); });
      ASSERT_EQ(a, b) << "group " << group;
      if (a != 0) return;
      ASSERT_EQ(bulk_line, single_line) << "group " << group;
    }
  }
}

TEST_F(FilesTest, ReadValuesReadsWhatReadValueReads) {
  std::vector<std::pair<const char*, std::string>> cases = {
      {"records of three values", " .3010,.0980,4\r\n.3020,.0960,0\r\n5,0,0\r\n&\r\n"},
      {"a record over several lines", "1,\r\n2\r\n,3\r\n\r\n4,5,6"},
      {"quotes, blanks and empty values", "\"a, b\" , c,,  d  ,\"open\r\nx\ry\n,z"},
      {"Ctrl-Z ends the data", std::string("1,2,3\r\n4,5\x1A,6\r\n")},
      {"no line end at the end", "1,2,3"},
  };
  // A CR as the last byte the first buffer holds, its LF the first of the
  // next; and a value across the end of the buffer.
  std::string cr_at_end(kBuffer - 1, ' ');
  cr_at_end.replace(0, 5, "1,2,3");
  cr_at_end += "\r\n7,8,9\r\n";
  cases.emplace_back("CR LF across the buffer's end", cr_at_end);
  std::string across(kBuffer - 3, ' ');
  across += "12345,6,7\r\n";
  cases.emplace_back("a value across the buffer's end", across);
  // A value longer than a value may be: cut where ReadValue cuts it.
  cases.emplace_back("an overlong value",
                     "1," + std::string(platform::kMaxLineLength + 10, '9') + ",3\r\n4,5,6\r\n");
  // Pieces of every kind in a random order, over several buffers.
  const char* pieces[] = {"12.5", "  -3", "\"q,x\"", "", " ", ",", ",", ",", "\r\n", "\r", "\n",
                          "7.25E-3", "\t", "abc def", "\"", "0"};
  uint32_t bits = 31337;
  std::string mixed;
  while (mixed.size() < 3 * kBuffer) {
    bits = bits * 1664525u + 1013904223u;
    mixed += pieces[(bits >> 12) % (sizeof pieces / sizeof pieces[0])];
  }
  cases.emplace_back("pieces of every kind", mixed);

  for (const auto& [what, content] : cases) {
    for (size_t n : {1, 2, 3}) {
      for (int line_every : {1, 5}) {
        SCOPED_TRACE(std::string(what) + ", " + std::to_string(n) + " at a time, a line after " +
                     std::to_string(line_every));
        Write("V.TXT", content);
        {
          platform::Files bulk, single;
          bulk.Open(1, "V.TXT", OpenMode::kInput);
          single.Open(1, "V.TXT", OpenMode::kInput);
          ExpectReadValuesAsReadValue(bulk, single, n, line_every);
        }
        {
          platform::Files bulk, single;
          bulk.OpenBytes(1, content);
          single.OpenBytes(1, content);
          ExpectReadValuesAsReadValue(bulk, single, n, line_every);
        }
      }
    }
  }
}

// The CR after a value is the last byte the first buffer holds: its LF,
// the first byte of the next, belongs to the same line end, so the line
// read after the value is the next one.
TEST_F(FilesTest, ALineEndAcrossTheBufferIsTakenWhole) {
  std::string content = "8\n";
  int values = 1;
  while (content.size() < kBuffer) {
    content += "7\r\n";
    ++values;
  }
  ASSERT_EQ(content[kBuffer - 1], '\r');
  content += "last\r\n";
  Write("V.TXT", content);
  files_.Open(1, "V.TXT", OpenMode::kInput);
  std::string_view v;
  for (int i = 0; i < values; ++i) files_.ReadValues(1, &v, 1);
  EXPECT_EQ(v, "7");
  EXPECT_EQ(files_.ReadLine(1), "last");
}

// ReadBlock in pieces of every size, after lines read through the buffer:
// the bytes are the rest of the data (up to a Ctrl-Z), as ReadBytes would
// take them one at a time; then 0, and ReadLine and ReadBytes find the end.
TEST_F(FilesTest, ReadBlockHandsOverTheRestOfTheData) {
  std::string big;
  for (uint32_t bits = 7; big.size() < 3 * kBuffer + 100;) {
    bits = bits * 1664525u + 1013904223u;
    big += (bits >> 28) < 2 ? "\r\n" : std::string(1, static_cast<char>('a' + (bits >> 20) % 26));
  }
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"short", "L1\r\nL2\r\n1,2,3\r\n"},
      {"Ctrl-Z ends the data", std::string("L1\r\nL2\r\n1,2\x1a,3\r\n")},
      {"Ctrl-Z past the first buffer", big.substr(0, kBuffer + 5) + "\x1a" + big.substr(0, 99)},
      {"Ctrl-Z past a buffer read whole", big + "\x1a" + big.substr(0, 5000)},
      {"several buffers", big},
  };
  for (const auto& [what, content] : cases) {
    const std::string data = content.substr(0, content.find('\x1a'));
    for (size_t piece : {size_t{1}, size_t{999}, kBuffer, 3 * kBuffer}) {
      SCOPED_TRACE(std::string(what) + ", pieces of " + std::to_string(piece));
      Write("B.TXT", content);
      for (bool memory : {false, true}) {
        platform::Files files;
        if (memory) {
          files.OpenBytes(1, content);
        } else {
          files.Open(1, "B.TXT", OpenMode::kInput);
        }
        const std::string first = files.ReadLine(1), second = files.ReadLine(1);
        std::string want = data.substr(data.find('\n', data.find('\n') + 1) + 1);
        std::string got;
        std::vector<char> buf(piece);
        for (size_t n; (n = files.ReadBlock(1, buf.data(), piece)) > 0;) got.append(buf.data(), n);
        EXPECT_EQ(got.size(), want.size()) << memory;
        EXPECT_TRUE(got == want) << memory;
        EXPECT_EQ(files.ReadBlock(1, buf.data(), piece), 0u);
        EXPECT_TRUE(files.Eof(1));
        EXPECT_EQ(CodeOf([&] { files.ReadBytes(1, 1); }), 62);
      }
    }
  }
  EXPECT_EQ(CodeOf([&] { char b; files_.ReadBlock(4, &b, 1); }), 52);
}

TEST_F(FilesTest, ReadValuesOnChannelsThatCannotBeRead) {
  std::string_view v[2];
  EXPECT_EQ(CodeOf([&] { files_.ReadValues(4, v, 2); }), 52);
  files_.Open(1, "OUT.TXT", OpenMode::kOutput);
  EXPECT_EQ(CodeOf([&] { files_.ReadValues(1, v, 2); }), 54);
}

}  // namespace
}  // namespace files_test
