// Whether a path a user or a file names can be read as a file, and why not.
//
// Every reader that takes a whole file the user chose, or that another file
// names (models and their textures, images, scripts, netlists, layouts and
// settings), asks here first: a device, a FIFO or a folder would make the
// read wait for ever or never end, and a huge file would be read whole into
// memory. A refusal is told with the file as a person reads its path and the
// reason ("/tmp/a.ac cannot be read: it is a FIFO (a named pipe), not a file").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pl3 {

enum class FileProblem {
  kNone,        // a regular file within the bound
  kMissing,     // nothing of that name (or its folder is missing)
  kFolder,      // a folder
  kDevice,      // a character or block device (/dev/zero, a terminal, a disk)
  kFifo,        // a FIFO (named pipe): reading waits for a writer
  kNotAFile,    // a socket or anything else that is not a regular file
  kTooLarge,    // a regular file larger than the bound
  kUnreachable  // the system refused to look (permission on a folder on the way, a loop of links)
};

struct FileCheck {
  FileProblem problem = FileProblem::kNone;
  std::uint64_t size = 0;   // the file's size in bytes, when it is a regular file
  std::uint64_t limit = 0;  // the bound it was checked against
  explicit operator bool() const { return problem == FileProblem::kNone; }
};

// Whether the program path (either form, pl3::HostPath) names a regular file
// of at most maxBytes bytes, links followed. Nothing is opened.
FileCheck CheckRegularFile(std::string_view programPath, std::uint64_t maxBytes);

// The whole file into `bytes` when it is a regular file of at most maxBytes
// bytes; otherwise `bytes` is empty and the check says why. The file is
// opened without waiting and checked again once open, so a FIFO put in its
// place after the first look is refused too, and at most maxBytes bytes are
// read whatever the file grows to meanwhile (a file that grew past the bound
// is refused as too large). A read error is kUnreachable.
FileCheck ReadRegularFile(std::string_view programPath, std::uint64_t maxBytes, std::string& bytes);

// The reason in words, empty for kNone: "it does not exist", "it is a
// folder", "it is a device, not a file", "it is a FIFO (a named pipe), not a
// file", "it is not a regular file", "it is larger than 16 MB (20.5 MB)", "it
// cannot be reached".
std::string FileProblemText(const FileCheck& check);

// "<path as a person reads it> cannot be read: <reason>"; empty for kNone.
std::string FileRefusal(std::string_view programPath, const FileCheck& check);

// A size as a person reads it: "512 bytes", "12 KB", "300 MB", "5 GB".
std::string ByteCountText(std::uint64_t bytes);

}  // namespace pl3
