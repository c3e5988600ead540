// Marks that a running process uses a folder, so that a process started later
// can tell a folder in use from one that a killed process left behind (a
// temporary copy of a read-only project, a run's backups). The mark is a lock
// on the file ".owner" in the folder: the system drops it when the process
// ends, however it ends, so a folder whose mark nobody holds belongs to
// nobody. Several processes may claim one folder together; taking a folder
// for removal needs it alone.
//
// Folders are program paths. Only folders of the current user are taken,
// never through a symbolic link.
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

}  // namespace pl3
