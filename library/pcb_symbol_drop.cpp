// A library item dropped from the workspace tree on a PCB symbol window:
// a pad stack is loaded into the symbol and placed where it was dropped.
#include <cstring>
#include <string>

#include "app/frame_window.h"
#include "edit/engine_seams.h"
#include "edit/object_select.h"
#include "edit/view_scrolling.h"
#include "edit/window_data.h"
#include "library/library_window.h"
#include "library/pcb_symbol_window.h"
#include "objects/cursor_zoom.h"
#include "objects/design_walks.h"
#include "objects/type_codes.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// The loaded pad stack stays in the symbol only when a pad uses it.
bool DefinitionInUse(const Tower* symbol, const Tower* definition) {
  const NodeRef ref = NodeRefOf(TowerEntity(definition));
  bool used = false;
  Tower* pads = GetChildTower(symbol, Type_PadStackInstanceHier);
  while (!used && pads && FindNextEntity(pads)) {
    LastLevel(pads).flags |= kLevelPositioned;
    Tower* info = GetChildTower(pads, Type_PadStackInfo);
    while (!used && info && FindNextEntity(info)) {
      const Entity* e = TowerEntity(info);
      NodeRef named = 0;
      if (e->payloadSize >= 12) std::memcpy(&named, EntityPayload(e) + 8, sizeof named);
      used = named == ref;
    }
    ReleaseTower(&info);
  }
  ReleaseTower(&pads);
  return used;
}

}  // namespace

int DropOnSymbolWindow(HWND window, CurrentWindowData* block, const LibraryItemDrop* drop) {
  if (!block || !block->design || !drop || !drop->itemPath) return 0;
  CancelCurrentOperation(window, block);
  ActiveWindowData = block;
  const std::string path = drop->itemPath;
  const std::size_t mark = path.find('?');
  const std::string type = mark == std::string::npos ? "" : path.substr(mark + 1);
  if (!pl3::EqualsNoCase(type, "padstack")) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  Tower* stack = FilingSystem_OpenAndLoad(drop->containerFile ? drop->containerFile : "", path.c_str(), block->design);
  if (FrameWindow) SetActiveWindow(FrameWindow);
  if (!stack) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  // Placed in the symbol, the pad stack keeps neither its editor's view state nor its size indexes.
  DeleteChildEntities(stack, Type_DontReloadGroup);
  FreezeTowerSizes(stack);
  const pl3::Point world = DropPointToWorld(*block, drop->x, drop->y);
  block->Cursor = world;
  MoveCursorToPoint(window, world);
  const int placed = LoadAndInsertPadDefinition(window, stack);
  if (placed)
    RecordDesignChange();
  else if (!DefinitionInUse(block->design, stack))
    DeleteEntity(stack);
  ReleaseTower(&stack);
  SetFocus(window);
  return placed;
}
