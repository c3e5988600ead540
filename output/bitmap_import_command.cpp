// Frame command 2658: the vectorised bitmap import on the active window's
// design. Kept apart because tests of the frame's command routing fake it.
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "output/bitmap_import.h"
#include "output/output_commands.h"

// The rectangles imported are a change like any other: the close asks to
// save them, and the backups keep them.
int InsertVectorisedBitmapCommand(HWND) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !ImportVectorizedBitmap(w->design)) return 0;
  RecordDesignChange();
  return 1;
}
