// Paths that are no file to read, for the readers' refusal tables: a FIFO
// (reading it waits for a writer), a device that never ends, a folder, and a
// sparse file past a reader's bound. A reader that would wait on one of them
// ends the test program through an alarm instead of hanging the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_checks.h"

namespace pl3test {

struct BadFile {
  const char* what;          // "a FIFO", "/dev/zero", "a folder", "a too large file"
  std::string path;          // a host path
  pl3::FileProblem problem;  // what a check of it finds
};

// The four bad paths, made in a new folder below ScratchDir() named `name`;
// the large one is a sparse file of `largeBytes` bytes (no disk space taken).
std::vector<BadFile> MakeBadFiles(const std::string& name, std::uint64_t largeBytes);

// While alive, the test program is ended by SIGALRM after `seconds` (on an
// idle machine, scaled as WaitLimit scales it): a reader that waits for ever
// fails the run instead of hanging it.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds = 20);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace pl3test
