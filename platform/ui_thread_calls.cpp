// Calls handed to the user-interface thread by other threads. The window
// state belongs to that one thread, so PostMessage is not for other threads;
// a thread the program did not start (a library's worker) reaches the windows
// by queueing a call here, under a lock of its own. The call waits as a
// posted thread message (hwnd null) among the others, so that it runs in
// order with them, in whichever loop takes it (the main loop or a modal
// one), never in the middle of a PeekMessage. Posting wakes a loop that
// waits for input.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/reset_hooks.h"
#include "platform/user_internal.h"

namespace pl3 {

namespace {

struct Pending {
  std::mutex lock;
  std::vector<std::pair<UiThreadCall, void*>> calls;
  // Readable while calls wait: the loop's wait for input watches it.
  int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
};

// Never destroyed: a worker may still post while the program's statics are
// being destroyed at its end.
Pending& P() {
  static Pending& pending = *new Pending;
  return pending;
}

void ClearWake(Pending& p) {
  std::uint64_t count = 0;
  if (p.wakeFd >= 0 && read(p.wakeFd, &count, sizeof count) < 0) { /* nothing was signalled */ }
}

// A test's calls that are still waiting do not reach the next test.
void ResetUiThreadCalls() {
  Pending& p = P();
  std::lock_guard<std::mutex> guard(p.lock);
  p.calls.clear();
  ClearWake(p);
}

const bool gResetRegistered = RegisterGlobalReset(&ResetUiThreadCalls);

}  // namespace

void PostUiThreadCall(UiThreadCall call, void* context) {
  if (!call) return;
  Pending& p = P();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    p.calls.emplace_back(call, context);
  }
  const std::uint64_t one = 1;
  if (p.wakeFd >= 0 && write(p.wakeFd, &one, sizeof one) < 0) { /* the count is already at its limit */ }
}

namespace user {

void TakeUiThreadCalls() {
  Pending& p = P();
  std::vector<std::pair<UiThreadCall, void*>> calls;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.calls.empty()) return;
    // Cleared before the calls are taken: one posted after this wakes again.
    ClearWake(p);
    calls.swap(p.calls);
  }
  State& s = S();
  for (const auto& [call, context] : calls)
    s.queue.push_back(QueuedMessage{MSG{nullptr, kUiThreadCallMessage, reinterpret_cast<WPARAM>(call),
                                        reinterpret_cast<LPARAM>(context), static_cast<DWORD>(Now()), s.cursorPos},
                                    false});
}

int UiThreadWakeFd() { return P().wakeFd; }

}  // namespace user

}  // namespace pl3
