#include "pcb/pcb_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "app/document_save.h"
#include "app/pcb_window_seams.h"
#include "app/schematic_window_seams.h"
#include "draw/grid_files.h"
#include "edit/engine_seams.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "objects/size_files.h"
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

int WriteBoard(HWND window, CurrentWindowData& block, ContainerRecord* record, const std::string& dataPath) {
  StoreViewState(block);
  return WriteDocumentItem(window, block.design, record, dataPath);
}

}  // namespace

void StoreViewState(CurrentWindowData& block) {
  Tower* group = OpenChildTower(block.design, Type_DontReloadGroup);
  if (!group) group = InsertEmptyEntity(block.design, Type_DontReloadGroup);
  if (!group) return;
  // The position of the last message is any message's lParam, not a view
  // setting: kept out of the file, so that an unchanged board saves the same.
  const std::uint32_t lastMessage = block.LastMouseLParam;
  block.LastMouseLParam = 0;
  WriteSavedState(group, block);
  block.LastMouseLParam = lastMessage;
  if (block.Grids) {
    Tower* grids = SaveGridSet(group, static_cast<const GridSet*>(block.Grids));
    ReleaseTower(&grids);
  }
  // The window's size lists go with the view: reopening reads them from the
  // group, and a group without them opens with "Could not load new size table!".
  if (block.sizeTable) {
    DeleteChildEntities(group, Type_SizeTableRecord);
    StoreSizeTable(group, *block.sizeTable);
  }
  ReleaseTower(&group);
}

int SavePCBWindow(HWND window) {
  CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design) return 0;
  CancelCurrentOperation(window, block);
  std::string dataPath;
  ContainerRecord* record = DocumentSaveTarget(block->design, &dataPath);
  if (!record) return SavePCBWindowAs(window);
  return WriteBoard(window, *block, record, dataPath);
}

int SavePCBWindowAs(HWND window) {
  CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design) return 0;
  CancelCurrentOperation(window, block);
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
    if (!pl3::EqualsNoCase(name, "PCB_CHILD")) continue;
    const CurrentWindowData* block = PCBWindowData(child);
    if (!block || !block->design || !GetEntityData(block->design, kRecordModifiedNote)) continue;
    if (!SavePCBWindow(child)) return 0;
  }
  return 1;
}

const Tower* PCBWindowDesignForBackup(HWND window) {
  CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design || !TowerEntity(block->design)) return nullptr;
  if (GetEntityData(block->design, kRecordModifiedNote)) StoreViewState(*block);
  return block->design;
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
