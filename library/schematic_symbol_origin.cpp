// The schematic symbol's origin (11028) set by the origin tool's accept, and
// at the cursor by the command table's "insert.schematicsymbolorigin"
// (app/command_seams.h). Apart from the window so that the command table
// does not pull the window in.
#include "app/command_seams.h"
#include "draw/view_redraw.h"
#include "edit/symbol_origin_seams.h"
#include "edit/window_data.h"
#include "library/schematic_symbol_window.h"
#include "objects/design_walks.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/tower.h"

int SetSchematicSymbolOriginAt(HWND window, pl3::Point point) {
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  if (!block || block->editorKind != kEditorSchematicSymbol || !block->design) return 0;
  Tower* record = OpenChildTower(block->design, kTypeSymbolOrigin);
  if (!record) return 0;
  const bool whole = TowerEntity(record)->payloadSize >= sizeof(SymbolOriginRecord);
  if (whole) {
    CurrentWindowData* previous = ActiveWindowData;
    ActiveWindowData = block;  // the fine grid is this window's
    SnapXYFine(&point.x, &point.y);
    ActiveWindowData = previous;
    auto* origin = reinterpret_cast<SymbolOriginRecord*>(TowerPayload(record));
    origin->x = point.x;
    origin->y = point.y;
    InvalidateRect(window, nullptr, FALSE);
    RedrawView(window);
    RecordDesignChange();
  }
  ReleaseTower(&record);
  return whole ? 1 : 0;
}

void SetSchematicSymbolOrigin(HWND window) {
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  if (block) SetSchematicSymbolOriginAt(window, block->Cursor);
}

