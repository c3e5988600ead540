#include "platform/child_processes.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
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

// A path under /proc built without the allocator (a signal handler builds
// them too): "/proc/<pid>/task", "/proc/<pid>/task/<tid>/children", ...
struct ProcPath {
  char text[64] = "/proc";
  int length = 5;
  ProcPath& Add(const char* part) {
    while (*part && length < static_cast<int>(sizeof text) - 1) text[length++] = *part++;
    text[length] = '\0';
    return *this;
  }
  ProcPath& Add(int number) {
    char digits[12];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0 && n < 11);
    while (n > 0 && length < static_cast<int>(sizeof text) - 1) text[length++] = digits[--n];
    text[length] = '\0';
    return *this;
  }
};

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
  const int fd = open(ProcPath().Add("/").Add(pid).Add("/stat").text, O_RDONLY | O_CLOEXEC);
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

// Calls `visit` with each number of the file (decimal numbers apart by
// blanks), read in pieces.
template <typename Visit>
void ForEachNumberIn(const char* path, Visit visit) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char text[1024];
  int value = 0;
  bool inNumber = false;
  for (;;) {
    const ssize_t got = read(fd, text, sizeof text);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        inNumber = true;
      } else if (inNumber) {
        visit(value);
        value = 0;
        inNumber = false;
      }
    }
  }
  if (inNumber) visit(value);
  close(fd);
}

// Calls `visit` with the state of each child of the process: those of every
// one of its threads, as the kernel lists them (what the thread started, and
// the orphans it took in). Only the process's own threads and children are
// read, however many processes the machine runs.
template <typename Visit>
void ForEachChild(int pid, Visit visit) {
  ProcPath tasks;
  tasks.Add("/").Add(pid).Add("/task");
  const int directory = open(tasks.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  alignas(8) char entries[2048];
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
      int thread = 0;
      const char* p = name;
      while (*p >= '0' && *p <= '9') thread = thread * 10 + (*p++ - '0');
      if (*p != '\0' || thread <= 0) continue;
      ProcPath children = tasks;
      children.Add("/").Add(thread).Add("/children");
      ForEachNumberIn(children.text, [&](int child) {
        ProcessState state;
        if (ReadProcessState(child, &state)) visit(state);
      });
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
bool IsTakenInOrphan(const ProcessState& p, int session) {
  if (IsNoted(gDesktopSessions, p.session)) return false;
  return p.session != session || (IsNotedGroup(p.group) && p.pid != p.group);
}

void ReapTakenInOrphans() {
  const int session = getsid(0);
  ForEachChild(getpid(), [&](const ProcessState& p) {
    if (p.state == 'Z' && IsTakenInOrphan(p, session)) waitpid(p.pid, nullptr, WNOHANG);
  });
}

}  // namespace

void TakeInOrphanedDescendants() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

bool ReapKilledGroup(int group, int limitMs) {
  if (group <= 0) return true;
  for (int waited = 0;; waited += 10) {
    ReapTakenInOrphans();
    if (kill(-group, 0) != 0 && errno == ESRCH) return true;
    if (waited >= limitMs) return false;
    const timespec pause{0, 10 * 1000000};
    nanosleep(&pause, nullptr);
  }
}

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
  int found[kMostEnded];
  int count = 0;
  // The program's children, then the children of each found, each stopped
  // as it is found, so that it starts no more while the rest are looked
  // for. A pass that found any is followed by another (the program's other
  // threads may have started more, or taken in an orphan meanwhile); a
  // stopped process starts no more, so the passes come to an end.
  for (bool grew = true; grew;) {
    grew = false;
    for (int holder = -1; holder < count; ++holder) {
      ForEachChild(holder < 0 ? self : found[holder], [&](const ProcessState& p) {
        if (p.state == 'Z' || count == kMostEnded || Holds(found, count, p.pid)) return;
        if (IsNoted(gDesktopSessions, p.session)) return;
        kill(p.pid, SIGSTOP);
        found[count++] = p.pid;
        grew = true;
      });
    }
  }
  for (int i = 0; i < count; ++i) kill(found[i], SIGKILL);
  ReapTakenInOrphans();
  return count;
}

}  // namespace pl3
