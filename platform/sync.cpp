/*
 * Provides Win32-style mutexes, events, waits and clocks on top of C++ and POSIX primitives. A
 * mutex and an event are the same SyncObject, told apart by a flag; kernel handles share ownership
 * of it, and a name table refers to it weakly. Creating and opening by name goes through the table
 * under its lock. Releasing, setting and waiting work under the object's own lock and condition
 * variable, with TryAcquire deciding whether a wait is satisfied.
 */
#include "platform/sync.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/reset_hooks.h"

namespace {

struct SyncObject {
  std::mutex lock;
  std::condition_variable changed;
  // Set before the object is handed out or entered in the table and never changed after, so the
  // name lookups read it without the object's lock.
  bool isMutex = false;
  // Mutex
  std::thread::id owner;
  // 0 means the mutex is free; `owner` counts only while this is above 0.
  unsigned recursion = 0;
  // Event
  bool manualReset = false;
  bool signalled = false;
};

using pl3::HandleKind;

struct NameSpace {
  std::mutex lock;
  // Weak, so a name does not keep its object alive. An expired entry counts as unused and stays
  // until the name is created again or the table is reset.
  std::map<std::string, std::weak_ptr<SyncObject>> names;
};

// Built on first use, so code that runs during static initialisation finds a constructed table.
NameSpace& Names() {
  static NameSpace names;
  return names;
}

// Forgets the names but not the objects: open handles go on working, while creating a name again
// makes a separate object.
void ResetNames() {
  std::lock_guard<std::mutex> guard(Names().lock);
  Names().names.clear();
}
const bool registered = pl3::RegisterGlobalReset(&ResetNames);

// Creates or opens the named object of a kind. `created` tells which.
std::shared_ptr<SyncObject> CreateNamed(LPCSTR name, bool isMutex, bool& created) {
  created = true;
  if (!name || !*name) {
    auto object = std::make_shared<SyncObject>();
    object->isMutex = isMutex;
    return object;
  }
  std::lock_guard<std::mutex> guard(Names().lock);
  std::weak_ptr<SyncObject>& slot = Names().names[name];
  // An expired entry and one that `[]` has just made both lock to null and are filled below. The
  // table lock is held from lookup to store, so two threads creating one name get one object.
  if (auto existing = slot.lock()) {
    created = false;
    if (existing->isMutex != isMutex) return nullptr;
    return existing;
  }
  auto object = std::make_shared<SyncObject>();
  object->isMutex = isMutex;
  slot = object;
  return object;
}

std::shared_ptr<SyncObject> FindNamed(LPCSTR name, bool isMutex) {
  if (!name || !*name) return nullptr;
  std::lock_guard<std::mutex> guard(Names().lock);
  auto it = Names().names.find(name);
  if (it == Names().names.end()) return nullptr;
  auto object = it->second.lock();
  // The other kind counts as not found here, unlike in CreateNamed, whose callers report
  // ERROR_INVALID_HANDLE.
  if (!object || object->isMutex != isMutex) return nullptr;
  return object;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

std::shared_ptr<SyncObject> EventOf(HANDLE handle) {
  return pl3::KernelObject<SyncObject>(handle, HandleKind::Event);
}

// Takes the object for the calling thread if it can. Called with its lock held.
bool TryAcquire(SyncObject& o) {
  if (o.isMutex) {
    if (o.recursion == 0) {
      o.owner = std::this_thread::get_id();
      o.recursion = 1;
      return true;
    }
    if (o.owner == std::this_thread::get_id()) {
      ++o.recursion;
      return true;
    }
    return false;
  }
  if (!o.signalled) return false;
  // The wait that succeeds uses up an auto-reset signal, so no second wait passes on it.
  if (!o.manualReset) o.signalled = false;
  return true;
}

void FillSystemTime(const std::tm& parts, long milliseconds, LPSYSTEMTIME t) {
  t->wYear = static_cast<WORD>(parts.tm_year + 1900);
  t->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  t->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  t->wDay = static_cast<WORD>(parts.tm_mday);
  t->wHour = static_cast<WORD>(parts.tm_hour);
  t->wMinute = static_cast<WORD>(parts.tm_min);
  // A leap second can give tm_sec 60, which is held at 59.
  t->wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  t->wMilliseconds = static_cast<WORD>(milliseconds);
}

void SystemTimeNow(LPSYSTEMTIME t, bool local) {
  if (!t) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm parts{};
  if (local) localtime_r(&now.tv_sec, &parts);
  else gmtime_r(&now.tv_sec, &parts);
  FillSystemTime(parts, now.tv_nsec / 1000000, t);
}

}  // namespace

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  bool created = false;
  auto object = CreateNamed(name, true, created);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (initialOwner && created) {  // opening an existing mutex never takes it
    std::lock_guard<std::mutex> guard(object->lock);
    TryAcquire(*object);
  }
  HANDLE handle = pl3::NewKernelHandle(HandleKind::Mutex, object);
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handle;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) {
  auto object = FindNamed(name, true);
  if (!object) return Fail(name && *name ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
  return pl3::NewKernelHandle(HandleKind::Mutex, object);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = pl3::KernelObject<SyncObject>(mutex, HandleKind::Mutex);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> guard(object->lock);
  if (object->recursion == 0 || object->owner != std::this_thread::get_id()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // After two successful waits the count is 2: the first release leaves 1 and the mutex stays
  // owned, the second reaches 0 and wakes one waiter, as only one can take it.
  if (--object->recursion == 0) {
    object->owner = std::thread::id();
    object->changed.notify_one();
  }
  return TRUE;
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  bool created = false;
  auto object = CreateNamed(name, false, created);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  // Opening an existing event ignores both state arguments and leaves its signal as it is.
  if (created) {
    std::lock_guard<std::mutex> guard(object->lock);
    object->manualReset = manualReset != FALSE;
    object->signalled = initialState != FALSE;
  }
  HANDLE handle = pl3::NewKernelHandle(HandleKind::Event, object);
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handle;
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name) {
  auto object = FindNamed(name, false);
  if (!object) return Fail(name && *name ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
  return pl3::NewKernelHandle(HandleKind::Event, object);
}

BOOL SetEvent(HANDLE event) {
  auto object = EventOf(event);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> guard(object->lock);
  object->signalled = true;
  // All waiters can pass a manual-reset event, but only one can take an auto-reset signal. With
  // nobody waiting, the flag keeps the signal for a later wait.
  if (object->manualReset) object->changed.notify_all();
  else object->changed.notify_one();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto object = EventOf(event);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> guard(object->lock);
  object->signalled = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = pl3::KernelObject<SyncObject>(handle, HandleKind::Mutex);
  if (!object) object = EventOf(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  std::unique_lock<std::mutex> guard(object->lock);
  // The test also takes the object, under the lock, so no other thread can get in between. It runs
  // before any blocking, so a wait of 0 ms is a plain try.
  auto ready = [&] { return TryAcquire(*object); };
  if (milliseconds == INFINITE) {
    object->changed.wait(guard, ready);
    return WAIT_OBJECT_0;
  }
  // A fixed deadline means that a wake-up which finds the object already taken does not restart
  // the time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return object->changed.wait_until(guard, deadline, ready) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

void pl3::SetThreadIdle(DWORD threadId) {
  if (threadId == 0) return;
  const sched_param none{};
  // Linux takes a thread's number where a process's is asked for.
  if (sched_setscheduler(static_cast<pid_t>(threadId), SCHED_IDLE, &none) != 0)
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), 19);
}

bool pl3::WaitForThreadEnd(DWORD threadId, DWORD milliseconds) {
  if (threadId == 0) return true;
  const ULONGLONG until = GetTickCount64() + milliseconds;
  // Signal 0 only asks whether the thread is there.
  while (syscall(SYS_tgkill, getpid(), static_cast<pid_t>(threadId), 0) == 0 || errno != ESRCH) {
    // Checked after the probe, so 0 ms still asks once.
    if (GetTickCount64() >= until) return false;
    Sleep(1);
  }
  return true;
}

ULONGLONG GetTickCount64() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Unsigned differences stay right across one wrap: from 4294967290 to 4 is 10 ms.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu); }

void GetLocalTime(LPSYSTEMTIME time) { SystemTimeNow(time, true); }
void GetSystemTime(LPSYSTEMTIME time) { SystemTimeNow(time, false); }

void GetSystemTimeAsFileTime(LPFILETIME time) {
  if (!time) return;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  *time = pl3::FileTimeFromUnixNanos(ns.count());
}
