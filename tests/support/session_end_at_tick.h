// The session's end (SIGTERM) heard by long work at a chosen tick: while one
// stands, the handler of platform/long_work.h raises SIGTERM the first time
// it runs, with the signal's close going to no window, so that a test sees
// what the work does once the session ends part-way through it. The hook,
// the countdown and the signals are put back at the end of its scope.
#pragma once
#include <csignal>
#include <cstdint>

#include "platform/long_work.h"
#include "platform/session_end.h"
#include "platform/user.h"

namespace pl3test {

class SessionEndAtTick {
 public:
  // `tick`: the tick whose handler hears the end (1 the next tick).
  explicit SessionEndAtTick(std::uint32_t tick = 1)
      : before_(pl3::SetLongWorkHook({&Heard, &calls})), countdown_(pl3::gLongWorkCountdown) {
    pl3::CloseWindowOnSignals(reinterpret_cast<HWND>(1));  // no window to post to
    pl3::gLongWorkCountdown = tick;
  }
  ~SessionEndAtTick() {
    pl3::gLongWorkCountdown = countdown_;
    pl3::CloseWindowOnSignals(nullptr);
    pl3::SetLongWorkHook(before_);
  }
  SessionEndAtTick(const SessionEndAtTick&) = delete;
  SessionEndAtTick& operator=(const SessionEndAtTick&) = delete;

  // How many times the handler ran: once the end was heard, work that stops
  // at once runs it no more.
  int calls = 0;

 private:
  static void Heard(void* calls, std::size_t, std::size_t) {
    if (++*static_cast<int*>(calls) == 1) raise(SIGTERM);
  }
  pl3::LongWorkHook before_;
  std::uint32_t countdown_;
};

}  // namespace pl3test
