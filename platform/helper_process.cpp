#include "platform/helper_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/prctl.h>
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

// The helper's end of the socket, as it finds it.
constexpr int kHelperChannelFd = 3;

std::string FindProgram(const std::string& program) {
  if (program.find_first_of("\\/") != std::string::npos) return HostPath(program);
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? program : (exe.parent_path() / program).string();
}

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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

}  // namespace

bool StartHelperProcess(const std::string& program, const std::vector<std::string>& arguments, HelperProcess* out,
                        std::string* why) {
  const std::string path = FindProgram(program);
  if (access(path.c_str(), X_OK) != 0) {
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
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, ends[1], kHelperChannelFd);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, kHelperChannelFd + 1);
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

bool SendOnChannel(int channel, const void* data, std::size_t size, int limitMs) {
  const char* at = static_cast<const char*>(data);
  const long long deadline = limitMs < 0 ? 0 : NowMs() + limitMs;
  while (size > 0) {
    if (limitMs >= 0) {
      const long long left = deadline - NowMs();
      pollfd waiting{channel, POLLOUT, 0};
      if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0) {
        if (errno == EINTR) continue;
        return false;
      }
    }
    const ssize_t sent = send(channel, at, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveOnChannel(int channel, void* data, std::size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = recv(channel, at, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void ShutDownChannel(int channel) {
  if (channel >= 0) shutdown(channel, SHUT_RDWR);
}

void CloseChannel(int channel) {
  if (channel >= 0) close(channel);
}

void KillHelperGroup(int pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);  // should it have left its group
}

std::string WaitForHelperEnd(int pid) {
  int status = 0;
  pid_t ended = -1;
  do {
    ended = waitpid(pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended != pid) return "ended";
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) + " (" + (name ? name : "unknown") + ")";
  }
  return "exited with code " + std::to_string(WEXITSTATUS(status));
}

int HelperChannel() {
  // The helper goes with the program even while it is held in a call and
  // reads nothing (the signal comes when the thread that started it ends:
  // the program starts helpers on its user-interface thread).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  fcntl(kHelperChannelFd, F_SETFD, FD_CLOEXEC);
  return kHelperChannelFd;
}

}  // namespace pl3
