#pragma once
// A full disk for one test, without root and without a small file system:
// while a FileSizeLimit lives, this process cannot make any file longer than
// the limit (RLIMIT_FSIZE).  A write past it fails with EFBIG, which the
// files report as 61 "disk full" like ENOSPC; SIGXFSZ, which would end the
// process, is ignored meanwhile.  Every test runs in its own process
// (gtest_discover_tests), so the limit cannot leak into another test.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace testcommon {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old_action_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  struct sigaction old_action_ {};
};

}  // namespace testcommon
