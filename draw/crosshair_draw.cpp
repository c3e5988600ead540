// DrawCrosshair alone: the tests of the tools fake it and link the rest of
// the crosshair (draw/crosshair.cpp).
#include "draw/crosshair.h"

void DrawCrosshair(HWND window, const CrosshairRecord* record) {
  if (!record || CrosshairSuppressed(record)) return;
  DrawCrosshairLines(window, record->position.x, record->position.y);
}
