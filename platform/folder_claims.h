// Marks that a running process uses a folder, so that a process started later
// can tell a folder in use from one that a killed process left behind (a
// temporary copy of a read-only project, a run's backups). The mark is a lock
// on the file ".owner" in the folder: the system drops it when the process
// ends, however it ends, so a folder whose mark nobody holds belongs to
// nobody. Several processes may claim one folder together; taking a folder
// for removal needs it alone.
//
// Folders are program paths. Only folders of the current user are taken,
// never through a symbolic link. Files are claimed the same way, by a lock
// on the file itself (FileClaim, below).
#pragma once
#include <string>
#include <string_view>

namespace pl3 {

class FolderClaim {
 public:
  FolderClaim() = default;
  ~FolderClaim() { Release(); }
  FolderClaim(FolderClaim&& other) noexcept;
  FolderClaim& operator=(FolderClaim&& other) noexcept;
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  bool Held() const { return fd_ >= 0; }
  // The folder claimed, as it was named.
  const std::string& Folder() const { return folder_; }
  // Lets the folder go; it stays where it is.
  void Release();

 private:
  friend FolderClaim ClaimFolder(std::string_view folder);
  friend FolderClaim TakeUnclaimedFolder(std::string_view folder);
  friend bool RemoveClaimedFolder(FolderClaim& claim);
  int fd_ = -1;
  std::string folder_;
};

// Claims a folder for this process, beside any other process that uses it;
// the folder (and the folders above it) is made when missing. An unheld
// claim when it cannot be made or marked.
FolderClaim ClaimFolder(std::string_view folder);
// Takes an existing folder of this user for this process alone when no
// running process claims it; an unheld claim when one does, or when the
// folder is missing, a link or another user's.
FolderClaim TakeUnclaimedFolder(std::string_view folder);
// Deletes the claimed folder with everything in it, unless another process
// still claims it (then it stays). The claim ends either way; true when the
// folder is gone.
bool RemoveClaimedFolder(FolderClaim& claim);

// A file held by one open of it, in this process or another, for as long as
// the claim lives: a lock on the file itself, which the system drops when
// the process ends, however it ends. So a file that a running process holds
// is told from one that a killed process left behind.
class FileClaim {
 public:
  FileClaim() = default;
  ~FileClaim() { Release(); }
  FileClaim(FileClaim&& other) noexcept;
  FileClaim& operator=(FileClaim&& other) noexcept;
  FileClaim(const FileClaim&) = delete;
  FileClaim& operator=(const FileClaim&) = delete;

  bool Held() const { return fd_ >= 0; }
  // True when the claim made the file (it was missing).
  bool Made() const { return made_; }
  void Release();

 private:
  friend FileClaim ClaimFileAlone(std::string_view file);
  int fd_ = -1;
  bool made_ = false;
};

// Takes the file (a program path) for this claim alone, making it empty when
// it is missing; an unheld claim when another claim holds it (any process,
// this one too), or when it is no regular file of this user (a link, a
// folder) or cannot be made. The file's contents are left as they are.
FileClaim ClaimFileAlone(std::string_view file);

}  // namespace pl3
