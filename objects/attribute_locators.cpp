/*
 * Takes an attribute locator from the first mouse position to the stored entity, and draws it both
 * as a ghost and as a finished item. StartNewLocator fills a record, MoveNewLocator and
 * DragLocatorText change it under the mouse, and AcceptLocatorClick decides whether a click stays,
 * inserts or cancels. RunLocatorInsertHandler then stores the record in the way its kind needs,
 * while CancelLocatorPlacing undoes what placing had prepared. The steps share EditMode and
 * PendingTarget of the active window. Ghosts are drawn by XOR, so a change to a visible record
 * needs the old ghost drawn again first.
 */
#include "objects/attribute_locators.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/design_walks.h"
#include "objects/drawing_seams.h"
#include "objects/editor_seams.h"
#include "objects/entity_record.h"
#include "objects/io_ports.h"
#include "objects/item_sides.h"
#include "objects/locator_kinds.h"
#include "objects/locator_shapes.h"
#include "objects/payload_access.h"
#include "objects/selection_menus.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::int32_t kGhostRadiusLarge = 365760;  // 10 thou
constexpr std::int32_t kGhostRadiusSmall = 182880;  // 5 thou
constexpr std::int32_t kPlainDiscRadius = 182880;
constexpr std::uint32_t kNetNameGraphicColourClass = 24;

AttributeLocatorPayload& LocatorOf(EntityRecord* record) { return record->as<AttributeLocatorPayload>(); }

// Kinds that attach to pin ends and wires take the fine snap.
bool UsesFineSnap(std::uint16_t kind) {
  switch (kind) {
    case 1: case 3: case 4: case 5: case 8: case 9: case 13: case 15: return true;
    default: return false;
  }
}

pl3::Point SnapForKind(std::uint16_t kind, pl3::Point p) {
  if (UsesFineSnap(kind)) {
    SnapXYFine(&p.x, &p.y);
  } else {
    SnapXY(&p.x, &p.y, 0);
  }
  return p;
}

const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

// XOR-draws the ghost in the view's device context.
void GhostInView(void* view, const AttributeLocatorPayload& locator) {
  // The view is a window handle passed as a plain pointer. Callers change the record whether or
  // not there is a view; with a null one only the drawing is skipped.
  if (!view) return;
  HWND window = static_cast<HWND>(view);
  HDC dc = GetDC(window);
  if (!dc) return;
  GhostLocatorRecord(dc, &locator);
  ReleaseDC(window, dc);
}

// Gives up the hold on the pending target but leaves its entity in the design, which is the
// difference from DeletePendingAttribute.
void ReleasePendingTarget() {
  if (ActiveWindowData) ReleaseTower(&ActiveWindowData->PendingTarget);
}

// Deletes the pending target when it is the Attribute the locator made for itself.
void DeletePendingAttribute(std::uint32_t attributeId) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->PendingTarget) return;
  Entity* e = TowerEntity(w->PendingTarget);
  const auto* a = e && e->typeCode == Type_Attribute
                      ? reinterpret_cast<const AttributePayload*>(PayloadOfAtLeast(e, sizeof(AttributePayload)))
                      : nullptr;
  // The pending target can also be an entity the locator did not make, so it is deleted only when
  // its id matches; otherwise it is merely released.
  if (a && a->id == attributeId) DeleteEntity(w->PendingTarget);
  ReleaseTower(&w->PendingTarget);
}

// 1 when a locator of the kind stands at exactly (x, y) under the design.
bool LocatorStandsAt(const Tower* design, std::uint16_t kind, std::int32_t x, std::int32_t y) {
  Tower* locators = design ? GetChildTower(design, Type_AttributeLocator) : nullptr;
  bool found = false;
  while (!found && locators && FindNextEntity(locators)) {
    const auto* l = reinterpret_cast<const AttributeLocatorPayload*>(
        PayloadOfAtLeast(TowerEntity(locators), sizeof(AttributeLocatorPayload)));
    // The match is exact, without a tolerance, and a locator of another kind at the same point
    // does not count.
    found = l && l->kind == kind && l->x == x && l->y == y;
  }
  ReleaseTower(&locators);
  return found;
}

// The distance between two points, truncated to an integer.
std::int64_t TruncatedDistance(pl3::Point a, pl3::Point b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x;
  const std::int64_t dy = std::int64_t{a.y} - b.y;
  const std::uint64_t squared = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy);
  // The floating-point root may land beside the true integer root, so the loops step it until its
  // square is no larger than the sum and the next square is larger. Differences of 3 and 4 give 25
  // and the result 5; differences of 1 and 1 give 2 and the result 1.
  auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(squared)));
  while (root * root > squared) --root;
  while ((root + 1) * (root + 1) <= squared) ++root;
  return static_cast<std::int64_t>(root);
}

// The net-name dialog with the proposed text: the net at the point, or
// nothing when there is none or several meet there. Non-zero on OK.
int AskNetName(const Tower* design, const AttributeLocatorPayload& locator, char* buffer) {
  buffer[0] = '\0';
  if (char* proposed = GetLocatorNetName(design, locator.x, locator.y)) {
    if (std::strcmp(proposed, "None") != 0 && std::strcmp(proposed, "Conflict!") != 0) {
      std::strncpy(buffer, proposed, kNetNameBufferSize - 1);
      // strncpy writes no NUL when the name fills the whole room, so the last byte is set by hand;
      // a longer name is cut there.
      buffer[kNetNameBufferSize - 1] = '\0';
    }
    std::free(proposed);
  }
  return ShowNetNameDialog(buffer);
}

// A new attribute for the locator being placed, kept as the pending target.
void MakePendingAttribute(EntityRecord* record, std::uint32_t kind, const char* value) {
  // The id is written into the record as well as the attribute, and that shared number is how the
  // two find each other later. The previous pending target is only released here, so a caller that
  // wants it gone must delete it beforehand. An active window is required.
  AttributeLocatorPayload& l = LocatorOf(record);
  l.attributeId = NewAttributeId();
  Tower* attribute = InsertAttributeWithId(ActiveDesign(), kind, value, 0, l.attributeId);
  ReleasePendingTarget();
  ActiveWindowData->PendingTarget = attribute;
}

std::string AttributeValueText(const Tower* attribute) {
  std::string text;
  GetAttributeValueText(attribute, &text);
  return text;
}

void MarkDesignChangedAfter(Tower* stored) {
  if (stored) RecordDesignChange();
}

COLORREF PenColourOfClass(std::uint32_t colourClass) {
  // The named colour holds red in bits 16 to 23, whereas a COLORREF holds it in the lowest byte,
  // so the parts are taken out and packed again: 0xFF8000 becomes 0x0080FF.
  const std::uint32_t c = NamedColourAt(colourClass).colour;
  return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

}  // namespace

int StartNewLocator(void* view, std::unique_ptr<EntityRecord>& record, pl3::Point cursor, std::uint16_t kind) {
  CurrentWindowData* w = ActiveWindowData;
  // On this failure the caller's record is left as it was; past this line it is replaced by a new
  // one.
  if (!w || !w->design) return 0;
  record = NewEntityRecord();
  const pl3::Point at = SnapForKind(kind, cursor);
  InitialiseEntityRecord(record.get(), Type_AttributeLocator, &w->PlacementTransform,
                         static_cast<std::uint8_t>(GetTypeColour(Type_AttributeLocator)));
  AttributeLocatorPayload& l = LocatorOf(record.get());
  l.x = at.x;
  l.y = at.y;
  // A text point of (0, 0) means that none has been chosen. GetLocatorGhostText holds back the
  // text of several kinds until DragLocatorText has set a point.
  l.textX = 0;
  l.textY = 0;
  l.kind = kind;
  l.style1 = 0;
  l.style2 = 0;
  l.portType = 0;
  l.markedEntity = 0;
  ApplyLocatorDefaults(&l);  // only the keeping kinds take them
  // The size fields are set after the defaults, so the current index has the last word, and before
  // the sizes are resolved, which works from that index.
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = GetCurrentSizeIndex(Type_AttributeLocator, kind);
  // With the size the index gives beside it, as every new item has.
  if (w->sizeTable) ResolveEntitySizes(&l, Type_AttributeLocator);
  // The mode has to be set before the first ghost is drawn: GhostLocatorRecord adds the text only
  // for a locator in hand, and a ghost drawn under one mode and erased under another would leave
  // its text on the screen.
  w->EditMode = kEditModePlacingLocator;
  if (kind == kLocatorNamedIOPort) MakePendingAttribute(record.get(), kLocatorNamedIOPort, "NULL");
  if (kind != kLocatorGraphicNetName) GhostInView(view, l);
  SetInsertionType(Type_AttributeLocator);
  SetSelectionAndOptionsMenus(LocatorMenuKind(kind));
  return 1;
}

void MoveNewLocator(void* view, EntityRecord* record, pl3::Point cursor) {
  if (!record) return;
  AttributeLocatorPayload& l = LocatorOf(record);
  const pl3::Point at = SnapForKind(l.kind, cursor);
  // The reference l changes with the record, so a real copy is needed to draw the old ghost once
  // more and thereby erase it. When the snapped point has not moved, the two drawings erase the
  // ghost and put it back.
  const AttributeLocatorPayload old = l;
  l.x = at.x;
  l.y = at.y;
  GhostInView(view, old);
  GhostInView(view, l);
}

void DragLocatorText(void* view, EntityRecord* record, pl3::Point cursor) {
  if (!record) return;
  AttributeLocatorPayload& l = LocatorOf(record);
  // The reach is measured from the locator point to the unsnapped cursor; beyond it the text stays
  // at its last accepted point.
  if (TruncatedDistance(cursor, {l.x, l.y}) > kLocatorTextDragReach) return;
  pl3::Point at = cursor;
  SnapXY(&at.x, &at.y, 0);
  // WorldToView converts its arguments in place, so it works on copies and the record keeps world
  // coordinates.
  pl3::Point oldView = {l.textX, l.textY};
  pl3::Point newView = at;
  pl3::WorldToView(oldView.x, oldView.y);
  pl3::WorldToView(newView.x, newView.y);
  const AttributeLocatorPayload old = l;
  l.textX = at.x;
  l.textY = at.y;
  // The new text point is already in the record here. If both points fall on the same view pixel,
  // only the redrawing is saved.
  if (oldView.x == newView.x && oldView.y == newView.y) return;
  GhostInView(view, old);
  GhostInView(view, l);
}

// Insert tells the caller to store the record and Cancel to give it up. Stay has two meanings,
// told apart by EditMode: at kEditModeLocatorText the point is accepted and the text is placed
// next, while an unchanged mode means that the click was not accepted.
LocatorClickResult AcceptLocatorClick(void* view, EntityRecord* record, pl3::Point cursor) {
  CurrentWindowData* w = ActiveWindowData;
  if (!record || !w) return kLocatorClickStay;
  AttributeLocatorPayload& l = LocatorOf(record);
  const pl3::Point at = SnapForKind(l.kind, cursor);
  // The record is brought to the clicked point first, because the occupancy test and the net
  // lookup below read l.x and l.y, not the cursor.
  if (at.x != l.x || at.y != l.y) MoveNewLocator(view, record, at);
  switch (l.kind) {
    case kLocatorPinNumber:
    case kLocatorPinName:
      // Two pin texts of one kind may not share a point. The click is refused with a beep and the
      // mode is kept, so the user can go on to another point.
      if (LocatorStandsAt(w->design, l.kind, l.x, l.y)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return kLocatorClickStay;
      }
      w->EditMode = kEditModeLocatorText;
      return kLocatorClickStay;
    case kLocatorNetName: {
      char name[kNetNameBufferSize];
      if (!AskNetName(w->design, l, name)) return kLocatorClickStay;
      // The ghost in the view shows the locator without a name: it goes
      // before the name is given and comes back with it, its text where the
      // mouse stands (as the mouse's next move would put it), so that the
      // name in hand shows before the mouse moves.
      GhostInView(view, l);
      MakePendingAttribute(record, kLocatorNetName, name);
      w->EditMode = kEditModeLocatorText;
      pl3::Point text = cursor;
      SnapXY(&text.x, &text.y, 0);
      l.textX = text.x;
      l.textY = text.y;
      GhostInView(view, l);
      return kLocatorClickStay;
    }
    case kLocatorNamedIOPort: {
      char name[kNetNameBufferSize];
      // Refusing the dialog ends the placing here, whereas for kLocatorNetName it only leaves the
      // locator in hand. The attribute made at the start still exists then, and
      // CancelLocatorPlacing is what removes it.
      if (!AskNetName(w->design, l, name)) return kLocatorClickCancel;
      // This has to come before the new attribute is made: that step overwrites both l.attributeId
      // and the pending target, and the old attribute could no longer be found through them.
      DeletePendingAttribute(l.attributeId);  // the "NULL" attribute made at the start
      MakePendingAttribute(record, kLocatorNamedIOPort, name);
      return kLocatorClickInsert;
    }
    case kLocatorDesignator:
    case kLocatorIOPort:
    case kLocatorValue:
    case kLocatorGraphicNetName:
    case kLocatorUserAttribute:
    case kLocatorDisplayNetName:
    case kLocatorDisplayGlobalNets:
      return kLocatorClickInsert;
    default:
      w->EditMode = kEditModeLocatorText;
      return kLocatorClickStay;
  }
}

void SetLocatorTarget(EntityRecord* record, const Tower* target) {
  if (!record) return;
  Entity* e = TowerEntity(target);
  // The mark is kept as a reference number, not as a pointer; 0 means no entity, so a null target
  // clears an earlier mark.
  LocatorOf(record).markedEntity = e ? NodeRefOf(e) : 0;
}

Tower* InsertLocatorWithUndo(const LocatorPayload& locator) {
  auto record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_AttributeLocator, &locator.head.transform, locator.head.layer);
  // The whole payload is copied over the one just initialised, so the caller's values win. The
  // Tower returned is the caller's to release.
  LocatorOf(record.get()) = locator;
  return InsertEntityWithUndo(record.get(), ActiveDesign());
}

namespace {

// Inserts the record under the active design with undo; 1 when stored.
int StoreWithUndo(EntityRecord* record, bool markChanged) {
  Tower* stored = InsertEntityWithUndo(record, ActiveDesign());
  if (markChanged) MarkDesignChangedAfter(stored);
  const int ok = stored ? 1 : 0;
  ReleaseTower(&stored);
  return ok;
}

void RememberPinTextDefaults(const AttributeLocatorPayload& l) {
  PinTextDefaults& d = l.kind == kLocatorPinNumber ? PinNumberTextDefaults : PinNameTextDefaults;
  // Keeps the text's offset from the locator point, so that it can serve at another point: a
  // locator at x 1000 with its text at 900 gives -100. The subtraction is unsigned because it then
  // wraps at the ends of the range, where signed overflow would be undefined.
  d.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(l.textX) - static_cast<std::uint32_t>(l.x));
  d.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(l.textY) - static_cast<std::uint32_t>(l.y));
  d.justification = l.style1 | l.style2;
  d.rotation = l.head.transform;
}

void FitPortWhenAsked(EntityRecord* record) {
  if (IOPortOrientationOption) FitIOPortToWires(&LocatorOf(record), ActiveDesign());
}

}  // namespace

int InsertPinTextLocator(EntityRecord* record) {
  if (!record) return 0;
  // The defaults are taken before the insertion and therefore stand even if it fails.
  RememberPinTextDefaults(LocatorOf(record));
  return StoreWithUndo(record, true);
}

int InsertNetNameLocator(EntityRecord* record) {
  if (!record) return 0;
  Tower* stored = InsertEntityWithUndo(record, ActiveDesign());
  // The name's attribute has been in the design since the click was accepted, and the record
  // carries its id, so only the hold on it is given up.
  ReleasePendingTarget();
  MarkDesignChangedAfter(stored);
  const int ok = stored ? 1 : 0;
  ReleaseTower(&stored);
  return ok;
}

int InsertMarkedChangeLocator(EntityRecord* record) { return record ? StoreWithUndo(record, true) : 0; }

int InsertIOPortLocator(EntityRecord* record) {
  if (!record) return 0;
  AttributeLocatorPayload& l = LocatorOf(record);
  // The id goes into the record before it is stored, so that the locator and the attribute
  // inserted below carry the same one.
  l.attributeId = NewAttributeId();
  FitPortWhenAsked(record);
  Tower* stored = InsertEntityWithUndo(record, ActiveDesign());
  if (!stored) return 0;
  ReleaseTower(&stored);
  Tower* attribute = InsertAttributeWithId(ActiveDesign(), kLocatorIOPort, "DUMMY", 0, l.attributeId);
  if (attribute) {
    char* net = GetNetNameAtPoint(ActiveDesign(), l.x, l.y);
    const char* text = net ? net : "";
    // The attribute is created with a placeholder value, which is now replaced by the net name
    // found at the port, or by an empty text when there is no net there.
    DeleteChildEntities(attribute, Type_AttributeValue);
    Tower* value =
        InsertEntity(attribute, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_AttributeValue, text);
    ReleaseTower(&value);
    // text may point into net, so net can be freed only after the value has been inserted.
    std::free(net);
    ReleaseTower(&attribute);
  }
  // The locator is stored by now, so the change is recorded even if its attribute could not be
  // made.
  RecordDesignChange();
  return 1;
}

int InsertNamedIOPortLocator(EntityRecord* record) {
  if (!record) return 0;
  FitPortWhenAsked(record);
  Tower* stored = InsertEntityWithUndo(record, ActiveDesign());
  ReleasePendingTarget();
  const int ok = stored ? 1 : 0;
  ReleaseTower(&stored);
  return ok;
}

int InsertDisplayGlobalNetsLocator(EntityRecord* record) {
  if (!record) return 0;
  Tower* stored = InsertEntityWithUndo(record, ActiveDesign());
  if (stored && PendingLocatorName) {
    // The name is stored as a child of the locator, which must therefore exist first; the length
    // counts the NUL.
    Tower* name = InsertEntity(stored, static_cast<std::uint32_t>(std::strlen(PendingLocatorName) + 1),
                               Type_GlobalNetListName, PendingLocatorName);
    ReleaseTower(&name);
    FreePendingLocatorName();
  }
  MarkDesignChangedAfter(stored);
  const int ok = stored ? 1 : 0;
  ReleaseTower(&stored);
  return ok;
}

int InsertPlainLocator(EntityRecord* record) {
  if (!record) return 0;
  LocatorOf(record).attributeId = NewAttributeId();
  return StoreWithUndo(record, false);
}

int InsertGraphicNetNameLocator(EntityRecord* record) {
  if (!record) return 0;
  Tower* stored = InsertGraphicNetName(LocatorOf(record));
  const int ok = stored ? 1 : 0;
  ReleaseTower(&stored);
  return ok;
}

int InsertUserAttributeLocator(EntityRecord* record) {
  if (!record || !ActiveWindowData) return 0;
  CurrentWindowData* w = ActiveWindowData;
  const AttributeLocatorPayload& l = LocatorOf(record);
  Tower* stored = nullptr;
  // In a schematic a pending target is the item the locator is attached to, not an attribute made
  // for it, so it is released afterwards and not deleted. In the other case the locator may refer
  // to a design attribute through markedEntity, where 0 passes null on.
  if (w->editorKind == kEditorSchematic && w->PendingTarget) {
    stored = InsertUserLocatorOnSymbol(l, w->PendingTarget, PendingLocatorName);
    ReleasePendingTarget();
  } else {
    Tower* referenced = l.markedEntity ? ReferencedDesignAttribute(l.markedEntity) : nullptr;
    stored = InsertUserLocator(l, referenced, PendingLocatorName);
    ReleaseTower(&referenced);
  }
  FreePendingLocatorName();
  const int ok = stored ? 1 : 0;
  ReleaseTower(&stored);
  return ok;
}

int RunLocatorInsertHandler(EntityRecord* record) {
  if (!record) return 0;
  switch (LocatorOf(record).kind) {
    case kLocatorPinNumber:
    case kLocatorPinName:
      return InsertPinTextLocator(record);
    case kLocatorNetName:
      return InsertNetNameLocator(record);
    case kLocatorDesignator:
    case kLocatorValue:
    case kLocatorDisplayNetName:
      return InsertMarkedChangeLocator(record);
    case kLocatorIOPort:
      return InsertIOPortLocator(record);
    case kLocatorNamedIOPort:
      return InsertNamedIOPortLocator(record);
    case kLocatorDisplayGlobalNets:
      return InsertDisplayGlobalNetsLocator(record);
    case kLocatorGraphicNetName:
      return InsertGraphicNetNameLocator(record);
    case kLocatorUserAttribute:
      return InsertUserAttributeLocator(record);
    default:
      // A kind without a case of its own ends up here, where it gets a fresh attribute id.
      return InsertPlainLocator(record);
  }
}

void CancelLocatorPlacing(const EntityRecord* record) {
  if (!ActiveWindowData) return;
  const auto* l = record ? reinterpret_cast<const AttributeLocatorPayload*>(record->payload) : nullptr;
  // Only these two kinds make an attribute of their own while being placed, so only they delete
  // it. For the others the pending target may belong to the design and is just released.
  if (l && (l->kind == kLocatorNetName || l->kind == kLocatorNamedIOPort)) {
    DeletePendingAttribute(l->attributeId);
    return;
  }
  ReleasePendingTarget();
}

int DeleteLocatorWithAttribute(Tower* locator) {
  Entity* e = TowerEntity(locator);
  const auto* l = e && e->typeCode == Type_AttributeLocator
                      ? reinterpret_cast<const AttributeLocatorPayload*>(
                            PayloadOfAtLeast(e, sizeof(AttributeLocatorPayload)))
                      : nullptr;
  if (!l) return 0;
  // The id is read through l, which points into the locator's own payload, so the attribute has to
  // be dealt with before the locator is deleted. An id of 0 means that there is no attribute.
  if (Tower* attribute = l->attributeId ? FindDesignAttributeById(l->attributeId) : nullptr) {
    RecordDeletionUndo(attribute);
    DeleteEntity(attribute);
    ReleaseTower(&attribute);
  }
  // Undo is recorded while the entity still exists; after the deletion there would be nothing left
  // to record.
  RecordDeletionUndo(locator);
  DeleteEntity(locator);
  return 1;
}

std::int32_t LocatorGhostRadius(std::uint16_t kind) {
  switch (kind) {
    case 6: case 9: case 10: case 14: case 15: case 16: case 17: return kGhostRadiusSmall;
    default: return kGhostRadiusLarge;
  }
}

GhostText GetLocatorGhostText(const AttributeLocatorPayload* locator) {
  GhostText g;
  const bool hasTextPoint = locator->textX != 0 || locator->textY != 0;
  const auto placed = [&](std::string text) {
    if (hasTextPoint) g = {GhostTextPlacement::Placed, std::move(text)};
  };
  switch (locator->kind) {
    case kLocatorPinNumber:
      placed("Pin");
      break;
    case kLocatorNetName: {
      // Once AcceptLocatorClick has given the name, the attribute is found by its id and the ghost
      // shows the real text; until then it falls back to "Name".
      Tower* attribute = locator->attributeId ? FindDesignAttributeById(locator->attributeId) : nullptr;
      placed(attribute ? AttributeValueText(attribute) : "Name");
      ReleaseTower(&attribute);
      break;
    }
    case kLocatorPinName: {
      Tower* pinName = FindPinAttributeAt(ActiveDesign(), locator->x, locator->y, kLocatorPinName);
      std::string text = pinName ? AttributeValueText(pinName) : "";
      ReleaseTower(&pinName);
      // A pin name attribute with an empty value is treated like a missing one, so the ghost still
      // has something to show.
      placed(text.empty() ? "Name" : text);
      break;
    }
    case kLocatorDesignator:
      g = {GhostTextPlacement::AtPoint, "Designator"};
      break;
    case kLocatorValue:
      g = {GhostTextPlacement::AtPoint, "Value"};
      break;
    case kLocatorDisplayNetName:
      g = {GhostTextPlacement::AtPoint, "Net Name"};
      break;
    case kLocatorIOPort:
    case kLocatorGraphicNetName:
    case kLocatorNamedIOPort:
      g.placement = GhostTextPlacement::Shape;
      break;
    case kLocatorUserAttribute: {
      g = {GhostTextPlacement::Placed, GetPlacingUserLocatorText(*locator)};
      break;
    }
    case kLocatorDisplayGlobalNets: {
      Tower* schematic = ActiveDesign() ? GetAncestorTower(ActiveDesign(), Type_Schematic) : nullptr;
      if (schematic && LastLevel(schematic).typeCode != Type_Schematic) ReleaseTower(&schematic);
      char* name = GetGlobalNetListName(schematic);
      ReleaseTower(&schematic);
      // The text is copied into g, so the name can be freed straight after.
      g = {GhostTextPlacement::Placed, name ? name : ""};
      std::free(name);
      break;
    }
    default: {
      const bool modeAllows = !ActiveWindowData || ActiveWindowData->EditMode != 39 ||
                              EditSelectionTestPasses();
      if (modeAllows) placed(GetLocatorKindName(locator->kind));
      break;
    }
  }
  return g;
}

LocatorTextSpec LocatorTextOf(const AttributeLocatorPayload* locator, const char* text) {
  LocatorTextSpec spec{};
  // Only the pointer is kept, so the caller's string must live as long as the spec is used.
  spec.text = text;
  spec.anchor = {locator->x, locator->y};
  spec.at = {locator->textX, locator->textY};
  spec.sizeByIndex = (locator->head.sizeFlags & kSizeByIndex) ? 1 : 0;
  // This field holds either an index into the size table or a size itself, and sizeByIndex tells
  // the reader which.
  spec.size = spec.sizeByIndex ? static_cast<std::int32_t>(locator->head.sizeIndex) : locator->textSize;
  spec.justification = AdjustJustificationForTransform(locator->head.transform, locator->style1) |
                       AdjustJustificationForTransform(locator->head.transform, locator->style2);
  spec.style = locator->word92;
  spec.rotation = locator->head.transform;
  return spec;
}

namespace {

// The text at the locator point of kinds 6, 10 and 16, as the text helpers take it.
PlacedText PlacedTextOf(const LocatorTextSpec& spec) {
  // The combined justification is split into two independent fields, bits 4 and 5 and bits 2 and
  // 3: a value of 36 gives 32 and 4.
  return PlacedText{spec.text, spec.anchor.x, spec.anchor.y, spec.justification & 48, spec.justification & 12,
                    spec.size, static_cast<std::uint32_t>(spec.sizeByIndex ? 1 : 0)};
}

// The shape ghost of kinds 9 and 15 (the IO port outline) and 13 (the net-name graphic).
void GhostLocatorShape(void* dc, const AttributeLocatorPayload& locator) {
  if (locator.kind != kLocatorGraphicNetName) return GhostIOPortLocator(dc, locator);
  Tower* schematic = ActiveDesign() ? GetAncestorTower(ActiveDesign(), Type_Schematic) : nullptr;
  Tower* symbol = FindGraphicNetNameSymbol(schematic, locator.markedEntity);
  // When no symbol is found for the mark, the circle and cross remain the whole ghost.
  if (symbol) GhostGraphicNetName(dc, locator, symbol);
  ReleaseTower(&symbol);
  ReleaseTower(&schematic);
}

}  // namespace

// A second call with the same record erases what the first one drew. That holds only while
// everything the drawing depends on is unchanged between the two: the view mapping, EditMode,
// WalkFlags and the attributes whose values are shown.
void GhostLocatorRecord(void* dc, const AttributeLocatorPayload* locator) {
  if (!dc || !locator) return;
  HDC hdc = static_cast<HDC>(dc);
  std::int32_t vx = locator->x, vy = locator->y;
  pl3::WorldToView(vx, vy);
  const std::int32_t r = pl3::ScaleToView(LocatorGhostRadius(locator->kind));
  const std::uint32_t colourClass =
      locator->kind == kLocatorGraphicNetName ? kNetNameGraphicColourClass : locator->head.layer;
  HPEN pen = CreatePen(PS_SOLID, 1, PenColourOfClass(colourClass));
  const int oldRop = SetROP2(hdc, R2_XORPEN);
  HPEN oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
  // Ellipse leaves out the right and bottom edge of its box, hence the + 1: with a centre of 100
  // and r of 5 the box runs from 95 to 106 and the circle covers 95 to 105, evenly about the
  // centre.
  Ellipse(hdc, vx - r, vy - r, vx + r + 1, vy + r + 1);
  // The cross stays inside the circle and its arms do not meet twice at the
  // centre: under XOR a pixel drawn twice would vanish.
  MoveToEx(hdc, vx - r + 1, vy, nullptr);
  // LineTo does not draw its end pixel. With a centre of 100 and r of 5 this arm covers 96 to 104,
  // and the vertical one covers 96 to 99 and 101 to 104, leaving out the centre already drawn
  // here.
  LineTo(hdc, vx + r, vy);
  MoveToEx(hdc, vx, vy - r + 1, nullptr);
  LineTo(hdc, vx, vy);
  MoveToEx(hdc, vx, vy + 1, nullptr);
  LineTo(hdc, vx, vy + r);
  // The old objects go back into the device context before the pen is deleted, since GDI must not
  // delete a pen that is still selected.
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  SetROP2(hdc, oldRop);
  DeleteObject(pen);

  CurrentWindowData* w = ActiveWindowData;
  // A locator in hand (being placed, or its text being placed) shows its
  // text as well as its point, as a drawn one does.
  const bool inHand = w && (w->EditMode == kEditModePlacingLocator || w->EditMode == kEditModeLocatorText);
  if (!w || (!(w->WalkFlags & kDrawLocatorText) && !inHand)) return;
  const GhostText g = GetLocatorGhostText(locator);
  // The spec points into g's text, so g has to stay alive until the drawing below is done.
  const LocatorTextSpec spec = LocatorTextOf(locator, g.text.c_str());
  switch (g.placement) {
    case GhostTextPlacement::Placed:
      DrawPlacedString(dc, *locator, spec.text, spec.at);
      break;
    case GhostTextPlacement::AtPoint:
      DrawTextAt(dc, PlacedTextOf(spec));
      break;
    case GhostTextPlacement::Shape: {
      // The net-name graphic draws its own texts: locator texts are off meanwhile.
      const std::uint32_t saved = w->WalkFlags;
      if (locator->kind == kLocatorGraphicNetName) w->WalkFlags &= ~kDrawLocatorText;
      GhostLocatorShape(dc, *locator);
      w->WalkFlags = saved;
      break;
    }
    case GhostTextPlacement::None:
      break;
  }
}

void DrawAttributeLocator(const AttributeLocatorPayload* locator, const pl3::Transform* parent, int pass,
                          const Tower* stored) {
  if (!locator) return;
  // The walk publishes the entity it draws: a locator drawn by type alone
  // finds its owner and children there.
  const Tower* current = pl3::g_raster.currentEntity;
  if (!stored && current && TowerEntity(current) && TowerEntity(current)->typeCode == Type_AttributeLocator)
    stored = current;
  // The text data may be mirrored for this drawing alone, so the work is done on a copy and the
  // stored payload stays untouched.
  AttributeLocatorPayload copy = *locator;
  CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t saved = w ? w->WalkFlags : 0;
  const std::uint32_t savedFill = pl3::g_raster.fillValue;
  std::int32_t originX = 0;
  if (w && (w->WalkFlags & kDrawMirrored) && stored && ContainingSymbolOriginX(stored, &originX)) {
    const bool noTextPoint = copy.textX == 0 && copy.textY == 0;
    MirrorTextData(&copy, originX);
    if (noTextPoint) copy.textX = 0;  // (0, 0) means none: the mirror must not invent one
  }
  // Text is switched on for this drawing whatever the walk had set; the saved flags and fill value
  // are put back at the end, so the entities drawn next are not affected.
  if (w) w->WalkFlags |= kDrawLocatorText;
  const pl3::Transform& placement = parent ? *parent : pl3::kIdentityTransform;
  if (IsHandledLocatorKind(copy.kind)) {
    DrawLocatorKind(nullptr, stored, copy, placement, static_cast<std::uint32_t>(pass));
  } else {
    // A plain kind: a filled half disc (a half-turn arc as wide as its
    // radius) at the locator point, and its name.
    pl3::ArcLayout disc{};
    // The arc's centre line lies at 91440 and its width is 182880, so the stroke reaches 91440 to
    // either side and covers everything from the centre out to 182880. The start and end at plus
    // and minus 91440 are relative to the centre and make the half turn.
    disc.width = kPlainDiscRadius;
    disc.radius = kPlainDiscRadius / 2;
    disc.centreX = copy.x;
    disc.centreY = copy.y;
    disc.startX = kPlainDiscRadius / 2;
    disc.endX = -kPlainDiscRadius / 2;
    pl3::TransformAndDrawArc(&disc, &placement);
    DrawLocatorKindLabel(nullptr, copy, GetLocatorTextSize(copy));
  }
  pl3::g_raster.fillValue = savedFill;
  if (w) w->WalkFlags = saved;
}
