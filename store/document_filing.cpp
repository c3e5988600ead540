/*
 * Opens container files, loads the items in them as documents of the entity store, and writes
 * documents back. Each open container has one ContainerRecord in gFiling, with an entry for each
 * item opened for editing and a use count that must be zero before the container can close.
 * Opening runs from the container through the lock on the item to ReadItem, then to the passes of
 * PrepareLoadedDocument and a search for a document already loaded. An opened document carries a
 * pointer to its record, by which FindDocumentOpenFile returns to the entry. Read-only containers
 * are worked on through a temporary copy that is deleted on closing.
 */
#include "store/document_filing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel_files.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "platform/reset_hooks.h"
#include "store/document_backups.h"
#include "store/filing_seams.h"
#include "store/filing_settings.h"
#include "store/item_stream.h"
#include "store/seams.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// Run by ReadItem on each document it has parsed, and so for all the ways of loading in this
// module. Null means no upgrade; ResetFiling does not clear it.
LoadedItemUpgrade gLoadedItemUpgrade = nullptr;

// Owns the records: they are created in FilingSystem_OpenContainer and deleted on closing, at
// shutdown or by the reset. Raw pointers to them also lie in documents, so a pointer found there
// must be looked up in this list before use.
struct FilingState {
  std::vector<ContainerRecord*> records;
  // A second result of the opening calls, read through FilingAlreadyOpen. The loading calls clear
  // it at their start, but FilingSystem_OpenFileForEditing only sets it, so it speaks for the
  // latest load alone.
  bool alreadyOpen = false;
};
FilingState gFiling;

// The store is restarted by its own reset, so the Towers held here are only
// forgotten, never released.
void ResetFiling() {
  for (ContainerRecord* r : gFiling.records) delete r;
  gFiling = FilingState{};
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFiling);

void Tell(const char* text) { ShowMessage(FrameWindow, text, "Pelmora3"); }

struct ItemType {
  std::uint16_t code;
  const char* name;
  bool editor;  // known from name to code
};
// ItemTypeName searches all rows, ItemTypeCodeFromName just those marked `editor`: 201 gives
// "bitmap", while "bitmap" gives 0.
constexpr ItemType kItemTypes[] = {
    {kItemSchematicSymbol, "schematicsymbol", true},
    {kItemPcb, "pcb", true},
    {kItemSchematic, "schematic", true},
    {kItemPcbSymbol, "pcbsymbol", true},
    {kItemShape, "shape", true},
    {kItemPadStack, "padstack", true},
    {121, "description", false},
    {201, "bitmap", false},
    {212, "completioninfo", false},
    {5000, "functiontable", false},
    {8009, "spiceplot", false},
    {8100, "3d view", false},
    {8101, "contour", false},
    {kItemPackage, "package", true},
    {20038, "lockfile", false},
    {20039, "linkfile", false},
    {320, "macroblock", false},
};

int FindEntry(const ContainerRecord* record, std::string_view path) {
  for (std::size_t i = 0; i < record->entries.size(); ++i)
    if (pl3::EqualsNoCase(record->entries[i].path, path)) return static_cast<int>(i);
  return -1;
}

// Replaces the text records of one code under a document.
void SetTextRecord(const Tower* document, std::uint16_t code, const std::string& text) {
  DeleteChildEntities(document, code);
  Tower* t = InsertEntity(document, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

// The record holds the raw bytes of the value. A pointer or window handle stored this way means
// something only in this process, which is why RecordsOfTheRun keeps such records out of saved
// streams.
template <typename T>
void SetValueRecord(const Tower* document, std::uint16_t code, const T& value) {
  DeleteChildEntities(document, code);
  Tower* t = InsertEntity(document, sizeof value, code, &value);
  ReleaseTower(&t);
}

// Leaves `value` untouched when the record is missing. Copying the bytes asks nothing of the
// payload's alignment.
template <typename T>
bool GetValueRecord(const Tower* document, std::uint16_t code, T& value) {
  const void* payload = GetEntityData(document, code);
  if (!payload) return false;
  std::memcpy(&value, payload, sizeof value);
  return true;
}

// Keeps the store's last error and its reason across the calls made while it
// lives: a close after a refused read would clear them.
struct LastErrorKept {
  // The error is read when the object is made, so it must be created after the failure and before
  // the call that would clear it; the destructor puts it back.
  std::uint32_t error = NetFS_GetLastError();
  std::string why = NetFS_GetLastErrorText();
  LastErrorKept() = default;
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;
  ~LastErrorKept() { NetFS_SetLastError(error, why); }
};

// Reads, expands, loads and converts an item's data stream under the parent.
// A stream that cannot be read gives null and the store's last error 13
// unless the store set a more precise one.
Tower* ReadItem(ContainerRecord* record, const char* dataPath, const Tower* parent) {
  std::optional<ByteBuffer> buffer = NetFS_ReadFile(record->handle, dataPath);
  if (!buffer) return nullptr;
  std::string error;
  if (NetFS_GetLastError() == kNetfsOk && !DecompressStoredFile(*buffer, &error)) {
    NetfsTrace("filing: %s: %s\n", dataPath, error.c_str());
    NetFS_SetLastError(kNetfsNotAContainer, "damaged (the item's data cannot be expanded: " + error + ")");
    return nullptr;
  }
  Tower* document = ParseRecordStream(buffer->data(), buffer->size(), parent, &error);
  if (!document) {
    if (!error.empty()) NetfsTrace("filing: %s: %s\n", dataPath, error.c_str());
    NetFS_SetLastError(kNetfsNotAContainer,
                       "damaged (the item's data cannot be read" + (error.empty() ? "" : ": " + error) + ")");
    return nullptr;
  }
  // Window handles and filing records of another run mean nothing here.
  DeleteChildEntities(document, kRecordDocumentWindow);
  DeleteChildEntities(document, kRecordContainerRecord);
  // Runs once the other run's records are gone and before a caller sees the document, so the paths
  // and passes that callers add apply to the upgraded form.
  if (gLoadedItemUpgrade) gLoadedItemUpgrade(document);
  return document;
}

// A missing record reads as an empty text, so two documents that both lack it count as the same
// here.
bool SameText(const Tower* a, const Tower* b, std::uint16_t code) {
  return pl3::EqualsNoCase(DocumentText(a, code), DocumentText(b, code));
}

// The identity record's 13 words; none when the record is missing or, read
// from a damaged file, too short to hold them.
const std::uint8_t* IdentityOf(const Tower* document) {
  // The pointer leads into the entity's payload, not into the Tower released here. It holds as
  // long as the document keeps that record, so use it before deleting anything.
  Tower* child = GetChildTower(document, kRecordIdInfo);
  const Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  return e && e->payloadSize >= kIdInfoBytes ? EntityPayload(e) : nullptr;
}

bool SameIdentity(const Tower* a, const Tower* b) {
  const std::uint8_t* ia = IdentityOf(a);
  const std::uint8_t* ib = IdentityOf(b);
  return ia && ib && std::memcmp(ia, ib, kIdInfoBytes) == 0;
}

// A loaded document of the same type under the parent with the same
// identity, item path and container: the twin of a new document.
Tower* FindTwin(const Tower* parent, const Tower* document) {
  const Entity* self = TowerEntity(document);
  Tower* search = GetChildTower(parent, self->typeCode);
  Tower* twin = nullptr;
  while (Entity* e = search ? FindNextEntity(search) : nullptr) {
    if (e == self) continue;
    if (SameIdentity(search, document) && SameText(search, document, kRecordItemPath) &&
        SameText(search, document, kRecordLibraryName)) {
      twin = DuplicateTower(search);
      break;
    }
  }
  ReleaseTower(&search);
  return twin;
}

constexpr char kCopyFolderPrefix[] = "Pelmora3-";

// Deletes a temporary copy and the folder made for it. A folder that another
// process also claims (it opened the same read-only file) stays with the copy.
void DeleteTemporaryCopy(const std::string& copy, pl3::FolderClaim& claim) {
  // Without a claim the file and its folder are deleted one by one. RemoveDirectory takes only an
  // empty folder, so one that still holds something else stays.
  if (claim.Held()) {
    pl3::RemoveClaimedFolder(claim);
    return;
  }
  DeleteFile(copy.c_str());
  const std::size_t slash = copy.find_last_of("\\/");
  if (slash != std::string::npos) RemoveDirectory(copy.substr(0, slash).c_str());
}

std::string TemporaryFolder() {
  char temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPath(sizeof temp, temp);
  std::string folder = (n > 0 && n < sizeof temp) ? std::string(temp, n) : std::string("\\tmp\\");
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

std::string ContainerPathOf(const ContainerRecord* record) { return record->handle ? record->handle->fullPath : ""; }

}  // namespace

void SetLoadedItemUpgrade(LoadedItemUpgrade upgrade) { gLoadedItemUpgrade = upgrade; }

bool FilingAlreadyOpen() { return gFiling.alreadyOpen; }

Tower* FindDesignDefinitionByItem(const Tower* design, const Tower* item) {
  const Entity* self = TowerEntity(item);
  // An item without a path is turned away first: its empty text would match each definition that
  // has no path either.
  if (!self || !TowerEntity(design) || DocumentText(item, kRecordItemPath).empty()) return nullptr;
  Tower* search = GetChildTower(design, self->typeCode);
  Tower* found = nullptr;
  while (Entity* e = search ? FindNextEntity(search) : nullptr) {
    if (e == self || !SameText(search, item, kRecordItemPath) || !SameText(search, item, kRecordLibraryName)) continue;
    const std::uint8_t* a = IdentityOf(search);
    const std::uint8_t* b = IdentityOf(item);
    // Only two identities that are both present can rule a match out, unlike in FindTwin, where a
    // missing one already does.
    if (a && b && std::memcmp(a, b, kIdInfoBytes) != 0) continue;
    found = DuplicateTower(search);
    LastLevel(found).flags = kLevelLast | kLevelPositioned;
    break;
  }
  ReleaseTower(&search);
  return found;
}
const std::vector<ContainerRecord*>& FilingContainerRecords() { return gFiling.records; }

// Reads the first record of the code and stops at its zero or at the payload's end, whichever
// comes first, so a text without a zero does not run on. No record gives an empty text.
std::string DocumentText(const Tower* document, std::uint16_t code) {
  Tower* child = GetChildTower(document, code);
  std::string text;
  if (Entity* e = child ? FindNextEntity(child) : nullptr)
    text.assign(reinterpret_cast<const char*>(EntityPayload(e)),
                strnlen(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize));
  ReleaseTower(&child);
  return text;
}

std::uint16_t ItemTypeCodeFromName(const char* name) {
  for (const ItemType& t : kItemTypes)
    if (t.editor && name && pl3::EqualsNoCase(t.name, name)) return t.code;
  return 0;
}

// ReadBackupFile compares with the text "unknown" to refuse a type, so this fallback must not
// change on its own.
const char* ItemTypeName(std::uint16_t code) {
  for (const ItemType& t : kItemTypes)
    if (t.code == code) return t.name;
  return "unknown";
}

std::string FilingTemporaryCopyPath(const std::string& fullPath) {
  const std::string folder = TemporaryFolder();
  const std::size_t slash = fullPath.find_last_of("\\/");
  const std::string file = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  // Read-only files of the same name in different folders each get their
  // own copy: it lies in a folder named for a hash of the original's full
  // path, and keeps the original's file name, which titles show.
  const std::string lowered = pl3::LowerCopy(fullPath);
  char tag[32];
  std::snprintf(tag, sizeof tag, "%s%08x\\", kCopyFolderPrefix, Crc32(lowered.data(), lowered.size()));
  return folder + tag + file;
}

void RemoveAbandonedTemporaryCopies() {
  const std::string folder = TemporaryFolder();
  std::vector<std::string> found;
  WIN32_FIND_DATA data{};
  HANDLE search = FindFirstFile((folder + kCopyFolderPrefix + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) found.push_back(folder + data.cFileName);
  while (FindNextFile(search, &data));
  FindClose(search);
  // The folders were collected first, so none is deleted while the search is still running. One
  // whose claim cannot be taken is in use and stays.
  for (const std::string& copyFolder : found) {
    pl3::FolderClaim claim = pl3::TakeUnclaimedFolder(copyFolder);
    if (claim.Held()) pl3::RemoveClaimedFolder(claim);
  }
}

ContainerRecord* FilingSystem_OpenContainer(const char* path, const char* user, const char* password) {
  NetFS_SetLastError(kNetfsOk);
  const std::string full = NetFS_FullPath(path);
  // One file has one record, however its path is spelled. The use count is not raised here, so a
  // caller cannot tell from it whether the container was open before; CloseIfOpenedHere settles
  // that.
  for (ContainerRecord* r : gFiling.records)
    if (NetFS_SameContainerFile(ContainerPathOf(r), full)) return r;

  NetFSHandle* handle = nullptr;
  std::uint32_t flags = 0;
  pl3::FolderClaim copyFolder;
  const DWORD attributes = GetFileAttributes(full.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    const std::string temp = NetFS_FullPath(FilingTemporaryCopyPath(full).c_str());
    // The record of a read-only container carries the path of the copy, so the comparison with the
    // original's path above misses it and a second one is needed.
    for (ContainerRecord* r : gFiling.records)
      if (NetFS_SameContainerFile(ContainerPathOf(r), temp)) return r;
    const std::size_t slash = temp.find_last_of("\\/");
    if (slash != std::string::npos) {
      // If the folder cannot be claimed it is just created. That result needs no test, since the
      // copy below fails when there is no folder.
      copyFolder = pl3::ClaimFolder(temp.substr(0, slash));
      if (!copyFolder.Held()) CreateDirectory(temp.substr(0, slash).c_str(), nullptr);
    }
    if (!CopyFile(full.c_str(), temp.c_str(), FALSE)) {
      // Fetched before the cleanup, whose own file calls would replace the system's last error.
      const DWORD why = GetLastError();
      DeleteTemporaryCopy(temp, copyFolder);
      NetFS_SetOpenFailure(full, why);
      return nullptr;
    }
    // CopyFile carries the read-only attribute over to the copy, where it would stand in the way
    // of writing and of the later deletion.
    SetFileAttributes(temp.c_str(), GetFileAttributes(temp.c_str()) & ~FILE_ATTRIBUTE_READONLY);
    handle = NetFS_OpenContainer(temp.c_str(), user, password);
    if (!handle) DeleteTemporaryCopy(temp, copyFolder);
    flags = kContainerTemporaryCopy;
  } else {
    handle = NetFS_OpenContainer(full.c_str(), user, password);
  }
  if (!handle) return nullptr;
  auto* record = new ContainerRecord;
  record->handle = handle;
  record->flags = flags;
  record->copyFolder = std::move(copyFolder);
  gFiling.records.push_back(record);
  return record;
}

void FilingSystem_CloseContainer(ContainerRecord* record) {
  if (!record || record->useCount != 0) return;
  // Taken while the handle still exists: the copy's path comes from the handle, and the copy is
  // deleted only after the container is closed.
  const std::string path = ContainerPathOf(record);
  for (OpenFileEntry& e : record->entries) ReleaseTower(&e.document);
  record->entries.clear();
  NetFS_CloseContainer(record->handle);
  if (record->flags & kContainerTemporaryCopy) DeleteTemporaryCopy(path, record->copyFolder);
  std::erase(gFiling.records, record);
  delete record;
}

int FilingSystem_OpenFileForEditing(ContainerRecord* record, const char* dataPath) {
  // An item that is already open yields its existing index, with no new lock and no higher use
  // count; the flag tells the caller so.
  const int existing = FindEntry(record, dataPath);
  if (existing >= 0) {
    gFiling.alreadyOpen = true;
    return existing;
  }
  std::uint32_t access = kAccessViewing;
  // The read lock is tried first and then raised, which separates an item that may not be read
  // from one that may only be viewed. When raising fails for a reason other than access rights,
  // the item opens for viewing without a message.
  if (NetFS_OpenFile(record->handle, dataPath, kLockReading)) {
    if (NetFS_OpenFile(record->handle, dataPath, kLockEditing)) {
      access = kAccessEditing;
    } else if (NetFS_GetLastError() == kNetfsAccessDenied) {
      Tell("You do not have sufficient access rights to open the file for editing, opening for viewing only.");
    }
  } else if (NetFS_GetLastError() == kNetfsAccessDenied) {
    Tell("You do not have sufficient access rights.");
    return -1;
  } else {
    char text[96];
    std::snprintf(text, sizeof text, "FilingSystem_OpenFileForEditing - Read - Error (%d)",
                  static_cast<int>(NetFS_GetLastError()));
    Tell(text);
  }
  record->entries.push_back(OpenFileEntry{dataPath, nullptr, access});
  ++record->useCount;
  // The index holds only until an earlier entry is closed, since FilingSystem_CloseFile erases
  // from the vector and moves the later ones down.
  return static_cast<int>(record->entries.size() - 1);
}

void FilingSystem_CloseFile(ContainerRecord* record, const char* dataPath) {
  NetFS_CloseFile(record->handle, dataPath);
  if (record->useCount) --record->useCount;
  for (std::size_t i = record->entries.size(); i-- > 0;) {
    if (pl3::EqualsNoCase(record->entries[i].path, dataPath)) {
      ReleaseTower(&record->entries[i].document);
      record->entries.erase(record->entries.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

int FilingSystem_FileExists(ContainerRecord* record, const char* path) {
  return NetFS_GetEntry(record->handle, path) ? 1 : 0;
}

// Gives the item as it is read. Unlike FilingSystem_LoadDocument it looks for no twin and runs
// none of the later passes, so each successful call adds another document under the parent.
Tower* FilingSystem_LoadItem(ContainerRecord* record, const char* dataPath, const Tower* parent) {
  // An item this process already holds open keeps its entry and its lock:
  // it is read under that lock, without a read open of its own that would
  // turn the edit lock into a read lock and a close that would drop both.
  const bool held = FindEntry(record, dataPath) >= 0;
  if (!held && !NetFS_OpenFile(record->handle, dataPath, kLockReading)) return nullptr;
  // A count above zero keeps FilingSystem_CloseContainer from deleting the record while the item
  // is being read.
  ++record->useCount;
  Tower* document = ReadItem(record, dataPath, parent);
  if (document) SetDocumentItemPath(document, ContainerPathOf(record).c_str(), dataPath);
  --record->useCount;
  if (!held) {
    // The close succeeds: a refused item's reason stays for the caller.
    std::optional<LastErrorKept> kept;
    if (!document) kept.emplace();
    NetFS_CloseFile(record->handle, dataPath);
  }
  return document;
}

// The wait cursor for the length of a scope.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

void PrepareLoadedDocument(Tower* document) {
  RemapDocumentFonts(document);
  ClearUndoHistory(document);
  CheckItemsDeleted(document);
}

Tower* FilingSystem_LoadDocument(ContainerRecord* record, const char* dataPath, const Tower* parent) {
  const WaitCursor wait;
  gFiling.alreadyOpen = false;
  Tower* document = ReadItem(record, dataPath, parent);
  if (!document) return nullptr;
  // FindTwin compares the item path and the library name, so both have to be set before it is
  // called. If a twin turns up, the document just read is deleted and the twin returned.
  SetDocumentItemPath(document, ContainerPathOf(record).c_str(), dataPath);
  PrepareLoadedDocument(document);
  if (Tower* twin = FindTwin(parent, document)) {
    gFiling.alreadyOpen = true;
    DeleteEntity(document);
    ReleaseTower(&document);
    return twin;
  }
  return document;
}

Tower* FilingSystem_OpenDocument(ContainerRecord* record, const char* itemPath, const Tower* parent) {
  const std::string dataPath = std::string(itemPath) + "\\data";
  gFiling.alreadyOpen = false;
  const int index = FilingSystem_OpenFileForEditing(record, dataPath.c_str());
  if (index < 0) return nullptr;
  // Saved now because FilingSystem_LoadDocument clears the flag and sets it again for a different
  // reason, a twin found under the parent.
  const bool wasOpen = gFiling.alreadyOpen;
  if (wasOpen && record->entries[static_cast<std::size_t>(index)].document)
    return DuplicateTower(record->entries[static_cast<std::size_t>(index)].document);
  Tower* document = FilingSystem_LoadDocument(record, dataPath.c_str(), parent);
  if (!document) {
    // Nothing to edit: the open file made here does not stay behind (one
    // that was open before stays, with its lock), and the reason stays.
    const LastErrorKept kept;
    if (!wasOpen) FilingSystem_CloseFile(record, dataPath.c_str());
    return nullptr;
  }
  if (gFiling.alreadyOpen) return document;
  // The entry and the caller each hold a Tower of their own, so the caller may release its one
  // while the entry still leads to the document. A twin returned above gets neither an entry's
  // Tower nor a new record pointer.
  record->entries[static_cast<std::size_t>(index)].document = DuplicateTower(document);
  SetValueRecord(document, kRecordContainerRecord, record);
  return document;
}

Tower* FilingSystem_ReloadDocument(ContainerRecord* record, int entryIndex) {
  if (!record || entryIndex < 0 || static_cast<std::size_t>(entryIndex) >= record->entries.size()) return nullptr;
  OpenFileEntry& entry = record->entries[static_cast<std::size_t>(entryIndex)];
  if (!entry.document || entry.document->lastLevel == 0) return nullptr;
  // The new document goes under the old one's parent, one level up: a Tower ending at level 2
  // gives a parent ending at level 1.
  Tower* parent = DuplicateTowerToLevel(entry.document, static_cast<std::uint8_t>(entry.document->lastLevel - 1));
  // A read that fails keeps the old document and its entry as they are.
  Tower* fresh = ReadItem(record, entry.path.c_str(), parent);
  ReleaseTower(&parent);
  if (!fresh) return nullptr;
  HWND window = nullptr;
  // ReadItem has stripped any window record from the fresh document, so the handle is carried over
  // from the old one, which must therefore still exist here.
  if (GetValueRecord(entry.document, kRecordDocumentWindow, window)) SetValueRecord(fresh, kRecordDocumentWindow, window);
  SetValueRecord(fresh, kRecordContainerRecord, record);
  SetDocumentItemPath(fresh, ContainerPathOf(record).c_str(), entry.path.c_str());
  DeleteEntity(entry.document);
  ReleaseTower(&entry.document);
  entry.document = DuplicateTower(fresh);
  return fresh;
}

Tower* FilingSystem_OpenPath(const char* containerPath, const char* itemPath, const Tower* parent,
                             ContainerRecord** outRecord) {
  const std::string dataPath = std::string(itemPath) + "\\data";
  ContainerRecord* record = FilingSystem_OpenContainer(containerPath, "Administrator", "");
  // Handed out before any failure can return, since the caller has to close a container that
  // opened even though its item did not load.
  if (outRecord) *outRecord = record;
  if (!record || !record->handle) return nullptr;
  Tower* document = FilingSystem_LoadDocument(record, dataPath.c_str(), parent);
  // Only a document just read loses its log; a twin that was already loaded keeps its own.
  if (document && !gFiling.alreadyOpen) DeleteChildEntities(document, kRecordConsoleLog);
  return document;
}

// `before` must be a copy of the list made ahead of the open. A record in it belongs to someone
// else and stays, and so does one with items in use.
void CloseIfOpenedHere(ContainerRecord* record, const std::vector<ContainerRecord*>& before) {
  if (!record || record->useCount != 0) return;
  if (std::find(before.begin(), before.end(), record) == before.end()) FilingSystem_CloseContainer(record);
}

Tower* FilingSystem_OpenAndLoad(const char* containerPath, const char* itemPath, const Tower* parent) {
  const std::vector<ContainerRecord*> before = gFiling.records;
  ContainerRecord* record = nullptr;
  Tower* document = FilingSystem_OpenPath(containerPath, itemPath, parent, &record);
  CloseIfOpenedHere(record, before);
  return document;
}

// Always reads the item from the container, even when the same document is loaded, because no twin
// is looked for; the caller gets a second, separate document.
Tower* FilingSystem_LoadAnew(const char* containerPath, const char* itemPath, const Tower* parent) {
  const std::vector<ContainerRecord*> before = gFiling.records;
  ContainerRecord* record = FilingSystem_OpenContainer(containerPath, "Administrator", "");
  Tower* document = nullptr;
  if (record && record->handle) {
    const WaitCursor wait;
    const std::string dataPath = std::string(itemPath) + "\\data";
    gFiling.alreadyOpen = false;
    document = ReadItem(record, dataPath.c_str(), parent);
    if (document) {
      SetDocumentItemPath(document, ContainerPathOf(record).c_str(), dataPath.c_str());
      PrepareLoadedDocument(document);
      DeleteChildEntities(document, kRecordConsoleLog);
    }
  }
  CloseIfOpenedHere(record, before);
  return document;
}

int FilingSystem_SaveDocument(ContainerRecord* record, const char* dataPath, const Tower* document,
                              const std::vector<NetFSFileContent>& alongside, const std::vector<NodeRef>& leftOut) {
  NetFS_SetLastError(kNetfsOk);
  const int index = FindEntry(record, dataPath);
  // A temporary copy is refused because it is deleted on closing and the work would go with it. An
  // item without an entry may be written, while one opened for viewing may not.
  if ((record->flags & kContainerTemporaryCopy) ||
      (index >= 0 && record->entries[static_cast<std::size_t>(index)].access != kAccessEditing)) {
    NetFS_SetLastError(kNetfsAccessDenied);
    return 0;
  }
  // The list below points into this buffer, so it must live until NetFS_WriteFiles returns. The
  // backups are discarded only after that call has succeeded.
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(document), RecordsOfTheRun(), leftOut);
  std::vector<NetFSFileContent> files{{dataPath, stream.data(), static_cast<std::uint32_t>(stream.size())}};
  files.insert(files.end(), alongside.begin(), alongside.end());
  if (!NetFS_WriteFiles(record->handle, files.data(), files.size())) return 0;
  DiscardDocumentBackups(document);
  return 1;
}

// Saving and backing up leave these records out, and LoadBackupDocument deletes them from what it
// parsed. A code added here takes effect in all three.
const std::vector<std::uint16_t>& RecordsOfTheRun() {
  static const std::vector<std::uint16_t> codes = {kRecordDocumentWindow, kRecordContainerRecord, kRecordModifiedNote,
                                                   kRecordRecovered};
  return codes;
}

void SetDocumentItemPath(const Tower* document, const char* containerPath, const char* dataPath) {
  std::string name;
  SplitNameAndType(dataPath ? dataPath : "", &name, nullptr);
  const std::size_t slash = name.rfind('\\');
  // From "\Designs\Main?pcb\data" the item path becomes "\Designs\Main" and the file name "Main".
  // The type is not kept in the text; FindDocumentOpenFile adds it again from the document's type
  // code.
  SetTextRecord(document, kRecordItemPath, name);
  SetTextRecord(document, kRecordFileName, slash == std::string::npos ? name : name.substr(slash + 1));
  SetTextRecord(document, kRecordLibraryName, containerPath ? containerPath : "");
}

ContainerRecord* FindDocumentOpenFile(const Tower* document, int* outIndex) {
  if (!document) return nullptr;
  Tower* design = TowerEntity(document)->typeCode == kItemSchematicPage ? GetAncestorTower(document, kItemSchematic)
                                                                         : DuplicateTower(document);
  ContainerRecord* record = nullptr;
  ContainerRecord* found = nullptr;
  // The pointer read from the document may be that of a container closed since. It is compared
  // with the live records before it is followed, and a stale one gives null.
  if (design && TowerEntity(design) && GetValueRecord(design, kRecordContainerRecord, record) &&
      std::find(gFiling.records.begin(), gFiling.records.end(), record) != gFiling.records.end()) {
    char dataPath[8192];
    std::snprintf(dataPath, sizeof dataPath, "%s?%s\\data", DocumentText(design, kRecordItemPath).c_str(),
                  ItemTypeName(TowerEntity(design)->typeCode));
    const int index = FindEntry(record, dataPath);
    if (index >= 0) {
      found = record;
      if (outIndex) *outIndex = index;
    }
  }
  ReleaseTower(&design);
  return found;
}

int ContainsLinkFile(NetFSHandle* handle, const char* path) {
  const std::string p = path ? path : "";
  // A question mark marks an item, which is asked for its link file directly; a path without one
  // is a folder, and its children are searched in turn.
  if (p.find('?') != std::string::npos) return NetFS_GetEntry(handle, (p + "\\linkfile").c_str()) ? 1 : 0;
  const std::string folder = (!p.empty() && p.back() == '\\') ? p : p + "\\";
  const std::optional<DirectoryListing> listing = NetFS_ListDirectory(handle, folder.c_str());
  // A folder that cannot be listed counts as holding a link file, so 0 is returned only when the
  // whole tree could be searched.
  if (!listing) return 1;
  for (std::uint32_t i = 0; i < listing->Count(); ++i) {
    const std::string child = folder + std::string(EntryName(listing->Entry(i)));
    if (ContainsLinkFile(handle, child.c_str())) return 1;
  }
  return 0;
}

int ContainerEntryExists(const char* containerPath, const char* entryPath) {
  const std::vector<ContainerRecord*> before = gFiling.records;
  ContainerRecord* record = FilingSystem_OpenContainer(containerPath, "Administrator", "");
  if (!record) return 0;
  const int exists = FilingSystem_FileExists(record, entryPath);
  CloseIfOpenedHere(record, before);
  return exists;
}

void ShutdownFilingSystem() {
  // Looped over as a copy, because FilingSystem_CloseContainer erases each record it closes from
  // gFiling.records.
  const std::vector<ContainerRecord*> records = gFiling.records;
  for (ContainerRecord* r : records) FilingSystem_CloseContainer(r);
  SaveLastDirectories();
  // Records still in use were left open above; once the store is closed they
  // are dead, and their temporary copies must not outlive the program.
  std::vector<std::pair<ContainerRecord*, std::string>> copies;
  // The paths are noted before NetFS_CloseAll, since ContainerPathOf reads them through the
  // handles; the copies are deleted after it, when their files are no longer open.
  for (ContainerRecord* r : gFiling.records)
    if (r->flags & kContainerTemporaryCopy) copies.emplace_back(r, ContainerPathOf(r));
  NetFS_CloseAll();
  for (auto& [r, copy] : copies) DeleteTemporaryCopy(copy, r->copyFolder);
  for (ContainerRecord* r : gFiling.records) {
    for (OpenFileEntry& e : r->entries) ReleaseTower(&e.document);
    delete r;
  }
  gFiling.records.clear();
}
