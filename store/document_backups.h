// Backups of documents with unsaved changes, so that no work is lost when the
// program is stopped: written some minutes after a change (the auto-backup
// settings), and for every changed document when the session ends; offered
// again at the next start.
//
// Each run keeps its backups in a folder of its own below the backups folder
// ("<configuration>\backups\<date>-<time>-<tag>"), claimed for as long as the
// run lives (platform/folder_claims.h): a folder that no running process
// claims was left by a run that was stopped. A document's backups are named
// "<key>-<sequence>.p3b" (key "doc1", "doc2" ... per document of the run,
// sequence 8 hexadecimal digits counting up); the newest "NumberOfBackups"
// are kept, and at least one whatever that setting says, since a backup
// removed as soon as it is written protects nothing. A saved document's
// backups go; a document closed unsaved takes its backups with it, except
// when the session ends.
//
// A backup is a container (the netfs writer's image, written safely: to a
// temporary file, flushed, renamed) holding the system files of a container,
// "\backup?system" (a BackupOrigin record) and the document's item data
// stream as "\document?<type>\data". It never goes near the user's own file.
// It is read back by the hardened container reader and the item stream
// loader, which refuse a damaged or foreign file as a whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/folder_claims.h"
#include "platform/win_types.h"
#include "store/node_pool.h"
#include "store/netfs_format.h"

struct Tower;

constexpr char kBackupExtension[] = ".p3b";
constexpr char kBackupOriginPath[] = "\\backup?system";
constexpr char kBackupMagic[8] = {'P', 'L', '3', 'B', 'A', 'C', 'K', '\0'};
constexpr std::uint32_t kBackupVersion = 1;
// The frame's timer that writes the backups.
constexpr UINT_PTR kAutoBackupTimer = 51;

#pragma pack(push, 1)
// Which document a backup belongs to, and when it was written.
struct BackupOrigin {
  char magic[8];                // kBackupMagic
  std::uint32_t version;        // kBackupVersion
  std::uint16_t itemType;       // the document's type code (102 a board)
  std::uint8_t flags;           // kBackupOfTemporaryCopy
  std::uint8_t windowNumber;    // the document window's number in the Window menu (1...); 0: not known
  std::uint64_t written;        // FILETIME units (UTC)
  char containerPath[260];      // the container file; empty for a document never saved
  char itemPath[4096];          // the item in it ("\Designs\Main?pcb"); empty when none
  char title[260];              // the document's caption when it was written
};
#pragma pack(pop)
static_assert(sizeof(BackupOrigin) == 4640);
static_assert(offsetof(BackupOrigin, flags) == 14 && offsetof(BackupOrigin, windowNumber) == 15);
static_assert(offsetof(BackupOrigin, written) == 16);
static_assert(offsetof(BackupOrigin, containerPath) == 24);
static_assert(offsetof(BackupOrigin, itemPath) == 284);
static_assert(offsetof(BackupOrigin, title) == 4380);

// ---- This run's backups ------------------------------------------------------------

// Starts the run's backup folder below `backupsFolder`; `timerWindow` gets
// the backup timer, whose expiry calls `onTimer`. False when the folder
// cannot be made; the run then writes no backups.
bool StartBackupSession(const std::string& backupsFolder, HWND timerWindow, void (*onTimer)());
// Ends the run's backups: with `keep` (the session ended) the folder stays for
// the next start; otherwise it goes with everything in it.
void EndBackupSession(bool keep);
bool BackupSessionRunning();
const std::string& BackupSessionFolder();
// The session has ended (SIGTERM, SIGHUP): the backups are kept for the next
// start, and closing a changed document asks nothing, since its work lies in
// its backup and nobody is there to answer.
void MarkSessionEnded();
bool SessionEnded();

// Called by the design change mark: arms the backup timer (when backups are
// enabled and it is not armed), so that the change is in a backup within the
// interval.
void NoteDocumentChanged();

// The document a backup of an editor's design is of, a new Tower the caller
// releases: a schematic page stands for its schematic (every page is in its
// backup), anything else for itself; null for none.
Tower* BackedUpDocument(const Tower* design);

// Writes a backup of a document (a schematic page stands for its schematic)
// when it has unsaved changes that no backup of this run holds yet. True when
// the document's work is safe (written now or before, or nothing unsaved);
// false with an error text when the backup could not be written. The
// entities named in `leftOut` (the working copies of an edit still in hand)
// are not written: a recovered document is as it stood before that edit.
bool WriteDocumentBackup(const Tower* document, const std::string& title, std::string* error,
                         const std::vector<NodeRef>& leftOut = {}, std::uint32_t windowNumber = 0);
// The document was saved: its backups go.
void DiscardDocumentBackups(const Tower* document);
// The document is closing: its backups go, unless the session keeps them.
void ForgetDocumentBackups(const Tower* document);
// The backup files of a document in this run, oldest first.
std::vector<std::string> DocumentBackupFiles(const Tower* document);

// ---- Backups left by runs that were stopped -----------------------------------------------

struct BackupFile {
  std::string path;
  BackupOrigin origin{};
  ByteBuffer stream;  // the item data stream, expanded
};

// Reads a backup with the hardened reader: false with the reason when the
// file is not a container, not a backup of this program, or damaged.
bool ReadBackupFile(const std::string& path, BackupFile& out, std::string* error);
// True when the backup holds work its document lacks: the document was never
// saved, its file is gone, or the file is older than the backup.
bool BackupNewerThanDocument(const BackupOrigin& origin);
// How the question names the backup's document: its container and item, or
// its caption when it was never saved.
std::string BackupDocumentName(const BackupOrigin& origin);
// Loads the backup's document under the parent, marked recovered (6007) and
// changed (231), with the passes a loaded document takes; null with the
// reason when the stream is damaged (nothing of it is left in the store).
Tower* LoadBackupDocument(const BackupFile& backup, const Tower* parent, std::string* error);
// Ties a recovered document to its item, opened for editing as an opened
// item is, so that Save writes it there; a document whose container is gone
// or cannot be edited stays untied (Save then asks where).
void AttachRecoveredDocument(const Tower* document, const BackupOrigin& origin);
// Moves a recovered backup into this run's folder as the document's newest
// backup, so that it lasts until the document is saved.
bool AdoptBackupFile(const std::string& path, const Tower* document);

// The folder of a stopped run, taken for this run alone, and its backups by
// document, each newest first.
struct AbandonedBackups {
  pl3::FolderClaim claim;
  std::vector<std::vector<std::string>> documents;
};
// Every run folder below `backupsFolder` that no running process claims.
std::vector<AbandonedBackups> TakeAbandonedBackups(const std::string& backupsFolder);
// Removes the folder once it holds no backup any more; otherwise it is let go
// as it is, for the next start.
void FinishAbandonedBackups(AbandonedBackups& abandoned);
