#include "app/auto_backup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/application_globals.h"
#include "app/document_open.h"
#include "app/frame_window.h"
#include "app/library_window_seams.h"
#include "app/pcb_window_seams.h"
#include "app/recent_projects.h"
#include "app/schematic_window_seams.h"
#include "app/settings_block.h"
#include "objects/console_seams.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/netfs_format.h"
#include "store/tower.h"

namespace {

constexpr char kCaption[] = "Pelmora3";

// A document window's design as its backup takes it (a schematic window's
// page stands for its schematic) and the working copies of the edit in hand,
// which the backup leaves out.
struct OpenDocument {
  const Tower* design;
  std::vector<NodeRef> inHand;
  std::uint32_t windowNumber;  // as the Window menu numbers it
};

// Every kind of document window a user changes: boards, schematics and the
// library item editors.
const Tower* WindowDesignForBackup(HWND window, std::vector<NodeRef>* inHand) {
  if (!IsDocumentWindowClass(window)) return nullptr;
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (pl3::EqualsNoCase(name, "PCB_CHILD")) return PCBWindowDesignForBackup(window, inHand);
  if (pl3::EqualsNoCase(name, "SCHEMATIC_CHILD")) return SchematicWindowDesignForBackup(window, inHand);
  return LibraryWindowDesignForBackup(window, inHand);
}

std::vector<OpenDocument> OpenDocuments() {
  std::vector<OpenDocument> documents;
  if (!MDIClientWindow || !IsWindow(MDIClientWindow)) return documents;
  for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    OpenDocument document{nullptr, {}, 0};
    document.design = WindowDesignForBackup(child, &document.inHand);
    const LONG_PTR id = GetWindowLongPtrA(child, GWL_ID);
    if (id >= kFirstMdiChild) document.windowNumber = static_cast<std::uint32_t>(id - kFirstMdiChild + 1);
    if (document.design) documents.push_back(std::move(document));
  }
  return documents;
}

void ReportToProgramLog(const std::string& text) {
  AddConsoleMessage(ProgramLogPane, 6, 0, 0, 0, 0, "%s", text.c_str());
}

void ReportToStandardError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

void TimerDue() { BackupChangedDocumentsNow(); }

// Takes a loaded document out of the store again, with the item it was tied to.
void DropDocument(Tower*& document) {
  int index = -1;
  if (ContainerRecord* record = FindDocumentOpenFile(document, &index)) {
    const std::string path = record->entries[static_cast<std::size_t>(index)].path;
    FilingSystem_CloseFile(record, path.c_str());
    FilingSystem_CloseContainer(record);
  }
  DeleteEntity(document);
  ReleaseTower(&document);
}

void RemoveFiles(const std::vector<std::string>& files, std::size_t from) {
  for (std::size_t i = from; i < files.size(); ++i) DeleteFile(files[i].c_str());
}

void RefuseBackup(HWND frame, const std::string& path, const std::string& reason) {
  if (pl3::SessionEndRequested()) return;  // the read was stopped: the backup is kept for the next start
  const std::string text = "The backup " + pl3::DisplayPath(path) + " cannot be read: " + reason + ". It is left where it is.";
  MessageBox(frame, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// A recovered document tied to its item again is as good as opened: it
// goes to the head of the recently-used list as an open puts it there, so
// that a run that ended before writing the list does not lose it.
void NoteRecoveredAsRecent(const Tower* document, const BackupOrigin& origin) {
  int index = -1;
  ContainerRecord* record = FindDocumentOpenFile(document, &index);
  if (!record || (record->flags & kContainerTemporaryCopy)) return;
  const std::string container(origin.containerPath, strnlen(origin.containerPath, sizeof origin.containerPath));
  std::string name, type;
  SplitNameAndType(std::string_view(origin.itemPath, strnlen(origin.itemPath, sizeof origin.itemPath)), &name, &type);
  if (container.empty() || name.empty() || type.empty()) return;
  AddToMRUList(container.c_str(), name.c_str(), type.c_str());
}

// Opens a recovered document in its editor window, which takes it (a
// schematic window keeps a handle of its own and lets the given one go): the
// window, or null (the document dropped) when no window could take it.
HWND OpenRecovered(Tower*& document, const BackupOrigin& origin) {
  AttachRecoveredDocument(document, origin);
  NoteRecoveredAsRecent(document, origin);
  const UINT command = OpenCommandOfType(origin.itemType);
  HWND window = command ? CreateDocumentWindow(command, document, ProgramInstance) : nullptr;
  if (!window) {
    DropDocument(document);
    return nullptr;
  }
  document = nullptr;
  return window;
}

}  // namespace

std::string RecoveryQuestion(const BackupOrigin& origin, std::size_t order, std::size_t count) {
  std::string name = pl3::DisplayPath(BackupDocumentName(origin));
  // A document never saved is named by its kind alone ("New Symbol
  // Definition"), as every other new one of that kind: its window's number
  // tells them apart, or, from a backup that has none, its order.
  if (strnlen(origin.containerPath, sizeof origin.containerPath) == 0) {
    if (origin.windowNumber != 0)
      name += " (window " + std::to_string(origin.windowNumber) + ")";
    else if (count > 1)
      name += " (document " + std::to_string(order) + " of " + std::to_string(count) + ")";
  }
  return "Recover the unsaved changes of " + name + "?";
}

namespace {

// One document's backups, newest first: the newest that can be read is
// offered, the ones it replaces go with the answer. It is the run's document
// `order` (1...) of `count`.
void OfferDocumentBackups(HWND frame, const std::vector<std::string>& files, std::size_t order, std::size_t count) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    BackupFile backup;
    std::string reason;
    Tower* document = nullptr;
    if (ReadBackupFile(files[i], backup, &reason)) document = LoadBackupDocument(backup, ProgramTower, &reason);
    if (!document) {
      RefuseBackup(frame, files[i], reason);
      continue;
    }
    if (!BackupNewerThanDocument(backup.origin)) {
      // The document was saved after the backup: it holds nothing more.
      DropDocument(document);
      RemoveFiles(files, i);
      return;
    }
    const std::string question = RecoveryQuestion(backup.origin, order, count);
    switch (MessageBox(frame, question.c_str(), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES:
        if (HWND window = OpenRecovered(document, backup.origin)) {
          Tower* shown = BackedUpDocument(GetDocumentWindowDesign(window));
          UpdateDocumentWindowTitle(shown);
          AdoptBackupFile(files[i], shown);
          ReleaseTower(&shown);
          RemoveFiles(files, i + 1);
        }
        return;
      case IDNO:
        DropDocument(document);
        RemoveFiles(files, i);
        return;
      default:
        DropDocument(document);
        return;
    }
  }
}

}  // namespace

std::string BackupsFolder() {
  const std::string configuration = Settings && Settings->ConfigurationPath && *Settings->ConfigurationPath
                                        ? Settings->ConfigurationPath
                                        : pl3::ProgramPath(pl3::ConfigFolder());
  return configuration + "\\backups";
}

void StartAutoBackup(HWND frame) {
  RemoveAbandonedTemporaryCopies();
  StartBackupSession(BackupsFolder(), frame, &TimerDue);
  OfferBackupRecovery(frame);
}

bool BackupChangedDocuments(void (*report)(const std::string& text), int* changed) {
  // However long the backups take, the session's end does not cut them off.
  const pl3::SessionEndWaitsFor finished;
  bool safe = true;
  if (changed) *changed = 0;
  for (const OpenDocument& document : OpenDocuments()) {
    Tower* backedUp = BackedUpDocument(document.design);
    if (changed && backedUp && GetEntityData(backedUp, kRecordModifiedNote)) ++*changed;
    char title[512] = {};
    FormTabCaption(backedUp, title, sizeof title);
    std::string error;
    const bool written = WriteDocumentBackup(backedUp, title, &error, document.inHand, document.windowNumber);
    ReleaseTower(&backedUp);
    if (written) continue;
    safe = false;
    if (report) report(std::string("Unable to write a backup of ") + title + ": " + error);
  }
  return safe;
}

bool BackupChangedDocumentsNow() { return BackupChangedDocuments(&ReportToProgramLog); }

void EndSessionWithBackups() {
  int changed = 0;
  if (BackupChangedDocuments(&ReportToStandardError, &changed)) pl3::NoteSessionEndBackedUp(changed);
  MarkSessionEnded();
  PostQuitMessage(0);
}

void StopAutoBackup() { EndBackupSession(SessionEnded()); }

void OfferBackupRecovery(HWND frame) {
  for (AbandonedBackups& run : TakeAbandonedBackups(BackupsFolder())) {
    for (std::size_t i = 0; i < run.documents.size(); ++i)
      OfferDocumentBackups(frame, run.documents[i], i + 1, run.documents.size());
    FinishAbandonedBackups(run);
  }
}
