// Making a plot window for a viewport the simulator opens; on its own so that
// tests of the binding can stand in for the window.
#include "app/editor_window_rows.h"
#include "app/open_requests.h"
#include "objects/type_codes.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "schematic/spice_plot.h"
#include "schematic/spice_window_seams.h"
#include "store/tower.h"

namespace {

Tower* NewSpicePlotItem() {
  Tower* item = NewTower(0);
  LastLevel(item).typeCode = Type_SpicePlot;
  if (!InsertAtLastLevel(item, 0)) ReleaseTower(&item);
  return item;
}

}  // namespace

HWND CreateSpicePlotWindow(HINSTANCE instance, const Tower* tower, void* viewport) {
  HWND focus = GetFocus();
  // While filing opens a stored item the window takes that item instead.
  const bool opening = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  const bool madeHere = !opening && !tower;
  SpicePlotCreation creation{};
  if (!opening) {
    creation.item = tower ? DuplicateTower(tower) : NewSpicePlotItem();
    creation.viewport = viewport;
    if (!creation.item) return nullptr;
  }
  MDICREATESTRUCTA mdi{};
  mdi.szClass = "SPICEPLOT_CHILD";
  mdi.szTitle = "New SpicePlot";
  mdi.hOwner = instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  mdi.lParam = opening ? 0 : reinterpret_cast<LPARAM>(&creation);
  HWND window = CreateEditorMDIChild(mdi);
  // Not taken: the window was not made.
  if (creation.item) {
    if (madeHere) DeleteEntity(creation.item);
    ReleaseTower(&creation.item);
  }
  if (focus && IsWindow(focus)) SetFocus(focus);
  return window;
}
