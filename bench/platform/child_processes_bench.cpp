// What the program pays to keep its own processes: starting a helper
// program and ending it, noting a command's process group, and ending every
// process it started as it ends, each on a machine running the processes it
// already runs and again with a crowd of other processes beside them (none
// of them the program's). The counter "machine" is how many processes the
// machine runs while the figure is taken: the program's cost should follow
// its own processes, not that number.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/child_processes.h"
#include "platform/helper_process.h"

namespace {

// Processes of nobody in the program's tree: forked by a go-between that
// ends at once while this program takes in no orphans, so that whoever
// takes in orphans above it has them; ended once the figure is taken.
class Crowd {
 public:
  explicit Crowd(int size) {
    if (size <= 0) return;
    int ids[2];
    if (pipe(ids) != 0) return;
    int takesIn = 0;
    prctl(PR_GET_CHILD_SUBREAPER, &takesIn);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const pid_t between = fork();
    if (between == 0) {
      close(ids[0]);
      for (int i = 0; i < size; ++i) {
        const pid_t one = fork();
        if (one == 0) {
          close(ids[1]);
          for (;;) pause();
        }
        if (one > 0 && write(ids[1], &one, sizeof one) != sizeof one) break;
      }
      _exit(0);
    }
    close(ids[1]);
    pid_t one = 0;
    while (read(ids[0], &one, sizeof one) == sizeof one) members_.push_back(one);
    close(ids[0]);
    if (between > 0) waitpid(between, nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, takesIn);
  }
  // Gone before the next figure is taken (whoever took them in reaps them).
  ~Crowd() {
    for (pid_t one : members_) kill(one, SIGKILL);
    for (int look = 0; look < 1000 && !members_.empty(); ++look) {
      std::erase_if(members_, [](pid_t one) { return kill(one, 0) != 0; });
      usleep(10000);
    }
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

 private:
  std::vector<pid_t> members_;
};

// The processes the machine runs now.
int MachineProcesses() {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (const dirent* entry = readdir(proc))
    if (std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) ++count;
  closedir(proc);
  return count;
}

// A helper that ends as it starts: its standard input is empty.
constexpr const char* kHelper = "/bin/cat";

void BM_StartAndEndHelper(benchmark::State& state) {
  const Crowd crowd(static_cast<int>(state.range(0)));
  state.counters["machine"] = MachineProcesses();
  for (auto _ : state) {
    pl3::HelperProcess helper;
    std::string why;
    if (!pl3::StartHelperProcess(kHelper, {}, &helper, &why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    pl3::CloseChannel(helper.channel);
    pl3::KillHelperGroup(helper.pid);
    benchmark::DoNotOptimize(pl3::WaitForHelperEnd(helper.pid));
  }
}
BENCHMARK(BM_StartAndEndHelper)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

// A command's group noted as a helper's start notes it: one of the
// program's that still runs.
void BM_NoteCommandGroup(benchmark::State& state) {
  const Crowd crowd(static_cast<int>(state.range(0)));
  state.counters["machine"] = MachineProcesses();
  const pid_t command = fork();
  if (command == 0) {
    setpgid(0, 0);
    for (;;) pause();
  }
  setpgid(command, command);
  for (auto _ : state) pl3::NoteCommandGroup(command);
  kill(command, SIGKILL);
  waitpid(command, nullptr, 0);
}
BENCHMARK(BM_NoteCommandGroup)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

// The program's end with three processes of its own still running.
void BM_EndChildProcesses(benchmark::State& state) {
  const Crowd crowd(static_cast<int>(state.range(0)));
  state.counters["machine"] = MachineProcesses();
  std::int64_t ended = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<pid_t> own;
    for (int i = 0; i < 3; ++i) {
      const pid_t child = fork();
      if (child == 0)
        for (;;) pause();
      own.push_back(child);
    }
    state.ResumeTiming();
    ended += pl3::EndChildProcesses();
    state.PauseTiming();
    for (pid_t child : own) waitpid(child, nullptr, 0);
    state.ResumeTiming();
  }
  state.counters["ended"] = benchmark::Counter(static_cast<double>(ended), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EndChildProcesses)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
