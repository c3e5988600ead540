#include "platform/long_work.h"

#include <atomic>

#include "platform/reset_hooks.h"
#include "platform/session_end.h"

namespace pl3 {

std::uint32_t gLongWorkCountdown = kLongWorkTicksPerCall;

namespace {

LongWorkHook gLongWorkHook;
// Read by the watchdog's signal handler.
std::atomic<std::uint32_t> gLongWorkBeats{0};

void ResetLongWork() {
  gLongWorkHook = {};
  gLongWorkCountdown = kLongWorkTicksPerCall;
}
const bool gLongWorkResetRegistered = RegisterGlobalReset(&ResetLongWork);

}  // namespace

LongWorkHook SetLongWorkHook(LongWorkHook hook) {
  (void)gLongWorkResetRegistered;
  const LongWorkHook before = gLongWorkHook;
  gLongWorkHook = hook;
  return before;
}

bool RunLongWorkHandler(std::size_t done, std::size_t total) {
  gLongWorkCountdown = kLongWorkTicksPerCall;
  gLongWorkBeats.fetch_add(1, std::memory_order_relaxed);
  // The handler is taken away while it runs: what it calls cannot call it again.
  const LongWorkHook hook = gLongWorkHook;
  if (hook.handler) {
    gLongWorkHook = {};
    hook.handler(hook.context, done, total);
    gLongWorkHook = hook;
  }
  return !SessionEndRequested();
}

std::uint32_t LongWorkBeats() { return gLongWorkBeats.load(std::memory_order_relaxed); }

}  // namespace pl3
