// The page switch of a schematic window (app/console_action_seams.h), in a
// file of its own: the frame's tests answer for it themselves.
#include <cstring>

#include "app/console_action_seams.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_window.h"
#include "store/document_titles.h"
#include "store/tower.h"

namespace {

// The number of the next step made on the page just shown: the next of its
// history's count, or 0 (as on a design just opened) while it has counted
// none, so that the count it then starts follows on from that step.
std::uint32_t NextStepOfShownPage(const Tower* page) {
  Tower* history = NewestChildTower(page, Type_UndoHistory);
  const bool counted = history && ChildPayloadOfAtLeast(history, Type_UndoStepCounter, 4);
  ReleaseTower(&history);
  return counted ? NewUndoStepNumber() : 0;
}

}  // namespace

int ShowSchematicPage(CurrentWindowData* block, std::int32_t number) {
  if (!block || !block->design) return 0;
  Tower* schematic = SchematicOfBlock(*block);
  if (!schematic || number < 1 || number >= PageCounterOf(schematic)) {
    ReleaseTower(&schematic);
    return 0;
  }
  Tower* page = FindPage(schematic, number);
  if (!page) {
    ReleaseTower(&schematic);
    return 0;
  }
  SavePageView(*block, block->design);
  const pl3::Point cursor = block->Cursor;
  if (!LoadPageView(*block, page)) block->Cursor = cursor;
  block->PrintZone = {-1, -1, -1, -1};
  Tower* box = OpenChildTower(page, Type_PrintZone);
  if (box && TowerEntity(box)->payloadSize >= sizeof block->PrintZone)
    std::memcpy(&block->PrintZone, TowerPayload(box), sizeof block->PrintZone);
  ReleaseTower(&box);
  ReleaseTower(&block->design);
  block->design = page;
  if (block == ActiveWindowData) {
    UpdateViewGlobals();
    // Each page keeps its own steps: the next step made here takes the
    // shown page's next number, never one the page holds already, and the
    // menu offers the shown page's.
    block->UndoStep = NextStepOfShownPage(page);
    UpdateUndoMenu();
  }
  UpdateDocumentWindowTitle(schematic);
  ReleaseTower(&schematic);
  return 1;
}
