/*
 * Carries out the frame's document commands: new documents, the file dialog, recent entries,
 * container items and the import of older boards. RunDocumentCommand picks the routine by command
 * id; DoFileOpen and OpenRecentEntry only find a container and an item and pass them to
 * SendOpenCommand, while OpenItem reads the item and CreateDocumentWindow gives it an editor
 * window. Window creators and nested commands receive their input through OpenRequestFlags and the
 * Pending globals. These are set just before the call and cleared after it, so the calls have to
 * stay synchronous and what the pointers name must outlive them.
 */
#include "app/document_open.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/core_utilities.h"
#include "app/frame_hub_seams.h"
#include "app/frame_window.h"
#include "app/open_progress.h"
#include "app/owner_drawn_menus.h"
#include "app/recent_projects.h"
#include "app/settings_block.h"
#include "app/ui_seams.h"
#include "draw/crosshair.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/file_paths.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/common_dialogs.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/text_case.h"
#include "app/open_requests.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/netfs_format.h"
#include "store/path_helpers.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kRecordDescription = 121;

// Container paths remembered by kind of item, and the path last used by a general open. They are
// kept as starting points for later choosers and dialogs.
std::string g_lastContainer[kLastKinds];
std::string g_lastGeneral;

void ResetOpenGlobals() {
  for (std::string& path : g_lastContainer) path.clear();
  g_lastGeneral.clear();
}
// Registered during static initialisation, below the strings it clears so that they are built
// first. After a reset the next general open starts from the project path in the settings again.
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetOpenGlobals);

constexpr char kItemTypes[] = "pcb:schematic:shape:padstack:pcbsymbol:schematicsymbol:package";
// Pairs of caption and pattern, each part ended by a null; the literal's own terminator supplies
// the second null that closes the list. Filter indices count the pairs from 1, so 3 is the
// projects and 4 the libraries, as RunDocumentCommand passes them. Inserting a pair shifts those
// numbers.
constexpr char kFilter[] =
    "All Files (*.P3P, *.P3L, *.PCB)\0*.P3P;*.P3L;*.PCB\0"
    "PL3 Files (*.P3P, *.P3L)\0*.P3P;*.P3l\0"
    "PL3 Projects (*.P3P)\0*.P3P\0"
    "PL3 Libraries (*.P3L)\0*.P3L\0"
    "PL2 PCB (*.PCB)\0*.PCB\0";

// Boards and schematics share one slot, because a project container can hold both. Schematic
// symbols, packages and unknown types fall together into kLastOther.
int LastKindOf(std::uint16_t type) {
  switch (type) {
    case kItemPcb: case kItemSchematic: return kLastPcbOrSchematic;
    case kItemPcbSymbol: return kLastPcbSymbol;
    case kItemShape: return kLastShape;
    case kItemPadStack: return kLastPadStack;
    default: return kLastOther;
  }
}

// Finds the last dot, but only after the last separator of either kind: "C:\a.b\file" has no
// extension and gives an empty string. The result, dot included, points into the caller's path.
const char* Extension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  const char* forward = std::strrchr(path, '/');
  if (forward > slash) slash = forward;
  return dot && dot > slash ? dot : "";
}

// The length includes the separator: "C:\work\a.pcb" gives 8, leaving "a.pcb" behind it. A bare
// file name gives 0, which callers read as no folder.
std::size_t FolderLength(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? 0 : cut + 1;
}

// The dialog's initial folder and file name from the search path.
void InitialFolderAndName(const std::string& search, std::string* folder, char* file) {
  folder->clear();
  if (search.empty()) return;
  WIN32_FIND_DATA data{};
  // The path is looked up on disk first, so one that no longer exists gives neither a folder nor a
  // name, and the caller's zeroed file buffer stays empty.
  HANDLE found = FindFirstFile(search.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return;
  FindClose(found);
  if (data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) {
    *folder = search;
    return;
  }
  const std::size_t cut = FolderLength(search);
  *folder = search.substr(0, cut);
  std::snprintf(file, kOpenPathSize, "%s", search.c_str() + cut);
}

}  // namespace

namespace {

// An earlier-generation board: the import dialog picks the command.
void ImportChosenPcb(HWND frame, const char* path) {
  // With these flags up ImportPcb takes the pending path instead of asking for a file.
  // SendMessageA returns after the command has run, so the caller's path only needs to last that
  // long. The flags come down even when the dialog picked no command, or a later open would take a
  // stale request.
  OpenRequestFlags |= kOpenTakePendingItem | kOpenNamedOrImport;
  PendingContainerPath = path;
  if (const UINT command = ShowImportPl2PcbDialog(frame)) SendMessageA(frame, WM_COMMAND, command, 0);
  OpenRequestFlags &= static_cast<std::uint8_t>(~(kOpenTakePendingItem | kOpenNamedOrImport));
  PendingContainerPath = nullptr;
}

// A container: its item chooser; false when nothing was picked (`again`
// holds the chooser's answer).
bool OpenFromContainer(HWND frame, HWND owner, const char* path, bool general, std::uint32_t* again) {
  StoreItemChoice* choice = ChooseContainerItem(owner, path, kItemTypes, again);
  if (!choice) return false;
  const std::uint16_t type = ItemTypeCodeFromName(choice->type.c_str());
  // An item is addressed as its name, a question mark and its type, such as "\amps\main?pcb".
  const std::string itemPath = choice->name + "?" + choice->type;
  SendOpenCommand(frame, path, itemPath.c_str(), type);
  // The path is remembered once the command has been sent, whether or not the item could then be
  // opened.
  g_lastContainer[LastKindOf(type)] = path;
  if (general) g_lastGeneral = path;
  FreeStoreItemChoice(choice);
  return true;
}

// ---- The open commands ---------------------------------------------------------------

const char* ChooserTypes(UINT id) {
  switch (id) {
    case 280: return "pcb";
    case 282: return "schematic";
    default: return "pcbsymbol:shape:padstack:schematicsymbol:package";
  }
}

StoreItemChoice* FindItem(HWND frame, UINT id, OpenProgress& progress) {
  // There are two ways to an item: a pending request names container and item and is opened
  // without a chooser, otherwise the user picks one. The pending way gives null when either name
  // is missing.
  if (OpenRequestFlags & (kOpenTakePendingItem | kOpenNamedOrImport)) {
    if (!PendingContainerPath || !PendingItemPath) return nullptr;
    // Taken before the container is opened, so that a failure can tell a container opened here
    // from one that was open already and must stay so.
    const std::vector<ContainerRecord*> before = FilingContainerRecords();
    ContainerRecord* record = FilingSystem_OpenContainer(PendingContainerPath, "Administrator", "");
    StoreItemChoice* choice = OpenStoreItemChoice(record, PendingItemPath, ProgramTower);
    if (!choice) {
      const std::string item = PendingItemPath;
      CloseOpenProgress(progress);
      // The message names the item without its type, "\main?pcb" as "\main", when the container
      // opened but the item did not. When the container itself failed it is named alone.
      TellOpenFailure(frame, std::string(PendingContainerPath) + (record ? item.substr(0, item.find('?')) : ""));
      CloseIfOpenedHere(record, before);
      return nullptr;
    }
    choice->containerPath = PendingContainerPath;
    // A freshly opened document gets its container record noted under it, replacing any such note
    // it came with. The payload is the pointer itself, good in this run alone. A document already
    // open keeps the note it has.
    if (!FilingAlreadyOpen()) {
      DeleteChildEntities(choice->document, kRecordContainerRecord);
      Tower* t = InsertEntity(choice->document, sizeof record, kRecordContainerRecord, &record);
      ReleaseTower(&t);
    }
    return choice;
  }
  // Boards and schematics start at the last container they came from, library
  // items at the library folder; a board chosen here is remembered in turn.
  const char* start = id == 464 ? (Settings ? Settings->LibraryPath : nullptr) : g_lastContainer[kLastPcbOrSchematic].c_str();
  StoreItemChoice* choice = ChooseAndOpenForEditing(frame, ChooserTypes(id), id == 464 ? 1 : 2, ProgramTower, start);
  if (choice && id != 464) g_lastContainer[kLastPcbOrSchematic] = choice->containerPath;
  return choice;
}

// The window handle is the payload of a record under the document. It is null when there is no
// such record, and OpenItem then activates nothing.
HWND WindowOfDocument(const Tower* document) {
  HWND window = nullptr;
  if (const void* stored = GetEntityData(document, kRecordDocumentWindow)) std::memcpy(&window, stored, sizeof window);
  return window;
}

// For 280 and 282 the command alone decides the editor and the type is not looked at, so a
// mismatch has to be refused beforehand. For 464 the type decides, and a type not listed gives
// null.
HWND CreateItemWindow(UINT id, std::uint16_t type, HINSTANCE instance) {
  if (id == 280) return CreatePCBWindow(instance);
  if (id == 282) return CreateSchematicWindow(nullptr);
  switch (type) {
    case kItemPcbSymbol: return CreatePcbSymbolWindow(instance);
    case kItemSchematicSymbol: return CreateSchematicSymbolWindow(instance);
    case kItemShape: return CreateShapeWindow(instance);
    case kItemPackage: return CreatePackageWindow(instance);
    case kItemPadStack: return CreatePadStackWindow(instance);
    default: return nullptr;
  }
}

// Deletes the document's description records other than `keep`.
void DeleteOtherDescriptions(const Tower* document, const Entity* keep) {
  Tower* child = GetChildTower(document, kRecordDescription);
  if (!child) return;
  // After a deletion the search starts again, since it stood on the record that has gone. Each
  // restart finds one record fewer and the kept one is stepped over, so the loop ends.
  while (const Entity* e = FindNextEntity(child)) {
    if (e == keep) continue;
    DeleteEntity(child);
    ResetTowerSearch(child, kSearchMatch);
  }
  ReleaseTower(&child);
}

// The item's description record (121) read afresh from its description
// stream, without the path records that reading adds. The record the
// document holds goes only once the stream has given a new one: a stream
// that cannot be read, or holds something else, leaves it as it was.
void RefreshDescription(const StoreItemChoice& choice) {
  if (!choice.record) return;
  const std::string path = choice.name + "?" + choice.type + "\\description";
  if (!FilingSystem_FileExists(choice.record, path.c_str())) return;
  Tower* description = FilingSystem_LoadItem(choice.record, path.c_str(), choice.document);
  if (!description) return;
  if (TowerEntity(description)->typeCode != kRecordDescription) {
    // Loading has already put the records into the document, so something other than a description
    // must be deleted again, not merely released.
    DeleteEntity(description);
    ReleaseTower(&description);
    return;
  }
  for (std::uint16_t code : {kRecordFileName, kRecordLibraryName, kRecordItemPath}) DeleteChildEntities(description, code);
  DeleteOtherDescriptions(choice.document, TowerEntity(description));
  ReleaseTower(&description);
}

// The design an editor's open command takes: a board for 280, a schematic
// for 282; any other command (464) takes what the item holds.
std::uint16_t DesignOfCommand(UINT id) {
  if (id == 280) return kItemPcb;
  if (id == 282) return kItemSchematic;
  return 0;
}

// An item whose data holds another design than its command edits is not
// opened: its editor could neither show nor save it back. The message names
// the item and what it holds; the item is let go again.
bool RefuseForeignDesign(HWND frame, UINT id, StoreItemChoice& choice, OpenProgress& progress) {
  // Zero, the answer for 464, skips the test: that command accepts whatever the item holds.
  const std::uint16_t wanted = DesignOfCommand(id);
  const std::uint16_t held = TowerEntity(choice.document)->typeCode;
  if (!wanted || held == wanted) return false;
  const std::string item = choice.name + "?" + choice.type;
  const std::string name = ItemTypeName(held);
  // A type without a name is reported by its number, so 77 would read "records of type 77".
  const std::string what = name == "unknown" ? "records of type " + std::to_string(held) : "a " + name;
  CloseOpenProgress(progress);
  ShowMessageEx(frame,
                FileFailureText("Unable to open file", (choice.containerPath + item).c_str(),
                                "the item holds " + what + ", not " + (wanted == kItemPcb ? "a PCB design" : "a schematic"))
                    .c_str(),
                "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
  // Undoes what FindItem opened, the data stream before its container. The choice itself remains
  // the caller's to free.
  if (choice.record) {
    FilingSystem_CloseFile(choice.record, (item + "\\data").c_str());
    FilingSystem_CloseContainer(choice.record);
  }
  DeleteEntity(choice.document);
  return true;
}

// 280, 282 and 464.
DocumentEnding OpenItem(HWND frame, UINT id, HINSTANCE instance, HWND* made) {
  // Reading the item fills the first part of the bar, building its window
  // and view the rest.
  OpenProgress progress(frame);
  SetOpenProgressPhase(progress, 0, 60);
  StoreItemChoice* choice = FindItem(frame, id, progress);
  // Boards and schematics beep when nothing could be opened; 464 stays silent.
  if (!choice || !choice->document) {
    FreeStoreItemChoice(choice);
    if (id != 464) MessageBeep(MB_ICONEXCLAMATION);
    return DocumentEnding::Forward;
  }
  // An item that is already open gets its existing window brought forward instead of a second one.
  // The flag may also have been set before this command, and it is taken down here so that it does
  // not affect the next open.
  if (FilingAlreadyOpen()) OpenRequestFlags |= kOpenAlreadyOpen;
  if (OpenRequestFlags & kOpenAlreadyOpen) {
    OpenRequestFlags &= static_cast<std::uint8_t>(~kOpenAlreadyOpen);
    if (HWND window = WindowOfDocument(choice->document))
      SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    FreeStoreItemChoice(choice);
    return DocumentEnding::Forward;
  }
  // Has to come before the item is listed or given a window, so that a refused item leaves no
  // entry in the workspace or the recent list.
  if (RefuseForeignDesign(frame, id, *choice, progress)) {
    FreeStoreItemChoice(choice);
    return DocumentEnding::Forward;
  }
  Tower* document = choice->document;
  DeleteChildEntities(document, 6006);
  RefreshDescription(*choice);
  AddFileToWorkspace(choice->containerPath.c_str(), choice->name.c_str(), choice->type.c_str());
  // A container marked as a temporary copy is left out of the recent list. A choice without a
  // record counts as an ordinary one.
  const bool temporary = choice->record && (choice->record->flags & kContainerTemporaryCopy);
  if (!temporary) AddToMRUList(choice->containerPath.c_str(), choice->name.c_str(), choice->type.c_str());
  SetOpenProgressPhase(progress, 60, 95);
  HWND window = CreateDocumentWindow(id, document, instance);
  // The window made keeps the design it took as its own: releasing it here
  // would leave the window naming nothing.
  if (window) choice->document = nullptr;
  FreeStoreItemChoice(choice);
  // The window is handed back through `made` for 280 and 282 alone. For 464, and when no window
  // could be made, `made` is left as it was.
  if (id == 464 || !window) return DocumentEnding::Forward;
  *made = window;
  return DocumentEnding::ReturnWindow;
}

// The board items of a container folder and the folders below it, in the
// container's order, up to `enough` of them ("\\folder\\name?pcb").
void CollectBoards(NetFSHandle* handle, const std::string& folder, std::size_t enough,
                   std::vector<std::string>* boards) {
  const std::optional<DirectoryListing> listing = NetFS_ListDirectory(handle, (folder + "\\").c_str());
  if (!listing) return;
  const std::string suffix = std::string("?") + ItemTypeName(kItemPcb);
  // The nested calls add to the same list, so `enough` limits the total over all folders and not
  // the count in one.
  for (std::uint32_t i = 0; i < listing->Count() && boards->size() < enough; ++i) {
    const DirectoryEntry& entry = listing->Entry(i);
    if (!(entry.flags & 1)) continue;
    const std::string name(EntryName(entry));
    // A name such as "main?pcb" is a board, whatever the case of its type. A name without a
    // question mark is entered as a folder, and items of other types match neither branch and are
    // passed over.
    if (name.size() > suffix.size() && pl3::EqualsNoCase(name.c_str() + name.size() - suffix.size(), suffix))
      boards->push_back(folder + "\\" + name);
    else if (name.find('?') == std::string::npos)
      CollectBoards(handle, folder + "\\" + name, enough, boards);
  }
}

}  // namespace

void OpenContainerOnRequest(HWND frame, const char* path, bool tellFailures) {
  if (!path || !*path) return;
  if (!FileExists(path)) {
    if (tellFailures)
        ShowMessageEx(frame, FileFailureText("Unable to open file", path, "no such file").c_str(), "Pelmora3",
                    MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  ContainerRecord* container = FilingSystem_OpenContainer(path, "Administrator", "");
  if (!container) {
    if (tellFailures) TellOpenFailure(frame, path);
    return;
  }
  AddContainerToProjectTree(container);
  std::vector<std::string> boards;
  // Two are enough to tell the three cases apart: none leaves the container in the project tree
  // alone, one is opened directly, and more bring up the chooser.
  CollectBoards(container->handle, "", 2, &boards);
  if (boards.size() == 1) {
    SendOpenCommand(frame, path, boards[0].c_str(), Type_PCB);
  } else if (boards.size() > 1) {
    std::uint32_t again = 0;
    OpenFromContainer(frame, frame, path, false, &again);
  }
}

HWND CreateDocumentWindow(UINT id, Tower* document, HINSTANCE instance) {
  // The window creators take no document argument, so it travels in this global with the flag
  // telling them to use it. The document must not be null, as its type code is read below. When
  // null comes back, the document is still the caller's to release.
  PendingItemTower = document;
  OpenRequestFlags |= kOpenTakePendingItem;
  HWND window = CreateItemWindow(id, TowerEntity(document)->typeCode, instance);
  OpenRequestFlags &= static_cast<std::uint8_t>(~kOpenTakePendingItem);
  if (id == 280 && window) {
    // Boards need these two steps once the window exists, connectivity first. PendingItemTower
    // stays set until both are done.
    PrepareDesignConnectivity(document);
    PcbWindowAfterLoad(window, document);
  }
  PendingItemTower = nullptr;
  return window;
}

namespace {

// 4008 to 4011: the entry's text holds the container path and the item.
DocumentEnding OpenRecentEntry(HWND frame, UINT id) {
  const OwnerDrawnMenuRecord* record = nullptr;
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  // The record's entry number counts from 1, with 0 for none: 3 means entry 2. Without a usable
  // record the entry follows from the command id's distance from kRecentFirstId.
  if (HMENU menu = GetMenu(frame); menu && GetMenuItemInfoA(menu, id, FALSE, &info))
    record = reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData);
  // The menu shows a shortened path: the entry the record names holds it whole.
  const int entry = record && record->entry ? static_cast<int>(record->entry) - 1 : static_cast<int>(id - kRecentFirstId);
  FoundFilePath* found = FindFilePathInText(RecentEntry(entry));
  if (!found) {
    std::string text = RecentEntry(entry);
    text = text.substr(0, text.find('?'));
    ShowMessageEx(frame, FileFailureText("Unable to open file", text.c_str(), "no such file").c_str(), "Pelmora3",
                  MB_OK | MB_ICONEXCLAMATION);
    return DocumentEnding::Forward;
  }
  // The last question mark parts the item's type from its name. Without one the type is looked up
  // from an empty text.
  const char* question = std::strrchr(found->rest, '?');
  const std::uint16_t type = ItemTypeCodeFromName(question ? question + 1 : "");
  SendOpenCommand(frame, found->path, found->rest, type);
  // Freed after the command has been sent, because both strings passed to it belong to this
  // result.
  FreeFoundFilePath(found);
  return DocumentEnding::Forward;
}

// 4012, 2411 and 2014.
DocumentEnding ImportPcb(HWND frame, UINT id, HINSTANCE instance) {
  char* file = nullptr;
  if (OpenRequestFlags & (kOpenTakePendingItem | kOpenNamedOrImport)) {
    // The pending path is copied so that both ways leave a text owned here, which each later exit
    // frees.
    if (PendingContainerPath) file = strdup(PendingContainerPath);
  } else {
    file = SelectPl2PcbFile(frame, 1);
  }
  if (!file) return DocumentEnding::Forward;
  // While the window is made, the import flag is up and the pending-item flag down, so that the
  // creator sees a board to import and not an item to take. Both are down afterwards.
  OpenRequestFlags = static_cast<std::uint8_t>((OpenRequestFlags & ~kOpenTakePendingItem) | kOpenNamedOrImport);
  PendingImportPath = file;
  HWND window = CreatePCBWindow(instance);
  PendingImportPath = nullptr;
  OpenRequestFlags &= static_cast<std::uint8_t>(~kOpenNamedOrImport);
  if (window) {
    const std::string path = file;
    // The caption is the bare file name: "C:\work\a.pcb" becomes "a.pcb".
    SetWindowTextA(window, path.c_str() + FolderLength(path));
    ImportPl2Pcb(file, id);
    if (pl3::SessionEndRequested()) {
      // The session's end met the import: the board holds a part of it, and
      // is dropped with its window rather than kept in a backup half made.
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
      std::free(file);
      return DocumentEnding::Forward;
    }
    // The import filled the design behind the window's back: its display
    // list is built afresh and the view painted from it.
    if (CurrentWindowData* w = ActiveWindowData; w && w->design)
      w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
    RedrawView(window);
    RecordDesignChange();
  }
  std::free(file);
  return DocumentEnding::Forward;
}

DocumentEnding NewSchematic(HWND) {
  Tower* setup = AskSchematicSetup(nullptr);
  // No setup means that nothing is to be made, and the command still counts as dealt with.
  if (!setup) return DocumentEnding::Return0;
  PendingItemTower = setup;
  OpenRequestFlags |= kOpenNewSchematic;
  CreateSchematicWindow(nullptr);
  OpenRequestFlags &= static_cast<std::uint8_t>(~kOpenNewSchematic);
  PendingItemTower = nullptr;
  // The setup remains this routine's own whether or not a window was made, so it is released here,
  // after the global no longer names it.
  ReleaseTower(&setup);
  return DocumentEnding::Return0;
}

DocumentEnding NewPackage(HWND child, HINSTANCE instance) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  const bool kept = child && GetWindowPlacement(child, &placement);
  // The placement was saved before the attempt. When no package window came of it, the former
  // child gets its placement back, provided that it still exists.
  if (!CreatePackageWindow(instance) && kept && IsWindow(child)) SetWindowPlacement(child, &placement);
  return DocumentEnding::Forward;
}

}  // namespace

// A kind outside the table gives an empty string. The pointer goes into the stored path and is
// good until that path next changes.
const char* LastContainerPath(int kind) {
  return kind >= 0 && kind < kLastKinds ? g_lastContainer[kind].c_str() : "";
}
const char* LastGeneralOpenPath() { return g_lastGeneral.c_str(); }

void DoFileOpen(HWND frame, const char* initialPath, DWORD filterIndex) {
  // A null path marks a general open: it starts from the last such path, and a container chosen in
  // it is remembered for the next one. An open given its own path leaves that memory alone.
  const bool general = initialPath == nullptr;
  std::string search = initialPath ? initialPath : g_lastGeneral;
  if (search.empty() && Settings && Settings->ProjectPath) search = Settings->ProjectPath;
  std::uint32_t again = 2;
  // Starting at 2 lets the dialog appear the first time. Picking "notes.txt" changes nothing, so
  // the dialog returns at that file; a container chooser that answers something other than 2 ends
  // the loop with nothing opened.
  while (again == 2) {
    char file[kOpenPathSize] = {};
    std::string folder;
    if (search.size() >= kOpenPathSize) {
      // The dialog's buffer cannot hold the path: it is refused as the dialog
      // refuses a choice too long for it, on the failure road; nothing is cut.
      pl3::SetCommonDialogError(FNERR_BUFFERTOOSMALL);
      SendMessageA(frame, WM_USER + 8, 0, 0);
      return;
    }
    InitialFolderAndName(search, &folder, file);
    HWND owner = MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    OPENFILENAME ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = filterIndex;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | 0x4000;  // share-aware
    // The dialog belongs to the active document window, or to none, so the frame is disabled by
    // hand while it is up. It is enabled again before anything else, or the messages and commands
    // below would meet a dead frame.
    EnableWindow(frame, FALSE);
    const BOOL chosen = GetOpenFileName(&ofn);
    EnableWindow(frame, TRUE);
    if (!chosen) {
      SendMessageA(frame, WM_USER + 8, 0, 0);
      (void)CommDlgExtendedError();
      return;
    }
    const char* extension = Extension(file);
    // An older board ends the loop here, even when the import dialog is cancelled.
    if (pl3::EqualsNoCase(extension, ".pcb")) {
      ImportChosenPcb(frame, file);
      return;
    }
    if (pl3::EqualsNoCase(extension, ".p3p") || pl3::EqualsNoCase(extension, ".p3l")) {
      if (OpenFromContainer(frame, owner, file, general, &again)) return;
    }
    // Any other file, and a container whose chooser gave nothing: the dialog
    // opens again there while the chooser's answer stays 2.
    search = file;
  }
}

// The result tells the caller how to finish the command: forward it, return 0, return the window
// in `made`, or treat it as not handled here. `made` is written by OpenItem alone, so it means
// something only with ReturnWindow.
DocumentEnding RunDocumentCommand(HWND frame, HWND child, UINT id, HINSTANCE instance, HWND* made) {
  switch (id) {
    case 284:
      CreatePCBWindow(instance);
      return DocumentEnding::Return0;
    case 285:
      return NewSchematic(frame);
    case 292:
      CreatePcbSymbolWindow(instance);
      return DocumentEnding::Return0;
    case 293:
      CreatePadStackWindow(instance);
      return DocumentEnding::Forward;
    case 294:
      CreateShapeWindow(instance);
      return DocumentEnding::Forward;
    case 2282:
      CreateSchematicSymbolWindow(instance);
      return DocumentEnding::Forward;
    case 2326:
      return NewPackage(child, instance);
    case 2485:
      // Without settings the path is null, which turns this and the library command below into a
      // general open with their own filter.
      DoFileOpen(frame, Settings ? Settings->ProjectPath : nullptr, 3);
      return DocumentEnding::Forward;
    case 2486:
      DoFileOpen(frame, Settings ? Settings->LibraryPath : nullptr, 4);
      return DocumentEnding::Forward;
    case 2487:
    case 4013:
      DoFileOpen(frame, nullptr, 1);
      return DocumentEnding::Forward;
    case 280:
    case 282:
    case 464:
      return OpenItem(frame, id, instance, made);
    case 4008: case 4009: case 4010: case 4011:
      return OpenRecentEntry(frame, id);
    case 4012: case 2411: case 2014:
      return ImportPcb(frame, id, instance);
    default:
      return DocumentEnding::NotMine;
  }
}
