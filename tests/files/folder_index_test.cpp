// Names found with letter case ignored through the folder index: the same
// answers as reading the folder for every lookup, whoever changes the folder
// and however (this program, plain host calls, another process).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>

#include "files_fixture.h"
#include "platform/folder_index.h"

namespace files_test {
namespace {

using platform::Files;
using platform::OpenMode;

// Runs `work` in a child process and waits for it.
void InChild(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Runs `work` in a child process, then gives the folder back its time of
// modification, as when the changes fall in the same tick of the clock
// that stamps the folder.
void InChildSameTick(const std::string& folder, const std::function<void()>& work) {
  struct stat before;
  ASSERT_EQ(::stat(folder.c_str(), &before), 0);
  InChild(work);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

void Touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

class FolderIndexTest : public FilesTest {
 protected:
  void TearDown() override {
    platform::UseFolderIndex(true);
    FilesTest::TearDown();
  }
  // HostPath with the index and with the folder read for the lookup.
  static std::pair<std::string, std::string> BothWays(const std::string& typed) {
    platform::UseFolderIndex(true);
    const std::string indexed = Files::HostPath(typed);
    platform::UseFolderIndex(false);
    const std::string read = Files::HostPath(typed);
    platform::UseFolderIndex(true);
    return {indexed, read};
  }
};

TEST_F(FolderIndexTest, ANameMadeByAnotherProcessBetweenLookupsIsFound) {
  MakeDir("Data");
  EXPECT_EQ(Files::HostPath("data\\new.r17"), "Data/new.r17");  // not there yet
  InChildSameTick("Data", [] { Touch("Data/NEW.R17"); });
  EXPECT_EQ(Files::HostPath("data\\new.r17"), "Data/NEW.R17");
  InChildSameTick("Data", [] { std::rename("Data/NEW.R17", "Data/Moved.r17"); });
  EXPECT_EQ(Files::HostPath("data\\new.r17"), "Data/new.r17");
  EXPECT_EQ(Files::HostPath("DATA\\MOVED.R17"), "Data/Moved.r17");
  InChildSameTick("Data", [] { ::unlink("Data/Moved.r17"); });
  EXPECT_EQ(Files::HostPath("DATA\\MOVED.R17"), "Data/MOVED.R17");
  EXPECT_FALSE(files_.Exists("data\\moved.r17"));
}

TEST_F(FolderIndexTest, AChildsLookupsLeaveTheParentsNoticesAlone) {
  EXPECT_EQ(Files::HostPath("a.r17"), "a.r17");
  InChildSameTick(".", [] {
    Touch("A.R17");
    // The child looks up names too, after the change.
    if (Files::HostPath("b.r17") != "b.r17") ::_exit(1);
  });
  EXPECT_EQ(Files::HostPath("a.r17"), "A.R17");
}

TEST_F(FolderIndexTest, AFolderMadeAnewUnderTheSameNameIsReadAgain) {
  MakeDir("Sub");
  Write("Sub/Old.R17", "x");
  EXPECT_EQ(Files::HostPath("sub/old.r17"), "Sub/Old.R17");
  std::filesystem::rename("Sub", "Gone");
  MakeDir("Sub");
  Write("Sub/OLD.r17", "y");
  EXPECT_EQ(Files::HostPath("sub/old.r17"), "Sub/OLD.r17");
  std::filesystem::remove_all("Sub");
  std::filesystem::rename("Gone", "Sub");
  EXPECT_EQ(Files::HostPath("sub/old.r17"), "Sub/Old.R17");
}

// Changes of every kind, by every route, with lookups of every case
// variant in between: the index answers as the folder read does.
TEST_F(FolderIndexTest, AnswersAsReadingTheFolderThroughGeneratedChanges) {
  MakeDir("F");
  std::mt19937 rng(17);
  const char* stems[] = {"LINE1", "line1", "Line1", "LINE2", "line2", "A", "a", "B"};
  auto name = [&] {
    return std::string(stems[rng() % std::size(stems)]) + (rng() % 2 ? ".R17" : ".r17");
  };
  auto variant = [&](std::string n) {
    for (char& c : n) {
      if (rng() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return n;
  };
  for (int step = 0; step < 600; ++step) {
    const std::string n = name();
    switch (rng() % 7) {
      case 0:
        Touch("F/" + n);
        break;
      case 1:
        ::unlink(("F/" + n).c_str());
        break;
      case 2:
        std::rename(("F/" + n).c_str(), ("F/" + name()).c_str());
        break;
      case 3:
        InChildSameTick("F", [&] { Touch("F/" + n); });
        break;
      case 4:
        InChildSameTick("F", [&] { ::unlink(("F/" + n).c_str()); });
        break;
      case 5: {
        files_.Open(1, "f\\" + variant(n), OpenMode::kOutput);
        files_.Close(1);
        break;
      }
      default:
        if (files_.Exists("f\\" + variant(n))) files_.Delete("f\\" + variant(n));
        break;
    }
    for (int k = 0; k < 3; ++k) {
      const std::string typed = "f\\" + variant(name());
      const auto [indexed, read] = BothWays(typed);
      ASSERT_EQ(indexed, read) << typed << " at step " << step;
    }
  }
}

}  // namespace
}  // namespace files_test
