/*
 * Carries out Win32-style file calls on top of POSIX ones. Calls that take a name turn it into a
 * host path with HostPath, which matches components against the disk without regard to case;
 * failures are translated from errno and left in the last-error value. CreateFile puts an OpenFile
 * behind a kernel handle and enters it in a process-wide share table, against which later opens,
 * copies, deletes and renames are checked. Names going back to the program pass through
 * ProgramName, which remembers those the code page could not hold so that HostPath finds them
 * again. A search reads and sorts its folder up front, then hands out one match per call.
 */
#include "platform/kernel_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/code_page.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"

namespace pl3 {
namespace {

// ---- Path helpers -------------------------------------------------------------

bool LessNoCase(const std::string& a, const std::string& b) {
  // By CompareNoCase alone "Save" and "SAVE" would be equal, and their order after sorting would
  // be unspecified. The byte comparison puts "SAVE" first.
  const int order = CompareNoCase(a, b);
  return order != 0 ? order < 0 : a < b;  // names that differ only in case: a fixed order all the same
}

// Uses lstat, so a symbolic link whose target is gone still counts as a name that is taken.
bool Exists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

// Follows links, unlike Exists: a link to a folder is a folder here and can have more of a path
// below it.
bool IsFolder(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `folder` whose name equals `name` without regard to case (only
// folders when `folderOnly`); of several, the first in byte order. Empty when
// there is none.
std::string FindNoCase(const std::string& folder, std::string_view name, bool folderOnly) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    // readdir gives entries in no set order, so the smallest match so far is kept and larger ones
    // are dropped. This test comes before the folder check because that one costs a stat.
    if (!EqualsNoCase(candidate, name) || (!best.empty() && candidate >= best)) continue;
    if (folderOnly && !IsFolder(folder + std::string(candidate))) continue;
    best = candidate;
  }
  closedir(dir);
  return best;
}

// The name on disk of component `name` in `folder` (which is empty or ends
// with '/'): the exact name when it exists, else another case of it. A
// component with more of the path below it must be a folder, so a file of
// that name in another case does not hide the folder. Empty when missing.
std::string ResolveComponent(const std::string& folder, std::string_view name, bool folderNeeded) {
  const std::string exact = folder + std::string(name);
  // An exact hit costs one lstat and avoids reading the whole folder. It also decides between
  // "save" and "SAVE" when both are on disk.
  const bool exactExists = Exists(exact);
  if (exactExists && (!folderNeeded || IsFolder(exact))) return std::string(name);
  std::string found = FindNoCase(folder, name, folderNeeded);
  if (!found.empty()) return found;
  // Here a folder was needed, but just a non-folder has this name. Returning it keeps the path
  // pointing at what is there; for a plain file a stat of the longer path then gives ENOTDIR,
  // reported as ERROR_PATH_NOT_FOUND.
  return exactExists ? std::string(name) : std::string();
}

// Splits a program path at its last separator: folder part (possibly empty)
// and last component.
void SplitLast(std::string_view path, std::string& folder, std::string& name) {
  std::size_t sep = path.find_last_of("\\/");
  if (sep == std::string_view::npos) {
    folder.clear();
    name = path;
  } else {
    // The separator stays with the folder part: "A\B.txt" gives "A\" and "B.txt", and "A\" gives
    // an empty name, which FindFirstFile refuses.
    folder = path.substr(0, sep + 1);
    name = path.substr(sep + 1);
  }
}

// Sets the error and yields false in one expression, so a BOOL call can end with a single return.
bool Fail(DWORD error) {
  ::SetLastError(error);
  return false;
}

// ---- Host names the code page cannot hold ---------------------------------------
//
// Host names are UTF-8, the program's are Windows-1252. A host name with a
// character the code page lacks (or bytes that are no UTF-8) is handed to the
// program with '?' for each such character, and "~2", "~3"... before the
// extension when another name of the folder already got that form. The
// folder (by device and inode) and both names are remembered, so the name
// handed out opens the host file again.

using NameKey = std::tuple<dev_t, ino_t, std::string>;

// The two maps are inverses of each other and change together under `lock`. Because the key holds
// device and inode rather than a path, a folder reached by a relative path, an absolute one or a
// link shares the same entries.
struct HandedOutNames {
  std::mutex lock;
  std::map<NameKey, std::string> hostOf;     // folder and name handed out -> host name
  std::map<NameKey, std::string> programOf;  // folder and host name -> name handed out
};

// Built on first use, so it is ready even when called while other statics are being set up, and it
// is not destroyed at exit.
HandedOutNames& Handed() {
  static HandedOutNames* const names = new HandedOutNames;
  return *names;
}

// After this, a "?" name handed out earlier no longer leads to its host file until ProgramName
// meets that file again, and the "~2" numbering starts over.
void ResetHandedOutNames() {
  HandedOutNames& h = Handed();
  std::lock_guard<std::mutex> guard(h.lock);
  h.hostOf.clear();
  h.programOf.clear();
}

// The constant exists for its initializer, which registers the reset when statics are set up.
const bool kNamesResetRegistered = RegisterGlobalReset(&ResetHandedOutNames);

bool FolderId(const std::string& hostFolder, struct stat& st) {
  return stat(hostFolder.empty() ? "." : hostFolder.c_str(), &st) == 0;
}

// The program's name for the host entry `hostName` of `hostFolder`.
std::string ProgramName(const std::string& hostFolder, const std::string& hostName) {
  bool exact = true;
  std::string narrow = Utf8ToAnsi(hostName, '?', &exact);
  struct stat st;
  // A name the code page holds needs no entry, as HostPath can translate it back. If the folder
  // cannot be looked up there is no key to remember the name under, so the plain "?" form is
  // returned.
  if (exact || !FolderId(hostFolder, st)) return narrow;
  HandedOutNames& h = Handed();
  std::lock_guard<std::mutex> guard(h.lock);
  // Looked up before a new form is built, so that a host file keeps one program name across
  // repeated listings instead of getting a higher number each time.
  auto known = h.programOf.find(NameKey{st.st_dev, st.st_ino, hostName});
  if (known != h.programOf.end()) return known->second;
  std::size_t dot = narrow.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = narrow.size();
  std::string name = narrow;
  for (int n = 2; h.hostOf.count(NameKey{st.st_dev, st.st_ino, name}); ++n)
    name = narrow.substr(0, dot) + "~" + std::to_string(n) + narrow.substr(dot);
  h.hostOf[NameKey{st.st_dev, st.st_ino, name}] = hostName;
  h.programOf[NameKey{st.st_dev, st.st_ino, hostName}] = name;
  return name;
}

// The host name handed out as `programName` in `hostFolder`; empty when none.
std::string HandedOutHostName(const std::string& hostFolder, std::string_view programName) {
  struct stat st;
  if (!FolderId(hostFolder, st)) return {};
  HandedOutNames& h = Handed();
  std::lock_guard<std::mutex> guard(h.lock);
  auto it = h.hostOf.find(NameKey{st.st_dev, st.st_ino, std::string(programName)});
  return it == h.hostOf.end() ? std::string() : it->second;
}

// ENOENT for a path whose folder is missing is "path not found".
DWORD MissingError(const std::string& hostPath) {
  // For "a/b" the parent "a" is looked up: missing gives path not found, present gives file not
  // found. A bare name has an empty parent, meaning the current folder, and is file not found.
  std::string parent = std::filesystem::path(hostPath).parent_path().string();
  if (!parent.empty() && !Exists(parent)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

DWORD ErrorForPath(int error, const std::string& hostPath) {
  return error == ENOENT ? MissingError(hostPath) : ErrorFromErrno(error);
}

// A descriptor opened with O_NONBLOCK: true, blocking again, when it is a
// regular file; otherwise it is closed and false.
bool StayRegular(int fd) {
  // On success the caller still owns the descriptor; on failure it is already closed and must not
  // be closed again. The check works on the descriptor, so it judges the file really opened, not
  // whatever the path names by now.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
    return true;
  close(fd);
  return false;
}

// ---- Open files and their share modes -------------------------------------------

struct OpenFile;

// The pointers do not own their files. An OpenFile takes itself out under the lock before it is
// gone, so whoever walks `open` must hold the lock for as long as it uses an entry.
struct ShareTable {
  std::mutex lock;
  std::vector<OpenFile*> open;
};

// Never destroyed: files still open at exit are closed by the handle table's
// destructor, which may run after this function's statics would have gone.
ShareTable& Shares() {
  static ShareTable* const table = new ShareTable;
  return *table;
}

// One open file, owned through shared_ptr; the last reference to go closes the descriptor. Copying
// is forbidden because two objects would close the same descriptor and the copy would be unknown
// to the share table.
struct OpenFile {
  int fd = -1;
  DWORD access = 0;
  DWORD share = 0;
  dev_t device = 0;
  ino_t inode = 0;
  // Kept for delete-on-close; reading and writing go through `fd`.
  std::string hostPath;
  bool deleteOnClose = false;

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    {
      // The inner scope releases the lock before the host calls below, so other opens do not wait
      // for them. Erasing does nothing when the file never got into the table, as after a sharing
      // violation.
      std::lock_guard<std::mutex> guard(Shares().lock);
      auto& v = Shares().open;
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    if (deleteOnClose) unlink(hostPath.c_str());
    if (fd >= 0) close(fd);
  }
};

// Only generic bits count. A file opened with access 0 neither reads nor writes, so ReadFile and
// WriteFile refuse it, while calls such as GetFileSize still work.
bool Reads(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool Writes(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

// The test goes both ways: the holder must share what the newcomer wants to do, and the newcomer
// must share what the holder already does. Say a file is held for reading with FILE_SHARE_READ,
// and a second open asks to read with share mode 0: the first line passes, but the third refuses,
// since the newcomer does not tolerate the existing reader.
bool SharingAllows(const OpenFile& held, DWORD access, DWORD share) {
  if (Reads(access) && !(held.share & FILE_SHARE_READ)) return false;
  if (Writes(access) && !(held.share & FILE_SHARE_WRITE)) return false;
  if (Reads(held.access) && !(share & FILE_SHARE_READ)) return false;
  if (Writes(held.access) && !(share & FILE_SHARE_WRITE)) return false;
  return true;
}

// True when every open of the file shares what `shareBit` names with others.
bool HoldersShare(const struct stat& st, DWORD shareBit) {
  // Files are compared by device and inode, so another spelling or a hard link of the same file is
  // caught too. A file without an entry in the table passes.
  std::lock_guard<std::mutex> guard(Shares().lock);
  for (const OpenFile* f : Shares().open)
    if (f->device == st.st_dev && f->inode == st.st_ino && !(f->share & shareBit)) return false;
  return true;
}

// True when every open of the file allows it to be deleted or renamed.
bool DeleteAllowed(const struct stat& st) { return HoldersShare(st, FILE_SHARE_DELETE); }

// Looks at the owner's write bit alone: mode 0444 is read-only, 0644 is not. Folders never count
// as read-only.
bool ReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

// The returned reference keeps the OpenFile, and with it the descriptor, alive for the length of
// the call even if the handle is closed meanwhile. Callers return at once on null and set no error
// of their own.
std::shared_ptr<OpenFile> FileOf(HANDLE handle) { return KernelObject<OpenFile>(handle, HandleKind::File); }

FILETIME TimeOf(const struct timespec& ts) {
  return FileTimeFromUnixNanos(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

struct timespec TimespecOf(const FILETIME* t) {
  struct timespec ts;
  // UTIME_OMIT makes futimens leave that time as it is, which is how SetFileTime treats a null
  // argument.
  if (!t) {
    ts.tv_sec = 0;
    ts.tv_nsec = UTIME_OMIT;
    return ts;
  }
  long long nanos = UnixNanosFromFileTime(*t);
  long long seconds = nanos / 1000000000LL;
  long long rest = nanos % 1000000000LL;
  // Division rounds toward zero, but tv_nsec must lie in 0 to 999999999. For a time 1.5 seconds
  // before 1970, -1500000000 splits into -1 and -500000000, which becomes -2 seconds plus
  // 500000000 nanoseconds.
  if (rest < 0) {
    rest += 1000000000LL;
    --seconds;
  }
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>(rest);
  return ts;
}

// Hidden comes from a leading dot in the host name, the rest from the mode. A file ".profile" with
// mode 0444 is read-only, hidden and archive.
DWORD AttributesOf(const std::string& name, const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (ReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string LastHostComponent(const std::string& hostPath) {
  return std::filesystem::path(hostPath).filename().string();
}

// ---- Find searches --------------------------------------------------------------

struct FindSearch {
  // Empty for the current folder; otherwise without a trailing '/', except for the root itself.
  std::string folder;               // host folder
  std::vector<std::string> names;   // matches in order
  std::size_t next = 0;
};

// Fills `data` with the next match that still exists. False when none is left.
bool NextFound(FindSearch& search, LPWIN32_FIND_DATA data) {
  while (search.next < search.names.size()) {
    // The position moves on before the entry is looked at, so one deleted since the folder was
    // read is passed over and not tried again.
    const std::string& name = search.names[search.next++];
    std::string full = search.folder.empty() ? name : search.folder + "/" + name;
    struct stat st;
    // stat describes a link's target. If the target is gone, lstat describes the link itself, so a
    // dangling link is still listed.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    // Zeroing also ends the file name: at most MAX_PATH - 1 bytes are copied below, so a zero byte
    // always follows them.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = AttributesOf(name, st);
    // struct stat has no creation time, so the last-write time stands in, as in GetFileTime.
    data->ftCreationTime = TimeOf(st.st_mtim);
    data->ftLastAccessTime = TimeOf(st.st_atim);
    data->ftLastWriteTime = TimeOf(st.st_mtim);
    unsigned long long size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
    // The size is split into two 32-bit halves: 5368709120 bytes (5 GiB) gives high 1 and low
    // 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::string programName = ProgramName(search.folder, name);
    std::size_t n = std::min<std::size_t>(programName.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, programName.data(), n);
    return true;
  }
  return false;
}

// ---- Copy -----------------------------------------------------------------------

// Copies the bytes of `in` to `out` inside the kernel (the page cache to the
// page cache, or shared extents where the file system can): no pass through
// a user buffer. False with `error` 0 when the kernel cannot copy between
// these files at all or copied nothing, so that the caller copies by hand;
// false with an error when the copy failed part way.
bool CopyInKernel(int in, int out, int& error) {
  bool any = false;
  for (;;) {
    // Null offsets make the call use and advance the descriptors' own positions, so each round
    // goes on where the last ended. The length is just an upper bound; the loop runs until a call
    // returns 0 or fails.
    const ssize_t put = copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (put < 0 && errno == EINTR) continue;
    // Nothing at the first call: an empty file, or one whose size the file
    // system does not know (/proc); the copy by hand tells the two apart.
    if (put == 0) return any;
    if (put < 0) {
      const bool unsupported =
          errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF;
      // EXDEV at the first call leaves `error` 0 and sends the caller to CopyByHand. The same
      // errno after bytes have been copied is reported as a failure.
      error = any || !unsupported ? errno : 0;
      return false;
    }
    any = true;
  }
}

// Copies through a user buffer: any pair of regular files.
bool CopyByHand(int in, int out, int& error) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      return got == 0;
    }
    // write may take less than it was given. If it takes 40000 of 65536 bytes, the next round
    // writes the remaining 25536 from offset 40000.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        error = errno;
        return false;
      }
      done += put;
    }
  }
}

// `st` must be the source's stat taken by the caller; times and mode of the copy come from it. An
// existing target is emptied, so checks on it have to be done before the call.
bool CopyContents(const std::string& from, const std::string& to, const struct stat& st) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return Fail(ErrorForPath(errno, from));
  if (!StayRegular(in)) return Fail(ERROR_ACCESS_DENIED);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // Saved first, because close may overwrite errno.
    int e = errno;
    close(in);
    return Fail(ErrorForPath(e, to));
  }
  int error = 0;
  bool ok = CopyInKernel(in, out, error);
  // An `error` of 0 means the kernel copy did not apply, not that it broke. A real error skips
  // this and goes to the cleanup.
  if (!ok && error == 0) ok = CopyByHand(in, out, error);
  // The copy keeps the original's last-write time and read-only attribute.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  // Done after the last write, which would set the last-write time anew. The mode also comes last,
  // so a read-only source does not get in the way of opening the target for writing.
  if (ok) futimens(out, times);
  if (ok) fchmod(out, st.st_mode & 07777);
  close(in);
  // close can be the first to report a failed write. It counts only if nothing failed earlier, so
  // the first error is the one returned.
  if (close(out) != 0 && ok) ok = false, error = errno;
  if (!ok) {
    // A partly written target is removed rather than left looking like a finished copy.
    unlink(to.c_str());
    return Fail(ErrorFromErrno(error));
  }
  return true;
}

}  // namespace

namespace {
// A drive letter and its colon open the path.
bool HasDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}
}  // namespace

std::string HostPath(std::string_view programPath) {
  std::string_view p = programPath;
  // Drives are dropped, so "C:\A" and "D:\A" are both "/A", while "C:A" is the relative "A".
  if (HasDrive(p)) p.remove_prefix(2);
  // An empty path stays empty, so a host call on it fails instead of acting on the current folder.
  // A bare drive is the current folder.
  if (p.empty()) return programPath.empty() ? std::string() : std::string(".");
  const bool absolute = p[0] == '\\' || p[0] == '/';
  const bool trailing = p.back() == '\\' || p.back() == '/';

  // "." and ".." are taken lexically, as the program's own paths mean them:
  // "A\Missing\..\B" names A\B whether or not Missing exists.
  std::string result = absolute ? "/" : "";
  std::vector<std::size_t> kept;  // where each component kept in `result` starts
  std::size_t missingFrom = std::string::npos;  // first kept component not on disk
  std::size_t i = 0;
  while (i < p.size()) {
    std::size_t end = p.find_first_of("\\/", i);
    if (end == std::string_view::npos) end = p.size();
    std::string_view component = p.substr(i, end - i);
    i = end + 1;
    if (component.empty() || component == ".") continue;
    const bool climbs = component == "..";
    // For "A\Missing\..\B", `result` has grown to "A/Missing" with starts 0 and 2 and
    // `missingFrom` 1. The ".." cuts it back to "A/", and as the missing component is gone,
    // `missingFrom` is cleared and B is looked up on disk again. A ".." with nothing before it but
    // other ".." cannot be cut and is kept in a relative path.
    if (climbs && !kept.empty() && result.compare(kept.back(), std::string::npos, "..") != 0) {
      result.resize(kept.back());
      kept.pop_back();
      if (missingFrom != std::string::npos && missingFrom >= kept.size()) missingFrom = std::string::npos;
      continue;
    }
    if (climbs && absolute) continue;  // above the root is the root
    if (!result.empty() && result.back() != '/') result += '/';
    kept.push_back(result.size());
    std::string name(component);
    if (!climbs) name = AnsiToUtf8(component);
    if (!climbs && missingFrom == std::string::npos) {
      // True when another component follows, not just separators. In "Data\Save.txt" it holds for
      // "Data" but not for "Save.txt", and in "Data\" it does not hold.
      const bool folderNeeded = p.find_first_not_of("\\/", std::min(end, p.size())) != std::string_view::npos;
      std::string onDisk = ResolveComponent(result, name, folderNeeded);
      // Asked only when no entry on disk fits, so a real file of that name wins. The component
      // goes in untranslated, because the table holds names as the program received them.
      if (onDisk.empty()) onDisk = HandedOutHostName(result, component);
      // A missing component keeps the spelling the program gave, which is how a file or folder
      // about to be created gets its case.
      if (onDisk.empty()) {
        missingFrom = kept.size() - 1;  // nothing below a missing folder can exist
      } else {
        name = onDisk;
      }
    }
    result += name;
  }
  // Cutting a component leaves the '/' before it: "A\B\.." ends as "A/" and becomes "A". "A\.."
  // ends empty and becomes ".".
  if (!trailing && result.size() > 1 && result.back() == '/') result.pop_back();
  if (result.empty()) result = ".";
  if (trailing && result.back() != '/') result += '/';
  return result;
}

std::string ProgramPath(std::string_view hostPath) {
  // The program recognises an absolute path by its drive, so the host's root
  // is drive C:. A relative path stays relative.
  std::string out = !hostPath.empty() && hostPath[0] == '/' ? "C:" : "";
  // Grows alongside `out` in host form, since ProgramName needs the host folder to find or record
  // a name that does not fit the code page.
  std::string folder;
  std::size_t i = 0;
  // Empty components are kept, so the leading '/' yields an empty one and then a backslash:
  // "/home/a" becomes "C:\home\a", and "/" becomes "C:\".
  while (i <= hostPath.size()) {
    std::size_t end = std::min(hostPath.find('/', i), hostPath.size());
    std::string component(hostPath.substr(i, end - i));
    out += component.empty() ? component : ProgramName(folder, component);
    folder += component;
    if (end < hostPath.size()) {
      out += '\\';
      folder += '/';
    }
    i = end + 1;
  }
  return out;
}

// Works on the text alone, without looking at the disk or correcting case. Runs of separators
// shrink to one, so "C:\Games\\A" becomes "/Games/A".
std::string DisplayPath(std::string_view programPath) {
  std::string_view p = programPath;
  if (HasDrive(p)) p.remove_prefix(2);
  // What follows a bare drive is the host's root: "C:" and "C:\" are "/".
  const bool rootOnly = p.empty() && programPath.size() == 2;
  std::string out = rootOnly ? "/" : "";
  for (char c : p) {
    const bool separator = c == '\\' || c == '/';
    if (separator && !out.empty() && out.back() == '/') continue;
    out += separator ? '/' : c;
  }
  return out;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" matches names without a dot too, which the general matching below would refuse.
  if (pattern == "*.*" || pattern == "*") return true;
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it; going
      // back to the latest star is enough. For "s*e.sav" and "scene.sav" the star first covers
      // "c", the 'e' fits, but '.' meets 'n'. The star then grows to "cen" and the rest matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only trailing stars may be left over: "a?" does not match "a", because
  // '?' needs a character.
  return p == pattern.size();
}

std::string ConfigFolder() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and the HOME branch is used.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.config";
  }
  std::string folder = base + "/pelmora3";
  std::error_code ignored;
  // Failure is not reported here; the path is returned either way, and a caller learns of it when
  // using the folder.
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string DataFolder() {
  const char* env = std::getenv("PL3_DATA_DIR");
  // A folder given in the environment is taken without looking for the defaults file in it.
  if (env && *env) return env;
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // For a program at /opt/g/bin/x this tries /opt/g/bin/data and then /opt/g/share/pelmora3. A
    // folder counts only if it holds registry-defaults.xml; otherwise the built-in constant is
    // used.
    for (const auto& candidate : {exe.parent_path() / "data", exe.parent_path().parent_path() / "share/pelmora3"}) {
      if (std::filesystem::exists(candidate / "registry-defaults.xml", error)) return candidate.string();
    }
  }
  return PL3_DATA_FOLDER;
}

// Several errnos share one code, so the way back is not unique. ENOENT alone cannot tell a missing
// file from a missing folder; callers with a path at hand use ErrorForPath for that.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

namespace {
// GetCommandLine returns a pointer into this string, so that pointer holds only until the
// arguments are set again or the reset runs.
std::string gCommandLine;
void ForgetCommandLine() { gCommandLine.clear(); }
const bool gCommandLineResetRegistered = RegisterGlobalReset(&ForgetCommandLine);
}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  gCommandLine.clear();
  for (int i = 0; i < argc; ++i) {
    // Arguments come in UTF-8; the program reads Windows-1252.
    const char* given = argv[i] ? argv[i] : "";
    const std::string word = given[0] == '/' ? ProgramPath(given) : Utf8ToAnsi(given);
    if (i) gCommandLine += ' ';
    // Words with blanks, and empty ones, are quoted so that they stay one argument: game, my save
    // and an empty word become game "my save" "".
    const bool quoted = word.empty() || word.find_first_of(" \t") != std::string::npos;
    if (quoted) gCommandLine += '"';
    gCommandLine += word;
    if (quoted) gCommandLine += '"';
  }
}

}  // namespace pl3

using namespace pl3;

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creation,
                  DWORD flagsAndAttributes, HANDLE) {
  // The range check relies on the five creation values running in sequence from CREATE_NEW to
  // TRUNCATE_EXISTING. Truncating an existing file also demands write access.
  if (!name || !*name || creation < CREATE_NEW || creation > TRUNCATE_EXISTING ||
      (creation == TRUNCATE_EXISTING && !Writes(access))) {
    SetLastError(name && *name ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::string host = HostPath(name);
  struct stat before;
  const bool existed = stat(host.c_str(), &before) == 0;
  // A folder, a device, a FIFO or a socket is no file to open: a FIFO would
  // make the open wait for its other end, a device would be read for ever.
  if (existed && !S_ISREG(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && creation == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (!existed && (creation == OPEN_EXISTING || creation == TRUNCATE_EXISTING)) {
    SetLastError(MissingError(host));
    return INVALID_HANDLE_VALUE;
  }
  // Only noted here instead of passing O_TRUNC to open: the file must not be emptied before the
  // sharing check has let this open through.
  const bool truncate = existed && (creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING);
  // Checked by hand because the host would let a privileged process write to the file regardless
  // of its mode.
  if (existed && ReadOnly(before) && (Writes(access) || truncate)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  int flags = O_CLOEXEC;
  if (Reads(access) && Writes(access)) flags |= O_RDWR;
  else if (Writes(access) || truncate) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  // O_EXCL makes the open fail if the file has appeared since the stat above. So when `existed` is
  // false, this call really made the file, which the cleanup after a sharing violation relies on.
  if (!existed) flags |= O_CREAT | O_EXCL;
  // The mode matters for a new file only. A read-only one can still be written through this
  // descriptor, since the mode is checked at later opens.
  mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  if ((flags & O_ACCMODE) == O_RDONLY && !existed) flags = (flags & ~O_ACCMODE) | O_RDWR;  // a new file, no access asked
  // Opened without waiting, so that a FIFO put in the file's place since the
  // look above is refused rather than waited on.
  int fd = open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) {
    SetLastError(ErrorForPath(errno, host));
    return INVALID_HANDLE_VALUE;
  }
  if (!StayRegular(fd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // From here `file` owns the descriptor, and the error returns below close it through the
  // destructor.
  auto file = std::make_shared<OpenFile>();
  file->fd = fd;
  file->access = access;
  file->share = shareMode;
  file->hostPath = host;
  file->deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  struct stat st;
  // The identity comes from the descriptor, so the table records the file actually opened even if
  // the path has come to name another.
  fstat(fd, &st);
  file->device = st.st_dev;
  file->inode = st.st_ino;
  {
    // Check and entry happen under one lock; otherwise two conflicting opens at the same moment
    // could both pass. On the early return the guard is released before `file` is destroyed, which
    // matters because the destructor takes the same lock.
    std::lock_guard<std::mutex> guard(Shares().lock);
    for (const OpenFile* held : Shares().open) {
      if (held->device == st.st_dev && held->inode == st.st_ino && !SharingAllows(*held, access, shareMode)) {
        // A refused open must not delete a file that was there before, even if it asked for
        // delete-on-close.
        file->deleteOnClose = false;
        if (!existed) file->deleteOnClose = true;  // do not leave a file we just made
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;  // `file` closes the descriptor
      }
    }
    Shares().open.push_back(file.get());
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = NewKernelHandle(HandleKind::File, file);
  // Like the original calls: opening over an existing file says so.
  SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                  : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  auto file = FileOf(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && toRead)) return Fail(ERROR_INVALID_PARAMETER);
  if (!Reads(file->access)) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  // Reads until the request is filled or the file ends. At the end of the file the call succeeds
  // with a short count, or 0, so callers detect the end by the count.
  while (done < toRead) {
    ssize_t got = ::read(file->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Bytes that arrived before the error are still reported.
      if (read) *read = done;
      return Fail(ErrorFromErrno(errno));
    }
    if (got == 0) break;
    done += static_cast<DWORD>(got);
  }
  if (read) *read = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, DWORD* written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  auto file = FileOf(handle);
  if (!file) return FALSE;
  if (overlapped || (!buffer && toWrite)) return Fail(ERROR_INVALID_PARAMETER);
  if (!Writes(file->access)) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  // A short write is continued from where it stopped, so success means that all `toWrite` bytes
  // were taken.
  while (done < toWrite) {
    ssize_t put = ::write(file->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      if (written) *written = done;
      return Fail(ErrorFromErrno(errno));
    }
    done += static_cast<DWORD>(put);
  }
  if (written) *written = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  auto file = FileOf(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With a high half the two make one signed 64-bit distance: high -1 and low 0xFFFFFFF6 give -10.
  // The low half goes through DWORD first, or its sign would spill into the high half. Without a
  // high half, the 32-bit distance keeps its own sign.
  long long offset = distanceHigh ? static_cast<long long>((static_cast<unsigned long long>(
                                                                static_cast<DWORD>(*distanceHigh))
                                                            << 32) |
                                                           static_cast<DWORD>(distance))
                                  : static_cast<long long>(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  off_t current = lseek(file->fd, 0, SEEK_CUR);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : lseek(file->fd, 0, SEEK_END);
  // Finding the end moved the position, so it is put back before the check below. Moving -120 from
  // the end of a 100-byte file would give -20: the call fails and the position stays as it was.
  lseek(file->fd, current, SEEK_SET);
  if (base + offset < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  off_t result = lseek(file->fd, static_cast<off_t>(base + offset), SEEK_SET);
  if (result < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<unsigned long long>(result) >> 32);
  SetLastError(ERROR_SUCCESS);  // a low half of 0xFFFFFFFF is then not an error
  return static_cast<DWORD>(static_cast<unsigned long long>(result) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = FileOf(handle);
  if (!file) return FALSE;
  if (!Writes(file->access)) return Fail(ERROR_ACCESS_DENIED);
  // The file ends at the current position, so callers move there first. At position 1000 a
  // 400-byte file grows to 1000 bytes, the new part reading as zeros.
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->fd, at) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  auto file = FileOf(handle);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<unsigned long long>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so callers need the cleared error to tell a
  // real size from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = FileOf(handle);
  if (!file) return FALSE;
  if (fsync(file->fd) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto file = FileOf(handle);
  if (!file) return FALSE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  if (creation) *creation = TimeOf(st.st_mtim);
  if (lastAccess) *lastAccess = TimeOf(st.st_atim);
  if (lastWrite) *lastWrite = TimeOf(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto file = FileOf(handle);
  if (!file) return FALSE;
  if (!Writes(file->access)) return Fail(ERROR_ACCESS_DENIED);
  // futimens wants access time first, then write time. The creation time passed in is ignored, as
  // there is nowhere to store it.
  struct timespec times[2] = {TimespecOf(lastAccess), TimespecOf(lastWrite)};
  if (futimens(file->fd, times) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

DWORD GetFileAttributes(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string host = HostPath(name);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(ErrorForPath(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(LastHostComponent(host), st);
}

BOOL SetFileAttributes(LPCSTR name, DWORD attributes) {
  if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
  std::string host = HostPath(name);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
  if (S_ISDIR(st.st_mode)) return TRUE;  // folders carry no read-only attribute here
  mode_t mode = st.st_mode & 07777;
  // Setting the attribute removes the write bit for everyone, while clearing it gives it back to
  // the owner alone: 0664 becomes 0444 and then 0644. Other attribute bits have no effect.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL CopyFile(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
  if (!existing || !newName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = HostPath(existing), to = HostPath(newName);
  struct stat src, dst;
  if (stat(from.c_str(), &src) != 0) return Fail(ErrorForPath(errno, from));
  if (!S_ISREG(src.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // The copy reads the source, so each holder of it must share reading; below, holders of an
  // existing target must share writing.
  if (!HoldersShare(src, FILE_SHARE_READ)) return Fail(ERROR_SHARING_VIOLATION);
  if (stat(to.c_str(), &dst) == 0) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    // Another spelling or a link may lead to the same file. Copying would then empty the source
    // when the target is opened, before a byte is read.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (!S_ISREG(dst.st_mode) || ReadOnly(dst)) return Fail(ERROR_ACCESS_DENIED);
    if (!HoldersShare(dst, FILE_SHARE_WRITE)) return Fail(ERROR_SHARING_VIOLATION);
  }
  return CopyContents(from, to, src) ? TRUE : FALSE;
}

BOOL DeleteFile(LPCSTR name) {
  if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
  std::string host = HostPath(name);
  struct stat st;
  // lstat, so that a symbolic link is judged and removed itself, not its target.
  if (lstat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnly(st))) return Fail(ERROR_ACCESS_DENIED);
  if (!DeleteAllowed(st)) return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(host.c_str()) != 0) return Fail(ErrorForPath(errno, host));
  return TRUE;
}

// Without the replace flag an existing target makes the move fail with ERROR_ALREADY_EXISTS.
BOOL MoveFile(LPCSTR existing, LPCSTR newName) { return MoveFileEx(existing, newName, MOVEFILE_COPY_ALLOWED); }

BOOL MoveFileEx(LPCSTR existing, LPCSTR newName, DWORD flags) {
  if (!existing || !newName || !*existing || !*newName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = HostPath(existing), to = HostPath(newName);
  struct stat src, dst;
  if (lstat(from.c_str(), &src) != 0) return Fail(ErrorForPath(errno, from));
  if (!DeleteAllowed(src)) return Fail(ERROR_SHARING_VIOLATION);
  if (lstat(to.c_str(), &dst) == 0) {
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
      // The same file under another case: rename to the case asked for.
      std::string folder, name;
      SplitLast(newName, folder, name);
      std::string target = std::filesystem::path(to).parent_path().string() + "/" + name;
      if (rename(from.c_str(), target.c_str()) != 0) return Fail(ErrorFromErrno(errno));
      return TRUE;
    }
    // Replacing needs the flag, and even then a folder or a read-only file is not replaced.
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dst.st_mode) || ReadOnly(dst)) return Fail(ERROR_ACCESS_DENIED);
    if (!DeleteAllowed(dst)) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (rename(from.c_str(), to.c_str()) == 0) {
    if (flags & MOVEFILE_WRITE_THROUGH) {
      // The new name is an entry of the folder, so it is the folder that gets synced.
      int dir = open(std::filesystem::path(to).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        fsync(dir);
        close(dir);
      }
    }
    return TRUE;
  }
  // EXDEV means the two paths are on different file systems, where rename cannot work. A file is
  // then copied, if the caller allows it, and the source is unlinked only after the copy is
  // complete; folders are not moved this way.
  if (errno != EXDEV) return Fail(ErrorForPath(errno, to));
  if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(src.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
  if (!CopyContents(from, to, src)) return FALSE;
  if (unlink(from.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
  std::string host = HostPath(name);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (mkdir(host.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // mkdir gives ENOENT when the folder above is missing, hence path not found.
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR name) {
  if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
  std::string host = HostPath(name);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // rmdir itself refuses a folder that still has entries; ENOTEMPTY becomes ERROR_DIR_NOT_EMPTY.
  if (rmdir(host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

namespace {
// The result means two things: the length without the final zero when the text was copied, or the
// size needed including it when it was not. "C:\tmp\" returns 7 with a buffer of 8; with a buffer
// of 7, or none, it returns 8 and writes nothing.
DWORD CopyOut(const std::string& text, DWORD bufferLength, LPSTR buffer) {
  if (!buffer || text.size() + 1 > bufferLength) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}
}  // namespace

DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer) {
  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  if (error) {
    SetLastError(ErrorFromErrno(error.value()));
    return 0;
  }
  return CopyOut(ProgramPath(current), bufferLength, buffer);
}

DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD bufferLength) {
  if (!shortPath || !*shortPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // HostPath finds the spelling on disk and ProgramPath turns it back: with "/games/A.txt" on
  // disk, "d:\GAMES\a.txt" comes out as "d:\games\A.txt" once the drive is restored below.
  const std::string host = HostPath(shortPath);
  struct stat st{};
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::string spelled = ProgramPath(host);
  // ProgramPath names the host's root "C:"; keep the drive the caller wrote,
  // or none when it wrote none.
  const std::string_view given(shortPath);
  if (spelled.size() >= 2 && spelled[1] == ':') {
    if (HasDrive(given)) {
      spelled[0] = given[0];
    } else {
      spelled.erase(0, 2);
    }
  }
  return CopyOut(spelled, bufferLength, longPath);
}

BOOL SetCurrentDirectory(LPCSTR name) {
  if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND);
  std::string host = HostPath(name);
  // The current folder belongs to the whole process, so this changes what relative names mean in
  // every thread.
  if (chdir(host.c_str()) != 0) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return TRUE;
}

DWORD GetTempPath(DWORD bufferLength, LPSTR buffer) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
  // The result ends in a separator, so callers can append a file name directly.
  if (folder.back() != '/') folder += '/';
  return CopyOut(ProgramPath(folder), bufferLength, buffer);
}

UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!path || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base = path;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
  // Builds folder, up to three prefix characters, and the low 16 bits in hex: "C:\tmp\", "sav" and
  // 6699 give "C:\tmp\sav1A2B.tmp".
  auto form = [&](UINT number) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
    return base + pre + hex + ".tmp";
  };
  // The caller's buffer must hold MAX_PATH bytes; the final zero counts toward that limit.
  auto store = [&](const std::string& name) {
    if (name.size() + 1 > MAX_PATH) return false;
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return true;
  };
  // With a number given by the caller the name is only formed: no file is created, and none is
  // looked for.
  if (unique != 0) {
    if (!store(form(unique))) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    return unique & 0xFFFFu;
  }
  UINT start = static_cast<UINT>(getpid() ^ static_cast<UINT>(time(nullptr))) & 0xFFFFu;
  for (UINT i = 0; i < 0x10000u; ++i) {
    UINT number = (start + i) & 0xFFFFu;
    // 0 is the failure result, so it cannot be used as a number.
    if (number == 0) continue;
    std::string name = form(number);
    if (name.size() + 1 > MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    std::string host = HostPath(name);
    // O_EXCL makes the creation itself the test for a free name, so two processes cannot get the
    // same one. The empty file is left in place to hold the name; EEXIST alone leads on to the
    // next number.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      store(name);
      return number;
    }
    if (errno != EEXIST) {
      SetLastError(ErrorForPath(errno, host));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string folder, spec;
  // Wildcards work in the last component only; the folder part is resolved like an ordinary path.
  SplitLast(pattern, folder, spec);
  if (spec.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FindSearch>();
  search->folder = folder.empty() ? std::string() : HostPath(folder);
  while (search->folder.size() > 1 && search->folder.back() == '/') search->folder.pop_back();
  DIR* dir = opendir(search->folder.empty() ? "." : search->folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The pattern is matched against the name the program will see, but the host name is stored,
    // because NextFound needs it for stat.
    if (WildcardMatch(spec, ProgramName(search->folder, name))) search->names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(search->names.begin(), search->names.end(), LessNoCase);
  // The first match is delivered before a handle is made, so a search without matches leaves
  // nothing to close.
  if (!NextFound(*search, data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = NewKernelHandle(HandleKind::Find, search);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL FindNextFile(HANDLE handle, LPWIN32_FIND_DATA data) {
  auto search = KernelObject<FindSearch>(handle, HandleKind::Find);
  if (!search) return FALSE;
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  // ERROR_NO_MORE_FILES is the regular end of a search. The handle stays open until FindClose.
  if (!NextFound(*search, data)) return Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE handle) { return CloseKernelHandle(handle, HandleKind::Find) ? TRUE : FALSE; }

LPCSTR GetCommandLine() { return pl3::gCommandLine.c_str(); }
