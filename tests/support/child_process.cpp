#include "tests/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace pl3test {

pid_t ForkWaitingChild(const std::function<bool()>& act) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(ready[0]);
    const char done = act() ? 1 : 0;
    if (write(ready[1], &done, 1) != 1 || !done) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char done = 0;
  const bool told = read(ready[0], &done, 1) == 1;
  close(ready[0]);
  if (told && done) return child;
  waitpid(child, nullptr, 0);
  return -1;
}

}  // namespace pl3test
