#include "platform/folder_index.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

namespace platform {
namespace {

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The plain way: the whole folder read for the one name.
std::string ReadFolded(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  const std::string key = Folded(name);
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() == key.size() && Folded(n) == key && (best.empty() || n < best)) best = n;
  }
  ::closedir(d);
  return best;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One folder's names, by their folded form.
struct Index {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  bool noticed = false;  // notices applied since the last lookup
  std::unordered_map<std::string, std::set<std::string>> names;
};

constexpr uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Folders indexed at once; past it every index is dropped and built anew
// as lookups need it.
constexpr size_t kMaxFolders = 64;

class FolderIndexes {
 public:
  ~FolderIndexes() {
    if (fd_ >= 0) ::close(fd_);
  }

  std::string Find(const std::string& dir, const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!Ready()) return ReadFolded(dir, name);
    // The notices first, then the folder's time, so that the time kept
    // belongs to the notices applied (a change made after them, by another
    // thread while files are written at once, brings its own notice).
    TakeNotices();
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ReadFolded(dir, name);
    Index* ix = nullptr;
    int wd = -1;
    for (auto& [w, i] : indexes_) {
      if (i.dev == st.st_dev && i.ino == st.st_ino) {
        ix = &i;
        wd = w;
        break;
      }
    }
    // A change the notices did not tell of (yet: one made while the time
    // was read may be queued since): read the folder again.
    if (ix != nullptr && !ix->noticed && !SameTime(ix->mtime, st.st_mtim)) {
      TakeNotices();  // may drop indexes: find this one again
      const auto again = indexes_.find(wd);
      ix = again == indexes_.end() ? nullptr : &again->second;
    }
    if (ix != nullptr && !ix->noticed && !SameTime(ix->mtime, st.st_mtim)) {
      Forget(wd);
      ix = nullptr;
    }
    if (ix == nullptr) ix = Load(dir, st);
    if (ix == nullptr) return ReadFolded(dir, name);
    ix->mtime = st.st_mtim;
    ix->noticed = false;
    const auto it = ix->names.find(Folded(name));
    if (it == ix->names.end() || it->second.empty()) return {};
    return *it->second.begin();
  }

  void Enable(bool on) {
    std::lock_guard<std::mutex> lock(mu_);
    // The indexes stay: the notices wait in their queue meanwhile.
    enabled_ = on;
  }

 private:
  // The notices' channel, opened at the first lookup (and anew in a child
  // process, which must not share its parent's: notices read by one would
  // be lost to the other).
  bool Ready() {
    if (!enabled_) return false;
    if (fd_ >= 0 && owner_ != ::getpid()) {
      ::close(fd_);
      fd_ = -1;
      indexes_.clear();
      tried_ = false;
    }
    if (!tried_) {
      tried_ = true;
      fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      owner_ = ::getpid();
    }
    return fd_ >= 0;
  }

  void TakeNotices() {
    alignas(inotify_event) char buf[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0 && errno != EAGAIN) ForgetAll();
        return;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        Apply(*ev);
      }
    }
  }

  void Apply(const inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      ForgetAll();
      return;
    }
    const auto it = indexes_.find(ev.wd);
    if (it == indexes_.end()) return;
    if (ev.mask & IN_IGNORED) {
      indexes_.erase(it);
      return;
    }
    if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      Forget(ev.wd);
      return;
    }
    if (ev.len == 0) return;
    const std::string name(ev.name);  // NUL-padded
    Index& ix = it->second;
    ix.noticed = true;
    if (ev.mask & (IN_CREATE | IN_MOVED_TO)) {
      ix.names[Folded(name)].insert(name);
    } else if (ev.mask & (IN_DELETE | IN_MOVED_FROM)) {
      const auto f = ix.names.find(Folded(name));
      if (f != ix.names.end()) {
        f->second.erase(name);
        if (f->second.empty()) ix.names.erase(f);
      }
    }
  }

  // Watches first, then the listing: what changes while it is read comes
  // as notices after it, which are applied on top.
  Index* Load(const std::string& dir, const struct stat& st) {
    if (indexes_.size() >= kMaxFolders) ForgetAll();
    const int wd = ::inotify_add_watch(fd_, dir.c_str(), kWatched);
    if (wd < 0) return nullptr;
    DIR* d = ::opendir(dir.c_str());
    struct stat seen;
    if (d == nullptr || ::fstat(::dirfd(d), &seen) != 0 || seen.st_dev != st.st_dev ||
        seen.st_ino != st.st_ino) {
      // The path changed its folder on the way: no index this time.
      if (d != nullptr) ::closedir(d);
      if (indexes_.find(wd) == indexes_.end()) ::inotify_rm_watch(fd_, wd);
      return nullptr;
    }
    Index& ix = indexes_[wd];
    ix = Index{};
    ix.dev = st.st_dev;
    ix.ino = st.st_ino;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      ix.names[Folded(n)].insert(n);
    }
    ::closedir(d);
    return &ix;
  }

  void Forget(int wd) {
    indexes_.erase(wd);
    ::inotify_rm_watch(fd_, wd);
  }

  void ForgetAll() {
    if (fd_ >= 0 && owner_ == ::getpid()) {
      for (const auto& entry : indexes_) ::inotify_rm_watch(fd_, entry.first);
    }
    indexes_.clear();
  }

  std::mutex mu_;
  bool enabled_ = true;
  bool tried_ = false;
  int fd_ = -1;
  pid_t owner_ = 0;
  std::unordered_map<int, Index> indexes_;  // by watch
};

FolderIndexes& Indexes() {
  static FolderIndexes indexes;
  return indexes;
}

}  // namespace

std::string FindInFolderFolded(const std::string& dir, const std::string& name) {
  return Indexes().Find(dir, name);
}

void UseFolderIndex(bool on) { Indexes().Enable(on); }

}  // namespace platform
