// Users' names on the host: separators, drives, letter case; listing,
// existence and deletion.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "files_fixture.h"

namespace files_test {
namespace {

using platform::Files;
using platform::OpenMode;

// Each part of a path is looked up with case ignored, and a part not found stays as typed:
// "c:Data\sub\NEW.R17" loses its drive, sub is found as Sub, and NEW.R17 is kept. Doubled
// separators shrink to one, a final one stays, and ".." is passed through unresolved.
TEST_F(FilesTest, HostPathMapsUsersNames) {
  MakeDir("Data/Sub");
  Write("Data/Sub/Line.R17", "x");
  std::string dos_dir = "C:" + dir_;
  // Makes an absolute DOS name of the host path: /tmp/x becomes C:\tmp\x.
  for (char& c : dos_dir) c = c == '/' ? '\\' : c;
  struct {
    std::string typed, host;
  } cases[] = {
      {"DATA\\SUB\\LINE.R17", "Data/Sub/Line.R17"},
      {"data/sub/line.r17", "Data/Sub/Line.R17"},
      {"c:Data\\sub\\NEW.R17", "Data/Sub/NEW.R17"},
      {"  data\\x.r17  ", "Data/x.r17"},
      {"NoDir\\Sub\\f.r17", "NoDir/Sub/f.r17"},
      {"data\\\\sub\\", "Data/Sub/"},
      {"data\\sub\\..\\SUB", "Data/Sub/../Sub"},
      {dos_dir + "\\DATA", dir_ + "/Data"},
      {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(Files::HostPath(c.typed), c.host) << c.typed;
}

// "A.txt" matches neither name exactly and fits both with case ignored; the answer must then be
// A.TXT.
TEST_F(FilesTest, ExactLetterCaseIsPreferred) {
  Write("a.txt", "lower\r\n");
  Write("A.TXT", "upper\r\n");
  struct {
    const char* typed;
    const char* line;
  } cases[] = {{"a.txt", "lower"}, {"A.TXT", "upper"}, {"A.txt", "upper"}};
  for (const auto& c : cases) {
    files_.Open(1, c.typed, OpenMode::kInput);
    EXPECT_EQ(files_.ReadLine(1), c.line) << c.typed;
    files_.Close(1);
  }
}

// Only the directory is matched, DATA to data; the new file keeps the name New.R17. With no
// separator after "C:" the path stays relative to the current directory.
TEST_F(FilesTest, NewFilesGetTheNameAsTypedInTheFoundDirectory) {
  MakeDir("data");
  files_.Open(4, "C:DATA\\New.R17", OpenMode::kOutput);
  files_.PrintLine(4, "RX170");
  files_.Close(4);
  EXPECT_EQ(Read("data/New.R17"), "RX170\r\n");
  EXPECT_TRUE(files_.Exists("data\\NEW.R17"));
}

// A directory or a wildcard pattern gives false, not an error, even though FILE.R17 would fit the
// pattern.
TEST_F(FilesTest, ExistsOnlyForRegularFiles) {
  Write("FILE.R17", "x");
  MakeDir("DIR.R17");
  EXPECT_TRUE(files_.Exists("file.r17"));
  EXPECT_FALSE(files_.Exists("DIR.R17"));
  EXPECT_FALSE(files_.Exists("MISSING.R17"));
  EXPECT_FALSE(files_.Exists("*.R17"));
}

// Once the file is gone, the same name gives 53; a missing directory gives 76, a directory named
// as the file 75, and an empty name 64.
TEST_F(FilesTest, Delete) {
  Write("Gone.TMP", "x");
  MakeDir("SUB");
  files_.Delete("GONE.tmp");
  EXPECT_FALSE(std::filesystem::exists("Gone.TMP"));
  EXPECT_EQ(CodeOf([&] { files_.Delete("GONE.TMP"); }), 53);
  EXPECT_EQ(CodeOf([&] { files_.Delete("NODIR\\X.TMP"); }), 76);
  EXPECT_EQ(CodeOf([&] { files_.Delete("SUB"); }), 75);
  EXPECT_EQ(CodeOf([&] { files_.Delete(""); }), 64);
  EXPECT_TRUE(std::filesystem::is_directory("SUB"));
}

// A pattern must cover the whole name: "*A*B" takes "xxAyyB" but not "xxAyyBz". A final ".*" also
// takes a name without a dot, so "*.*" takes README, while "*.R17" needs the dot and refuses
// "R17". "X." takes X without an extension.
TEST(WildcardMatch, DosPatterns) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.R17", "LINE1.R17", true},   {"*.R17", "line1.r17", true},
      {"*.R17", "LINE1.R170", false}, {"*.R17", "R17", false},
      {"*.*", "README", true},        {"*.*", "a.b.c", true},
      {"*", "anything.x", true},      {"H*.*", "HDATA", true},
      {"H*.*", "hsurvey.dat", true},  {"H*.*", "DSURVEY", false},
      {"?.R17", "A.R17", true},       {"?.R17", "AB.R17", false},
      {"L??E.*", "line.r17", true},   {"L??E.*", "lie.r17", false},
      {"X.", "X", true},              {"X.", "X.Y", false},
      {"*A*B", "xxAyyB", true},       {"*A*B", "xxAyyBz", false},
      {"FILE.R17", "file.R17", true}, {"", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

class ListingTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // The file .hidden.R17 and the directory dir.R17 made below end in .R17 too, but must stay out
    // of the listings.
    for (const char* n : {"b.R17", "A.r17", "a.R17", "c.txt", "HDATA", "hx.dat", ".hidden.R17"}) {
      Write(n, "x");
    }
    MakeDir("dir.R17");
    MakeDir("Data");
    Write("Data/one.R17", "x");
    Write("Data/two.txt", "x");
  }

  std::vector<std::string> List(const std::string& pattern) {
    std::vector<std::string> names;
    for (std::string n = files_.FirstMatch(pattern); !n.empty(); n = files_.NextMatch()) {
      names.push_back(n);
      // Ends the loop should NextMatch never return the empty string.
      if (names.size() > 100) break;
    }
    return names;
  }
};

// The order ignores case, so HDATA comes after c.txt; A.r17 and a.R17 differ only in case, and the
// capital goes first. Results are bare names without the directory, and a pattern ending in a
// separator lists all its regular files.
TEST_F(ListingTest, MatchesSortedRegularFiles) {
  using V = std::vector<std::string>;
  EXPECT_EQ(List("*.R17"), (V{"A.r17", "a.R17", "b.R17"}));
  EXPECT_EQ(List("H*.*"), (V{"HDATA", "hx.dat"}));
  EXPECT_EQ(List("*.*"), (V{"A.r17", "a.R17", "b.R17", "c.txt", "HDATA", "hx.dat"}));
  EXPECT_EQ(List("DATA\\*.R17"), (V{"one.R17"}));
  EXPECT_EQ(List("c:data/*.r17"), (V{"one.R17"}));
  EXPECT_EQ(List("data\\"), (V{"one.R17", "two.txt"}));
  EXPECT_EQ(List(dir_ + "/Data/*.TXT"), (V{"two.txt"}));
  EXPECT_EQ(List("*.XYZ"), V{});
  EXPECT_EQ(List("NOWHERE\\*.R17"), V{});  // a missing directory: no match
}

TEST_F(ListingTest, NextMatchStaysEmptyAtTheEnd) {
  EXPECT_EQ(files_.NextMatch(), "");  // before any listing
  EXPECT_EQ(files_.FirstMatch("DATA\\*.R17"), "one.R17");
  EXPECT_EQ(files_.NextMatch(), "");
  EXPECT_EQ(files_.NextMatch(), "");
  EXPECT_EQ(files_.FirstMatch("H*.*"), "HDATA");  // a new listing starts over
}

TEST_F(FilesTest, CurrentDirectoryIsTheHostDirectory) {
  char real[PATH_MAX];
  // The temporary directory may be reached through a symbolic link, so the expected path is the
  // resolved one.
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(files_.CurrentDirectory(), real);
}

}  // namespace
}  // namespace files_test
