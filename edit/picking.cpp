#include "edit/picking.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/item_search_seams.h"
#include "draw/plane_copper.h"
#include "draw/raster_callbacks.h"
#include "edit/edit_modes.h"
#include "edit/item_boxes.h"
#include "edit/key_command_seams.h"
#include "edit/object_select.h"
#include "edit/pick_action_seams.h"
#include "edit/pick_hits.h"
#include "edit/picked_delete.h"
#include "edit/placing_seams.h"
#include "edit/selection.h"
#include "edit/selection_engine_seams.h"
#include "edit/selection_filter_dialog.h"
#include "edit/selection_services.h"
#include "edit/symbol_fixing.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/designators.h"
#include "objects/dimensioner_seams.h"
#include "objects/editor_input.h"
#include "objects/graphic_records.h"
#include "objects/options_menu_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/symbol_mirror.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"

HitEntry* CurrentHitList = nullptr;

namespace {

constexpr std::uint16_t kTypeSchematicSymbolHier = 30;
constexpr std::uint16_t kTypeAttributeDisplay = 309;  // a board symbol's attribute copy
// The fixed state of planes, datums, placed and earlier-generation symbols:
// one bit of the node's flags for all of them.
constexpr std::uint16_t kItemFixed = kSymbolFixed;
constexpr std::uint16_t kLocatorPinNumber = 1, kLocatorPinName = 4;

// Whether the last SelectHit changed the selection, for the pick that opened its menu.
int gLastHitSelected = 0;

void ResetHitList() {
  CurrentHitList = FreeHitList(CurrentHitList);
  gLastHitSelected = 0;
}
const bool gHitListReset = pl3::RegisterGlobalReset(&ResetHitList);

std::uint16_t CodeOf(const Tower* item) {
  const Entity* e = TowerEntity(item);
  return e ? e->typeCode : 0;
}

bool IsFixed(const Tower* item) {
  const Entity* e = TowerEntity(item);
  return e && (e->flags & kItemFixed);
}

std::uint16_t LocatorKind(const Tower* item) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(item), offsetof(LocatorPayload, kind) + 2);
  if (!p) return 0;
  std::uint16_t kind = 0;
  std::memcpy(&kind, p + offsetof(LocatorPayload, kind), sizeof kind);
  return kind;
}

// Whether the list holds a wire or bus taken as a primary record.
bool HoldsPrimaryWire(const SelectionInfo* list) {
  for (const SelectionInfo* s = list; s; s = s->next) {
    const std::uint16_t type = (s->flags & kSelectionPrimary) ? SelectionItemType(s) : 0;
    if (type == Type_Wire || type == Type_Bus) return true;
  }
  return false;
}

bool IsSchematicWindow(const CurrentWindowData& w) {
  return w.editorKind == kEditorSchematic || w.editorKind == kEditorSchematicSymbol;
}

bool IsPinLocator(const Tower* item) {
  if (CodeOf(item) != Type_AttributeLocator) return false;
  const std::uint16_t kind = LocatorKind(item);
  return kind == kLocatorPinNumber || kind == kLocatorPinName;
}

// The shown designator copy (234) of a placed symbol, or null when it has
// none or it is hidden.
Tower* ShownDesignator(const Tower* instance) {
  Tower* group = NewestChildTower(instance, Type_Designator);
  Tower* shown = NewestChildTower(group, Type_DesignatorData);
  ReleaseTower(&group);
  const auto* info = reinterpret_cast<const DesignatorInfo*>(
      ChildPayloadOfAtLeast(shown, Type_DesignatorInfo, sizeof(DesignatorInfo)));
  std::uint16_t display = kDesignatorHidden;
  if (info) std::memcpy(&display, &info->display, sizeof display);
  if (display & kDesignatorHidden) ReleaseTower(&shown);
  return shown;
}

// What a select pick offers for a hit: a new Tower (the hit itself, or what
// stands for it), or null when the hit is not offered.
Tower* OfferForSelect(const Tower* item) {
  const std::uint16_t code = CodeOf(item);
  // A placed symbol's pin label stands for the symbol; one in the symbol's
  // own editor, which has no placed symbol above it, is offered itself.
  if (IsPinLocator(item)) {
    Tower* symbol = GetAncestorTower(item, kTypeSchematicSymbolHier);
    if (symbol && LastLevel(symbol).typeCode == kTypeSchematicSymbolHier) return symbol;
    ReleaseTower(&symbol);
  }
  if ((code == Type_Plane || code == Type_Pl2Symbol) && IsFixed(item)) return nullptr;
  if (code == Type_SymbolInstance && IsFixed(item))
    return PickDesignatorsOfFixedSymbols() ? ShownDesignator(item) : nullptr;
  return DuplicateTower(item);
}

Tower* OfferForEdit(const Tower* item) {
  switch (CodeOf(item)) {
    case Type_Datum: case Type_Centroid: case Type_SymbolPin: case Type_Pl2Symbol:
      return nullptr;
    case Type_SymbolInstance:
      if (!(GetInstanceDefinitionFlag(item) & 1) && !IsManualPlacementState(ActiveWindowData)) return nullptr;
      break;
    default:
      break;
  }
  return OfferForSelect(item);
}

Tower* OfferNetLocator(const Tower* item) {
  if (CodeOf(item) != Type_AttributeLocator) return nullptr;
  const std::uint16_t kind = LocatorKind(item);
  return kind == 3 || kind == 13 || kind == 15 ? DuplicateTower(item) : nullptr;
}

// Keeps each object once, in list order; a set and a tail pointer keep a
// rectangle of many hits linear.
HitEntry* Offered(HitEntry* list, Tower* (*offer)(const Tower*), int* count) {
  HitEntry* kept = nullptr;
  HitEntry** tail = &kept;
  std::unordered_set<const Entity*> seen;
  int n = 0;
  for (const HitEntry* h = list; h; h = h->next) {
    Tower* offered = offer(h->item);
    if (offered && seen.insert(TowerEntity(offered)).second) {
      *tail = new HitEntry{offered, nullptr};
      tail = &(*tail)->next;
      ++n;
      offered = nullptr;
    }
    ReleaseTower(&offered);
  }
  FreeHitList(list);
  if (count) *count = n;
  return kept;
}

HitEntry* OfferedFor(int purpose, HitEntry* list, int* count) {
  switch (purpose) {
    case kPickCopy: return CountEditableHits(list, count);
    case kPickCopyUp: case kPickCopyDown: return CountNetLocatorHits(list, count);
    default: return CountSelectableHits(list, count);
  }
}

std::uint32_t PurposeFlag(int purpose) {
  switch (purpose) {
    case kPickDelete: return kStatePickDelete;
    case kPickCopy: return kStatePickCopy;
    case kPickCopyUp: return kStatePickCopyUp;
    case kPickCopyDown: return kStatePickCopyDown;
    case kPickSelectAlso: return kStatePickSelect;
    default: return 0;
  }
}

// Acts on one object by purpose; 1 when a select changed the selection.
int ActOn(HWND window, const Tower* item, int purpose, int add) {
  switch (purpose) {
    case kPickDelete: DeletePickedObject(item); return 0;
    case kPickCopy: CopyPickedItem(window, item); return 0;
    case kPickCopyUp: CopyPickedItemStep(window, item, 1); return 0;
    case kPickCopyDown: CopyPickedItemStep(window, item, 0); return 0;
    default: return SelectObject(item, static_cast<std::uint8_t>(add));
  }
}

pl3::Box PixelSquare(std::int32_t x, std::int32_t y) {
  return {x - kPickHalfSide, y - kPickHalfSide, x + kPickHalfSide, y + kPickHalfSide};
}

// The wider second search, when the click offered nothing: the nearest item
// within the aperture, which a delete pick leaves alone. A plane that the
// view shows cut away under the click (its clearance round a track, a via
// or a pad) is not what was clicked: the nearest other item is taken.
int ActOnNearest(HWND window, const CurrentWindowData& w, pl3::Point pixel, pl3::Point world, int purpose) {
  if (purpose == kPickDelete) return 0;
  Tower* item = FindItemsNearPoint(world.x, world.y, 1, 1);
  if (item && IsPlaneCutAwayAt(item, PixelSquare(pixel.x, pixel.y))) {
    const PlanesLeftOut withoutPlanes;
    if (Tower* other = FindItemsNearPoint(world.x, world.y, 1, 1)) {
      ReleaseTower(&item);
      item = other;
    }
  }
  if (!item) return 0;
  const std::uint16_t code = CodeOf(item);
  int result = 0;
  const bool select = purpose != kPickCopy && purpose != kPickCopyUp && purpose != kPickCopyDown;
  const bool refused = (IsFixed(item) && code != Type_Datum) || (IsSchematicWindow(w) && IsPinLocator(item));
  if (!select || !refused) result = ActOn(window, item, purpose, 0);
  ReleaseTower(&item);
  return result;
}

// The objects drawn into the pixel area: the area pick of the raster kernel
// over a PCB window's display list (when it may be used), or over the box
// search of the design.
// With `items`, the display item each hit was painted from as well.
HitEntry* CollectHitsInArea(const pl3::Box& area, std::uint32_t searchMode, bool displayList = true,
                            std::vector<DisplayItem*>* items = nullptr) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return nullptr;
  UpdateViewGlobals();
  pl3::Box world = area;
  pl3::ViewBoxToWorld(&world);
  pl3::RasterState& kernel = pl3::g_raster;
  const std::uint8_t savedTarget = kernel.spanTarget;
  pl3::BeginAreaPick(area);
  kernel.spanTarget = pl3::kTargetAreaPick;
  if (displayList && w->editorKind == kEditorPcb && w->Display)
    PaintDisplayList(&world, static_cast<DisplayList*>(w->Display));
  else
    FindItemsInBox(&world, w->design, &w->PlacementTransform, searchMode);
  kernel.spanTarget = savedTarget;
  // The pick list is newest first: putting each in front turns it back into drawing order.
  HitEntry* hits = nullptr;
  for (const pl3::PickListNode* n = pl3::PickList(); n; n = n->next) {
    hits = new HitEntry{DuplicateTower(n->entity), hits};
    if (items) items->insert(items->begin(), static_cast<DisplayItem*>(n->context[0]));
  }
  pl3::FreePickList();
  return hits;
}

pl3::Point ClientToWorld(std::int32_t x, std::int32_t y) {
  UpdateViewGlobals();
  pl3::Box box{x, y, x, y};
  pl3::ViewBoxToWorld(&box);
  return {box.xmin, box.ymin};
}

// The hits of a click without the planes the view shows cut away under it:
// the click fell in a plane's clearance, where no plane copper is drawn.
HitEntry* DropCutAwayPlanes(HitEntry* list, const pl3::Box& area) {
  HitEntry** link = &list;
  while (HitEntry* h = *link) {
    if (!IsPlaneCutAwayAt(h->item, area)) {
      link = &h->next;
      continue;
    }
    *link = h->next;
    h->next = nullptr;
    FreeHitList(h);
  }
  return list;
}

// A click on a placed part's body over a plane: the part is what the user
// pointed at, as its pads and outline would be, not the plane's nearest
// corner. The planes among the hits give way to the placed symbols (not
// those in the selection) whose bodies hold the point, in the first plane's
// place; the other hits stay. So the part is offered wherever its body is
// clicked, whatever else the click meets there: its designator, drawn over
// the body and hit through the few pixels round the click, covers the whole
// body at a low zoom, and used to keep the part out of the offer.
HitEntry* PartsOverPlanes(const CurrentWindowData& w, HitEntry* list, pl3::Point world) {
  if (!list || w.editorKind != kEditorPcb) return list;
  const auto isPlane = [](const HitEntry* h) { return CodeOf(h->item) == Type_Plane; };
  bool anyPlane = false;
  std::unordered_set<const Entity*> listed;
  for (const HitEntry* h = list; h; h = h->next) {
    anyPlane = anyPlane || isPlane(h);
    listed.insert(TowerEntity(h->item));
  }
  if (!anyPlane) return list;
  HitEntry* parts = nullptr;
  HitEntry** tail = &parts;
  bool inBody = false;
  Tower* symbols = GetChildTower(w.design, Type_SymbolInstance);
  while (symbols && FindNextEntity(symbols)) {
    if (TowerEntity(symbols)->flags & kEntitySelected) continue;
    if (!PlacedSymbolBodyHolds(symbols, world)) continue;
    inBody = true;
    // A part already hit (by a pad or its outline) is offered once.
    if (listed.count(TowerEntity(symbols))) continue;
    *tail = new HitEntry{DuplicateTower(symbols), nullptr};
    tail = &(*tail)->next;
  }
  ReleaseTower(&symbols);
  if (!inBody) return list;
  HitEntry* kept = nullptr;
  HitEntry** keptTail = &kept;
  while (HitEntry* h = list) {
    list = h->next;
    h->next = nullptr;
    if (!isPlane(h)) {
      *keptTail = h;
      keptTail = &h->next;
      continue;
    }
    FreeHitList(h);
    if (!parts) continue;
    // The parts take the first plane's place.
    *keptTail = parts;
    while (*keptTail) keptTail = &(*keptTail)->next;
    parts = nullptr;
  }
  return kept;
}

void ShowChoiceMenu(HWND window) {
  const int chosen = ChooseCandidate(window, HitTowers(CurrentHitList));
  if (chosen >= 0) SelectHitByIndex(window, chosen);
}

}  // namespace

HitEntry* CollectHitsAt(std::int32_t clientX, std::int32_t clientY) {
  return CollectHitsInArea(PixelSquare(clientX, clientY), 1);
}

int CollectHitsAtWorldPoint(pl3::Point world, Tower** hits, int capacity) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !hits || capacity <= 0) return 0;
  UpdateViewGlobals();
  pl3::WorldToView(world.x, world.y);
  // A found mark left by an earlier pick would hide an item from this one.
  ClearFoundFlags(w->design);
  HitEntry* list = CollectHitsAt(world.x, world.y);
  const int count = CountHits(list);
  for (int i = 0; i < count && i < capacity; ++i) hits[i] = DuplicateTower(HitAt(list, i));
  FreeHitList(list);
  return count;
}

HitEntry* CollectDesignHitsInArea(const pl3::Box& area) { return CollectHitsInArea(area, 1, false); }

HitEntry* CollectDisplayHitsInArea(const pl3::Box& area, std::vector<DisplayItem*>* items) {
  return CollectHitsInArea(area, 1, true, items);
}

HitEntry* CountSelectableHits(HitEntry* list, int* count) { return Offered(list, &OfferForSelect, count); }
HitEntry* CountEditableHits(HitEntry* list, int* count) { return Offered(list, &OfferForEdit, count); }
HitEntry* CountNetLocatorHits(HitEntry* list, int* count) { return Offered(list, &OfferNetLocator, count); }

void ShowPickChoiceMenu(HWND window) { ShowChoiceMenu(window); }
void ShowEditChoiceMenu(HWND window) { ShowChoiceMenu(window); }
void ShowNetLocatorChoiceMenu(HWND window) { ShowChoiceMenu(window); }

HitEntry* OfferedAtPixel(CurrentWindowData& w, pl3::Point pixel, int purpose, int* count) {
  const pl3::Point world = ClientToWorld(pixel.x, pixel.y);
  ClearFoundFlags(w.design);
  HitEntry* hits = DropCutAwayPlanes(CollectHitsAt(pixel.x, pixel.y), PixelSquare(pixel.x, pixel.y));
  HitEntry* offered = OfferedFor(purpose, PartsOverPlanes(w, hits, world), count);
  const bool plainSelect = purpose == kPickSelect || purpose == kPickSelectAlso;
  if (plainSelect && *count > 1) {
    offered = RemoveDuplicateHits(offered);
    *count = CountHits(offered);
  }
  return offered;
}

bool IsMovableText(const Tower* item) {
  switch (CodeOf(item)) {
    case Type_AttributeLocator: return IsTextOfPlacedItem(item);
    case Type_DesignatorData: case kTypeAttributeDisplay: return true;
    default: return false;
  }
}

int TextPickOffersAt(ButtonRecord* button) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  int count = 0;
  HitEntry* offered = OfferedAtPixel(*w, button ? button->MousePixel : w->MousePixel, kPickSelect, &count);
  bool text = false;
  for (const HitEntry* h = offered; h; h = h->next) text = text || IsMovableText(h->item);
  FreeHitList(offered);
  return text ? count : 0;
}

int PickObjectsAtCursorPixel(HWND window, ButtonRecord* button, int purpose) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  const pl3::Point pixel = button ? button->MousePixel : w->MousePixel;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const pl3::Point world = ClientToWorld(pixel.x, pixel.y);
  CurrentHitList = FreeHitList(CurrentHitList);
  int count = 0;
  CurrentHitList = OfferedAtPixel(*w, pixel, purpose, &count);
  int result = 0;
  if (count > 1) {
    gLastHitSelected = 0;
    w->StateFlags = (w->StateFlags & ~kStatePickPurposes) | PurposeFlag(purpose);
    switch (purpose) {
      case kPickCopy: ShowEditChoiceMenu(window); break;
      case kPickCopyUp: case kPickCopyDown: ShowNetLocatorChoiceMenu(window); break;
      default: ShowPickChoiceMenu(window); break;
    }
    if (ActiveWindowData) ActiveWindowData->StateFlags &= ~kStatePickPurposes;
    result = gLastHitSelected;
  } else if (count == 1) {
    result = ActOn(window, CurrentHitList->item, purpose, 0);
  } else {
    result = ActOnNearest(window, *w, pixel, world, purpose);
  }
  CurrentHitList = FreeHitList(CurrentHitList);
  SetCursor(previous);
  RedrawView(window);
  return result;
}

void SelectHit(HWND window, const Tower* item) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !item) return;
  const std::uint32_t flags = w->StateFlags;
  w->StateFlags &= ~kStatePickPurposes;
  gLastHitSelected = 0;
  if (flags & kStatePickDelete) {
    DeletePickedObject(item);
  } else if (flags & kStatePickCopy) {
    CopyPickedItem(window, item);
  } else if (flags & (kStatePickCopyUp | kStatePickCopyDown)) {
    CopyPickedItemStep(window, item, (flags & kStatePickCopyUp) ? 1 : 0);
  } else if (SelectObject(item, w->SelectionList ? 1 : 0)) {
    gLastHitSelected = 1;
    UpdateAfterSelectionChange(window, nullptr, 0);
  }
  RedrawView(window);
}

void SelectHitByIndex(HWND window, int index) {
  const Tower* chosen = index >= 0 ? HitAt(CurrentHitList, index) : nullptr;
  if (!chosen) return;
  // The hit list goes after the action; the chosen Tower with it.
  Tower* item = DuplicateTower(chosen);
  SelectHit(window, item);
  ReleaseTower(&item);
  CurrentHitList = FreeHitList(CurrentHitList);
}

namespace {

// A text drawn inside an earlier-generation symbol stands for the symbol.
Tower* OfferForRectangle(const Tower* item) {
  if (CodeOf(item) == Type_Text) {
    if (Tower* symbol = GetAncestorTower(item, Type_Pl2Symbol)) return symbol;
  }
  return DuplicateTower(item);
}

bool IsFixedKind(std::uint16_t code) {
  return code == Type_Plane || code == Type_Datum || code == Type_SymbolInstance || code == Type_Pl2Symbol;
}

// A schematic's wire, bus or line that leaves the world box by an end.
bool LineLeavesBox(const Tower* item, const pl3::Box& world) {
  const std::uint16_t code = CodeOf(item);
  if (code != Type_Wire && code != Type_Bus && code != Type_Track) return false;
  const auto* l = reinterpret_cast<const LinePayload*>(PayloadOfAtLeast(TowerEntity(item), sizeof(LinePayload)));
  if (!l) return false;
  const auto inside = [&](std::int32_t x, std::int32_t y) {
    return x >= world.xmin && x <= world.xmax && y >= world.ymin && y <= world.ymax;
  };
  return !inside(l->x1, l->y1) || !inside(l->x2, l->y2);
}

// Whether a rectangle selection of `count` hits takes the item. In a
// schematic a wire that runs out of a rectangle holding more is not taken
// whole: the rectangle takes what it holds, and a wire on a pin of a symbol
// it takes follows that pin by its end.
bool TakenByRectangle(const CurrentWindowData& w, const Tower* item, int count, const pl3::Box& world) {
  const std::uint16_t code = CodeOf(item);
  if (IsFixedKind(code) && IsFixed(item)) return false;
  if (IsSchematicWindow(w) && IsPinLocator(item)) return false;
  if (count > 1 && (code == Type_Label || code == Type_DesignatorData || code == Type_InfoBoxHier)) return false;
  // A band takes a placed schematic symbol whole, its texts with it, as a
  // board's band leaves its symbols' designator copies: a text of a symbol
  // is taken alone only when nothing else lies in the band.
  if (count > 1 && IsTextOfPlacedItem(item)) return false;
  if (count > 1 && IsSchematicWindow(w) && LineLeavesBox(item, world)) return false;
  return true;
}

}  // namespace

int SelectItemsInRectangle(const RECT* rectangle) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !rectangle) return 0;
  const bool filtered = w->editorKind == kEditorPcb && GetKeyState(VK_CONTROL) < 0;
  if (filtered && !ChooseItemsForSelection(static_cast<HWND>(w->Window))) {
    CurrentSelectionFilter = SelectionFilter{};
    return 0;
  }
  const pl3::Box area{std::min(rectangle->left, rectangle->right), std::min(rectangle->top, rectangle->bottom),
                      std::max(rectangle->left, rectangle->right), std::max(rectangle->top, rectangle->bottom)};
  int count = 0;
  HitEntry* hits = Offered(CollectHitsInArea(area, 1), &OfferForRectangle, &count);
  pl3::Box world = area;
  pl3::ViewBoxToWorld(&world);
  world = {std::min(world.xmin, world.xmax), std::min(world.ymin, world.ymax), std::max(world.xmin, world.xmax),
           std::max(world.ymin, world.ymax)};
  // A schematic symbol taken whole takes its texts with it: a text of one
  // the rectangle holds is not taken again as an item of its own.
  std::unordered_set<const Entity*> symbols;
  if (IsSchematicWindow(*w)) {
    for (const HitEntry* h = hits; h; h = h->next) {
      if (CodeOf(h->item) != Type_SchematicSymbol && CodeOf(h->item) != kTypeSchematicSymbolHier) continue;
      Tower* symbol = EnclosingPlacedSymbol(h->item);
      if (symbol) symbols.insert(TowerEntity(symbol));
      ReleaseTower(&symbol);
    }
  }
  const auto textOfTakenSymbol = [&](const Tower* item) {
    if (symbols.empty() || CodeOf(item) != Type_AttributeLocator) return false;
    Tower* symbol = EnclosingPlacedSymbol(item);
    const bool taken = symbol && symbols.count(TowerEntity(symbol));
    ReleaseTower(&symbol);
    return taken;
  };
  int selected = 0;
  {
    // The originals of plain graphics leave the display list in one pass at
    // the end rather than a walk of the list each; before any other kind,
    // whose selecting may draw or read the list, the removals so far are made.
    // Each select also walks the selection list for arcs held by one end:
    // the run makes it walk only the records added since.
    const DisplayListRemovalHold hold;
    const ArcGrabRun run;
    for (const HitEntry* h = hits; h; h = h->next) {
      if (!TakenByRectangle(*w, h->item, count, world) || textOfTakenSymbol(h->item)) continue;
      if (filtered && count > 1 && !PassesSelectionFilter(CurrentSelectionFilter, h->item)) continue;
      if (!w->SelectionList || !SelectedAsPlainGraphic(CodeOf(h->item))) ApplyHeldDisplayListRemovals();
      // A second select of a selected item may change its record's grab.
      if (!SelectedAsPlainGraphic(CodeOf(h->item)) || (TowerEntity(h->item)->flags & kEntitySelected))
        ForgetArcGrabsReset();
      if (SelectObject(h->item, 1)) selected = 1;
    }
  }
  FreeHitList(hits);
  CurrentSelectionFilter = SelectionFilter{};
  // The wires joined to the ends of the schematic wires taken follow them,
  // as those on the pins of the symbols taken do, and the net names taken
  // stay on the wires they stand on.
  if (selected && w->editorKind == kEditorSchematic) {
    if (HoldsPrimaryWire(w->SelectionList)) CollectAttachedWires(&w->SelectionList);
    LetTakenNetNamesRideTheirWires(w->SelectionList);
  }
  UpdateMovingPoints();
  RefreshRatsnestLines();
  return selected;
}
