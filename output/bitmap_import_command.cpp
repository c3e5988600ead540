// Frame command 2658: the vectorised bitmap import on the active window's
// design. Kept apart because tests of the frame's command routing fake it.
#include "edit/window_data.h"
#include "output/bitmap_import.h"
#include "output/output_commands.h"

int InsertVectorisedBitmapCommand(HWND) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  return ImportVectorizedBitmap(w->design);
}
