// The session's end as long work and the backups see it: whether SIGTERM or
// SIGHUP has ended the session (CloseWindowOnSignals, platform/user.h), and
// what the end's watchdog waits for.
#pragma once
#include <string>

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
// backup (`changedDocuments`: how many had changes, and are so in backups):
// should what follows (closing the documents, large ones too) still run when
// the watchdog's time is up, the process is ended with status 0, nothing
// being lost, and says where the work is (SessionEndClosingText).
void NoteSessionEndBackedUp(int changedDocuments);
// Says that a save into `file` (as the user knows its path) was finished
// after the session's end came: the end let it finish, and the work is in
// that file. Nothing while the session has not ended.
void NoteSaveFinishedAtSessionEnd(const std::string& file);
// What the program says as the watchdog ends it, still closing, once every
// changed document is in a backup: that the documents are in backups, that a
// save the end let finish was finished (naming its file) and the documents
// are saved, or both.
std::string SessionEndClosingText();

}  // namespace pl3
