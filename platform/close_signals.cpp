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
// given the time to come back to the loop; once every changed document is
// in a backup, ticks hold the end no longer.
//
// The watchdog's times are the user-interface thread's own: the time it ran
// or slept, not the time it stood ready to run while other programs had the
// processors. A machine kept busy by other work stretches the thread's way
// back to the loop by as much as it likes; only a thread that keeps the
// processor, or sleeps, without a tick is taken for a hung one. The kernel
// keeps that waiting time per thread (/proc/self/task/<id>/schedstat); where
// it cannot be read, all the time counts.
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/child_processes.h"
#include "platform/long_work.h"
#include "platform/session_end.h"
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
// How many SessionEndWaitsFor hold: work the end waits for.
volatile sig_atomic_t gWaitedFor = 0;
// The session's end wrote every changed document to a backup.
volatile sig_atomic_t gEndBackedUp = 0;
// What the end says once it ends a program still closing with everything
// safe, made ready before the handler may need it (it only writes it out):
// two texts, the one published in use, the other written next.
constexpr std::size_t kClosingTextBytes = 1024;
char gClosingTexts[2][kClosingTextBytes];
std::atomic<int> gClosingText{-1};
// What that text tells: the changed documents in backups, the saves the end
// let finish and the file of the last of them.
int gChangedInBackups = 0;
int gSavesFinished = 0;
std::string gSavedFile;
// The long work's beats when the watchdog last looked.
volatile sig_atomic_t gBeatsSeen = 0;
// How often the watchdog looks again while it waits, and how long a thread
// that has ticked may then go without a tick.
constexpr unsigned kWaitingLookMs = 1000;
// The shortest wait before a look, however little is left of a limit.
constexpr unsigned kShortestLookMs = 100;

// How long the program has to end once the session ends, and how long a
// thread held with the work in backups is waited for.
constexpr unsigned kEndSessionMs = 4000;
constexpr unsigned kHeldThreadMs = 2000;

// The thread's own time without a tick since the session ended (or since the
// last tick, or since the backups were let go), and how much of it the end
// allows before it takes the thread for a hung one: kEndSessionMs, or
// kWaitingLookMs once the thread has ticked.
std::atomic<std::int64_t> gStillMs{0};
std::atomic<std::int64_t> gStillLimitMs{kEndSessionMs};
// When the watchdog last looked (CLOCK_MONOTONIC, ms), and how long the
// user-interface thread had then stood ready to run (ns).
std::atomic<std::int64_t> gLookedAtMs{0};
std::atomic<std::int64_t> gReadyAtLookNs{0};
// The user-interface thread's scheduler record, named when the frame takes
// the signals (the handlers may run on any thread).
char gSchedStatPath[64] = {};

// The watchdog's one timer (SIGALRM); 0 disarms it.
void ArmWatchdog(unsigned ms) {
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How long the user-interface thread has stood ready to run without a
// processor, in nanoseconds: the second number of its scheduler record. 0
// when the record cannot be read. Only system calls: it runs in the handlers.
std::int64_t ReadyWaitNs() {
  if (!gSchedStatPath[0]) return 0;
  const int fd = open(gSchedStatPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[96];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  ssize_t i = 0;
  while (i < n && text[i] != ' ') ++i;  // the time it ran
  std::int64_t waited = 0;
  for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i) waited = waited * 10 + (text[i] - '0');
  return waited;
}

// A look starts here: the thread's own time is counted from now.
void StartLook() {
  gLookedAtMs = MonotonicMs();
  gReadyAtLookNs = ReadyWaitNs();
}

// The thread's own time since the last look (the time that passed less the
// time it stood ready to run); the next look starts.
std::int64_t OwnMsSinceLook() {
  const std::int64_t now = MonotonicMs();
  const std::int64_t ready = ReadyWaitNs();
  const std::int64_t passed = now - gLookedAtMs.load();
  const std::int64_t waited = ready > gReadyAtLookNs.load() ? (ready - gReadyAtLookNs.load()) / 1000000 : 0;
  gLookedAtMs = now;
  gReadyAtLookNs = ready;
  return passed > waited ? passed - waited : 0;
}

// The end allows the thread `limit` of its own time without a tick from now.
void AllowStill(std::int64_t limit) {
  gStillMs = 0;
  gStillLimitMs = limit;
  StartLook();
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
  AllowStill(kEndSessionMs);
  ArmWatchdog(gArmedForHeld ? kHeldThreadMs : kEndSessionMs);
}

void EndNow();

extern "C" void OnEndSessionTimeout(int) {
  const std::int64_t own = OwnMsSinceLook();
  // Backups being written are finished, however long they take.
  if (gWaitedFor > 0) {
    ArmWatchdog(kWaitingLookMs);
    return;
  }
  // With every changed document in a backup nothing is lost: what is left
  // (closing, long work on its way back) gets no longer than the usual time.
  if (gEndBackedUp) return EndNow();
  if (gArmedForHeld) {
    if (gWorkBackedUp) return EndNow();
    // The held thread was let go before its time: the rest of it.
    gArmedForHeld = 0;
    AllowStill(kEndSessionMs - kHeldThreadMs);
    ArmWatchdog(kEndSessionMs - kHeldThreadMs);
    return;
  }
  // A thread that still ticks is coming back to the loop, where it writes
  // the backups: the end waits while it ticks.
  const auto beats = static_cast<sig_atomic_t>(LongWorkBeats());
  const bool ticking = beats != gBeatsSeen;
  gBeatsSeen = beats;
  if (ticking && !gWorkBackedUp) {
    AllowStill(kWaitingLookMs);
    ArmWatchdog(kWaitingLookMs);
    return;
  }
  // Time the thread stood ready to run, other programs having the
  // processors, is not held against it.
  gStillMs = gStillMs.load() + own;
  if (gStillMs.load() < gStillLimitMs.load()) {
    const std::int64_t left = gStillLimitMs.load() - gStillMs.load();
    ArmWatchdog(static_cast<unsigned>(left > kShortestLookMs ? left : kShortestLookMs));
    return;
  }
  EndNow();
}

// The text the end gives a program still closing with everything safe, as
// the notes so far tell it.
std::string ClosingText() {
  std::string text = "Pelmora 3: the session ended while the program was still closing; ";
  if (gSavesFinished > 0) {
    text += gSavesFinished == 1 ? "the save of \"" + gSavedFile + "\" was finished"
                                : "the saves of \"" + gSavedFile + "\" and " + std::to_string(gSavesFinished - 1) +
                                      " more were finished";
    text += gChangedInBackups > 0 ? "; the other changed documents are in backups" : " and the documents are saved";
  } else {
    text += gChangedInBackups > 0 ? "the changed documents are in backups" : "no document had unsaved changes";
  }
  return text + "\n";
}

// Makes the text ready for the handler: written into the text not in use,
// then published.
void PublishClosingText() {
  const int next = gClosingText.load() == 0 ? 1 : 0;
  std::string text = ClosingText();
  if (text.size() >= kClosingTextBytes) text = text.substr(0, kClosingTextBytes - 5) + "...\n";
  std::memcpy(gClosingTexts[next], text.c_str(), text.size() + 1);
  gClosingText = next;
}

// The end of the process, the program's children first.
void EndNow() {
  pl3::EndChildProcesses();
  if (gEndBackedUp) {
    const int published = gClosingText.load();
    if (published >= 0) Say(gClosingTexts[published], std::strlen(gClosingTexts[published]));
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
  gChangedInBackups = 0;
  gSavesFinished = 0;
  gSavedFile.clear();
  gClosingText = -1;
  gCloseTarget = window;
  // The thread that takes the signals for the frame is the one the watchdog watches.
  if (window) std::snprintf(gSchedStatPath, sizeof gSchedStatPath, "/proc/self/task/%d/schedstat", static_cast<int>(gettid()));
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
  if (gEndRequested && gWaitedFor == 0) {
    AllowStill(kEndSessionMs);
    ArmWatchdog(kEndSessionMs);
  }
}

void NoteSessionEndBackedUp(int changedDocuments) {
  gChangedInBackups = changedDocuments;
  PublishClosingText();
  gEndBackedUp = 1;
}

void NoteSaveFinishedAtSessionEnd(const std::string& file) {
  if (!gEndRequested) return;
  ++gSavesFinished;
  gSavedFile = file;
  PublishClosingText();
}

std::string SessionEndClosingText() { return ClosingText(); }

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
