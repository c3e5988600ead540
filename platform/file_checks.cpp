/*
 * Decides from a file's type and size whether it may be read whole, and reads it within a byte
 * bound. Both entry points turn the program path into a host path and share one classification,
 * which runs once on the path and, for a read, again on the open descriptor. The resulting
 * FileCheck carries the problem, size and bound from which the text functions build their
 * messages.
 */
#include "platform/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/kernel_files.h"

namespace pl3 {
namespace {

// The bound is recorded whatever the outcome, since the message for a large file names it. The
// size is filled in for regular files only, and a file of exactly maxBytes passes.
FileCheck Classify(const struct stat& st, std::uint64_t maxBytes) {
  FileCheck check;
  check.limit = maxBytes;
  if (S_ISDIR(st.st_mode)) {
    check.problem = FileProblem::kFolder;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    check.problem = FileProblem::kDevice;
  } else if (S_ISFIFO(st.st_mode)) {
    check.problem = FileProblem::kFifo;
  } else if (!S_ISREG(st.st_mode)) {
    check.problem = FileProblem::kNotAFile;
  } else {
    check.size = static_cast<std::uint64_t>(st.st_size);
    if (check.size > maxBytes) check.problem = FileProblem::kTooLarge;
  }
  return check;
}

FileCheck Failed(int error, std::uint64_t maxBytes) {
  FileCheck check;
  check.limit = maxBytes;
  // ENOTDIR means that a part of the path before the last is not a folder, so nothing of that name
  // can exist. Other errors, such as EACCES, ELOOP or a read's EIO, count as unreachable.
  check.problem = error == ENOENT || error == ENOTDIR ? FileProblem::kMissing : FileProblem::kUnreachable;
  return check;
}

// Reads up to `limit` + 1 bytes, so that a file grown past the bound shows it.
bool ReadAtMost(int fd, std::uint64_t limit, std::uint64_t expected, std::string& bytes) {
  // The file's size is only a hint for the first allocation; the loop below relies on `limit`
  // alone.
  bytes.reserve(static_cast<std::size_t>(std::min(expected, limit)) + 1);
  char chunk[1 << 16];
  while (bytes.size() <= limit) {
    // With a limit of 10 and nothing read yet there is room for 11 bytes. If all 11 arrive the
    // loop ends, and the caller sees 11 > 10 and refuses the file.
    const std::uint64_t room = limit + 1 - bytes.size();
    const ssize_t got = ::read(fd, chunk, static_cast<std::size_t>(std::min<std::uint64_t>(room, sizeof chunk)));
    // A signal interrupted the read before any data came; it is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

FileCheck CheckRegularFile(std::string_view programPath, std::uint64_t maxBytes) {
  const std::string host = HostPath(programPath);
  struct stat st;
  // An empty path never reaches stat, so errno would be stale; ENOENT stands in for it and gives
  // kMissing.
  if (host.empty() || stat(host.c_str(), &st) != 0) return Failed(host.empty() ? ENOENT : errno, maxBytes);
  return Classify(st, maxBytes);
}

FileCheck ReadRegularFile(std::string_view programPath, std::uint64_t maxBytes, std::string& bytes) {
  bytes.clear();
  FileCheck check = CheckRegularFile(programPath, maxBytes);
  if (!check) return check;
  // Not waiting for a FIFO's writer, nor taking a terminal as the program's
  // own, should the file have been replaced since the look above.
  const int fd = open(HostPath(programPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Failed(errno, maxBytes);
  struct stat st;
  // fstat looks at the opened file itself, so from here on a change of what the path names has no
  // effect.
  check = fstat(fd, &st) == 0 ? Classify(st, maxBytes) : Failed(errno, maxBytes);
  // O_NONBLOCK was only for the opening; the reads that follow use ordinary blocking mode.
  if (check && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) check = Failed(errno, maxBytes);
  // errno is taken here, before close can overwrite it.
  if (check && !ReadAtMost(fd, maxBytes, check.size, bytes)) check = Failed(errno, maxBytes);
  close(fd);
  if (check && bytes.size() > maxBytes) {
    check.problem = FileProblem::kTooLarge;
    check.size = bytes.size();
  }
  // A read that failed or ran over may have left part of the file behind; callers get the whole
  // content or nothing.
  if (!check) bytes.clear();
  return check;
}

std::string ByteCountText(std::uint64_t bytes) {
  constexpr std::uint64_t kKilo = 1024;
  if (bytes < kKilo) return std::to_string(bytes) + " bytes";
  const char* unit = "KB";
  std::uint64_t scale = kKilo;
  if (bytes >= kKilo * kKilo * kKilo) {
    unit = "GB";
    scale = kKilo * kKilo * kKilo;
  } else if (bytes >= kKilo * kKilo) {
    unit = "MB";
    scale = kKilo * kKilo;
  }
  char text[48];
  // Whole multiples are shown without a decimal: 12288 gives "12 KB", while 1536 gives "1.5 KB".
  if (bytes % scale == 0)
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes / scale), unit);
  else
    std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / static_cast<double>(scale), unit);
  return text;
}

std::string FileProblemText(const FileCheck& check) {
  switch (check.problem) {
    case FileProblem::kNone: return {};
    case FileProblem::kMissing: return "it does not exist";
    case FileProblem::kFolder: return "it is a folder";
    case FileProblem::kDevice: return "it is a device, not a file";
    case FileProblem::kFifo: return "it is a FIFO (a named pipe), not a file";
    case FileProblem::kNotAFile: return "it is not a regular file";
    case FileProblem::kTooLarge:
      return "it is larger than " + ByteCountText(check.limit) + " (" + ByteCountText(check.size) + ")";
    case FileProblem::kUnreachable: return "it cannot be reached";
  }
  return {};
}

std::string FileRefusal(std::string_view programPath, const FileCheck& check) {
  if (check) return {};
  return DisplayPath(programPath) + " cannot be read: " + FileProblemText(check);
}

}  // namespace pl3
