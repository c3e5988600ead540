// Signals that end the program. Ctrl+C (SIGINT) closes the window named here
// as the user's close does: a person at the terminal answers the questions
// that close asks. kill (SIGTERM) and a lost terminal or session (SIGHUP) come
// when nobody is there to answer: they end the session, and the window gets
// WM_ENDSESSION, so that it keeps the user's work and ends without asking.
//
// A handler may only touch flags and start the watchdog; the message loop
// looks at the flags each time it looks for messages (modal loops too) and
// posts the messages to the window named here. Once the session ends, the
// watchdog ends the process after a few seconds should the program hang, and
// further SIGTERM and SIGHUP (a session manager often sends both) change
// nothing.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/reset_hooks.h"
#include "platform/user_internal.h"

namespace pl3 {

namespace {

volatile sig_atomic_t gCloseRequested = 0;
volatile sig_atomic_t gEndRequested = 0;  // 0, or the ENDSESSION_ reason: 1 kill, 2 lost session
volatile sig_atomic_t gEndDelivered = 0;
std::atomic<HWND> gCloseTarget{nullptr};

// How long the program has to end once the session ends.
constexpr unsigned kEndSessionSeconds = 4;

extern "C" void OnCloseSignal(int) { gCloseRequested = 1; }

extern "C" void OnEndSignal(int signal) {
  if (gEndRequested) return;
  gEndRequested = signal == SIGHUP ? 2 : 1;
  alarm(kEndSessionSeconds);
}

extern "C" void OnEndSessionTimeout(int) {
  constexpr char kText[] = "Pelmora 3: the program did not end in time after the session ended\n";
  if (write(STDERR_FILENO, kText, sizeof kText - 1) < 0) { /* nothing more can be done */ }
  _exit(1);
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // file calls in progress carry on
  sigaction(signal, &action, nullptr);
}

void ResetCloseSignals() { CloseWindowOnSignals(nullptr); }

const bool gResetRegistered = RegisterGlobalReset(&ResetCloseSignals);

}  // namespace

void CloseWindowOnSignals(HWND window) {
  alarm(0);
  gCloseRequested = 0;
  gEndRequested = 0;
  gEndDelivered = 0;
  gCloseTarget = window;
  SetHandler(SIGINT, window ? &OnCloseSignal : SIG_DFL);
  SetHandler(SIGTERM, window ? &OnEndSignal : SIG_DFL);
  SetHandler(SIGHUP, window ? &OnEndSignal : SIG_DFL);
  SetHandler(SIGALRM, window ? &OnEndSessionTimeout : SIG_DFL);
}

namespace user {

void DeliverCloseSignal() {
  HWND target = gCloseTarget;
  if (gEndRequested && !gEndDelivered) {
    // The session's end takes the place of a close asked at the same time.
    gEndDelivered = 1;
    gCloseRequested = 0;
    const LPARAM reason = gEndRequested == 2 ? ENDSESSION_LOGOFF : ENDSESSION_CLOSEAPP;
    if (target && IsWindow(target)) PostMessage(target, WM_ENDSESSION, TRUE, reason);
    return;
  }
  if (!gCloseRequested) return;
  gCloseRequested = 0;
  if (gEndDelivered) return;
  if (target && IsWindow(target)) PostMessage(target, WM_CLOSE, 0, 0);
}

}  // namespace user

}  // namespace pl3
