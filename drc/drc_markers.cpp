/*
 * Reports one finding twice from the same item list, as an info box under the active design and as
 * a console line; the console half still runs when there is no window or design.
 */
#include "drc/drc_markers.h"

#include "app/consoles.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "store/tower.h"

ConsolePane* ActiveConsolePane() {
  const CurrentWindowData* w = ActiveWindowData;
  return w ? static_cast<ConsolePane*>(w->Console) : nullptr;
}

void MarkCheckFinding(const char* marker, const DisplayItem* const* items, int count, pl3::Point at,
                      std::uint32_t flags, const char* consoleText) {
  const CurrentWindowData* w = ActiveWindowData;
  if (Tower* box = w && w->design ? CreateInfoBox(w->design, marker, 1) : nullptr) {
    for (int i = 0; i < count; ++i) AddInfoBoxBoxCentre(box, &items[i]->box);
    PlaceCheckMarkerLabel(box);
    ReleaseTower(&box);
  }
  ConsolePane* pane = ActiveConsolePane();
  // The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
  ConsoleLine* line = AddConsoleMessage(pane, kConsoleDRC, at.x, at.y, 0, flags, "%s", consoleText ? consoleText : marker);
  if (!pane || !line) return;
  for (int i = 0; i < count; ++i)
    if (items[i]->entity) AttachConsoleMessageData(pane, line, items[i]->entity);
}
