#include "platform/child_processes.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace pl3 {

namespace {

// The command groups noted, and the sessions of the desktop's openers; 0 is
// a free slot. Atomic, since the end of a session reads them from a signal
// handler.
constexpr int kGroupSlots = 32;
std::atomic<int> gGroups[kGroupSlots];
std::atomic<int> gDesktopSessions[kGroupSlots];

// The most processes one call ends: far more than a program starts.
constexpr int kMostEnded = 1024;

// What /proc/<pid>/stat tells of a process.
struct ProcessState {
  int pid = 0;
  char state = 0;  // 'Z' for one that has ended and waits to be reaped
  int parent = 0;
  int group = 0;
  int session = 0;
};

// The decimal digits of a number into `out` (room for 11), NUL-ended; the length.
int FormatNumber(int value, char* out) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
  return n;
}

// The number at *at (a '-' allowed), *at moved past it and one separator.
int ParseNumber(const char** at, const char* end) {
  const char* p = *at;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  int value = 0;
  while (p < end && *p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  if (p < end) ++p;
  *at = p;
  return negative ? -value : value;
}

// "pid (name) S ppid pgrp session ...": the name may hold spaces and
// parentheses, so the fields are read from after its last ')'.
bool ReadProcessState(int pid, ProcessState* out) {
  char path[32] = "/proc/";
  const int length = 6 + FormatNumber(pid, path + 6);
  const char tail[] = "/stat";
  for (int i = 0; i < static_cast<int>(sizeof tail); ++i) path[length + i] = tail[i];
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  if (got <= 0) return false;
  const char* end = text + got;
  const char* nameEnd = nullptr;
  for (const char* p = text; p < end; ++p)
    if (*p == ')') nameEnd = p;
  if (!nameEnd || end - nameEnd < 4) return false;
  const char* at = nameEnd + 2;
  out->pid = pid;
  out->state = *at;
  at += 2;
  out->parent = ParseNumber(&at, end);
  out->group = ParseNumber(&at, end);
  out->session = ParseNumber(&at, end);
  return true;
}

// Calls `visit` with the state of every process in /proc.
template <typename Visit>
void ForEachProcess(Visit visit) {
  const int directory = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  alignas(8) char entries[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, directory, entries, sizeof entries);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      std::uint16_t record = 0;
      std::memcpy(&record, entries + at + 16, sizeof record);
      const char* name = entries + at + 19;
      at += record;
      if (record == 0) break;
      int pid = 0;
      const char* p = name;
      while (*p >= '0' && *p <= '9') pid = pid * 10 + (*p++ - '0');
      ProcessState state;
      if (*p == '\0' && pid > 0 && ReadProcessState(pid, &state)) visit(state);
    }
  }
  close(directory);
}

bool Holds(const int* pids, int count, int pid) {
  for (int i = 0; i < count; ++i)
    if (pids[i] == pid) return true;
  return false;
}

bool IsNoted(const std::atomic<int> (&slots)[kGroupSlots], int id) {
  for (const std::atomic<int>& slot : slots)
    if (id > 0 && slot.load() == id) return true;
  return false;
}

bool IsNotedGroup(int group) { return IsNoted(gGroups, group); }

// Puts the id into a free slot; when all are taken the oldest noted gives
// way, so that the newest are kept. `letGo` says whether a noted id is over.
void Note(std::atomic<int> (&slots)[kGroupSlots], std::atomic<unsigned>& next, int id, bool (*letGo)(int)) {
  if (id <= 0) return;
  std::atomic<int>* free = nullptr;
  for (std::atomic<int>& slot : slots) {
    const int noted = slot.load();
    if (noted == id) return;
    if (noted > 0 && letGo && letGo(noted)) slot.store(0);
    if (!free && slot.load() == 0) free = &slot;
  }
  if (!free) free = &slots[next++ % kGroupSlots];
  free->store(id);
}

// A process the program started that outlived the one that started it is
// the program's child now (it takes in orphans of its descendants): one of
// a command group but not the group's shell, or one in a session other than
// the program's that is no desktop opener's. Once it ends, nobody else waits
// for it, so it is reaped here; the program's own children are waited for
// by whoever started them and are left alone.
bool IsTakenInOrphan(const ProcessState& p, int self, int session) {
  if (p.parent != self || IsNoted(gDesktopSessions, p.session)) return false;
  return p.session != session || (IsNotedGroup(p.group) && p.pid != p.group);
}

void ReapTakenInOrphans() {
  const int self = getpid();
  const int session = getsid(0);
  ForEachProcess([&](const ProcessState& p) {
    if (p.state == 'Z' && IsTakenInOrphan(p, self, session)) waitpid(p.pid, nullptr, WNOHANG);
  });
}

}  // namespace

void TakeInOrphanedDescendants() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

void NoteDesktopSession(int session) {
  static std::atomic<unsigned> next{0};
  Note(gDesktopSessions, next, session, nullptr);
}

void NoteCommandGroup(int group) {
  ReapTakenInOrphans();
  static std::atomic<unsigned> next{0};
  // A group nobody is in any more is let go: its number may come back as
  // another process's.
  Note(gGroups, next, group, [](int noted) { return kill(-noted, 0) != 0 && errno == ESRCH; });
}

int EndChildProcesses() {
  const int self = getpid();
  const int session = getsid(0);
  int found[kMostEnded];
  int count = 0;
  // Every pass may find the children of those found before; a stopped
  // process starts no more, so the passes come to an end.
  for (bool grew = true; grew;) {
    grew = false;
    ForEachProcess([&](const ProcessState& p) {
      if (p.pid == self || p.state == 'Z' || count == kMostEnded) return;
      if (Holds(found, count, p.pid) || IsNoted(gDesktopSessions, p.session)) return;
      // A command group's members are looked for in the program's session
      // only: a group's number names other processes once its own are gone.
      const bool member = p.session == session && IsNotedGroup(p.group);
      if (p.parent != self && !Holds(found, count, p.parent) && !member) return;
      kill(p.pid, SIGSTOP);
      found[count++] = p.pid;
      grew = true;
    });
  }
  for (int i = 0; i < count; ++i) kill(found[i], SIGKILL);
  ReapTakenInOrphans();
  return count;
}

}  // namespace pl3
