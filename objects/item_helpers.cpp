/*
 * Resolves, checks, marks, searches and cleans records in the design tree, and answers questions
 * about vias and symbols from the active window. The child walks share one pattern: take a child
 * Tower, step it with FindNextEntity, and release it unless it is itself the result. The two
 * routines that delete gather their entities first and delete them once the walk's Tower is
 * released. Size resolution of grouped items goes back through the tree walker, so
 * RegisterItemHelperWalkHandlers has to run before it. PadResistOptions is the one piece of global
 * state kept here.
 */
#include "objects/item_helpers.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "geometry/pot2.h"
#include "geometry/record_view.h"
#include "objects/design_helpers.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helper_seams.h"
#include "objects/group_texts.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

std::uint32_t PadResistOptions = kDefaultPadResistOptions;

namespace {

void ResetPadResistOptions() { PadResistOptions = kDefaultPadResistOptions; }
// The bool only gives the registration a place to run during static initialisation; from then on a
// global reset puts the pad options back to their default.
const bool g_registered = pl3::RegisterGlobalReset(&ResetPadResistOptions);

constexpr std::uint16_t kTypePadResistOptions = 10406;
constexpr std::uint16_t kTypeSchematicGroup = 25;
constexpr std::uint32_t kTextJustificationOffset = 72;
constexpr std::uint32_t kDimensionerJustificationOffset = 100;
constexpr std::uint32_t kCompletionInfoSize = sizeof(CompletionInfoRecord);

// The least payload ResolveEntitySizes reads of a type, so that a short
// record from a damaged file is left alone.
std::uint32_t SizedPayloadMinimum(std::uint16_t type) {
  switch (type) {
    case Type_AttributeLocator: return sizeof(LocatorPayload);
    case Type_AngleDimensioner:
    case Type_Dimensioner: return 92;
    case Type_Rectangle: return sizeof(RectanglePayload);
    case Type_Hole: return 60;
    case Type_DesignatorInfo:
    case kTypeAttributeLocatorInfo: return 16;
    // A type without a case of its own must hold at least 52 bytes, or ResolvePayload leaves it
    // alone and reports 0.
    default: return 52;
  }
}

std::int32_t ResolvePayload(Entity* e) {
  std::uint8_t* payload = PayloadOfAtLeast(e, SizedPayloadMinimum(e->typeCode));
  return payload ? ResolveEntitySizes(payload, e->typeCode) : 0;
}

// Adapter to the walker's callback signature: only the entity is used, and its count of written
// records goes back to the walker.
std::int32_t ResolveWalked(const pl3::Transform*, Tower* entity, void*, std::uint8_t, std::uint8_t,
                           std::int32_t*) {
  return ResolveItemSizes(entity);
}

// Sets or clears the sweep mark on every child of the given codes.
void MarkChildren(const Tower* t, std::initializer_list<std::uint16_t> codes, int on) {
  for (std::uint16_t code : codes) {
    Tower* children = GetChildTower(t, code);
    while (children && FindNextEntity(children)) {
      Entity* e = TowerEntity(children);
      // The complement is computed as an int, so it is cast back to the 16-bit flag width; the
      // mask is 0xEFFF and the other flags survive.
      if (on) e->flags |= kEntitySweepMark;
      else e->flags &= static_cast<std::uint16_t>(~kEntitySweepMark);
    }
    ReleaseTower(&children);
  }
}

// A missing record and one shorter than 16 bytes both come back null, so the callers need a single
// test before reading at offsets 2 and 6.
const std::uint8_t* CompletionInfo(const Tower* item) {
  return ChildPayloadOfAtLeast(item, Type_CompletionInfo, kCompletionInfoSize);
}

// The codes RemoveInvalidPolygons descends into; polygons below a child of another type are not
// visited.
bool IsPolygonGroup(std::uint16_t code) {
  return code == kTypeSchematicGroup || code == Type_Page || code == Type_SymbolDefinition ||
         code == Type_ShapeDefinition || code == Type_PadStackDefinition;
}

}  // namespace

std::uint32_t CycleTextJustification(const Tower* entity, int axis) {
  Entity* e = entity ? TowerEntity(entity) : nullptr;
  if (!e) return 0;
  std::uint32_t offset = 0;
  switch (e->typeCode) {
    case Type_Text: offset = kTextJustificationOffset; break;
    case Type_AngleDimensioner:
    case Type_Dimensioner: offset = kDimensionerJustificationOffset; break;
    // Accepted before any payload is looked at, so this answer says nothing about the record's
    // length.
    case Type_DesignatorInfo: return 1;
    default: return 0;
  }
  // The payload must reach the end of the 32-bit word: 76 bytes for a Text, 104 for a dimensioner.
  // A shorter one is left unchanged and gives 0.
  std::uint8_t* payload = PayloadOfAtLeast(e, offset + 4);
  if (!payload) return 0;
  WriteU32(payload, offset, CycleJustification(ReadU32(payload, offset), axis));
  return 1;
}

// Takes one of three routes by type: a walk over the descendants, the newest info child, or the
// entity's own payload. An empty Tower or a payload that is too short gives 0.
std::int32_t ResolveItemSizes(const Tower* entity) {
  Entity* e = entity ? TowerEntity(entity) : nullptr;
  if (!e) return 0;
  switch (e->typeCode) {
    case Type_Designator:
    case Type_LabelHier:
    case kTypeAttributeGroup:
      // Action 14 calls back through WalkHandlers.resolveItemSizes, which leads to ResolveWalked
      // and from there to this function again for the entities walked.
      return PerformTowerAction(&pl3::kIdentityTransform, entity, nullptr, 0, 14, 0);
    case Type_DesignatorData:
    case kTypeAttributeLocatorGroup: {
      const std::uint16_t info = e->typeCode == Type_DesignatorData ? std::uint16_t{Type_DesignatorInfo} : kTypeAttributeLocatorInfo;
      // Only the newest info child is resolved. Its Tower is a new one and is released after the
      // payload has been written.
      Tower* child = NewestChildTower(entity, info);
      std::int32_t n = child ? ResolvePayload(TowerEntity(child)) : 0;
      ReleaseTower(&child);
      return n;
    }
    default:
      return ResolvePayload(e);
  }
}

void RegisterItemHelperWalkHandlers() { WalkHandlers.resolveItemSizes = &ResolveWalked; }

int IsItemComplete(const Tower* item) {
  const std::uint8_t* info = CompletionInfo(item);
  if (!info) return 0;
  // A failure counts when the error mask or the always-checked set has its bit; the warning mask
  // plays no part. With failure bits 0x8 and an error mask of 0 the item is complete, since
  // 0x69F793 lacks that bit; with failure bits 0x1 it is not.
  return (ReadU32(info, 2) & (ReadU32(info, 6) | kCompletionAlwaysChecked)) == 0;
}

int IsCompletionBit23Clear(const Tower* item) {
  const std::uint8_t* info = CompletionInfo(item);
  // Bit 23 is not in kCompletionAlwaysChecked, so IsItemComplete notices it only when the stored
  // error mask enables it. A missing record gives 0 here too.
  return info && !(ReadU32(info, 2) & 0x800000);
}

void SetSymbolsFlag(const Tower* t, int on) { MarkChildren(t, {Type_SymbolInstance, kTypeTextGroup}, on); }
void SetPlanesFlag(const Tower* t, int on) { MarkChildren(t, {Type_Plane}, on); }
void SetDatumsFlag(const Tower* t, int on) { MarkChildren(t, {Type_Datum}, on); }

void ClearHighlightRecursive(const Tower* t) { ClearSubTreeStateBits(t, kEntityHighlighted); }

// The result is either a payload or the Tower passed in, and nothing in it tells which, so a
// caller must know the entity's type before using it. A Pad Stack Instance Hier without an info
// child gives null.
const void* GetPadStackInfo(const Tower* t) {
  Entity* e = t ? TowerEntity(t) : nullptr;
  if (!e) return t;
  if (e->typeCode == Type_PadStackInfo) return EntityPayload(e);
  if (e->typeCode == Type_PadStackInstanceHier) {
    Tower* child = NewestChildTower(t, Type_PadStackInfo);
    // The pointer is into the entity's payload and is used after the child Tower is released; it
    // lasts no longer than the entity does.
    const void* info = child ? EntityPayload(TowerEntity(child)) : nullptr;
    ReleaseTower(&child);
    return info;
  }
  return t;
}

// Walks the pins in order and stops at the first match, so a later pin with the same number is not
// seen. Payloads under 8 bytes cannot hold the number and are passed over.
Tower* FindInstancePinByXref(const Tower* symbolInstance, std::uint32_t number) {
  Tower* pins = symbolInstance && TowerEntity(symbolInstance) ? GetChildTower(symbolInstance, Type_PadStackInstanceInfo)
                                                              : nullptr;
  while (pins && FindNextEntity(pins)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(pins), 8);
    if (p && ReadU32(p, 4) == number) {
      // The Tower stays on the pin found, not on the search's next one.
      LastLevel(pins).flags = kLevelLast | kLevelPositioned;
      // Ownership passes to the caller here; without a match the Tower is released below.
      return pins;
    }
  }
  ReleaseTower(&pins);
  return nullptr;
}

// Same search as FindInstancePinByXref, but the Tower is released and the payload pointer is
// returned, so the caller has nothing to free.
std::uint8_t* FindPadStackInstanceInfoByXref(const Tower* symbolInstance, std::uint32_t number) {
  Tower* pin = FindInstancePinByXref(symbolInstance, number);
  std::uint8_t* found = pin ? EntityPayload(TowerEntity(pin)) : nullptr;
  ReleaseTower(&pin);
  return found;
}

namespace {
// The NUL-terminated text of a payload, or null when the payload holds no terminator.
const char* PayloadText(Entity* e) {
  if (!e || !e->payloadSize) return nullptr;
  const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
  // The search for the terminator is bounded by the payload size, which lets callers use strcmp on
  // the result without running past the record.
  return std::memchr(p, 0, e->payloadSize) ? p : nullptr;
}
}  // namespace

const char* FindImportedNetName(const Tower* t, const char* padName) {
  Tower* nodes = t && padName ? GetChildTower(t, Type_ImportedNetNodeHier) : nullptr;
  const char* found = nullptr;
  // The loop ends on a net name found, not on a pad match: a matching node whose net name is
  // absent or unterminated leaves found null and the search goes on.
  while (!found && nodes && FindNextEntity(nodes)) {
    Tower* pad = NewestChildTower(nodes, Type_ImportedPadName);
    const char* name = pad ? PayloadText(TowerEntity(pad)) : nullptr;
    if (name && std::strcmp(name, padName) == 0) {
      Tower* net = NewestChildTower(nodes, Type_NetName);
      found = net ? PayloadText(TowerEntity(net)) : nullptr;
      ReleaseTower(&net);
    }
    ReleaseTower(&pad);
  }
  ReleaseTower(&nodes);
  // Points into the Net Name's payload, so a caller that may delete or change that record must
  // copy the text first.
  return found;
}

// Removes one point per pass and starts again from index 0, because taking a point out gives its
// neighbours new neighbours and may make them collinear in turn. Each pass lowers the count, so
// the loop ends.
int CleanPolygonPoints(pl3::PolygonLayout* polygon) {
  pl3::Point* points = pl3::PolygonPoints(polygon);
  for (;;) {
    std::uint32_t count = polygon->count;
    // Leaves before the triangles and box are rebuilt, so after a 0 the record is already
    // shortened and fit only for deletion.
    if (count < 3) return 0;
    std::uint32_t i = 0;
    while (i < count && !pl3::IsCollinearPolygonPoint(polygon, i, count)) ++i;
    if (i == count) break;
    // Closes the gap: with 5 points and i = 2, points 3 and 4 move down to 2 and 3. The ranges
    // overlap, hence memmove.
    std::memmove(points + i, points + i + 1, (count - i - 1) * sizeof(pl3::Point));
    polygon->count = static_cast<std::uint8_t>(count - 1);
  }
  // Done once the count has settled, since the triangles hold point indices and are stored behind
  // the points.
  pl3::TriangulatePolygonRecord(polygon);
  pl3::StorePolygonBox(polygon, polygon->count);
  return 1;
}

namespace {
constexpr std::uint32_t kTriangleBytes = 3;  // three one-byte point indices
}  // namespace

std::int32_t RemoveInvalidPolygons(const Tower* t) {
  std::int32_t removed = 0;
  std::vector<Entity*> degenerate;  // deleted after the walk, which stands on them
  Tower* children = t ? GetAllChildrenTower(t) : nullptr;
  while (children && FindNextEntity(children)) {
    Entity* e = TowerEntity(children);
    if (IsPolygonGroup(e->typeCode)) {
      // The nested call deletes its own polygons and returns their number, so this level's list
      // holds only direct children.
      removed += RemoveInvalidPolygons(children);
      continue;
    }
    if (e->typeCode != Type_Polygon) continue;
    auto* polygon = reinterpret_cast<pl3::PolygonLayout*>(PayloadOfAtLeast(e, sizeof(pl3::PolygonLayout)));
    if (!polygon) continue;
    // Only the points the stored payload really holds are looked at, with
    // room after them for the count - 2 triangles the cleaning writes back.
    const std::uint32_t room =
        (e->payloadSize - sizeof(pl3::PolygonLayout) + 2 * kTriangleBytes) / (sizeof(pl3::Point) + kTriangleBytes);
    // For n points the bytes after the layout must hold n points plus n - 2 triangles, which
    // solves to the formula above. With 8-byte points, 60 bytes give 66 / 11 = 6 points: 48 bytes
    // of points and 12 of triangles. A count cut below 3 makes the cleaning return 0, and the
    // polygon is deleted.
    if (polygon->count > room) polygon->count = static_cast<std::uint8_t>(room);
    if (!CleanPolygonPoints(polygon)) degenerate.push_back(e);
  }
  ReleaseTower(&children);
  for (Entity* e : degenerate) {
    // A fresh Tower is made for each entity, as the one used for the walk is gone by now.
    Tower* gone = EntityToTower(t, e, -1);
    if (gone) DeleteEntity(gone);
    ReleaseTower(&gone);
    ++removed;
  }
  return removed;
}

void LoadPadResistOptions(const Tower* design) {
  const std::uint8_t* word = ChildPayloadOfAtLeast(design, kTypePadResistOptions, 4);
  // Written in both cases, so the options of a previously loaded design do not carry over.
  PadResistOptions = word ? ReadU32(word, 0) : kDefaultPadResistOptions;
}

// Works in two passes: collect the references the pads name, then list the definitions whose own
// reference is not among them. Several pads naming one definition only repeat an entry, which the
// search tolerates.
std::int32_t PurgeUnusedPadStackDefs(const Tower* symbolDefinition) {
  if (!symbolDefinition) return 0;
  // The definitions the pads name, by their stored references (compared, never followed).
  std::vector<std::uint32_t> named;
  Tower* pads = GetChildTower(symbolDefinition, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    // The reference is the 32-bit word at offset 8, hence the 12 bytes.
    const std::uint8_t* info = ChildPayloadOfAtLeast(pads, Type_PadStackInfo, 12);
    if (info) named.push_back(ReadU32(info, 8));
  }
  ReleaseTower(&pads);
  std::vector<Entity*> unused;
  Tower* stacks = GetChildTower(symbolDefinition, Type_PadStackDefinition);
  while (stacks && FindNextEntity(stacks)) {
    const std::uint32_t ref = NodeRefOf(TowerEntity(stacks));
    if (std::find(named.begin(), named.end(), ref) == named.end()) unused.push_back(TowerEntity(stacks));
  }
  ReleaseTower(&stacks);
  // Deletion waits until the walk over the definitions has ended, since that walk stands on these
  // entities.
  for (Entity* e : unused) {
    Tower* gone = EntityToTower(symbolDefinition, e, -1);
    if (gone) DeleteEntity(gone);
    ReleaseTower(&gone);
  }
  return static_cast<std::int32_t>(unused.size());
}

pl3::Point GetNearerSpiralEnd(std::int32_t x, std::int32_t y, const SpiralPayload* spiral) {
  pl3::Point start = spiral->start;
  pl3::Point end = spiral->end;
  if (spiral->mirrored == 1) {
    // Mirroring in x is 2 * centre - x: with the centre at 100, an end at 130 becomes 70, and y
    // stays. The doubling is done in 64 bits because it can exceed the 32-bit range.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(spiral->centre.x);
    start.x = static_cast<std::int32_t>(twice - start.x);
    end.x = static_cast<std::int32_t>(twice - end.x);
  }
  const auto squared = [&](pl3::Point p) {
    // Differences and squares are taken in double, where large coordinates cannot overflow as they
    // would in 32-bit integers.
    const double dx = static_cast<double>(p.x) - x;
    const double dy = static_cast<double>(p.y) - y;
    return dx * dx + dy * dy;
  };
  return squared(end) < squared(start) ? end : start;
}

void EnterEditSelectionMode(void* view) {
  if (ActiveWindowData) ActiveWindowData->EditMode = kEditModeEditSelection;
  SetSelectionAndOptionsMenus(0);
  // The view must be a window handle; the null rectangle invalidates its whole client area and
  // TRUE asks for the background to be erased.
  InvalidateRect(static_cast<HWND>(view), nullptr, TRUE);
}

namespace {

struct PointQuery {
  pl3::Point at;
};

// A non-zero return stops the visit and becomes the result of VisitDisplayItems, which ViaExistsAt
// turns into its answer. The centre must match exactly.
int IsViaItemAt(const DisplayItemView& item, void* context) {
  const pl3::Point at = static_cast<const PointQuery*>(context)->at;
  return item.kind == Type_Via && item.centre.x == at.x && item.centre.y == at.y;
}

bool IsDesignViaAt(const Tower* design, std::int32_t x, std::int32_t y) {
  Tower* holes = design ? GetChildTower(design, Type_Hole) : nullptr;
  bool found = false;
  while (!found && holes && FindNextEntity(holes)) {
    // The payload has to reach word68 so that the flag byte at 49 and the centre at 60 and 64 can
    // be read.
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(holes), offsetof(HolePayload, word68));
    found = p && (p[49] & kHoleIsVia) && ReadI32(p, 60) == x && ReadI32(p, 64) == y;
  }
  ReleaseTower(&holes);
  return found;
}

// Grows a box to take in another, comparing as unsigned values, so the empty
// box is neutral.
void UniteBoxes(pl3::Box* box, const pl3::Box& other) {
  // As unsigned, -1 is the largest value, so a box with minima of -1 and maxima of 0 takes the
  // other box's edges. It also means a negative coordinate ranks above the non-negative ones.
  const auto below = [](std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); };
  if (below(other.xmin, box->xmin)) box->xmin = other.xmin;
  if (below(other.ymin, box->ymin)) box->ymin = other.ymin;
  if (below(box->xmax, other.xmax)) box->xmax = other.xmax;
  if (below(box->ymax, other.ymax)) box->ymax = other.ymax;
}

struct SymbolBoxQuery {
  const Entity* symbol;
  pl3::Box* box;
  bool found;
};

int UniteSymbolItemBox(const DisplayItemView& item, void* context) {
  auto* query = static_cast<SymbolBoxQuery*>(context);
  // Entities are compared rather than Towers, because different Towers can stand on the same
  // entity.
  if (item.excluded || !item.owner || TowerEntity(item.owner) != query->symbol) return 0;
  if (query->found) {
    UniteBoxes(query->box, item.box);
  } else {
    *query->box = item.box;
    // Until this is set the caller's box is untouched and its old contents are not united.
    query->found = true;
  }
  return 0;
}

// Indexed by the same unit number as pl3::WorldUnitsPerUnit, so the two orders must agree.
const char* const kViaMenuUnitNames[] = {"Thou", "Inch", "mm", "cm"};

// A stored half size doubled and shown in the unit: up to three decimals,
// trailing zeros and a trailing point dropped.
std::string ViaSizeInUnit(std::int32_t half, std::uint8_t unit) {
  const double value = 2.0 * static_cast<double>(half) / static_cast<double>(pl3::WorldUnitsPerUnit[unit]);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  // Three decimals are always printed, so the trimming stops at the point and leaves whole-number
  // zeros alone: "100.000" becomes "100." and then "100".
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative size prints as "-0.000" and would otherwise show as "-0".
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

int ViaExistsAt(std::int32_t x, std::int32_t y) {
  const CurrentWindowData* window = ActiveWindowData;
  if (!window) return 0;
  // The design's own holes are tried first; the display list is visited only in a PCB window and
  // only when they gave no match.
  if (IsDesignViaAt(window->design, x, y)) return 1;
  PointQuery query{{x, y}};
  return window->editorKind == kEditorPcb && VisitDisplayItems(&IsViaItemAt, &query) ? 1 : 0;
}

std::string ViaSizeMenuText(const SizeEntry& entry) {
  // A unit outside the table (a damaged size list) is shown as thou.
  const std::uint8_t unit = entry.unit < 4 ? entry.unit : 0;
  const char* unitName = kViaMenuUnitNames[unit];
  const std::string hole = ViaSizeInUnit(entry.value1, unit);
  const std::string land = ViaSizeInUnit(entry.value2, unit);
  // The length is bounded by the array, so a name that fills it without a terminator is still read
  // correctly.
  const std::size_t nameLength = strnlen(entry.name, sizeof entry.name);
  const std::string name(entry.name, nameLength);
  // The 64 spare bytes cover the fixed text, both unit names and the terminator, which need at
  // most 16 + 8 + 1 = 25.
  std::vector<char> text(name.size() + hole.size() + land.size() + 64);
  if (name.empty()) {
    std::snprintf(text.data(), text.size(), "%s %s hole %s %s land", hole.c_str(), unitName, land.c_str(), unitName);
  } else {
    std::snprintf(text.data(), text.size(), "%s (%s %s hole %s %s land)", name.c_str(), hole.c_str(), unitName,
                  land.c_str(), unitName);
  }
  return text.data();
}

int PickViaSizeMenu(std::uint32_t* index) {
  const SizeTable* table = ActiveWindowData ? ActiveWindowData->sizeTable : nullptr;
  if (!table || !index) return 0;
  const SizeList& vias = (*table)[SizeKind_Vias];
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  for (std::uint32_t i = 0; i < vias.count(); ++i) {
    if (!(vias.entries[i].flags & kSizeEntryOn)) continue;
    // The id carries the position in the whole list, not the menu row: with entries 0 and 2
    // offered, the ids are 2051 and 2053, and 2053 maps back to 2.
    AppendMenuA(menu, MF_STRING, kFirstViaSizeMenuId + i, ViaSizeMenuText(vias.entries[i]).c_str());
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  const UINT chosen = static_cast<UINT>(TrackOwnerDrawnPopupMenu(menu, TPM_RETURNCMD, cursor.x, cursor.y, FrameWindow));
  // Destroyed before the choice is examined, so both returns below leave no menu behind.
  DestroyOwnerDrawnMenu(menu);
  // A cancelled menu returns 0, which the first test rejects before the unsigned subtraction could
  // wrap.
  if (chosen < kFirstViaSizeMenuId || chosen - kFirstViaSizeMenuId >= vias.count()) return 0;
  *index = chosen - kFirstViaSizeMenuId;
  return 1;
}

int GetSymbolDisplayListBox(const Tower* symbolInstance, pl3::Box* box) {
  const Entity* symbol = TowerEntity(symbolInstance);
  if (!symbol || !box) return 0;
  SymbolBoxQuery query{symbol, box, false};
  // The visitor returns 0 for each item so that the whole list is seen; the answer is in
  // query.found, not in the call's result.
  VisitDisplayItems(&UniteSymbolItemBox, &query);
  return query.found ? 1 : 0;
}
