// The frame's side of the backups (store/document_backups.h): the run's
// backup folder, started with the frame in "backups" of the configuration
// folder; the timer's pass over the changed documents; the end of the
// session (SIGTERM, SIGHUP), which keeps every changed document in a backup
// and ends the program without a question; and, at start, the offer of what
// stopped runs left ("Recover the unsaved changes of %s?").
//
// Yes opens the document as it was, marked "(Recovered)" and changed, tied to
// its item so that Save writes it there; its backup moves to this run and
// lasts until it is saved. No removes that document's backups: the user has
// decided against them. Cancel keeps them for the next start. A backup that
// cannot be read is refused with a message and left where it is; an older
// backup of the same document is offered instead.
#pragma once
#include <string>

#include "platform/win_types.h"

struct BackupOrigin;

// "<configuration folder>\backups".
std::string BackupsFolder();

// Once the frame stands: removes the temporary copies and run folders that
// stopped runs left, offers their backups, and starts this run's backups.
void StartAutoBackup(HWND frame);
// Writes a backup of every document with unsaved changes that no backup
// holds yet; a failure is told through `report` ("Unable to write a backup
// of %s: %s"). True when every document's work is safe; `changed`, when
// given, counts the documents with unsaved changes (each now in a backup,
// unless the call failed).
bool BackupChangedDocuments(void (*report)(const std::string& text), int* changed = nullptr);
// The same at once, as the timer does it: a failure is told in the program
// log. Run before a script, which may hold the program for long.
bool BackupChangedDocumentsNow();
// WM_ENDSESSION of the frame: backups of every changed document, then the
// message loops are told to quit; closing then asks nothing.
void EndSessionWithBackups();
// After the message loop: the run's backups are kept when the session ended,
// removed otherwise (every document was saved or given up by then).
void StopAutoBackup();
// The offer of the backups that stopped runs left (part of StartAutoBackup).
void OfferBackupRecovery(HWND frame);
// The question that offers a backup: "Recover the unsaved changes of %s?"
// with the document's path and item, or for one never saved its kind and
// its window's number ("New Symbol Definition (window 3)"); a backup
// without the number gives its order among the run's `count` documents.
std::string RecoveryQuestion(const BackupOrigin& origin, std::size_t order, std::size_t count);
