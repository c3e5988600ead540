// The rubber-band lines drawn in XOR over the view: drawing the same list
// again erases it. Kept in a file of its own so that a test recording ghosts
// links its own.
#include "draw/ghost_pens.h"
#include "draw/ghost_seams.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "pcb/ratsnest.h"
#include "platform/gdi.h"

void DrawRatsnestLines(void* dc) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb || !dc || !w->RatsnestLines) return;
  SetXorPen(dc, 0, kGhostYellow);
  for (const auto* line = static_cast<const RatsnestLine*>(w->RatsnestLines); line; line = line->next) {
    pl3::Point a = line->a, b = line->b;
    pl3::WorldToView(a.x, a.y);
    pl3::WorldToView(b.x, b.y);
    MoveToEx(static_cast<HDC>(dc), a.x, a.y, nullptr);
    LineTo(static_cast<HDC>(dc), b.x, b.y);
  }
  RestoreXorPen(dc);
}
