/*
 * Makes one path on disk for each kind of refusal a file reader must give, and arms an alarm that
 * ends a process stuck reading one of them.
 */
#include "tests/support/bad_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_paths.h"
#include "tests/support/wait_limits.h"

namespace pl3test {

std::vector<BadFile> MakeBadFiles(const std::string& name, std::uint64_t largeBytes) {
  const std::string folder = MakeTempDir(name);
  const std::string fifo = folder + "/pipe";
  const std::string sub = folder + "/folder";
  const std::string large = folder + "/large";
  // Both calls fail on a name that already exists, so the folder must start without them.
  if (mkfifo(fifo.c_str(), 0600) != 0 || mkdir(sub.c_str(), 0700) != 0) throw std::runtime_error("cannot make " + fifo);
  const int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(largeBytes)) != 0) throw std::runtime_error("cannot make " + large);
  close(fd);
  return {{"a FIFO", fifo, pl3::FileProblem::kFifo},
          {"/dev/zero", "/dev/zero", pl3::FileProblem::kDevice},
          {"a folder", sub, pl3::FileProblem::kFolder},
          {"a too large file", large, pl3::FileProblem::kTooLarge}};
}

// A process has a single alarm: a second guard replaces the first one's time, and the first
// destructor to run cancels it.
HangGuard::HangGuard(unsigned seconds) { alarm(WaitLimitSeconds(seconds)); }
HangGuard::~HangGuard() { alarm(0); }

}  // namespace pl3test
