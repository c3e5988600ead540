/*
 * Advances the type of an IO port locator in place, either in the payload of the selected node or
 * in the record the window is about to place, and redraws the ghost around the change.
 */
#include "edit/io_port_type.h"

#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

bool IsIOPortKind(std::uint16_t kind) { return kind == 9 || kind == 15; }

LocatorPayload* PortOf(const CurrentWindowData& w, const Tower* locator) {
  if (locator) {
    const Entity* e = TowerEntity(locator);
    if (!e || e->typeCode != Type_AttributeLocator) return nullptr;
    auto* p = reinterpret_cast<LocatorPayload*>(TowerPayload(locator));
    return IsIOPortKind(p->kind) ? p : nullptr;
  }
  EntityRecord* r = w.PendingRecord;
  if (!r || r->header.recordType != Type_AttributeLocator) return nullptr;
  auto& p = r->as<LocatorPayload>();
  return IsIOPortKind(p.kind) ? &p : nullptr;
}

}  // namespace

void CycleIOPortType(HWND window, const Tower* locator) {
  const CurrentWindowData* w = ActiveWindowData;
  // Only the active window may be stepped: a call for another window ends here, with nothing
  // changed or redrawn.
  if (!w || w->Window != window) return;
  LocatorPayload* port = PortOf(*w, locator);
  if (!port) return;
  GhostCurrentMode(window);
  StepIOPortType(port);
  GhostCurrentMode(window);
}
