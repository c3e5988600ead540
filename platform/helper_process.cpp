#include "platform/helper_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "platform/child_processes.h"
#include "platform/kernel_files.h"

extern char** environ;

namespace pl3 {
namespace {

// RAII for the spawn attribute and file action records.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The helper starts with no signal blocked and the default action for those
// the program ignores or catches (a helper that ignored SIGSEGV or SIGCHLD
// would hang on a fault or lose its children's ends).
void DefaultSignals(posix_spawnattr_t& attributes) {
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1,
                     SIGUSR2, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
}

void Pause(long milliseconds) {
  const timespec pause{0, milliseconds * 1000000};
  nanosleep(&pause, nullptr);
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) + " (" + (name ? name : "unknown") + ")";
  }
  return "exited with code " + std::to_string(WEXITSTATUS(status));
}

bool IsRunnable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Whether the running program is one of the build tree it was built in (the
// program of app/, a test, a benchmark) rather than an installed one.
bool RunsFromItsBuildTree(const std::filesystem::path& exe) {
#ifdef PL3_BUILD_TREE
  std::error_code error;
  const std::filesystem::path tree = std::filesystem::weakly_canonical(PL3_BUILD_TREE, error);
  if (error || tree.empty()) return false;
  const std::string folder = tree.string() + "/";
  return exe.string().compare(0, folder.size(), folder) == 0;
#else
  (void)exe;
  return false;
#endif
}

}  // namespace

std::string HelperProgramPath(const std::string& program) {
  if (program.find_first_of("\\/") != std::string::npos) return HostPath(program);
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? program : (exe.parent_path() / program).string();
}

std::string HelperProgramPathOrBuilt(const std::string& program, const std::string& built) {
  const std::string beside = HelperProgramPath(program);
  if (IsRunnable(beside) || built.empty() || !IsRunnable(built)) return beside;
  // An installed program takes only its own helpers, never a build's left
  // where it was built.
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return !error && RunsFromItsBuildTree(exe) ? built : beside;
}

bool StartHelperProcess(const std::string& program, const std::vector<std::string>& arguments, HelperProcess* out,
                        std::string* why) {
  const std::string path = HelperProgramPath(program);
  if (!IsRunnable(path)) {
    *why = "cannot run " + path + ": " + strerror(errno);
    return false;
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    *why = std::string("cannot make its channel: ") + strerror(errno);
    return false;
  }
  SpawnSetup setup;
  // A group of its own, so that one kill reaches all it started.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  DefaultSignals(setup.attributes);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, ends[1], kHelperChannelFd);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, kHelperChannelFd + 1);
  // What the helper leaves behind when it ends (a background job) stays the
  // program's, to end with its group or with the program.
  TakeInOrphanedDescendants();
  std::vector<std::string> words{path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = posix_spawn(&child, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  close(ends[1]);
  if (failed) {
    close(ends[0]);
    *why = "cannot run " + path + ": " + strerror(failed);
    return false;
  }
  NoteCommandGroup(child);
  out->pid = child;
  out->channel = ends[0];
  return true;
}

void KillHelperGroup(int pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);  // should it have left its group
}

std::string WaitForHelperEnd(int pid, int limitMs) {
  int status = 0;
  pid_t ended = 0;
  // A helper given a limit is looked at every 10 ms until it passes, then
  // killed with its group.
  for (int waited = 0; limitMs >= 0 && waited < limitMs; waited += 10) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended != 0 && !(ended < 0 && errno == EINTR)) break;
    Pause(10);
  }
  if (limitMs >= 0 && ended == 0) KillHelperGroup(pid);
  if (ended <= 0) {
    do {
      ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
  }
  if (ended != pid) return "ended";
  return HowItEnded(status);
}

}  // namespace pl3
