#include "pcb/pcb_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "app/document_save.h"
#include "app/library_window_seams.h"
#include "app/pcb_window_seams.h"
#include "app/schematic_window_seams.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/polygon_entry.h"
#include "objects/type_codes.h"
#include "pcb/pcb_window.h"
#include "platform/mdi.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/document_titles.h"
#include "store/tower.h"

namespace {

constexpr SaveAsTexts kBoardSaveAs{kItemPcb, "Save PCB As", "Enter PCB name", "Board"};

// A part, a selection, a copy or a paste in hand stays in hand through a
// save: the board is written as it stood before that edit (its working
// copies left out, as a backup leaves them), and the edit goes on, to be
// put down or dropped as the designer chooses.
bool KeepsHandThroughSave(const CurrentWindowData& block) {
  return block.EditMode == Mode_EditSelection && block.SelectionList;
}

int WriteBoard(HWND window, CurrentWindowData& block, ContainerRecord* record, const std::string& dataPath) {
  StoreViewState(block);
  const std::vector<NodeRef> inHand =
      KeepsHandThroughSave(block) ? SelectionWorkingCopies(block.SelectionList) : std::vector<NodeRef>{};
  return WriteDocumentItem(window, block.design, record, dataPath, inHand);
}

// Before the board is written any other operation ends; a polygon being
// entered (a plane, a keepout) with three corners is stored as "Accept
// Polygon" stores it, so that a save loses none of the corners clicked.
void EndOperationForSave(HWND window, CurrentWindowData& block) {
  if (KeepsHandThroughSave(block)) return;
  if (block.EditMode == Mode_AddNewPolygon && PolygonEntryHasThreeCorners(block.PendingRecord) &&
      AcceptPolygonEntry(window, block.PendingRecord))
    return;
  CancelCurrentOperation(window, &block);
}

}  // namespace

int SavePCBWindow(HWND window) {
  CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design) return 0;
  EndOperationForSave(window, *block);
  std::string dataPath;
  ContainerRecord* record = DocumentSaveTarget(block->design, &dataPath);
  if (!record) return SavePCBWindowAs(window);
  return WriteBoard(window, *block, record, dataPath);
}

int SavePCBWindowAs(HWND window) {
  CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design) return 0;
  EndOperationForSave(window, *block);
  std::string dataPath;
  ContainerRecord* record = ChooseSaveAsItem(window, block->design, kBoardSaveAs, &dataPath);
  return record ? WriteBoard(window, *block, record, dataPath) : 0;
}

int SaveAllPCBWindows() {
  if (!MDIClientWindow) return 1;
  for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (pl3::EqualsNoCase(name, "SCHEMATIC_CHILD")) {
      if (SchematicWindowChanged(child) && !SaveSchematicWindow(child)) return 0;
      continue;
    }
    if (!pl3::EqualsNoCase(name, "PCB_CHILD")) {
      if (!SaveLibraryWindowIfChanged(child)) return 0;
      continue;
    }
    const CurrentWindowData* block = PCBWindowData(child);
    if (!block || !block->design || !GetEntityData(block->design, kRecordModifiedNote)) continue;
    if (!SavePCBWindow(child)) return 0;
  }
  return 1;
}

const Tower* PCBWindowDesignForBackup(HWND window, std::vector<NodeRef>* inHand) {
  CurrentWindowData* block = PCBWindowData(window);
  return block ? DesignForBackup(*block, &StoreViewState, inHand) : nullptr;
}

int ConfirmPCBWindowClose(HWND window) {
  const CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design) return 1;
  switch (AskSaveChanges(window, block->design)) {
    case IDYES: return SavePCBWindow(window);
    case IDNO: return 1;
    default: return 0;
  }
}
