// PickObjectAtCursor alone: the tests of the tools that pick fake it and
// link the rest of picking (edit/picking.cpp).
#include "edit/picking.h"
#include "edit/selection_engine_seams.h"

int PickObjectAtCursor(HWND window, ButtonRecord* button, int action) {
  return PickObjectsAtCursorPixel(window, button, action);
}
