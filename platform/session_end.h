// The session's end as long work and the backups see it: whether SIGTERM or
// SIGHUP has ended the session (CloseWindowOnSignals, platform/user.h), and
// what the end's watchdog waits for.
#pragma once

namespace pl3 {

// True once SIGTERM or SIGHUP has ended the session (until the next
// CloseWindowOnSignals): long work stops where it can (platform/long_work.h).
bool SessionEndRequested();
// Held while the program writes what the session's end must not cut off
// (the backups of the changed documents): the watchdog waits for it, however
// long it takes. While long work goes on ticking (platform/long_work.h) the
// watchdog waits too, a second at a time: that thread is on its way back to
// the loop. Only a thread that neither writes nor ticks is ended at the
// four seconds.
// Once it is let go during the session's end, the rest of the end gets the
// usual four seconds afresh.
class SessionEndWaitsFor {
 public:
  SessionEndWaitsFor();
  ~SessionEndWaitsFor();
  SessionEndWaitsFor(const SessionEndWaitsFor&) = delete;
  SessionEndWaitsFor& operator=(const SessionEndWaitsFor&) = delete;
};

// Says that the session's end has written every changed document to a
// backup: should what follows (closing the documents, large ones too) still
// run when the watchdog's time is up, the process is ended with status 0,
// nothing being lost.
void NoteSessionEndBackedUp();

}  // namespace pl3
