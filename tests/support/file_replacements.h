// Counts, through the kernel's own notices on a folder, how often a file in
// it was replaced by a rename onto its name: how many times a save wrote the
// file whole, seen from outside whatever code made it.
#pragma once
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

namespace pl3test {

class FileReplacements {
 public:
  explicit FileReplacements(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The kernel folds a notice into the unread one before it when the two
    // are alike: the moves away from the temporary name keep each rename
    // onto the file a notice of its own.
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_MOVED_FROM);
  }
  ~FileReplacements() {
    if (fd_ >= 0) close(fd_);
  }
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  bool Watching() const { return fd_ >= 0; }

  // Takes the notices that came since the last call.
  void Take() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = e->len ? std::string(e->name, strnlen(e->name, e->len)) : std::string();
        if (e->mask & IN_MOVED_TO) ++renamedOnto[name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  // Renames onto the file of that name since the watch began.
  int RenamesOnto(const std::string& name) {
    Take();
    auto it = renamedOnto.find(name);
    return it == renamedOnto.end() ? 0 : it->second;
  }

 private:
  int fd_ = -1;
  std::map<std::string, int> renamedOnto;
};

}  // namespace pl3test
