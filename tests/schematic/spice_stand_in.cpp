// A stand-in for the simulator library that has only two of its functions,
// ngSpice_Init and ngSpice_Command: what a command given to run in the
// background says comes back on standard output from a thread of its own,
// between the two background-thread calls, as the real library does.
#include <cstring>
#include <string>
#include <thread>

namespace {

using Print = int (*)(char*, int, void*);
using Background = int (*)(bool, int, void*);

Print print = nullptr;
Background background = nullptr;
void* user = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) int ngSpice_Init(Print p, void*, void*, void*, void*, Background b,
                                                                   void* u) {
  print = p;
  background = b;
  user = u;
  return 0;
}

extern "C" __attribute__((visibility("default"))) int ngSpice_Command(char* command) {
  if (!command || std::strncmp(command, "bg_", 3) != 0 || std::strcmp(command, "bg_halt") == 0) return 0;
  std::string line = "stdout stand-in ran: " + std::string(command + 3);
  std::thread run([&line] {
    if (background) background(false, 0, user);
    if (print) print(line.data(), 0, user);
    if (background) background(true, 0, user);
  });
  run.join();
  return 0;
}
