/*
 * Supplies the schematic symbol editor's window: its class registration, its window procedure and
 * the building of a new symbol document. The window procedure passes its messages to the shared
 * library window code along with a table of callbacks, and that table is what makes the window a
 * symbol editor. The class must be registered before a window is created, because both steps use
 * the same class name. CreateSchematicSymbolData builds a block without an origin record; the
 * table's afterCreate entry adds one or snaps the one found.
 */
#include "library/schematic_symbol_window.h"

#include "edit/saved_state.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/new_item_window.h"
#include "library/pin_dialogs.h"
#include "library/shape_window.h"
#include "objects/editor_input.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr char kClassName[] = "LIBRARY_CHILD";

ATOM SymbolWindowClass = 0;

void ResetSymbolWindowGlobals() { SymbolWindowClass = 0; }
// The initialiser runs for its side effect, handing over the reset hook during static
// initialisation.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetSymbolWindowGlobals);

// A new or opened symbol: nothing in progress, its origin on the fine grid.
void PrepareSymbol(CurrentWindowData& block) {
  block.PendingRecord = nullptr;
  EnsureSymbolOrigin(block.design);
}

// A dropped item beeps: the symbol editor takes none. Its activation leaves
// the status bar's texts alone.
const LibraryWindowKind kSchematicSymbolWindow{
    .editorKind = kEditorSchematicSymbol, .createNew = &CreateSchematicSymbolData,
    .retrieve = &RetrieveSchematicSymbolData, .makeCurrent = &MakeShapeWindowCurrent, .afterCreate = &PrepareSymbol,
    .item = &kSchematicSymbolItem, .command = &SchematicSymbolCommand, .refreshStatusOnActivate = false};

}  // namespace

void EnsureSymbolOrigin(const Tower* design) {
  if (!design) return;
  if (Tower* record = OpenChildTower(design, kTypeSymbolOrigin)) {
    // A record shorter than 10 bytes is neither snapped nor replaced: it still counts as present,
    // so the return below is taken.
    if (TowerEntity(record)->payloadSize >= sizeof(SymbolOriginRecord)) {
      auto* origin = reinterpret_cast<SymbolOriginRecord*>(TowerPayload(record));
      // The record is packed, so its fields are copied to aligned locals that SnapXYFine can take
      // by address, then written back.
      std::int32_t x = origin->x, y = origin->y;
      SnapXYFine(&x, &y);
      origin->x = x;
      origin->y = y;
    }
    ReleaseTower(&record);
    return;
  }
  const SymbolOriginRecord origin{kSymbolOriginDefault, kSymbolOriginDefault, 0};
  Tower* record = InsertEntity(design, sizeof origin, kTypeSymbolOrigin, &origin);
  ReleaseTower(&record);
}

CurrentWindowData* CreateSchematicSymbolData(void* window, NewObjectInfo* info) {
  CurrentWindowData* block = NewDocumentBlock(kEditorSchematicSymbol, kTypeSchematicSymbolItem);
  Tower* design = block->design;
  InitialiseWindowData(window, *block);
  Tower* stamp = StampCreationTime(design);
  ReleaseTower(&stamp);
  AddVersionRecord(design, kSchematicSymbolVersion);
  ResetExtentsBox();
  StoreNewObjectInfo(design, info);
  CentreNewDocumentView(window, *block);
  // The same 1005840000 units (27.5 inches at 36576000 to the inch) that EnsureSymbolOrigin stores
  // by default, so cursor, coordinate origin and a fresh origin record agree.
  const pl3::Point start{kSymbolOriginDefault, kSymbolOriginDefault};
  block->CoordinateOrigin = start;
  block->Cursor = start;
  ResetAutoLabelPlacements();
  // SetDefaultTool takes no window, so the new block is made the active one for the call and the
  // previous one is put back afterwards.
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = block;
  SetDefaultTool();
  ActiveWindowData = previous;
  return block;
}

ATOM RegisterSchematicSymbolWindowClass(HINSTANCE instance) {
  (void)gRegistered;
  InstallPinPlacementHandlers();
  // Win32 takes a system colour index plus one in place of a class brush; here the window text
  // colour becomes the background.
  const auto background = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOWTEXT + 1));
  SymbolWindowClass = RegisterLibraryWindowClass(instance, kClassName, &SchematicSymbolWindowProc, CS_BYTEALIGNCLIENT,
                                                 1041, background);
  return SymbolWindowClass;
}

HWND NewSchematicSymbolWindow(HINSTANCE instance) {
  return NewLibraryItemWindow(instance, kClassName, "Create New Schematic Symbol", "Schematic Symbol Window");
}

LRESULT CALLBACK SchematicSymbolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return LibraryWindowProc(window, message, wParam, lParam, kSchematicSymbolWindow);
}
