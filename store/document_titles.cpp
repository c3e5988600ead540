/*
 * Builds the captions of document windows, passes change notifications on to them, and wraps the
 * container browser so that callers get a picked item, optionally already opened. A window and its
 * document are tied together by records in the document's tree: one holds the window handle,
 * another the container record, which is checked against the open records before use. Picks travel
 * as a heap-allocated StoreItemChoice that the caller hands back to FreeStoreItemChoice.
 * Notifications arrive as a byte request whose kind decides whether document windows or only the
 * project tree hear of it.
 */
#include "store/document_titles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// IsDocumentWindowClass compares against this list without case. A window whose class is missing
// here is neither counted nor notified of changed items.
const char* const kDocumentWindowClasses[] = {
    "PCB_CHILD", "SHAPE_CHILD", "PAD_STACK_CHILD", "SYMBOL_CHILD", "PACKAGE_CHILD", "SCHEMATIC_CHILD", "LIBRARY_CHILD",
    "SPICEPLOT_CHILD",
    "CONTOUR_CHILD",
};

// Window handles and records live in payloads byte for byte.
template <typename T>
bool ReadRecord(const Tower* t, std::uint16_t code, T& value) {
  // On false the value is left untouched, so callers set a default first.
  const void* payload = t ? GetEntityData(t, code) : nullptr;
  if (!payload) return false;
  std::memcpy(&value, payload, sizeof value);
  return true;
}

HWND DocumentWindow(const Tower* document) {
  HWND window = nullptr;
  return ReadRecord(document, kRecordDocumentWindow, window) ? window : nullptr;
}

// The document's ContainerRecord, when it is still open.
ContainerRecord* DocumentContainer(const Tower* document) {
  ContainerRecord* record = nullptr;
  if (!ReadRecord(document, kRecordContainerRecord, record)) return nullptr;
  // The payload is a bare pointer that can outlive its record. It is only compared by address with
  // the open records here, and callers may follow it only when this returns non-null.
  const auto& open = FilingContainerRecords();
  return std::find(open.begin(), open.end(), record) != open.end() ? record : nullptr;
}

std::string Format(const char* format, const std::string& text) {
  // The result is cut at 8191 characters.
  char buffer[8192];
  std::snprintf(buffer, sizeof buffer, format, text.c_str());
  return buffer;
}

StoreItemChoice* ChoiceOf(const char* containerPath, const char* itemPath) {
  // The caller owns the result. Null paths are stored as empty strings, and the item path is kept
  // in two parts that ItemPathOf joins again.
  auto* choice = new StoreItemChoice;
  choice->containerPath = containerPath ? containerPath : "";
  SplitNameAndType(itemPath ? itemPath : "", &choice->name, &choice->type);
  return choice;
}

// Name "amp" and type "pcb" give "amp?pcb".
std::string ItemPathOf(const StoreItemChoice& choice) { return choice.name + "?" + choice.type; }

// The MDI client's child windows that are document windows.
std::vector<HWND> DocumentWindows() {
  // The handles are gathered before anyone uses them, so a message handler that reorders or closes
  // windows cannot upset the walk through the sibling chain.
  std::vector<HWND> windows;
  if (!MDIClientWindow) return windows;
  for (HWND w = GetWindow(MDIClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsDocumentWindowClass(w)) windows.push_back(w);
  return windows;
}

// Open-file entries name the data stream, not the item: entry "AMP?PCB\data" matches item
// "amp?pcb".
bool SameDataPath(const std::string& entryPath, const std::string& itemPath) {
  return pl3::EqualsNoCase(entryPath, itemPath + "\\data");
}

// Kind 1: a changed item; viewers of it and the windows linked to it hear of it.
void NotifyItemChanged(const ByteBuffer& request) {
  // The item path starts at byte 32, right after the kind. strnlen stops at the end of the
  // request, so a path without a terminating NUL is not read past it, and a shorter request gives
  // an empty path.
  const std::size_t at = 32;
  const std::string itemPath =
      request.size() > at ? std::string(reinterpret_cast<const char*>(request.data() + at),
                                        strnlen(reinterpret_cast<const char*>(request.data() + at), request.size() - at))
                          : std::string();
  // The handlers get a pointer to the caller's own buffer. This works because SendMessage returns
  // only after the window has handled the message; a posted message could find the buffer gone.
  const LPARAM notification = reinterpret_cast<LPARAM>(&request);
  for (HWND window : DocumentWindows()) {
    const Tower* document = GetDocumentWindowDesign(window);
    if (!document) continue;
    int index = -1;
    if (ContainerRecord* record = FindDocumentOpenFile(document, &index)) {
      const OpenFileEntry& entry = record->entries[static_cast<std::size_t>(index)];
      if (SameDataPath(entry.path, itemPath) && (entry.access & kAccessViewing))
        SendMessage(window, WM_USER + 2, 0, notification);
    }
    // A board is linked to a schematic and a schematic page to a board, so the type of the linked
    // item follows from this document's own. A PCB linked to "amp" reacts to a change of
    // "amp?schematic". This test is separate from the one for viewers, so one window can get both
    // messages.
    const std::uint16_t code = TowerEntity(document)->typeCode;
    if (code != kItemPcb && code != kItemSchematicPage) continue;
    if (char* linked = GetLinkedItemName(document)) {
      const std::string linkedPath = std::string(linked) + (code == kItemPcb ? "?schematic\\data" : "?pcb\\data");
      std::free(linked);
      if (SameDataPath(linkedPath, itemPath)) SendMessage(window, WM_USER + 100, 0, notification);
    }
  }
  // The project tree is told even when no window matched.
  ProjectTreeNotifyKind1(request);
}

}  // namespace

std::string DocumentWindowTitle(const Tower* document) {
  std::string text;
  if (GetEntityData(document, kRecordItemPath)) {
    if (GetEntityData(document, kRecordLibraryName)) {
      const std::string container = DocumentText(document, kRecordLibraryName);
      // Keeps only the file name: "C:\lib\parts.x" becomes "parts.x", and a path without a
      // backslash stays whole.
      text = container.substr(container.find_last_of('\\') == std::string::npos ? 0 : container.find_last_of('\\') + 1);
    }
    text += DocumentText(document, kRecordItemPath);
    // The container's name and the item's place in it, read as a path.
    text = pl3::DisplayPath(text);
  } else if (GetEntityData(document, kRecordName)) {
    text = DocumentText(document, kRecordName);
  } else {
    text = Format("New %s", ItemTypeName(TowerEntity(document)->typeCode));
  }
  // The page shown comes from the design in the document's window, the total from the schematic
  // itself, whose counter is one above the number displayed: page 2 with counter 4 reads "Page
  // 2/3".
  if (TowerEntity(document)->typeCode == kItemSchematic) {
    std::uint32_t page = 0, counter = 0;
    ReadRecord(GetDocumentWindowDesign(DocumentWindow(document)), kRecordPageNumber, page);
    ReadRecord(document, kRecordPageNumber, counter);
    char buffer[8192];
    std::snprintf(buffer, sizeof buffer, "%s Page %d/%d", text.c_str(), static_cast<int>(page),
                  static_cast<int>(counter) - 1);
    text = buffer;
  }
  // The marks add up in this order, so a title can end in " * (Recovered) (Read Only)".
  if (GetEntityData(document, kRecordModifiedNote)) text = Format("%s *", text);
  if (GetEntityData(document, kRecordRecovered)) text = Format("%s (Recovered)", text);
  const ContainerRecord* record = DocumentContainer(document);
  if (record && (record->flags & kContainerTemporaryCopy)) text = Format("%s (Read Only)", text);
  return text;
}

void UpdateDocumentWindowTitle(const Tower* document) {
  const HWND window = document ? DocumentWindow(document) : nullptr;
  if (!window) return;
  SetWindowText(window, DocumentWindowTitle(document).c_str());
  UpdateMDITabCaption(MDIClientWindow, document);
}

void ActivateDocumentWindow(const Tower* document) {
  if (const HWND window = DocumentWindow(document))
    SendMessage(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

int IsDocumentWindowClass(HWND window) {
  char name[256] = {};
  if (!window || GetClassName(window, name, sizeof name) <= 0) return 0;
  for (const char* c : kDocumentWindowClasses)
    if (pl3::EqualsNoCase(name, c)) return 1;
  return 0;
}

int CountDocumentWindows() { return static_cast<int>(DocumentWindows().size()); }

void WarnReadOnlyDuplicate(const Tower* document) {
  const ContainerRecord* record = DocumentContainer(document);
  if (record && (record->flags & kContainerTemporaryCopy))
    MessageBox(FrameWindow,
               "The original file was read only, this file is a temporary duplicate file which has been opened and "
               "cannot be saved.",
               "Pelmora3", MB_ICONEXCLAMATION);
}

StoreItemChoice* ChooseStoreItem(HWND parent, const char* filter, int mode, int explorerMode, const char* startPath) {
  const HWND active = GetActiveWindow();
  // ExplorerMode is shared state that must be set before the browser runs; it goes back to 1
  // afterwards whatever the outcome. The choice copies its strings, so the browser's result can be
  // freed before returning.
  ExplorerMode = explorerMode;
  ExplorerResult* result = BrowseContainerFile(parent, 1, mode, filter, "Administrator", "", startPath);
  StoreItemChoice* choice = result && result->itemPath ? ChoiceOf(result->containerPath, result->itemPath) : nullptr;
  FreeExplorerResult(result);
  ExplorerMode = 1;
  if (active) SetActiveWindow(active);
  return choice;
}

StoreItemChoice* ExploreStoreItem(HWND owner, const char* containerPath, int mode, int explorerMode,
                                  std::uint32_t* outStatus) {
  const HWND active = GetActiveWindow();
  ExplorerMode = explorerMode;
  ExplorerResult* result = ExploreContainerFile(owner, containerPath, 1, "\\", mode, "Administrator", "");
  StoreItemChoice* choice = nullptr;
  if (result) {
    // The status is passed on even when no item was picked; without a result the caller's variable
    // keeps its value.
    if (outStatus) *outStatus = result->status;
    if (result->itemPath) choice = ChoiceOf(result->containerPath ? result->containerPath : containerPath, result->itemPath);
  }
  FreeExplorerResult(result);
  ExplorerMode = 1;
  // The previously active window may have been destroyed while the explorer was open, hence the
  // check.
  if (active && IsWindow(active)) SetActiveWindow(active);
  return choice;
}

// Null means either that nothing was picked or that the item failed to load.
StoreItemChoice* ChooseAndOpenStoreItem(HWND parent, const char* filter, int mode, const Tower* loadingParent) {
  StoreItemChoice* choice = ChooseStoreItem(parent, filter, mode, 1);
  if (!choice) return nullptr;
  choice->document = FilingSystem_OpenAndLoad(choice->containerPath.c_str(), ItemPathOf(*choice).c_str(), loadingParent);
  if (!choice->document) {
    FreeStoreItemChoice(choice);
    return nullptr;
  }
  return choice;
}

StoreItemChoice* ChooseAndOpenForEditing(HWND parent, const char* filter, int mode, const Tower* loadingParent,
                                         const char* startPath) {
  StoreItemChoice* choice = ChooseStoreItem(parent, filter, mode, 1, startPath);
  if (!choice) return nullptr;
  // This has to be a copy taken before the open: the function returns a reference to the live
  // list, which would already include the new record. CloseIfOpenedHere uses it to spare a record
  // that was open earlier.
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  choice->record = FilingSystem_OpenContainer(choice->containerPath.c_str(), "Administrator", "");
  if (choice->record)
    choice->document = FilingSystem_OpenDocument(choice->record, ItemPathOf(*choice).c_str(), loadingParent);
  if (!choice->document) {
    CloseIfOpenedHere(choice->record, before);
    FreeStoreItemChoice(choice);
    return nullptr;
  }
  ContainerRecord* record = choice->record;
  // Any earlier container record is removed first, leaving one for DocumentContainer to find. The
  // payload is the pointer itself, so sizeof gives the pointer's size.
  DeleteChildEntities(choice->document, kRecordContainerRecord);
  Tower* t = InsertEntity(choice->document, sizeof record, kRecordContainerRecord, &record);
  ReleaseTower(&t);
  return choice;
}

// The record stays the caller's, and stays open when the document cannot be opened.
StoreItemChoice* OpenStoreItemChoice(ContainerRecord* record, const char* itemPath, const Tower* parent) {
  if (!record) return nullptr;
  Tower* document = FilingSystem_OpenDocument(record, itemPath, parent);
  if (!document) return nullptr;
  StoreItemChoice* choice = ChoiceOf(record->handle ? record->handle->fullPath.c_str() : "", itemPath);
  choice->document = document;
  choice->record = record;
  return choice;
}

// Releases the document but does not close the container record, which the choice only points to.
void FreeStoreItemChoice(StoreItemChoice* choice) {
  if (!choice) return;
  ReleaseTower(&choice->document);
  delete choice;
}

void FilingNotificationHandler(const ByteBuffer& request) {
  std::uint32_t kind = 0;
  // The kind occupies bytes 28 to 31. A request under 32 bytes keeps kind 0 and is ignored, like
  // any unknown kind.
  if (request.size() >= 32) std::memcpy(&kind, request.data() + 28, 4);
  switch (kind) {
    case 1: return NotifyItemChanged(request);
    case 2: return ProjectTreeNotifyKind2(request);
    case 3: return ProjectTreeNotifyKind3(request);
    case 4: return ProjectTreeNotifyKind4(request);
    default: return;
  }
}
