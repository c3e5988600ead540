/*
 * Sorts a target into an address or a file path and hands it to xdg-open when there is a real
 * display; separately, runs shell commands under a time limit. ShellExecuteA checks the target
 * first and starts the opener last, then adds one record whatever the outcome. The opener is not
 * waited for: its process id goes into gOpeners, and the next OpenWithDesktop call reaps those
 * that have ended. RunShellCommandWithin instead blocks its caller, polling the child until it
 * ends, the limit passes or the callback refuses. gOpeners has no lock, so openers must not be
 * started from two threads at once.
 */
#include "platform/shell_execute.h"

#include <signal.h>
#include <spawn.h>
#include <time.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/child_processes.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"

extern char** environ;

namespace pl3 {
namespace {

// Openers started and not yet reaped; each call reaps those that ended.
std::vector<pid_t> gOpeners;

void ReapOpeners() {
  // WNOHANG keeps this from blocking. A result of 0 means still running and keeps the entry; the
  // child's id or -1 drops it, so a child already reaped elsewhere does not stay listed.
  std::erase_if(gOpeners, [](pid_t child) {
    int status = 0;
    return waitpid(child, &status, WNOHANG) != 0;  // ended, or no longer ours
  });
}

// "https://x", "mailto:a@b": a scheme of two or more characters before the
// first ':' (one letter is a drive).
bool IsAddress(const std::string& target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  // Only the part before the colon is tested, so "dir/a:b" fails on its slash and is treated as a
  // file.
  return std::all_of(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// A drive letter and colon are enough: "C:a.txt" counts as absolute and is not joined to the
// caller's directory.
bool IsAbsolute(const std::string& path) {
  const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return drive || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

bool Exists(const std::string& host) {
  struct stat st{};
  return stat(host.c_str(), &st) == 0;
}

// The folder part of a host path ("." for a bare name).
std::string HostFolder(const std::string& host) {
  const std::size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

}  // namespace

bool OpenWithDesktop(const std::string& target) {
  ReapOpeners();
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Not one of the children the program ends as it ends.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  // posix_spawnp returns an error number directly, so any non-zero value means that there is no
  // child to note or reap.
  const int failed =
      posix_spawnp(&child, "xdg-open", nullptr, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed) return false;
  NoteDesktopSession(child);
  gOpeners.push_back(child);
  return true;
}

int RunShellCommandWithin(const char* command, std::uint32_t limitMs, CommandEnd* end, bool (*keepWaiting)()) {
  *end = CommandEnd::Finished;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that a kill reaches what the shell started too.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char shell[] = "/bin/sh";
  char dashC[] = "-c";
  // The argument array needs writable strings, so the command is copied; the copy must live until
  // the spawn has returned.
  std::string text = command;
  char* argv[] = {shell, dashC, text.data(), nullptr};
  // A job the command leaves in the background stays the program's.
  TakeInOrphanedDescendants();
  pid_t child = 0;
  const int failed = posix_spawn(&child, shell, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed) return -1;
  NoteCommandGroup(child);
  const timespec pause{0, 10 * 1000 * 1000};
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond difference may be negative and still adds up: from 5 s 900 ms to 7 s 100 ms
    // gives 2000 - 800 = 1200 ms.
    const std::int64_t waited = (now.tv_sec - started.tv_sec) * 1000 + (now.tv_nsec - started.tv_nsec) / 1000000;
    if (waited >= static_cast<std::int64_t>(limitMs)) {
      *end = CommandEnd::TimedOut;
      break;
    }
    // Asked only after the child was found running and the limit not reached, so a limit of 0 ends
    // the wait without ever calling it.
    if (keepWaiting && !keepWaiting()) {
      *end = CommandEnd::Stopped;
      break;
    }
    nanosleep(&pause, nullptr);
  }
  // The group's id equals the child's, since the group was set to 0 at the spawn; the negative id
  // signals every member. The child is not yet reaped, so its id cannot have been reused. The
  // blocking wait below then collects it and leaves no zombie.
  kill(-child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace pl3

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
  const std::string target = file ? file : "";
  const std::string folder = directory ? directory : "";
  pl3::ResponderRecord record{pl3::ResponderKind::ShellOpen,
                              owner,
                              target,
                              verb ? verb : "",
                              static_cast<UINT>(show),
                              folder + "|" + (parameters ? parameters : ""),
                              false,
                              0,
                              ""};
  INT result = kShellExecuteDone;
  std::string handed;
  if (verb && std::strcmp(verb, "open") != 0) {
    result = SE_ERR_NOASSOC;
  } else if (pl3::IsAddress(target)) {
    handed = target;
  } else {
    // With folder "C:\docs", "a.txt" becomes "C:\docs\a.txt", while "D:\a.txt" is left alone.
    const std::string path = !folder.empty() && !pl3::IsAbsolute(target) ? folder + "\\" + target : target;
    handed = pl3::HostPath(path);
    // An empty target is refused explicitly, because joined to a folder it would name that folder,
    // which may well exist.
    if (target.empty() || !pl3::Exists(handed)) {
      result = pl3::Exists(pl3::HostFolder(handed)) ? SE_ERR_FNF : SE_ERR_PNF;
      handed.clear();
    }
  }
  // Without a real display the opener is skipped, yet the result stays a success and the record
  // keeps what would have been handed over.
  if (!handed.empty() && pl3::HasRealDisplay() && !pl3::OpenWithDesktop(handed)) {
    result = SE_ERR_NOASSOC;
    handed.clear();
  }
  record.result = result;
  record.answer = handed;
  pl3::AddResponderRecord(std::move(record));
  return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(result));
}
