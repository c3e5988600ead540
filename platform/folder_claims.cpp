// Folder claims over flock(2): a shared lock on "<folder>/.owner" for each
// process that uses the folder, an exclusive one, tried without waiting, for
// the process that removes it. A claimer that took its lock on a mark file
// that was removed meanwhile (the folder was taken away between its open and
// its lock) sees another file under the name, and starts again.
#include "platform/folder_claims.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/kernel_files.h"

namespace pl3 {

namespace {

namespace fs = std::filesystem;

constexpr char kOwnerFile[] = ".owner";
constexpr int kAttempts = 16;

std::string OwnerPath(const std::string& hostFolder) { return hostFolder + "/" + kOwnerFile; }

int OpenOwnerFile(const std::string& hostFolder) {
  return open(OwnerPath(hostFolder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int Lock(int fd, int operation) {
  int r;
  do r = flock(fd, operation);
  while (r != 0 && errno == EINTR);
  return r;
}

// The open mark file is still the one the folder holds.
bool StillTheMark(int fd, const std::string& hostFolder) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && lstat(OwnerPath(hostFolder).c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// A real folder (no link) of this user.
bool OwnFolder(const std::string& hostFolder) {
  struct stat s {};
  return lstat(hostFolder.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == geteuid();
}

}  // namespace

FolderClaim::FolderClaim(FolderClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::move(other.folder_)) {}

FolderClaim& FolderClaim::operator=(FolderClaim&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::move(other.folder_);
  }
  return *this;
}

void FolderClaim::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

FolderClaim ClaimFolder(std::string_view folder) {
  FolderClaim claim;
  claim.folder_ = std::string(folder);
  const std::string host = HostPath(folder);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::error_code ignored;
    fs::create_directories(host, ignored);
    if (!OwnFolder(host)) return claim;
    const int fd = OpenOwnerFile(host);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // the folder went meanwhile
      return claim;
    }
    if (Lock(fd, LOCK_SH) == 0 && StillTheMark(fd, host)) {
      claim.fd_ = fd;
      return claim;
    }
    close(fd);
  }
  return claim;
}

FolderClaim TakeUnclaimedFolder(std::string_view folder) {
  FolderClaim claim;
  claim.folder_ = std::string(folder);
  const std::string host = HostPath(folder);
  if (!OwnFolder(host)) return claim;
  const int fd = OpenOwnerFile(host);
  if (fd < 0) return claim;
  if (Lock(fd, LOCK_EX | LOCK_NB) == 0 && StillTheMark(fd, host)) {
    claim.fd_ = fd;
    return claim;
  }
  close(fd);
  return claim;
}

bool RemoveClaimedFolder(FolderClaim& claim) {
  if (!claim.Held()) return false;
  const std::string host = HostPath(claim.folder_);
  // The folder is ours alone once no other process holds its mark.
  if (Lock(claim.fd_, LOCK_EX | LOCK_NB) != 0 || !StillTheMark(claim.fd_, host)) {
    claim.Release();
    return false;
  }
  std::error_code error;
  for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename() == kOwnerFile) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
  unlink(OwnerPath(host).c_str());
  const bool gone = rmdir(host.c_str()) == 0 || errno == ENOENT;
  claim.Release();
  return gone;
}

FileClaim::FileClaim(FileClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), made_(std::exchange(other.made_, false)) {}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    made_ = std::exchange(other.made_, false);
  }
  return *this;
}

void FileClaim::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

FileClaim ClaimFileAlone(std::string_view file) {
  FileClaim claim;
  const std::string host = HostPath(file);
  int fd = open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    claim.made_ = fd >= 0;
  }
  if (fd < 0) return claim;
  struct stat s {};
  if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || s.st_uid != geteuid() || Lock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    claim.made_ = false;  // a file made here is left for its claimer: another took it first
    return claim;
  }
  claim.fd_ = fd;
  return claim;
}

}  // namespace pl3
