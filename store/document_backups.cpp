/*
 * Writes documents with unsaved changes as backup files into a folder claimed for the running
 * session, and reads back what stopped sessions left behind. NoteDocumentChanged arms a one-shot
 * timer that runs the callback given to StartBackupSession; WriteDocumentBackup serializes a
 * document and writes a file only when its checksum differs from the last one. Folders of stopped
 * sessions are claimed by TakeAbandonedBackups, and their files go through ReadBackupFile,
 * LoadBackupDocument, AttachRecoveredDocument and AdoptBackupFile. The state shared by these calls
 * lies in gSession, which a failed start leaves not running and EndBackupSession clears.
 */
#include "store/document_backups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/sync.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "platform/uuid.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_settings.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "store/tower.h"

namespace {

// Origin flag: the document was a temporary copy of a read-only file, which
// a recovered document must never be tied to.
constexpr std::uint8_t kOriginTemporaryCopy = 1;

// The backups one document has in this run. Key and sequence outlive the files: after a save has
// deleted them the next backup goes on counting, so no name comes back.
struct DocumentBackups {
  std::string key;  // "doc1", "doc2" ...
  std::uint32_t nextSequence = 1;
  std::uint32_t lastCrc = 0;        // of what the newest file holds
  bool current = false;             // lastCrc is known
  std::deque<std::string> files;    // oldest first
};

// `running` becomes true once the folder is claimed. `keep` is set by MarkSessionEnded; from then
// on no timer is armed, a pending one calls nothing, and closing a document leaves its files in
// place.
struct Session {
  bool running = false;
  bool keep = false;
  bool armed = false;
  std::string folder;
  pl3::FolderClaim claim;
  HWND timerWindow = nullptr;
  void (*onTimer)() = nullptr;
  std::uint32_t nextKey = 1;
  // Keyed by the entity's address, which identifies a document only while it lives.
  // ForgetDocumentBackups therefore erases the slot, or a later document at the same address would
  // inherit it.
  std::map<const Entity*, DocumentBackups> documents;
};
Session gSession;

void ResetBackups() { gSession = Session{}; }
const bool gRegistered = pl3::RegisterGlobalReset(&ResetBackups);

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::uint64_t NowFileTime() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Copies a text into a fixed field; false (the field left empty) when it
// does not fit, since a path cut short would name another file.
bool CopyField(char* field, std::size_t size, const std::string& text) {
  // Zeroing the whole field fixes the bytes behind the text too. WriteDocumentBackup checksums the
  // paths at full field length, so leftovers there would pass for a change.
  std::memset(field, 0, size);
  // The ending zero needs a byte as well: a field of 260 takes at most 259 characters.
  if (text.size() >= size) return false;
  std::memcpy(field, text.data(), text.size());
  return true;
}

std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

BackupOrigin OriginOf(const Tower* design, const std::string& title, std::uint32_t windowNumber) {
  BackupOrigin origin{};
  // A number that does not fit one byte becomes 0, not known; a plain cast would turn 257 into 1
  // and name another window.
  origin.windowNumber = static_cast<std::uint8_t>(windowNumber <= 255 ? windowNumber : 0);
  std::memcpy(origin.magic, kBackupMagic, sizeof origin.magic);
  origin.version = kBackupVersion;
  origin.itemType = TowerEntity(design)->typeCode;
  std::string container, item;
  int index = -1;
  if (ContainerRecord* record = FindDocumentOpenFile(design, &index); record && record->handle) {
    container = record->handle->fullPath;
    item = record->entries[static_cast<std::size_t>(index)].path;
    // Turns "\Designs\Main?pcb\data" into "\Designs\Main?pcb", the same form that the other branch
    // puts together from the text records.
    if (item.size() >= 5 && pl3::EqualsNoCase(std::string_view(item).substr(item.size() - 5), "\\data"))
      item.resize(item.size() - 5);
    if (record->flags & kContainerTemporaryCopy) origin.flags |= kOriginTemporaryCopy;
  } else if (GetEntityData(design, kRecordItemPath)) {
    container = DocumentText(design, kRecordLibraryName);
    item = DocumentText(design, kRecordItemPath) + "?" + ItemTypeName(origin.itemType);
  }
  // Both paths are kept or neither. With both empty the backup is treated like that of a document
  // never saved, and its title names it.
  if (!CopyField(origin.containerPath, sizeof origin.containerPath, container) ||
      !CopyField(origin.itemPath, sizeof origin.itemPath, item)) {
    CopyField(origin.containerPath, sizeof origin.containerPath, "");
    CopyField(origin.itemPath, sizeof origin.itemPath, "");
  }
  CopyField(origin.title, sizeof origin.title, title.substr(0, sizeof origin.title - 1));
  return origin;
}

std::string DataPathOf(std::uint16_t itemType) { return std::string("\\document?") + ItemTypeName(itemType) + "\\data"; }

ByteBuffer BackupImage(const BackupOrigin& origin, const std::vector<std::uint8_t>& stream) {
  NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  NetfsTreePutContent(tree, kBackupOriginPath, &origin, sizeof origin);
  NetfsTreePutContent(tree, DataPathOf(origin.itemType), stream.data(), stream.size());
  return NetfsBuildImage(tree);
}

// Creates the slot at first use and hands out the next key. References stay valid while other
// slots are added, since std::map does not move its elements.
DocumentBackups& SlotOf(const Entity* design) {
  DocumentBackups& slot = gSession.documents[design];
  if (slot.key.empty()) slot.key = "doc" + std::to_string(gSession.nextKey++);
  return slot;
}

// Each call uses up a number, even when the write or move that follows fails, so numbers may skip
// but keep rising. The first name for "doc1" is "doc1-00000001.p3b"; SplitBackupName relies on the
// eight digits.
std::string NextPath(DocumentBackups& slot) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%08x%s", slot.key.c_str(), slot.nextSequence++, kBackupExtension);
  return gSession.folder + "\\" + name;
}

// Leaves the checksum as it was. WriteDocumentBackup also tests for an empty list, so the same
// content is written again once its files are gone.
void DeleteFiles(DocumentBackups& slot) {
  for (const std::string& file : slot.files) DeleteFile(file.c_str());
  slot.files.clear();
}

std::size_t BackupsKept() { return static_cast<std::size_t>(std::max(1, NumberOfBackups())); }

// A Windows timer repeats until it is killed, so that comes first. `armed` is cleared before the
// callback runs, so that a change noted during the callback can arm the timer again.
void BackupTimerDue(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  gSession.armed = false;
  if (gSession.running && !gSession.keep && gSession.onTimer) gSession.onTimer();
}

// Calls `visit` with the name of every entry of a folder that matches.
template <typename Visit>
void ForEachEntry(const std::string& pattern, Visit visit) {
  WIN32_FIND_DATA data{};
  HANDLE search = FindFirstFile(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do visit(data);
  while (FindNextFile(search, &data));
  FindClose(search);
}

// "<key>-<sequence>.p3b": the key, and the sequence (0 for a name of another
// form, which stands alone).
std::pair<std::string, std::uint32_t> SplitBackupName(const std::string& name) {
  // For "doc1-0000000a.p3b" the stem has 13 characters and its dash is at 4; 4 + 9 is 13, so the
  // last eight are read as hexadecimal, giving "doc1" and 10.
  const std::string stem = name.substr(0, name.size() - std::strlen(kBackupExtension));
  const std::size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 9 != stem.size()) return {stem, 0};
  char* end = nullptr;
  const unsigned long sequence = std::strtoul(stem.c_str() + dash + 1, &end, 16);
  if (*end) return {stem, 0};
  return {stem.substr(0, dash), static_cast<std::uint32_t>(sequence)};
}

bool HoldsBackups(const std::string& folder) {
  bool any = false;
  ForEachEntry(folder + "\\*" + kBackupExtension, [&](const WIN32_FIND_DATA& data) {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) any = true;
  });
  return any;
}

}  // namespace

// ---- This run's backups ------------------------------------------------------------

Tower* BackedUpDocument(const Tower* design) {
  if (!design || !TowerEntity(design)) return nullptr;
  if (TowerEntity(design)->typeCode == kItemSchematicPage)
    if (Tower* schematic = GetAncestorTower(design, kItemSchematic)) return schematic;
  return DuplicateTower(design);
}

bool StartBackupSession(const std::string& backupsFolder, HWND timerWindow, void (*onTimer)()) {
  ResetBackups();
  SYSTEMTIME t{};
  GetLocalTime(&t);
  UUID tag{};
  UuidCreate(&tag);
  // Four bytes of a fresh UUID tell apart runs started within the same second. The date and time
  // stand in front at fixed width, so sorting folder names sorts them by local start time.
  std::uint32_t tagWord = 0;
  std::memcpy(&tagWord, &tag, sizeof tagWord);
  char name[64];
  std::snprintf(name, sizeof name, "%04u%02u%02u-%02u%02u%02u-%08x", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, tagWord);
  const std::string folder = backupsFolder + "\\" + name;
  pl3::FolderClaim claim = pl3::ClaimFolder(folder);
  if (!claim.Held()) return false;
  gSession.running = true;
  gSession.folder = folder;
  gSession.claim = std::move(claim);
  gSession.timerWindow = timerWindow;
  gSession.onTimer = onTimer;
  return true;
}

void EndBackupSession(bool keep) {
  if (gSession.armed && gSession.timerWindow && IsWindow(gSession.timerWindow))
    KillTimer(gSession.timerWindow, kAutoBackupTimer);
  // Only the argument counts here, not gSession.keep: a caller that has used MarkSessionEnded must
  // still pass true for the folder to stay.
  if (keep)
    gSession.claim.Release();
  else
    pl3::RemoveClaimedFolder(gSession.claim);
  ResetBackups();
}

bool BackupSessionRunning() { return gSession.running; }
const std::string& BackupSessionFolder() { return gSession.folder; }
void MarkSessionEnded() { gSession.keep = true; }
bool SessionEnded() { return gSession.keep; }

void NoteDocumentChanged() {
  // A pending timer is left alone. The interval thus counts from the first change, and steady
  // editing cannot put the backup off.
  if (!gSession.running || gSession.keep || gSession.armed || !gSession.timerWindow) return;
  const AutoBackupSettings settings = GetAutoBackup();
  if (!settings.enabled) return;
  // Whole minutes; none is taken as one, and the longest a timer holds as its most.
  const unsigned minutes = std::clamp(settings.interval, 1u, 71582u);
  // 71582 minutes are 4294920000 milliseconds, which still fits 32 bits, while 71583 would wrap
  // around. `armed` is set only when the timer was made, so after a failure the next change tries
  // again.
  if (SetTimer(gSession.timerWindow, kAutoBackupTimer, minutes * 60000u, &BackupTimerDue)) gSession.armed = true;
}

bool WriteDocumentBackup(const Tower* document, const std::string& title, std::string* error,
                         const std::vector<NodeRef>& leftOut, std::uint32_t windowNumber) {
  if (!document || !TowerEntity(document)) return true;
  Tower* design = BackedUpDocument(document);
  bool safe = true;
  if (GetEntityData(design, kRecordModifiedNote)) {
    if (!gSession.running) {
      SetError(error, "there is no folder for backups");
      safe = false;
    } else {
      const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(design), RecordsOfTheRun(), leftOut);
      BackupOrigin origin = OriginOf(design, title, windowNumber);
      std::uint32_t crc = Crc32(stream.data(), stream.size());
      // The paths and the window number count too, so a document filed elsewhere gets a new backup
      // though its content is the same. Title and time stay out: a time would make each checksum
      // new and defeat the comparison.
      crc = Crc32Update(crc, origin.containerPath, sizeof origin.containerPath);
      crc = Crc32Update(crc, origin.itemPath, sizeof origin.itemPath);
      crc = Crc32Update(crc, &origin.windowNumber, sizeof origin.windowNumber);
      DocumentBackups& slot = SlotOf(TowerEntity(design));
      if (slot.files.empty() || !slot.current || slot.lastCrc != crc) {
        origin.written = NowFileTime();
        const std::string path = NextPath(slot);
        safe = WriteBytesSafely(path, BackupImage(origin, stream), error);
        // After a failed write the slot still describes the last backup that succeeded, and older
        // files are removed only once the new one is written.
        if (safe) {
          slot.files.push_back(path);
          slot.lastCrc = crc;
          slot.current = true;
          while (slot.files.size() > BackupsKept()) {
            DeleteFile(slot.files.front().c_str());
            slot.files.pop_front();
          }
        }
      }
    }
  }
  ReleaseTower(&design);
  return safe;
}

void DiscardDocumentBackups(const Tower* document) {
  if (!document || !TowerEntity(document)) return;
  Tower* design = BackedUpDocument(document);
  const auto found = gSession.documents.find(TowerEntity(design));
  if (found != gSession.documents.end()) DeleteFiles(found->second);
  ReleaseTower(&design);
}

void ForgetDocumentBackups(const Tower* document) {
  if (gSession.keep || !document || !TowerEntity(document)) return;
  Tower* design = BackedUpDocument(document);
  const auto found = gSession.documents.find(TowerEntity(design));
  if (found != gSession.documents.end()) {
    DeleteFiles(found->second);
    gSession.documents.erase(found);
  }
  ReleaseTower(&design);
}

std::vector<std::string> DocumentBackupFiles(const Tower* document) {
  std::vector<std::string> files;
  if (!document || !TowerEntity(document)) return files;
  Tower* design = BackedUpDocument(document);
  const auto found = gSession.documents.find(TowerEntity(design));
  if (found != gSession.documents.end()) files.assign(found->second.files.begin(), found->second.files.end());
  ReleaseTower(&design);
  return files;
}

// ---- Backups left by runs that were stopped -----------------------------------------------

bool ReadBackupFile(const std::string& path, BackupFile& out, std::string* error) {
  out = BackupFile{};
  out.path = path;
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetError(error, "it cannot be opened (system error " + std::to_string(GetLastError()) + ")");
    return false;
  }
  NetfsVolume volume;
  NetfsReadThroughFile(volume, file);
  ByteBuffer origin;
  // From here on a failure is carried in `ok` instead of returned, so that each path reaches
  // CloseHandle. The volume reads through that handle, which must stay open until the last read.
  bool ok = NetfsOpenVolume(volume, error);
  if (ok) {
    const NetfsResult read = NetfsReadFileContent(volume, kBackupOriginPath, origin, error);
    // The size has to match before the bytes are copied into the struct below, since a shorter
    // record would be read past its end.
    if (read == NetfsResult::NotFound || (read == NetfsResult::Ok && origin.size() != sizeof(BackupOrigin))) {
      SetError(error, "it is not a backup of this program");
      ok = false;
    } else {
      ok = read == NetfsResult::Ok;
    }
  }
  if (ok) {
    std::memcpy(&out.origin, origin.data(), sizeof out.origin);
    const BackupOrigin& o = out.origin;
    // A text field without a zero in it spoils the whole record. So does a type without a name,
    // because the path of the document's stream is built from that name.
    const bool terminated = strnlen(o.containerPath, sizeof o.containerPath) < sizeof o.containerPath &&
                            strnlen(o.itemPath, sizeof o.itemPath) < sizeof o.itemPath &&
                            strnlen(o.title, sizeof o.title) < sizeof o.title;
    if (std::memcmp(o.magic, kBackupMagic, sizeof o.magic) != 0 || o.version != kBackupVersion || !terminated ||
        std::strcmp(ItemTypeName(o.itemType), "unknown") == 0) {
      SetError(error, "it is not a backup of this program");
      ok = false;
    }
  }
  if (ok) {
    const NetfsResult read = NetfsReadFileContent(volume, DataPathOf(out.origin.itemType), out.stream, error);
    if (read == NetfsResult::NotFound) SetError(error, "it holds no document");
    ok = read == NetfsResult::Ok;
  }
  CloseHandle(file);
  if (!ok) out.stream.clear();
  return ok;
}

bool BackupNewerThanDocument(const BackupOrigin& origin) {
  const std::string container = FieldText(origin.containerPath, sizeof origin.containerPath);
  if (container.empty()) return true;
  WIN32_FIND_DATA data{};
  HANDLE search = FindFirstFile(container.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  const std::uint64_t saved =
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return origin.written > saved;
}

std::string BackupDocumentName(const BackupOrigin& origin) {
  const std::string container = FieldText(origin.containerPath, sizeof origin.containerPath);
  if (!container.empty()) {
    std::string item;
    SplitNameAndType(FieldText(origin.itemPath, sizeof origin.itemPath), &item, nullptr);
    return container + item;
  }
  const std::string title = FieldText(origin.title, sizeof origin.title);
  return title.empty() ? std::string("New ") + ItemTypeName(origin.itemType) : title;
}

Tower* LoadBackupDocument(const BackupFile& backup, const Tower* parent, std::string* error) {
  std::string reason;
  Tower* document = ParseRecordStream(backup.stream.data(), backup.stream.size(), parent, &reason);
  if (!document) {
    SetError(error, reason.empty() ? "it holds no document" : "its document is damaged: " + reason);
    return nullptr;
  }
  // The type in the origin chose the path the stream was read from, so the two must agree.
  // DeleteEntity takes the parsed document out of the store; releasing the Tower would only drop
  // the reference.
  if (TowerEntity(document)->typeCode != backup.origin.itemType) {
    DeleteEntity(document);
    ReleaseTower(&document);
    SetError(error, "it holds another kind of document than it names");
    return nullptr;
  }
  // This has to come before the marks are inserted: RecordsOfTheRun lists both of them, so a later
  // deletion would remove them again. It also leaves one of each.
  for (std::uint16_t code : RecordsOfTheRun()) DeleteChildEntities(document, code);
  PrepareLoadedDocument(document);
  for (std::uint16_t code : {kRecordRecovered, kRecordModifiedNote}) {
    Tower* mark = InsertEmptyEntity(document, code);
    ReleaseTower(&mark);
  }
  return document;
}

void AttachRecoveredDocument(const Tower* document, const BackupOrigin& origin) {
  const std::string container = FieldText(origin.containerPath, sizeof origin.containerPath);
  const std::string item = FieldText(origin.itemPath, sizeof origin.itemPath);
  if (container.empty() || item.empty() || (origin.flags & kOriginTemporaryCopy)) return;
  if (GetFileAttributes(container.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  // A copy taken before the open, which may add to the list. CloseIfOpenedHere compares against it
  // to close only a container that this call opened.
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* record = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  if (!record || !record->handle || (record->flags & kContainerTemporaryCopy)) {
    CloseIfOpenedHere(record, before);
    return;
  }
  const std::string dataPath = item + "\\data";
  // A new entry is appended, so its index equals the count taken beforehand: with two entries
  // present a new one gets 2, while 0 or 1 means the item was already open.
  const std::size_t entries = record->entries.size();
  const int index = FilingSystem_OpenFileForEditing(record, dataPath.c_str());
  // An entry that was there already belongs to a document open before.
  if (index < 0 || static_cast<std::size_t>(index) != entries) {
    CloseIfOpenedHere(record, before);
    return;
  }
  // The entry gets a Tower of its own, released when the file or container closes. The record
  // pointer and the paths set below lead FindDocumentOpenFile from the document back to this
  // entry.
  record->entries[static_cast<std::size_t>(index)].document = DuplicateTower(document);
  DeleteChildEntities(document, kRecordContainerRecord);
  Tower* t = InsertEntity(document, sizeof record, kRecordContainerRecord, &record);
  ReleaseTower(&t);
  SetDocumentItemPath(document, record->handle->fullPath.c_str(), dataPath.c_str());
}

bool AdoptBackupFile(const std::string& path, const Tower* document) {
  if (!gSession.running || !document || !TowerEntity(document)) return false;
  Tower* design = BackedUpDocument(document);
  DocumentBackups& slot = SlotOf(TowerEntity(design));
  ReleaseTower(&design);
  // Under this document's key the file is trimmed and deleted like the backups written here. The
  // move may cross to another volume, which MOVEFILE_COPY_ALLOWED permits by copying.
  const std::string adopted = NextPath(slot);
  if (!MoveFileEx(path.c_str(), adopted.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return false;
  // What it holds is not known here: the next backup of the document is
  // written whatever it holds.
  slot.current = false;
  slot.files.push_back(adopted);
  return true;
}

std::vector<AbandonedBackups> TakeAbandonedBackups(const std::string& backupsFolder) {
  std::vector<AbandonedBackups> found;
  std::vector<std::string> folders;
  ForEachEntry(backupsFolder + "\\*", [&](const WIN32_FIND_DATA& data) {
    const std::string name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
      folders.push_back(backupsFolder + "\\" + name);
  });
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    if (gSession.running && pl3::EqualsNoCase(folder, gSession.folder)) continue;
    AbandonedBackups abandoned;
    // The claim is taken before the files are listed, so that another instance starting at the
    // same time does not collect the same backups.
    abandoned.claim = pl3::TakeUnclaimedFolder(folder);
    if (!abandoned.claim.Held()) continue;
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::string>>> byKey;
    ForEachEntry(folder + "\\*" + kBackupExtension, [&](const WIN32_FIND_DATA& data) {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
      const auto [key, sequence] = SplitBackupName(data.cFileName);
      byKey[key].emplace_back(sequence, folder + "\\" + data.cFileName);
    });
    for (auto& [key, files] : byKey) {
      // Descending sequence puts the newest first. A name that carries no sequence counts as 0 and
      // comes last in its group.
      std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      std::vector<std::string>& paths = abandoned.documents.emplace_back();
      for (const auto& file : files) paths.push_back(file.second);
    }
    // A folder without backups is returned as well, with no documents, so that
    // FinishAbandonedBackups can remove it. Moving hands its claim to the result.
    found.push_back(std::move(abandoned));
  }
  return found;
}

void FinishAbandonedBackups(AbandonedBackups& abandoned) {
  if (!abandoned.claim.Held()) return;
  // Looks at the folder itself and not at `documents`, since AdoptBackupFile moves files out of it
  // without changing that list.
  if (HoldsBackups(abandoned.claim.Folder()))
    abandoned.claim.Release();
  else
    pl3::RemoveClaimedFolder(abandoned.claim);
}
