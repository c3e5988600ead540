/*
 * Stores a schematic window's view in the schematic's records and writes the schematic to its
 * item. Save and Save As both cancel the running operation, settle on a target and end in
 * WriteSchematic; Save turns into Save As when the schematic has no target yet. Closing builds on
 * Save, whose result decides whether the window may go.
 */
#include "schematic/schematic_save.h"

#include <string>

#include "app/document_save.h"
#include "draw/grid_files.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_window.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

constexpr SaveAsTexts kSchematicSaveAs{kItemSchematic, "Save Schematic As", "Enter schematic name", "Schematic"};

int WriteSchematic(HWND window, CurrentWindowData& block, ContainerRecord* record, const std::string& dataPath) {
  // The view goes into the schematic's own records, so it has to be stored before they are
  // written; otherwise the item would hold the view of an earlier store.
  StoreSchematicView(block);
  Tower* schematic = SchematicOfBlock(block);
  const int written = schematic ? WriteDocumentItem(window, schematic, record, dataPath) : 0;
  ReleaseTower(&schematic);
  return written;
}

}  // namespace

void StoreSchematicView(CurrentWindowData& block) {
  SavePageView(block, block.design);
  Tower* schematic = SchematicOfBlock(block);
  Tower* group = schematic ? OpenChildTower(schematic, Type_DontReloadGroup) : nullptr;
  // An existing group is used again, so repeated saves do not pile up groups.
  if (!group && schematic) group = InsertEmptyEntity(schematic, Type_DontReloadGroup);
  if (group && block.Grids) {
    Tower* grids = SaveGridSet(group, static_cast<const GridSet*>(block.Grids));
    ReleaseTower(&grids);
  }
  if (group && block.sizeTable) {
    // The size records of the last store go first, so that they do not stay beside the new ones.
    DeleteChildEntities(group, Type_SizeTableRecord);
    StoreSizeTable(group, *block.sizeTable);
  }
  ReleaseTower(&group);
  ReleaseTower(&schematic);
}

const Tower* SchematicWindowDesignForBackup(HWND window, std::vector<NodeRef>* inHand) {
  CurrentWindowData* block = SchematicWindowData(window);
  return block ? DesignForBackup(*block, &StoreSchematicView, inHand) : nullptr;
}

int SchematicWindowChanged(HWND window) {
  const CurrentWindowData* block = SchematicWindowData(window);
  if (!block) return 0;
  Tower* schematic = SchematicOfBlock(*block);
  // The note's presence alone marks a change; its contents are not looked at.
  const int changed = schematic && GetEntityData(schematic, kRecordModifiedNote) ? 1 : 0;
  ReleaseTower(&schematic);
  return changed;
}

int SaveSchematicWindow(HWND window) {
  CurrentWindowData* block = SchematicWindowData(window);
  if (!block || !block->design) return 0;
  CancelCurrentOperation(window, block);
  Tower* schematic = SchematicOfBlock(*block);
  std::string dataPath;
  ContainerRecord* record = schematic ? DocumentSaveTarget(schematic, &dataPath) : nullptr;
  ReleaseTower(&schematic);
  if (!record) return SaveSchematicWindowAs(window);
  return WriteSchematic(window, *block, record, dataPath);
}

int SaveSchematicWindowAs(HWND window) {
  CurrentWindowData* block = SchematicWindowData(window);
  if (!block || !block->design) return 0;
  CancelCurrentOperation(window, block);
  Tower* schematic = SchematicOfBlock(*block);
  std::string dataPath;
  ContainerRecord* record = schematic ? ChooseSaveAsItem(window, schematic, kSchematicSaveAs, &dataPath) : nullptr;
  ReleaseTower(&schematic);
  // A null record, as when no item was chosen, gives 0, and a close that led here then keeps the
  // window open.
  return record ? WriteSchematic(window, *block, record, dataPath) : 0;
}

int ConfirmSchematicWindowClose(HWND window) {
  const CurrentWindowData* block = SchematicWindowData(window);
  if (!block || !block->design) return 1;
  Tower* schematic = SchematicOfBlock(*block);
  const int answer = AskSaveChanges(window, schematic);
  ReleaseTower(&schematic);
  switch (answer) {
    // Yes closes the window just when the save succeeds: a failed or abandoned save returns 0.
    case IDYES: return SaveSchematicWindow(window);
    case IDNO: return 1;
    default: return 0;
  }
}
