#include "schematic/wire_tool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "draw/ghosts.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/key_command_seams.h"
#include "edit/schematic_pins.h"
#include "edit/undo_history.h"
#include "edit/wire_cleanup.h"
#include "edit/window_data.h"
#include "geometry/assist_corner.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/design_walks.h"
#include "objects/editor_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_boxes.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/selection_menus.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "platform/user.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypePlacedSymbol = 30;
constexpr std::uint16_t kLocatorNetName = 3, kLocatorGraphicNetName = 13;

// The tool ends: the working segment goes, nothing is to be inserted.
void EndTool(EntityRecord** slot) {
  CurrentWindowData* w = ActiveWindowData;
  delete *slot;
  *slot = nullptr;
  if (!w) return;
  w->InsertType = 0;
  SetSelectionAndOptionsMenus(0);
  w->EditMode = Mode_Idle;
  w->SubMode = 0;
  SetEditCursor(0);
}

// Commits the leg from the record's start to `to`; 1 when one was stored.
int CommitLeg(std::uint16_t type, const EntityRecord& record, pl3::Point to) {
  auto leg = std::make_unique<EntityRecord>(record);
  auto& l = leg->as<LinePayload>();
  l.x2 = to.x;
  l.y2 = to.y;
  return CommitWireSegment(type, *leg);
}

}  // namespace

int CommitWireSegment(std::uint16_t type, const EntityRecord& segment) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  LinePayload l{};
  std::memcpy(&l, segment.payload, sizeof l);
  if (l.x1 == l.x2 && l.y1 == l.y2) return 0;
  // The leg joins the page as a moved wire does: a leg that ends on the
  // middle of another wire cuts it there, so that the three ends meet in a
  // junction; a pin on its middle cuts it. It is its own undo step under the
  // tool's caption, with the cuts it made.
  LineSegment* leg = NewLineSegment(type, nullptr, l.x1, l.y1, l.x2, l.y2, l.head.layer,
                                    static_cast<std::uint32_t>(l.width), l.head.sizeIndex);
  pl3::Box changed{};  // all zero: nothing yet
  CleanUpOrthogonalLines(leg, &changed);
  CloseUndoStep(*w, type == Type_Wire ? "New Wire" : "New Bus");
  RecordDesignChange();
  const bool drawn = changed.xmin || changed.ymin || changed.xmax || changed.ymax;
  if (w->Window && drawn) RedrawViewRect(w->Window, &changed, 1);
  return 1;
}

int IsPinEndOrNetLabelAt(std::int32_t x, std::int32_t y) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  int found = 0;
  Tower* symbols = GetChildTower(w->design, kTypePlacedSymbol);
  while (!found && symbols && FindNextEntity(symbols)) {
    pl3::Point p{};
    for (int i = 0; !found && GetSchematicSymbolPinPoint(symbols, i, &p); ++i) found = p.x == x && p.y == y;
  }
  ReleaseTower(&symbols);
  Tower* locators = found ? nullptr : GetChildTower(w->design, Type_AttributeLocator);
  while (!found && locators && FindNextEntity(locators)) {
    const Entity* e = TowerEntity(locators);
    if (e->payloadSize < sizeof(LocatorPayload)) continue;
    LocatorPayload locator{};
    std::memcpy(&locator, EntityPayload(e), sizeof locator);
    if (locator.kind != kLocatorNetName && locator.kind != kLocatorGraphicNetName) continue;
    found = locator.x == x && locator.y == y;
  }
  ReleaseTower(&locators);
  return found;
}

int AcceptWireSegment(std::uint16_t type, EntityRecord** slot, pl3::Box* before) {
  CurrentWindowData* w = ActiveWindowData;
  EntityRecord* record = slot ? *slot : nullptr;
  if (!w || !record) return 0;
  auto& l = record->as<LinePayload>();
  // The size chosen for this segment is the one the next starts with.
  SetCurrentSizeIndex(type, l.head.sizeIndex, 0);
  if (l.x1 == l.x2 && l.y1 == l.y2) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  if (before) GetGraphicBox(record->payload, type, before);
  std::uint8_t& flags = record->header.headerLayer;
  const bool horizontal = l.y1 == l.y2, vertical = l.x1 == l.x2;
  if (horizontal) flags = static_cast<std::uint8_t>(flags | kWireVerticalFirst);
  if (vertical) flags = static_cast<std::uint8_t>(flags & ~kWireVerticalFirst);
  const std::uint8_t mode = w->AngleAssist;
  pl3::Point end{};
  bool reached = false;
  if (horizontal || vertical || mode == 0) {
    CommitLeg(type, *record, {l.x2, l.y2});
    end = {l.x2, l.y2};
    // A slanted bus in any-angle routing goes on past pins and labels.
    reached = (horizontal || vertical || type == Type_Wire) && IsPinEndOrNetLabelAt(end.x, end.y);
    flags ^= kWireVerticalFirst;
  } else if (mode == 1) {
    end = (flags & kWireVerticalFirst) ? pl3::Point{l.x1, l.y2} : pl3::Point{l.x2, l.y1};
    CommitLeg(type, *record, end);
    reached = IsPinEndOrNetLabelAt(end.x, end.y);
    flags ^= kWireVerticalFirst;
  } else {
    // The corner the ghost showed: a 45-degree route's first leg ends there.
    pl3::AssistCorner({l.x1, l.y1}, {l.x2, l.y2}, mode, flags, &end);
    if (!CommitLeg(type, *record, end)) {
      end = {l.x2, l.y2};
      if (!CommitLeg(type, *record, end)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
      }
    }
    reached = type == Type_Wire && IsPinEndOrNetLabelAt(end.x, end.y);
    flags ^= kWireDiagonalFirst;
  }
  l.x1 = end.x;
  l.y1 = end.y;
  if (reached) EndTool(slot);
  return 1;
}

void CommitWireClick(HWND window, EntityRecord** slot) {
  if (!slot || !*slot) return;
  const std::uint16_t type = (*slot)->header.recordType == Type_Bus ? Type_Bus : Type_Wire;
  HDC dc = GetDC(window);
  GhostEntity(dc, *slot, 0);
  pl3::Box box{};
  const int accepted = AcceptWireSegment(type, slot, &box);
  if (*slot) GhostEntity(dc, *slot, 0);
  ReleaseDC(window, dc);
  if (accepted) RedrawViewRect(window, &box, 1);
}
