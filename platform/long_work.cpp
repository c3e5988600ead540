#include "platform/long_work.h"

#include "platform/reset_hooks.h"

namespace pl3 {

std::uint32_t gLongWorkCountdown = kLongWorkTicksPerCall;

namespace {

LongWorkHook gLongWorkHook;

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

void RunLongWorkHandler(std::size_t done, std::size_t total) {
  gLongWorkCountdown = kLongWorkTicksPerCall;
  // The handler is taken away while it runs: what it calls cannot call it again.
  const LongWorkHook hook = gLongWorkHook;
  if (!hook.handler) return;
  gLongWorkHook = {};
  hook.handler(hook.context, done, total);
  gLongWorkHook = hook;
}

}  // namespace pl3
