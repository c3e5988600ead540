/*
 * Stands in for the functions the frame's command hub calls, so that a test can drive the hub
 * without the real editors and dialogs. Many fakes append their name to one shared record, and
 * several answer with a value the test put there beforehand; the test then reads back which calls
 * came, in what order and with what arguments. The window creators share one helper, which notes
 * the open flags and the pending design and can make an MDI child. A reset puts the whole record
 * back to its defaults, so answers must be set after it.
 */
#include "tests/app/frame_hub_fakes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/document_open.h"
#include "app/frame_command_hub.h"
#include "app/frame_hub_seams.h"
#include "app/frame_operation_seams.h"
#include "app/library_window_seams.h"
#include "app/pcb_window_seams.h"
#include "app/schematic_window_seams.h"
#include "edit/rotate_commands.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/netfs_format.h"
#include "store/tower.h"

namespace hubfakes {

// A function-local static is built on first use, so the record exists whichever source file's
// static initialisers run first.
State& Recorded() {
  static State state;
  return state;
}
void Reset() { Recorded() = State{}; }
// The constant exists only so that its initialiser registers the reset before main starts.
const bool g_reset = pl3::RegisterGlobalReset(&Reset);

}  // namespace hubfakes

using hubfakes::Recorded;

namespace {

void Call(const std::string& name) { Recorded().calls.push_back(name); }

// A document window as the editors make one: an MDI child that the design's
// window record names.
HWND MakeWindow(const char* name) {
  Call(name);
  // The flags are noted before the hook runs and the design's type after it. A hook that replaces
  // PendingItemTower therefore shows in createTypes, while a change it makes to OpenRequestFlags
  // misses createFlags yet still decides below whether the design is taken.
  Recorded().createFlags.push_back(OpenRequestFlags);
  if (Recorded().onCreate) Recorded().onCreate();
  Recorded().createTypes.push_back(PendingItemTower ? LastLevel(PendingItemTower).typeCode : 0);
  // childClass is null by default, so a creator then only records its call and reports failure.
  if (!Recorded().childClass || !MDIClientWindow) return nullptr;
  MDICREATESTRUCTA mcs{Recorded().childClass, "Document", nullptr, 0, 0, 200, 100, 0, 0};
  auto window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  if (window && PendingItemTower && (OpenRequestFlags & kOpenTakePendingItem)) {
    Tower* record = InsertEntity(PendingItemTower, sizeof window, kRecordDocumentWindow, &window);
    ReleaseTower(&record);
    // A plain pointer with no reference of its own: it is usable only while the design lives.
    Recorded().taken = PendingItemTower;
  }
  return window;
}

}  // namespace

HWND CreatePCBWindow(HINSTANCE) { return MakeWindow("CreatePCBWindow"); }
// The fake document windows are no editors: none has a design to back up.
const Tower* PCBWindowDesignForBackup(HWND, std::vector<NodeRef>*) { return nullptr; }
const Tower* SchematicWindowDesignForBackup(HWND, std::vector<NodeRef>*) { return nullptr; }
const Tower* LibraryWindowDesignForBackup(HWND, std::vector<NodeRef>*) { return nullptr; }
void PcbWindowAfterLoad(HWND, Tower*) { Call("PcbWindowAfterLoad"); }
void PrepareDesignConnectivity(Tower*) { Call("PrepareDesignConnectivity"); }
Tower* AskSchematicSetup(void*) {
  Call("AskSchematicSetup");
  return nullptr;
}
HWND CreatePcbSymbolWindow(HINSTANCE) { return MakeWindow("CreatePcbSymbolWindow"); }
HWND CreatePadStackWindow(HINSTANCE) { return MakeWindow("CreatePadStackWindow"); }
HWND CreateShapeWindow(HINSTANCE) { return MakeWindow("CreateShapeWindow"); }
HWND CreateSchematicSymbolWindow(HINSTANCE) { return MakeWindow("CreateSchematicSymbolWindow"); }
HWND CreatePackageWindow(HINSTANCE) { return MakeWindow("CreatePackageWindow"); }
void AddFileToWorkspace(const char*, const char*, const char*) { Call("AddFileToWorkspace"); }

StoreItemChoice* ChooseContainerItem(HWND, const char* containerPath, const char* types, std::uint32_t* again) {
  Call("ChooseContainerItem");
  Recorded().chooserContainers.push_back(containerPath ? containerPath : "");
  Recorded().chooserTypes.push_back(types ? types : "");
  // Written before the empty check, so the caller gets the "again" answer even when no item is
  // picked.
  if (again) *again = Recorded().chooserAgain;
  if (Recorded().chooserItem.empty()) return nullptr;
  auto* choice = new StoreItemChoice;
  choice->containerPath = containerPath;
  SplitNameAndType(Recorded().chooserItem, &choice->name, &choice->type);
  return choice;
}

UINT ShowImportPl2PcbDialog(HWND) {
  Call("ShowImportPl2PcbDialog");
  return Recorded().importCommand;
}
char* SelectPl2PcbFile(HWND, int) {
  Call("SelectPl2PcbFile");
  return nullptr;
}
void ImportPl2Pcb(const char* path, UINT command) {
  // Kept apart from the list of calls; path "old.pcb" with command 7 is stored as "old.pcb|7".
  Recorded().imports.push_back(std::string(path) + "|" + std::to_string(command));
}

char* AskGlobalNetName(const char* caption, const char* prompt, std::uint32_t) {
  Call(std::string("AskGlobalNetName ") + caption + " | " + prompt);
  const std::string& answer = Recorded().globalNetAnswer;
  // The copy comes from malloc, so whoever receives it releases it with free; the recorded answer
  // stays untouched.
  return answer.empty() ? nullptr : strdup(answer.c_str());
}
int AskGraphicNetName(HWND, const Tower*, char* name, std::uint32_t room, Tower** symbol) {
  Call("AskGraphicNetName");
  const std::string& answer = Recorded().graphicNetNameAnswer;
  // On a cancel, or with no room, neither name nor symbol is written, so the caller may read them
  // only after a result of 1.
  if (answer.empty() || room == 0) return 0;
  // Cuts the answer to fit, terminator included: "GND1" with room 4 arrives as "GND".
  std::snprintf(name, room, "%s", answer.c_str());
  *symbol = Recorded().graphicNetNameSymbol ? DuplicateTower(Recorded().graphicNetNameSymbol) : nullptr;
  return 1;
}

int PerformFrameCommandOperation(UINT id, HWND) {
  Recorded().operations.push_back(id);
  // Sampled during the call and pushed together with the id, so entry i here belongs to operation
  // i.
  Recorded().dialogFlagSeen.push_back(EditorDialogOpenFlag);
  return Recorded().operationResult;
}

namespace {

std::uint16_t TypeOf(const SelectionInfo* s) {
  // The working copy wins over the original; a record with neither gives type 0.
  const Tower* item = s->workingCopy ? s->workingCopy : s->original;
  return item ? LastLevel(item).typeCode : 0;
}

}  // namespace

// Drops the centroids, datums, symbols, info boxes and pins of the list.
void DropUncopyableItems(HWND, SelectionInfo** list) {
  Call("DropUncopyableItems");
  // Walks by the address of each link, so dropping the head updates the caller's list as well.
  // After a drop the link stays put and the next record is tested in its turn: types 18, 34, 5, 26
  // leave just 5. Records are unlinked here, not freed.
  for (SelectionInfo** link = list; *link;) {
    const std::uint16_t type = TypeOf(*link);
    if (type == 18 || type == 34 || type == 106 || type == 163 || type == 264 || type == 26)
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
}
int RevertSelectionArray(SelectionInfo*) {
  Call("RevertSelectionArray");
  return Recorded().revertResult;
}
SelectionInfo* CopySelectionInPlace(HWND) {
  Call("CopySelectionInPlace");
  // Reads the selection as it stands at this moment, so records unlinked earlier do not appear in
  // copiedTypes.
  if (ActiveWindowData)
    for (const SelectionInfo* s = ActiveWindowData->SelectionList; s; s = s->next)
      Recorded().copiedTypes.push_back(TypeOf(s));
  return Recorded().copyResult;
}
int GetDesignExtent(const Tower*, void*, int, pl3::Box*) { return 0; }
int HighlightNetAtCursor(HWND, int net) {
  // One function serves two commands; the net argument picks the recorded name, zero meaning the
  // destination.
  Call(net ? "HighlightNetAtCursor" : "HighlightDestinationAtCursor");
  return 1;
}
void SetHighlightNetTool(HWND) { Call("SetHighlightNetTool"); }
void SetHighlightDestinationTool(HWND) { Call("SetHighlightDestinationTool"); }
void RotateCurrentItemSelection(HWND) { Call("RotateCurrentItemSelection"); }

// The selection engine's counts, faked here in place of edit/'s.
std::uint32_t GetSelectionType(const SelectionInfo* list) { return list ? TypeOf(list) : 65535; }
int CountSelections(const SelectionInfo* list, int primaryOnly) {
  int n = 0;
  // With three records of which two are primary, the result is 3 when primaryOnly is 0 and 2
  // otherwise.
  for (const SelectionInfo* s = list; s; s = s->next)
    if (!primaryOnly || (s->flags & kSelectionPrimary)) ++n;
  return n;
}
void GhostSelectionArray(HDC, const SelectionInfo*) {}
char* DescribeObject(const Tower*) { return nullptr; }

// The program's cancel, observed.
void CancelCurrentOperation(HWND, void* block) {
  Call("CancelCurrentOperation");
  // Leaves the window idle, so code that checks EditMode after the cancel sees it done; a null
  // block is merely recorded.
  if (auto* w = static_cast<CurrentWindowData*>(block)) w->EditMode = 0;
}
