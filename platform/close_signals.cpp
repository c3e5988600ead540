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
// nothing. The watchdog never waits on the user-interface thread: a thread
// held inside one long call (a script's pattern search) cannot answer, so
// while the work is in backups written before that call the watchdog ends
// the process sooner, and with success.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "platform/child_processes.h"
#include "platform/reset_hooks.h"
#include "platform/user_internal.h"
#include "platform/work_backed_up.h"

namespace pl3 {

namespace {

volatile sig_atomic_t gCloseRequested = 0;
volatile sig_atomic_t gEndRequested = 0;  // 0, or the ENDSESSION_ reason: 1 kill, 2 lost session
volatile sig_atomic_t gEndDelivered = 0;
std::atomic<HWND> gCloseTarget{nullptr};
// How many WorkBackedUpGuard hold with the work in backups.
volatile sig_atomic_t gWorkBackedUp = 0;
// The watchdog was armed for a held thread: a thread no longer held when it
// is due gets the rest of the usual time.
volatile sig_atomic_t gArmedForHeld = 0;

// How long the program has to end once the session ends, and how long a
// thread held with the work in backups is waited for.
constexpr unsigned kEndSessionMs = 4000;
constexpr unsigned kHeldThreadMs = 2000;

// The watchdog's one timer (SIGALRM); 0 disarms it.
void ArmWatchdog(unsigned ms) {
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void Say(const char* text, std::size_t length) {
  if (write(STDERR_FILENO, text, length) < 0) { /* nothing more can be done */ }
}

extern "C" void OnCloseSignal(int) { gCloseRequested = 1; }

extern "C" void OnEndSignal(int signal) {
  if (gEndRequested) return;
  gEndRequested = signal == SIGHUP ? 2 : 1;
  gArmedForHeld = gWorkBackedUp != 0;
  ArmWatchdog(gArmedForHeld ? kHeldThreadMs : kEndSessionMs);
}

extern "C" void OnEndSessionTimeout(int) {
  if (gArmedForHeld && !gWorkBackedUp) {
    gArmedForHeld = 0;
    ArmWatchdog(kEndSessionMs - kHeldThreadMs);
    return;
  }
  pl3::EndChildProcesses();
  if (gWorkBackedUp) {
    constexpr char kText[] =
        "Pelmora 3: the session ended while a script held the program; the changed documents are in the backups "
        "written before it started\n";
    Say(kText, sizeof kText - 1);
    _exit(0);
  }
  constexpr char kText[] = "Pelmora 3: the program did not end in time after the session ended\n";
  Say(kText, sizeof kText - 1);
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
  ArmWatchdog(0);
  gArmedForHeld = 0;
  gCloseRequested = 0;
  gEndRequested = 0;
  gEndDelivered = 0;
  gCloseTarget = window;
  SetHandler(SIGINT, window ? &OnCloseSignal : SIG_DFL);
  SetHandler(SIGTERM, window ? &OnEndSignal : SIG_DFL);
  SetHandler(SIGHUP, window ? &OnEndSignal : SIG_DFL);
  SetHandler(SIGALRM, window ? &OnEndSessionTimeout : SIG_DFL);
}

WorkBackedUpGuard::WorkBackedUpGuard(bool backedUp) : counted_(backedUp) {
  if (counted_) gWorkBackedUp = gWorkBackedUp + 1;
}

WorkBackedUpGuard::~WorkBackedUpGuard() {
  if (counted_) gWorkBackedUp = gWorkBackedUp - 1;
}

bool WorkHeldBackedUp() { return gWorkBackedUp > 0; }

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
