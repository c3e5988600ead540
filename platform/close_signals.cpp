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
// the process sooner, and with success. Backups being written when the time
// is up are finished first, and a thread still ticking through long work
// (platform/long_work.h, which stops such work once the session ends) is
// given the time to come back to the loop.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "platform/child_processes.h"
#include "platform/long_work.h"
#include "platform/session_end.h"
#include "platform/reset_hooks.h"
#include "platform/user_internal.h"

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
// How many SessionEndWaitsFor hold: work the end waits for.
volatile sig_atomic_t gWaitedFor = 0;
// The session's end wrote every changed document to a backup.
volatile sig_atomic_t gEndBackedUp = 0;
// The long work's beats when the watchdog last looked.
volatile sig_atomic_t gBeatsSeen = 0;
// How often the watchdog looks again while it waits.
constexpr unsigned kWaitingLookMs = 1000;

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
  gBeatsSeen = static_cast<sig_atomic_t>(LongWorkBeats());
  ArmWatchdog(gArmedForHeld ? kHeldThreadMs : kEndSessionMs);
}

extern "C" void OnEndSessionTimeout(int) {
  if (gArmedForHeld && !gWorkBackedUp) {
    gArmedForHeld = 0;
    ArmWatchdog(kEndSessionMs - kHeldThreadMs);
    return;
  }
  // Backups being written are finished, and a thread that still ticks is
  // coming back to the loop, where it writes them: the end waits for both.
  const auto beats = static_cast<sig_atomic_t>(LongWorkBeats());
  const bool ticking = beats != gBeatsSeen;
  gBeatsSeen = beats;
  if (gWaitedFor > 0 || (ticking && !gWorkBackedUp)) {
    ArmWatchdog(kWaitingLookMs);
    return;
  }
  pl3::EndChildProcesses();
  if (gEndBackedUp) {
    constexpr char kText[] =
        "Pelmora 3: the session ended while the program was still closing; the changed documents are in backups\n";
    Say(kText, sizeof kText - 1);
    _exit(0);
  }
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
  gEndBackedUp = 0;
  gCloseTarget = window;
  // What the program starts stays its own to end, even once its parent is gone.
  if (window) pl3::TakeInOrphanedDescendants();
  SetHandler(SIGINT, window ? &OnCloseSignal : SIG_DFL);
  SetHandler(SIGTERM, window ? &OnEndSignal : SIG_DFL);
  SetHandler(SIGHUP, window ? &OnEndSignal : SIG_DFL);
  SetHandler(SIGALRM, window ? &OnEndSessionTimeout : SIG_DFL);
}

bool SessionEndRequested() { return gEndRequested != 0; }

SessionEndWaitsFor::SessionEndWaitsFor() { gWaitedFor = gWaitedFor + 1; }

SessionEndWaitsFor::~SessionEndWaitsFor() {
  gWaitedFor = gWaitedFor - 1;
  if (gEndRequested && gWaitedFor == 0) ArmWatchdog(kEndSessionMs);
}

void NoteSessionEndBackedUp() { gEndBackedUp = 1; }

WorkBackedUpGuard::WorkBackedUpGuard(bool backedUp) : counted_(backedUp) {
  if (counted_) gWorkBackedUp = gWorkBackedUp + 1;
}

WorkBackedUpGuard::~WorkBackedUpGuard() {
  if (counted_) gWorkBackedUp = gWorkBackedUp - 1;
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
