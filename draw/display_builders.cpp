/*
 * Turns entity records of a design into items of a display list. A typical handler copies the
 * record, mirrors it when a mirrored symbol is being drawn, applies the build's placement and
 * passes the result to a builder, which fills in colour, boxes and check class and then stores the
 * item. Colours travel through the raster's shared fill value, so whoever sets it must do so
 * before the builder runs; the single-colour state flag keeps holes and vias from replacing it.
 * Datums, markers and symbol instances change window state for a while and put it back. Net names
 * for pin labels come from a search of the design, or from a scope that has read them once.
 */
#include "draw/display_builders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "draw/display_list_seams.h"
#include "draw/entity_drawing.h"
#include "draw/entity_geometry.h"
#include "draw/layer_drawing.h"
#include "draw/spiral_geometry.h"
#include "draw/text_layout.h"
#include "draw/walk_actions.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/box_margins.h"
#include "geometry/raster_state.h"
#include "geometry/record_view.h"
#include "geometry/transform.h"
#include "objects/datums.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/item_helpers.h"
#include "objects/locator_dispatch.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/plane_clearances.h"
#include "objects/real_size.h"
#include "objects/symbol_instances.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

using pl3::g_raster;

constexpr std::uint32_t kStateSymbolMirrored = 0x800000;
constexpr std::uint32_t kStateDisplayListBuild = 0x80;
constexpr std::uint16_t kSizeGiven = 2;  // size flags of an item's record: the size is real
constexpr std::int32_t kEndMarkLength = 36576;
constexpr double kEndMarkCos = 0.86602540378443865;  // cos 30 degrees
constexpr double kEndMarkSin = 0.5;
constexpr std::int64_t kDatumUnitsPerSize = 131072;
constexpr std::uint32_t kMarkerColour = 0x810000;
constexpr std::uint32_t kDatumTextColour = 0x820000;
constexpr std::uint32_t kSchematicMarkerClass = 25;
constexpr std::uint16_t kTypeMarkerPoints = 159;
constexpr std::uint16_t kTypeMarkerLabel = 267;
constexpr std::uint32_t kSymbolOtherSide = 0x2;   // Symbol Instance Info flags
constexpr std::uint32_t kPadOtherSide = 0x1;      // Pad-Stack Info flags
constexpr std::uint8_t kStackSingleSided = 0x1;   // Pad-Stack Definition Info flags
constexpr std::uint8_t kFirstCopper = 1;
constexpr std::uint8_t kLastCopper = 32;

// Box sides are summed in 64 bits and cut to range here. For example 2147483000 + 1000 is stored
// as 2147483647 instead of wrapping to a negative side.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// A low box side is never below 0: nothing lies left of or above the board's origin.
std::int32_t Low(std::int64_t v) { return Clamp32(std::max<std::int64_t>(v, 0)); }

// Returns a reference, so an assignment to Fill() changes the raster state shared with the rest of
// the program and stays in force after the handler returns unless something restores it.
std::uint32_t& Fill() { return g_raster.fillValue; }

// Dereferences without a check: an active window must be set before a handler that uses this is
// called.
CurrentWindowData& Window() { return *ActiveWindowData; }

// T must begin with its DisplayItem head, because the raw item memory is cast to T. `extra` bytes
// follow the struct, as for the record behind a DatumItem. Null when no item could be made.
template <typename T>
T* NewItem(const DisplayBuild& b, std::uint16_t kind, std::uint8_t layer, std::size_t extra = 0) {
  return reinterpret_cast<T*>(NewDisplayItemFor(b, sizeof(T) + extra, kind, layer));
}

void Store(const DisplayBuild& b, std::uint16_t listCode, DisplayItem* item) { StoreDisplayItem(b, listCode, item); }

bool InMarker(const DisplayBuild& b) { return (b.pathFlags & kItemFixedColour) != 0; }

bool SymbolMirrored() { return (Window().StateFlags & kStateSymbolMirrored) != 0; }
bool ViewFlipped() { return (Window().ViewFlags & kViewOtherSide) != 0; }

// While a mirrored symbol is drawn: the origin x to reflect about.
bool MirrorOrigin(std::int32_t* originX) {
  // The containing symbol is looked up only when the mirrored flag is set. On false the caller
  // must not use originX.
  return SymbolMirrored() && ContainingSymbolOriginX(CurrentDisplayEntity, originX);
}


// ---- Lines -------------------------------------------------------------------------------

// Two points 1 thou from each end, at +-30 degrees to the segment, pointing into it.
void ComputeTrackEndMarks(const pl3::TrackLayout& line, pl3::Point marks[6]) {
  // Widened before subtracting, since the difference of two 32-bit coordinates can need 33 bits.
  const double dx = static_cast<double>(static_cast<std::int64_t>(line.x2) - line.x1);
  const double dy = static_cast<double>(static_cast<std::int64_t>(line.y2) - line.y1);
  const double length = std::hypot(dx, dy);
  // A segment of no length has no direction: the zero vector makes the marks at each end fall on
  // the end itself instead of dividing by zero.
  const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
  // Turns the direction v by 30 degrees, one way or the other by `sign`, and goes kEndMarkLength
  // along it. For a line from (0,0) to (100000,0) the first end gives (31676,18288) and
  // (31676,-18288).
  auto mark = [](pl3::Point end, double vx, double vy, double sign) {
    const double rx = vx * kEndMarkCos - sign * vy * kEndMarkSin;
    const double ry = sign * vx * kEndMarkSin + vy * kEndMarkCos;
    return pl3::Point{Clamp32(std::llround(end.x + kEndMarkLength * rx)),
                      Clamp32(std::llround(end.y + kEndMarkLength * ry))};
  };
  // The six points are two groups of three: an end followed by its two marks. The second end uses
  // the reversed direction, so that its marks also point into the segment.
  const pl3::Point a{line.x1, line.y1}, c{line.x2, line.y2};
  marks[0] = a;
  marks[1] = mark(a, ux, uy, 1);
  marks[2] = mark(a, ux, uy, -1);
  marks[3] = c;
  marks[4] = mark(c, -ux, -uy, 1);
  marks[5] = mark(c, -ux, -uy, -1);
}

// The listed kinds have a fixed check class; for the others it is worked out from the item, so the
// head must be filled in before this is called.
std::uint32_t LineCheckClass(std::uint16_t kind, const DisplayItem& head) {
  switch (kind) {
    case 39: return 7;
    case 35: return 0;
    case 10: case 37: return 1;
    case 46: return 8;
    case 47: return 9;
    default: return GetCheckClass(&head);
  }
}

// The code an item is stored under may differ from its kind. Inside a marker, kinds 1, 10, 35 and
// 37 go under Type_InfoBoxHier; elsewhere they keep their own code. Kind 39 is stored with kind 1.
std::uint16_t LineListCode(const DisplayBuild& b, std::uint16_t kind) {
  const bool markerKind = kind == 1 || kind == 10 || kind == 37 || kind == 35;
  if (markerKind && InMarker(b)) return Type_InfoBoxHier;
  return kind == 39 ? 1 : kind;
}

// Expects a line that is already mirrored and placed: marks and boxes are computed from these
// coordinates and are not transformed again.
void NewLineItem(const DisplayBuild& b, const pl3::TrackLayout& line, std::uint16_t kind) {
  auto* item = NewItem<LineItem>(b, kind, b.layer);
  if (!item) return;
  item->record = line;
  ResolveEntitySizes(&item->record, kind);
  // Set after the sizes are resolved, because the flag declares that the record now holds a real
  // size and no longer an index.
  item->record.head.sizeFlags = kSizeGiven;
  item->savedColour = item->currentColour = Fill();
  item->clearance = b.clearance;
  if (kind == 1 || kind == 46 || kind == 47) ComputeTrackEndMarks(item->record, item->endMarks);
  const pl3::TrackLayout& r = item->record;
  // The box reaches a full `width` beyond the ends on each side. A line from (1000,2000) to
  // (5000,2000) of width 300 gets {700,1700,5300,2300}; starting at x = 100 its left side would be
  // 0, not -200.
  const std::int64_t w = r.width;
  item->head.box = {Low(std::int64_t{std::min(r.x1, r.x2)} - w), Low(std::int64_t{std::min(r.y1, r.y2)} - w),
                    Clamp32(std::int64_t{std::max(r.x1, r.x2)} + w), Clamp32(std::int64_t{std::max(r.y1, r.y2)} + w)};
  item->head.clearanceBox = GrownItemBox(item->head.box, b.clearance);
  // Kinds 46 and 47 get groups over the whole copper range, whatever layer the build names. The
  // array is heap memory that belongs to the item.
  if (kind == 46 || kind == 47) item->groups = BuildItemLayerGroups(kFirstCopper, kLastCopper, &item->groupCount);
  item->head.checkClass = LineCheckClass(kind, item->head);
  Store(b, LineListCode(b, kind), &item->head);
}

// ---- Arcs, circles, rectangles --------------------------------------------------------------

void NewArcItem(const DisplayBuild& b, const pl3::ArcLayout& arc, std::uint16_t kind) {
  auto* item = NewItem<ArcItem>(b, kind, b.layer);
  if (!item) return;
  item->record = arc;
  ResolveEntitySizes(&item->record, kind);
  item->record.head.sizeFlags = kSizeGiven;
  // The ends are prepared before the box is measured, because GetArcBox reads this same record.
  pl3::PrepareArcEnds(&item->record);
  item->savedColour = item->currentColour = Fill();
  item->clearance = b.clearance;
  pl3::Box box = pl3::kEmptyBox;
  pl3::GetArcBox(&item->record, nullptr, &box);
  item->head.box = box;
  item->head.clearanceBox = GrownItemBox(box, b.clearance);
  item->head.checkClass = kind == 38 ? 7 : GetCheckClass(&item->head);
  // Arcs of each kind share list code 2; the kind itself stays in the item, and kind 38 is told
  // apart by its check class 7.
  Store(b, 2, &item->head);
}

void NewCircleItem(const DisplayBuild& b, const pl3::CircleLayout& circle) {
  auto* item = NewItem<CircleItem>(b, 3, b.layer);
  if (!item) return;
  item->record = circle;
  ResolveEntitySizes(&item->record, 3);
  item->record.head.sizeFlags = kSizeGiven;
  item->savedColour = item->currentColour = Fill();
  item->clearance = b.clearance;
  const pl3::CircleLayout& c = item->record;
  // `size` acts as a radius here: centre (5000,5000) and size 400 give {4600,4600,5400,5400}.
  item->head.box = {Low(std::int64_t{c.centreX} - c.size), Low(std::int64_t{c.centreY} - c.size),
                    Clamp32(std::int64_t{c.centreX} + c.size), Clamp32(std::int64_t{c.centreY} + c.size)};
  item->head.clearanceBox = GrownItemBox(item->head.box, b.clearance);
  item->head.checkClass = GetCheckClass(&item->head);
  Store(b, 3, &item->head);
}

// The rectangle is held as a centre and two half diagonals, which describes it at any angle.
// Centre (1000,1000), u (300,200) and v (300,-200) give the corners (1300,1200), (1300,800),
// (700,800) and (700,1200), in order round the outline.
void NewRectangleItem(const DisplayBuild& b, pl3::Point centre, pl3::Point u, pl3::Point v) {
  auto* item = NewItem<RectangleItem>(b, 6, b.layer);
  if (!item) return;
  item->centre = centre;
  item->u = u;
  item->v = v;
  item->savedColour = item->currentColour = Fill();
  item->clearance = b.clearance;
  pl3::Box box{};
  const pl3::Point corners[4] = {{centre.x + u.x, centre.y + u.y}, {centre.x + v.x, centre.y + v.y},
                                 {centre.x - u.x, centre.y - u.y}, {centre.x - v.x, centre.y - v.y}};
  // The first corner starts the box. Extending the zeroed box instead would draw the board's
  // origin into it.
  for (int i = 0; i < 4; ++i) ExtendItemBox(box, corners[i], i == 0);
  item->head.box = box;
  item->head.clearanceBox = GrownItemBox(box, b.clearance);
  item->head.checkClass = GetCheckClass(&item->head);
  Store(b, 6, &item->head);
}

// ---- Polygons ------------------------------------------------------------------------------

// ---- Holes and vias -------------------------------------------------------------------------

HoleItemRecord CopyHoleRecord(const void* record, std::uint32_t size) {
  // The copy starts zeroed, so fields beyond the end of a short record read as 0; bytes beyond the
  // struct are dropped.
  HoleItemRecord copy{};
  std::memcpy(&copy, record, std::min<std::uint32_t>(size, sizeof copy));
  return copy;
}

// The largest clearance among the groups, 0 without groups.
std::int32_t LargestClearance(const LayerGroup* groups, std::uint32_t count) {
  // Starting from 0 means that a negative clearance cannot shrink a box.
  std::int32_t largest = 0;
  for (std::uint32_t i = 0; i < count; ++i) largest = std::max(largest, groups[i].clearance);
  return largest;
}

// `size` is a radius, and the caller chooses which: plain holes pass size1, vias size2.
pl3::Box HoleBox(const pl3::HoleLayout& h, std::int32_t size) {
  return {Low(std::int64_t{h.centreX} - size), Low(std::int64_t{h.centreY} - size),
          Clamp32(std::int64_t{h.centreX} + size), Clamp32(std::int64_t{h.centreY} + size)};
}

// Turned by the record's own Transform, then placed.
void PlaceHoleRecord(HoleItemRecord& record, const pl3::Transform* placement) {
  // Copied out first, because RotateEntityData writes to the very record that holds this
  // transform.
  const pl3::Transform own = record.hole.head.transform;
  RotateEntityData(&record.hole, Type_Hole, nullptr, &own);
  pl3::TransformHoleSigned(&record.hole, placement);
  ResolveEntitySizes(&record.hole, Type_Hole);
  record.hole.head.sizeFlags = kSizeGiven;
}

// The part common to holes and vias. The caller still has to set colours, check class and boxes
// and to store the item. The groups are built here because the caller's clearance box depends on
// them.
HoleItem* NewHoleLikeItem(const DisplayBuild& b, const HoleItemRecord& record, std::uint16_t kind) {
  auto* item = NewItem<HoleItem>(b, kind, b.layer);
  if (!item) return nullptr;
  item->record = record;
  std::uint8_t low = 0, high = 0;
  GetHoleLayerSpan(record.hole, &low, &high);
  item->groups = BuildItemLayerGroups(low, high, &item->groupCount);
  return item;
}

void AddHoleItem(const DisplayBuild& b, HoleItemRecord record) {
  std::uint8_t low = 0, high = 0;
  GetHoleLayerSpan(record.hole, &low, &high);
  // In single-colour mode the fill value set by the caller stays, so a hole drawn as part of
  // something highlighted keeps that colour.
  if (!(Window().StateFlags & kStateSingleColour)) Fill() = GetLayerSpanColour(low, high, 0);
  PlaceHoleRecord(record, b.placement);
  HoleItem* item = NewHoleLikeItem(b, record, 7);
  if (!item) return;
  item->savedColourA = item->currentColourA = Fill();
  // The second colour differs from the first by the silkscreen layers that are shown.
  item->savedColourB = item->currentColourB = GetLayerSpanColour(low, high, 1);
  // For a hole that is not plated the second size is brought down to the first, so nothing that
  // reads size2 finds a wider ring. The flag goes in before GetCheckClass is given the head.
  if (!(record.hole.flags & kHolePlated)) {
    item->head.flags |= kItemNonPlated;
    item->record.hole.size2 = item->record.hole.size1;
  }
  item->head.checkClass = GetCheckClass(&item->head);
  item->head.box = HoleBox(item->record.hole, item->record.hole.size1);
  // Layers can have different plane clearances, and one box serves them all, so it takes the
  // widest: groups of 200 and 350 grow it by 350.
  item->head.clearanceBox = GrownItemBox(item->head.box, LargestClearance(item->groups, item->groupCount));
  Store(b, 7, &item->head);
}

// One record gives two items, the via and its drill. If memory runs out for the drill, the via is
// stored alone.
void AddViaItems(const DisplayBuild& b, HoleItemRecord record) {
  std::uint8_t low = 0, high = 0;
  GetHoleLayerSpan(record.hole, &low, &high);
  if (!(Window().StateFlags & kStateSingleColour)) Fill() = GetViaColour(low, high, record.viaOptions, 0);
  PlaceHoleRecord(record, b.placement);
  HoleItem* via = NewHoleLikeItem(b, record, 17);
  if (!via) return;
  via->savedColourA = via->currentColourA = Fill();
  via->savedColourB = via->currentColourB = GetViaColour(low, high, record.viaOptions, 1);
  via->head.checkClass = 2;
  // Measured from size2, while a plain hole's box uses size1.
  via->head.box = HoleBox(via->record.hole, via->record.hole.size2);
  via->head.clearanceBox = GrownItemBox(via->head.box, LargestClearance(via->groups, via->groupCount));

  // The drill: a copy of the via without groups or owner.
  auto* drill = reinterpret_cast<HoleItem*>(NewDisplayItemMemory(b.list, sizeof(HoleItem)));
  if (drill) {
    // The size class describes the drill's own memory and decides which free list the chunk goes
    // back to. The struct copy below overwrites it, so it is saved here and put back after.
    const std::uint16_t sizeClass = drill->head.sizeClass;
    *drill = *via;
    drill->head.sizeClass = sizeClass;
    drill->head.kind = 7;
    // Added to the flags copied from the via, which stay set.
    drill->head.flags |= kItemViaDrill;
    drill->head.checkClass = 5;
    drill->head.work[0] = drill->head.work[1] = 0;
    // The copied pointer still names the via's group array. It is cleared so that the array keeps
    // a single owner; the count must go to 0 with it.
    drill->groups = nullptr;
    drill->groupCount = 0;
    drill->head.owner = nullptr;
    // The drill takes a tower of its own rather than sharing the via's, so that each item can
    // release its entity independently.
    drill->head.entity = via->head.entity ? DuplicateTower(via->head.entity) : nullptr;
  }
  // Both are stored under code 7, the via before its drill. The via's kind 17 shows in the item
  // itself, not in the list code.
  Store(b, 7, &via->head);
  if (drill) Store(b, 7, &drill->head);
}

// ---- Texts and glyphs -------------------------------------------------------------------------

// A text payload copy of at least the head, whose string ends within the copy.
std::unique_ptr<std::uint8_t[]> TerminatedTextCopy(const void* record, std::uint32_t size) {
  const std::uint32_t length = std::min<std::uint32_t>(size, kTextRoom);
  // The buffer is zeroed and has one byte more than the larger of the copied length and the head.
  // Missing head fields therefore read as 0, and a string that fills the record still meets a
  // terminator.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[std::max<std::uint32_t>(length, sizeof(TextPayload)) + 1]());
  std::memcpy(copy.get(), record, length);
  return copy;
}

// A text of the window's font at a world point, size from the font size list.
std::unique_ptr<std::uint8_t[]> NewTextRecord(const char* text, std::uint8_t layer, std::uint16_t sizeFlags,
                                              std::uint32_t sizeIndex, std::int32_t size, pl3::Point at,
                                              std::uint32_t justification) {
  const std::size_t length = std::min<std::size_t>(std::strlen(text), kTextMaxBytes - 1);
  // The zeroed extra byte is the string's terminator; the copy below brings only the characters.
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[offsetof(TextPayload, text) + length + 1]());
  auto* item = reinterpret_cast<TextPayload*>(bytes.get());
  item->head.layer = layer;
  item->head.sizeFlags = sizeFlags;
  item->head.sizeIndex = sizeIndex;
  item->head.transform = pl3::kIdentityTransform;
  item->size = size;
  const std::uint32_t font = ActiveWindowData ? ActiveWindowData->CurrentFont : kFallbackFont;
  // Copied bytewise because the field is a plain byte array, not a declared integer.
  std::memcpy(item->bytes52, &font, sizeof font);
  item->justification = justification;
  item->textTransform = pl3::kIdentityTransform;
  item->textTransform.tx = at.x;
  item->textTransform.ty = at.y;
  std::memcpy(item->text, text, length);
  // Comes last, as it is given the record with text, size, font and justification in place.
  SetStringBox(item);
  return bytes;
}

// ---- Markers -----------------------------------------------------------------------------------

// Restores the window's state flags and the raster's fill value on exit.
struct StateGuard {
  // Saved when the guard is made. Saving and restoring both go through ActiveWindowData, so it
  // must be non-null and must name the same window for the guard's whole life.
  std::uint32_t state = ActiveWindowData->StateFlags;
  std::uint32_t fill = g_raster.fillValue;
  ~StateGuard() {
    ActiveWindowData->StateFlags = state;
    g_raster.fillValue = fill;
  }
};

// ---- Pin labels ----------------------------------------------------------------------------------

char* HeapCopy(const char* text, std::size_t limit) {
  // The result is malloc memory for the caller to free. Null means null input or no memory.
  if (!text) return nullptr;
  // `limit` bounds the read for text that may lack a terminator: a 5-byte payload holding five
  // letters is copied as those five plus a zero.
  const std::size_t n = strnlen(text, limit);
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

// The innermost living NetNameScope, or null, in which case each lookup walks the nets itself.
const NetNameScope* g_netNames = nullptr;

// The name (131) of a net, a new copy ("" when it has none).
char* NameOfNet(const Tower* net) {
  Tower* named = OpenChildTower(net, Type_NetName);
  const Entity* e = TowerEntity(named);
  char* name = e ? HeapCopy(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize) : HeapCopy("", 1);
  ReleaseTower(&named);
  return name;
}

// Each net of the design with its id, in store order, until `f` says stop.
template <typename F>
void ForEachNetWithId(const Tower* design, F f) {
  // One tower serves as the cursor for the whole walk, so `f` sees the same object moved on each
  // time and must not keep it. Nets whose info is shorter than 8 bytes are passed over without
  // calling `f`.
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    if (info && !f(nets, ReadU32(info, 0))) break;
  }
  ReleaseTower(&nets);
}

// The name (131) of the design's net of the id, read without creating anything.
char* NetNameOf(const Tower* design, std::uint32_t netId) {
  // Id 0 stands for no net and gives null without a search.
  if (!design || netId == 0) return nullptr;
  const char* known = nullptr;
  // True from Answer settles the matter even when the name is null: the scope has read the nets
  // and none has this id, so a search would be wasted.
  if (g_netNames && g_netNames->Answer(design, netId, &known)) return known ? HeapCopy(known, std::strlen(known)) : nullptr;
  char* name = nullptr;
  // The walk ends once a name is found. With ids 4, 7, 7 and a request for 7, the first net is
  // skipped, the second copied and the third not reached.
  ForEachNetWithId(design, [&](const Tower* net, std::uint32_t id) {
    if (id == netId) name = NameOfNet(net);
    return name == nullptr;
  });
  return name;
}

}  // namespace

// ---- Items and the build in progress ---------------------------------------------------------------------



// ---- Layer groups and span colours ---------------------------------------------------------------

namespace {

bool ShownLayer(const CurrentWindowData& w, std::uint8_t layer) {
  // A single layer, when set, overrides the visibility flags: with SingleLayer 3, layer 3 is shown
  // even if its flag is off, and the others are not. A negative value means that no single layer
  // is chosen.
  if (w.SingleLayer >= 0) return layer == w.SingleLayer;
  return (w.layerTable.layers[layer].flags & kLayerVisible) != 0;
}

// Only adds bits: a hidden layer leaves the mask as it was, so a span of hidden layers ends up
// with just the value it began with.
void AddShownLayerBit(const CurrentWindowData& w, std::uint32_t& mask, std::uint8_t layer) {
  if (ShownLayer(w, layer)) mask |= w.layerTable.layers[layer].planeBit;
}

}  // namespace

// Gathers the used and shown copper layers by plane clearance. Layers 1, 2, 3 with clearances 200,
// 350, 200 and bits 0x1, 0x2, 0x4 give {200, 0x5} and {350, 0x2}, count 2. The caller owns the
// array, which comes from realloc; it is null with count 0 when no layer qualifies.
LayerGroup* BuildItemLayerGroups(std::uint8_t low, std::uint8_t high, std::uint32_t* count) {
  *count = 0;
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return nullptr;
  // Spans are cut to the copper layers: 0 to 40 becomes 1 to 32. If nothing remains, the loop does
  // not run.
  low = std::max(low, kFirstCopper);
  high = std::min(high, kLastCopper);
  LayerGroup* groups = nullptr;
  for (unsigned n = low; n <= high; ++n) {
    const auto layer = static_cast<std::uint8_t>(n);
    if (!IsLayerUsed(*w, layer) || !ShownLayer(*w, layer)) continue;
    const std::int32_t clearance = GetPlaneClearance(w->design, layer);
    const std::uint32_t bit = w->layerTable.layers[layer].planeBit;
    LayerGroup* found = nullptr;
    for (std::uint32_t i = 0; i < *count; ++i)
      if (groups[i].clearance == clearance) found = &groups[i];
    if (found) {
      found->colourBits |= bit;
      continue;
    }
    auto* grown = static_cast<LayerGroup*>(std::realloc(groups, sizeof(LayerGroup) * (*count + 1)));
    // A failed realloc leaves the old array valid, so the groups gathered so far are returned with
    // a count that matches them.
    if (!grown) break;
    groups = grown;
    groups[(*count)++] = {clearance, bit};
  }
  return groups;
}

// A hole keeps its two end layers in `layer` and `spare`, in either order: 5 and 2 mean 2 to 5. A
// `spare` of 0 means all copper, so 5 and 0 mean 1 to 32.
void GetHoleLayerSpan(const pl3::HoleLayout& hole, std::uint8_t* low, std::uint8_t* high) {
  const std::uint8_t first = hole.head.layer, last = hole.head.spare;
  if (last == 0) {
    *low = kFirstCopper;
    *high = kLastCopper;
    return;
  }
  *low = std::min(first, last);
  *high = std::max(first, last);
}

std::uint32_t GetLayerSpanColour(std::uint8_t low, std::uint8_t high, int withOuter) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  auto value = static_cast<std::uint32_t>(w->BackgroundIndex);
  // The counter is wider than a layer number, so the loop also ends when `high` is 255.
  for (unsigned n = low; n <= high; ++n) AddShownLayerBit(*w, value, static_cast<std::uint8_t>(n));
  if (withOuter) {
    AddShownLayerBit(*w, value, Layer_TopSilkscreen);
    AddShownLayerBit(*w, value, Layer_BottomSilkscreen);
  }
  // The solder resist bits are added whichever layers the span covers; GetViaColour ties them to
  // the end layers instead.
  AddShownLayerBit(*w, value, Layer_TopSolderResist);
  AddShownLayerBit(*w, value, Layer_BottomSolderResist);
  return value;
}

// Unlike a plain hole, a via shows silkscreen and resist on a side only if its span ends on that
// side's outer layer, so a buried via gets copper bits alone.
std::uint32_t GetViaColour(std::uint8_t low, std::uint8_t high, std::uint32_t viaOptions, int withOuter) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  auto value = static_cast<std::uint32_t>(w->BackgroundIndex);
  for (unsigned n = low; n <= high; ++n) AddShownLayerBit(*w, value, static_cast<std::uint8_t>(n));
  const std::uint32_t options = viaOptions & 0xFF;
  if (low == w->TopLayer) {
    if (withOuter) AddShownLayerBit(*w, value, Layer_TopSilkscreen);
    // The via's bit 2 asks for the resist layer and wins over bit 1, which refuses it; with
    // neither, bit 1 of PadResistOptions refuses it. With PadResistOptions 1, via options 0 leave
    // the layer out, while 2 and 3 both add it.
    if ((options & 2) || (!(options & 1) && !(PadResistOptions & 1))) AddShownLayerBit(*w, value, Layer_TopSolderResist);
  }
  if (high == w->BottomLayer) {
    if (withOuter) AddShownLayerBit(*w, value, Layer_BottomSilkscreen);
    // The same rule for the bottom side, with 8 to ask, 4 to refuse, and bit 4 of PadResistOptions
    // as the default.
    if ((options & 8) || (!(options & 4) && !(PadResistOptions & 4))) {
      AddShownLayerBit(*w, value, Layer_BottomSolderResist);
    }
  }
  return value;
}

// Works from the record alone, by the same rule as the via's own colour, so the two agree when
// both are computed again after layers are shown or hidden.
std::uint32_t GetViaDrillColour(const HoleItemRecord& record, int withOuter) {
  std::uint8_t low = 0, high = 0;
  GetHoleLayerSpan(record.hole, &low, &high);
  return GetViaColour(low, high, record.viaOptions, withOuter);
}

// ---- Handlers ------------------------------------------------------------------------------------

void AddLineFamilyToDisplayList(const DisplayBuild& b, const void* record, std::uint16_t kind) {
  pl3::TrackLayout line;
  // Works on a copy, so mirroring and placing leave the stored entity unchanged. The record must
  // hold at least a whole TrackLayout.
  std::memcpy(&line, record, sizeof line);
  std::int32_t originX = 0;
  // Mirroring precedes the placement because originX is in the coordinates of the record, not of
  // the placed result.
  if (MirrorOrigin(&originX)) MirrorLineData(&line, originX);
  pl3::TransformLineSigned(&line, b.placement);
  NewLineItem(b, line, kind);
}

void AddArcToDisplayList(const DisplayBuild& b, const void* record, std::uint16_t kind) {
  pl3::ArcLayout arc;
  std::memcpy(&arc, record, sizeof arc);
  std::int32_t originX = 0;
  if (MirrorOrigin(&originX)) MirrorArcData(&arc, originX);
  // A reflection reverses the sense in which an arc runs from start to end. Exchanging the ends
  // makes up for this, so that the same part of the circle is drawn.
  if (ViewFlipped()) {
    std::swap(arc.startX, arc.endX);
    std::swap(arc.startY, arc.endY);
  }
  const pl3::Transform own = arc.head.transform;
  RotateEntityData(&arc, Type_Arc, nullptr, &own);
  pl3::TransformArcSigned(&arc, b.placement);
  NewArcItem(b, arc, kind);
}

void AddCircleToDisplayList(const DisplayBuild& b, const void* record) {
  pl3::CircleLayout circle;
  std::memcpy(&circle, record, sizeof circle);
  const pl3::Transform own = circle.head.transform;
  RotateEntityData(&circle, Type_Circle, nullptr, &own);
  std::int32_t originX = 0;
  if (MirrorOrigin(&originX)) MirrorCircleData(&circle, originX);
  pl3::TransformCircleSigned(&circle, b.placement);
  NewCircleItem(b, circle);
}

void AddPolygonToDisplayList(const DisplayBuild& b, const void* record, std::uint32_t size, std::uint16_t code) {
  std::uint32_t copySize = 0;
  std::unique_ptr<std::uint8_t[]> copy = CopyPolygonRecord(record, size, &copySize);
  // Without a copy the polygon is left out and no shared state has been touched yet.
  if (!copy) return;
  auto* polygon = reinterpret_cast<pl3::PolygonLayout*>(copy.get());
  const pl3::Transform own = polygon->head.transform;
  RotateEntityData(polygon, Type_Polygon, nullptr, &own);
  // The raster operation is saved around the colour change and put back at the end; the fill value
  // is not.
  const std::uint8_t op = g_raster.rasterOp;
  // Uses the polygon's own layer, not the build's. In schematic windows the colour already set
  // stays.
  if (!IsSchematicKind(Window().editorKind)) SetCurrentLayerColour(polygon->head.layer);
  std::int32_t originX = 0;
  if (MirrorOrigin(&originX)) MirrorPolygonData(polygon, originX, copySize);
  pl3::TransformPolygonSigned(polygon, b.placement);
  BuildPolygonItem(b, polygon, copySize, code);
  g_raster.rasterOp = op;
}

void AddTextToDisplayList(const DisplayBuild& b, const void* record, std::uint32_t size) {
  // A record that ends before its string has no text to render.
  if (size < offsetof(TextPayload, text)) return;
  std::unique_ptr<std::uint8_t[]> copy = TerminatedTextCopy(record, size);
  // Action 9 makes the renderer add to the display list; DrawMarkerEntity uses 1 to draw directly.
  RenderTextEntity(nullptr, reinterpret_cast<const TextPayload*>(copy.get()), 9, b.placement);
}

void AddRectangleToDisplayList(const DisplayBuild& b, const void* record) {
  pl3::RectangleLayout rect;
  std::memcpy(&rect, record, sizeof rect);
  std::int32_t originX = 0;
  if (MirrorOrigin(&originX)) MirrorRectangleData(&rect, originX);
  std::int32_t halfWidth = 0, halfHeight = 0;
  // The size comes from the size table when indexed, otherwise from the corners: 0 to 1 spans the
  // width and 1 to 2 the height. Corners (0,0), (600,0), (600,400) give halves of 300 and 200.
  if (rect.head.sizeFlags & pl3::kSizeIndexed) {
    halfWidth = ReturnRealSize(Type_Rectangle, rect.head.sizeIndex, 0) / 2;
    halfHeight = ReturnRealSize(Type_Rectangle, rect.head.sizeIndex, 1) / 2;
  } else {
    halfWidth = static_cast<std::int32_t>((std::int64_t{rect.corners[1].x} - rect.corners[0].x) / 2);
    halfHeight = static_cast<std::int32_t>((std::int64_t{rect.corners[2].y} - rect.corners[1].y) / 2);
  }
  pl3::Point u{halfWidth, halfHeight}, v{halfWidth, -halfHeight};
  // Negating both x values turns u into the old -v and v into the old -u. The four corners stay
  // the same points but are run through in the opposite order.
  if (ViewFlipped()) {
    u.x = -u.x;
    v.x = -v.x;
  }
  // The half diagonals are directions, so they are turned without being shifted: first by the
  // rectangle's own transform, then by the placement. The centre is a point and takes the
  // placement alone.
  for (pl3::Point* p : {&u, &v}) {
    pl3::TransformVector(&rect.head.transform, p->x, p->y);
    pl3::TransformVector(b.placement, p->x, p->y);
  }
  pl3::Point centre{rect.centreX, rect.centreY};
  pl3::TransformSignedPoint(b.placement, centre.x, centre.y);
  NewRectangleItem(b, centre, u, v);
}

void AddHoleOrViaToDisplayList(const DisplayBuild& b, const void* record, std::uint32_t size) {
  const HoleItemRecord copy = CopyHoleRecord(record, size);
  // Action 25 treats each hole record as a via, whatever its flags say.
  if ((copy.hole.flags & kHoleVia) || b.action == 25) {
    AddViaItems(b, copy);
  } else {
    AddHoleItem(b, copy);
  }
}

namespace {

struct SpiralBuild {
  const DisplayBuild* build;
  pl3::ArcLayout arc;  // the spiral's head and width
};

void AddSpiralQuarter(const SpiralQuarter& q, void* context) {
  auto* s = static_cast<SpiralBuild*>(context);
  // A quarter whose ends coincide gives no item.
  if (q.from.x == q.to.x && q.from.y == q.to.y) return;
  pl3::ArcLayout arc = SpiralQuarterArc(q, s->arc);
  pl3::TransformArcSigned(&arc, s->build->placement);
  NewArcItem(*s->build, arc, 2);
}

}  // namespace

void AddSpiralToDisplayList(const DisplayBuild& b, const void* record) {
  SpiralPayload spiral;
  std::memcpy(&spiral, record, sizeof spiral);
  PrepareSpiralForDrawing(&spiral);
  SetCurrentLayerColour(spiral.head.layer);
  SpiralBuild s{&b, {}};
  s.arc.head = spiral.head;
  // The quarters take over the spiral's head, but not its transform or its size flags. The width
  // set below is already the drawn one and must not be looked up again through a size index.
  s.arc.head.transform = pl3::kIdentityTransform;
  s.arc.head.sizeFlags = 0;
  s.arc.width = SpiralDrawnWidth(spiral);
  // The context lives in this stack frame, so the callback may use it during the walk but must not
  // keep it.
  ForEachSpiralQuarter(spiral, &AddSpiralQuarter, &s);
}

void AddDatumToDisplayList(const DisplayBuild& b, const void* record, std::uint32_t size) {
  if (size < offsetof(DatumPayload, name)) return;
  // The name ends within the record, or at its end.
  const std::uint32_t length = std::min<std::uint32_t>(size, kDatumRoom);
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[length + 1]());
  std::memcpy(bytes.get(), record, length);
  auto* datum = reinterpret_cast<DatumPayload*>(bytes.get());
  const std::uint32_t recordSize = GetDatumRecordSize(datum);

  // The item carries a copy of the record directly behind the struct, which is why its memory is
  // larger by recordSize.
  auto* item = NewItem<DatumItem>(b, Type_Datum, b.layer, recordSize);
  if (!item) return;
  // Copies no more than the local buffer holds, even if the computed record size is larger.
  std::memcpy(reinterpret_cast<std::uint8_t*>(item) + sizeof(DatumItem), datum, std::min(recordSize, length + 1));
  item->recordSize = recordSize;
  item->head.flags |= kItemDatum;
  item->upperRight = IsUpperRightDatum(datum) ? 1 : 0;
  item->textSize = ReturnRealSize(Type_Text, datum->head.sizeIndex, 0);
  pl3::Point at{datum->x, datum->y};
  pl3::TransformSignedPoint(b.placement, at.x, at.y);
  item->x = at.x;
  item->y = at.y;
  // Computed in 64 bits. A text size of 3 gives s = 393216 and t = 131072, so a datum at
  // (1000000,1000000) gets the box {868928, 606784, 1393216, 1131072}.
  const std::int64_t s = std::int64_t{item->textSize} * kDatumUnitsPerSize, t = s / 3;
  item->head.box = {Low(at.x - t), Low(at.y - s), Clamp32(at.x + s), Clamp32(at.y + t)};
  item->head.clearanceBox = item->head.box;
  item->head.checkClass = GetCheckClass(&item->head);
  Store(b, Type_Datum, &item->head);

  // The datum item is already stored; from here only the name is drawn. The guard restores flags
  // and fill on the early return for an empty name as well.
  const StateGuard guard;
  ActiveWindowData->StateFlags |= kStateSingleColour;
  Fill() = kDatumTextColour;
  const std::string name = DatumName(datum);
  if (name.empty()) return;
  const bool right = item->upperRight != 0;
  // Uses the datum's own coordinates, not the placed `at`, because the renderer applies the
  // placement itself. The name stands t away from the point and runs away from it: left-justified
  // to the right, or right-justified to the left.
  const pl3::Point place{Clamp32(datum->x + (right ? t : -t)), datum->y};
  const auto text = NewTextRecord(name.c_str(), datum->head.layer, pl3::kSizeIndexed, datum->head.sizeIndex, 0,
                                  place, right ? kTextLeft : kTextRight);
  RenderTextEntity(nullptr, reinterpret_cast<const TextPayload*>(text.get()), 9, b.placement);
}

void AddPreRouteToDisplayList(const DisplayBuild& b, const void* record) {
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  // The coordinates are read at fixed byte offsets, the last at 60, so the record must hold at
  // least 64 bytes.
  pl3::Point from{ReadI32(bytes, 48), ReadI32(bytes, 52)}, to{ReadI32(bytes, 56), ReadI32(bytes, 60)};
  pl3::TransformSignedPoint(b.placement, from.x, from.y);
  pl3::TransformSignedPoint(b.placement, to.x, to.y);
  auto* item = NewItem<PreRouteItem>(b, Type_PreRoute, 0);
  if (!item) return;
  item->from = from;
  item->to = to;
  pl3::Box box{};
  ExtendItemBox(box, from, true);
  ExtendItemBox(box, to, false);
  // One unit on each side keeps the box of a horizontal or vertical line from being flat: (100,50)
  // to (400,50) gives {99,49,401,51}.
  item->head.box = {Low(std::int64_t{box.xmin} - 1), Low(std::int64_t{box.ymin} - 1),
                    Clamp32(std::int64_t{box.xmax} + 1), Clamp32(std::int64_t{box.ymax} + 1)};
  item->head.checkClass = GetCheckClass(&item->head);
  Store(b, Type_PreRoute, &item->head);
}

void AddMarkerToDisplayList(const DisplayBuild& b) { DrawMarkerEntity(CurrentDisplayEntity, b.placement, 37); }

// Serves two purposes: action 37 adds the marker to the display list, any other action draws it at
// once in the highlight colour. Without a usable label nothing is drawn, leaders included, since
// they end at the label.
void DrawMarkerEntity(const Tower* marker, const pl3::Transform* placement, std::uint8_t action) {
  if (!ActiveWindowData) return;
  Tower* labelTower = OpenChildTower(marker, kTypeMarkerLabel);
  const Entity* labelEntity = TowerEntity(labelTower);
  if (!labelEntity || labelEntity->payloadSize < offsetof(TextPayload, text)) {
    ReleaseTower(&labelTower);
    return;
  }
  const bool toList = action == 37;
  const StateGuard guard;
  // Keeps the marker's colour for its text and leaders; the guard above undoes both changes on
  // each way out.
  ActiveWindowData->StateFlags |= kStateSingleColour;
  if (toList) {
    Fill() = kMarkerColour;
  } else {
    Fill() = IsSchematicKind(ActiveWindowData->editorKind) ? kSchematicMarkerClass : kAllPlanes;
    SetHighlightColour(*ActiveWindowData);
  }
  std::unique_ptr<std::uint8_t[]> copy = TerminatedTextCopy(EntityPayload(labelEntity), labelEntity->payloadSize);
  ReleaseTower(&labelTower);
  auto* label = reinterpret_cast<TextPayload*>(copy.get());
  SetStringBox(label);
  RenderTextEntity(nullptr, label, toList ? 9 : 1, placement);
  // The box the leaders end at: the label's own, as the item boxes and the
  // drawing straight into a view measure it.
  pl3::Box box{};
  GetInfoBoxLabelBox(label, &box);

  Tower* pointsTower = OpenChildTower(marker, kTypeMarkerPoints);
  const Entity* pointsEntity = TowerEntity(pointsTower);
  ReleaseTower(&pointsTower);
  const std::uint8_t* points = PayloadOfAtLeast(const_cast<Entity*>(pointsEntity), 8);
  if (!points) return;
  // The stored count is limited to what the payload holds: 40 bytes have room for (40 - 8) / 8 = 4
  // points, even if the count says 9.
  const std::uint32_t count = std::min<std::uint32_t>(ReadU32(points, 4), (pointsEntity->payloadSize - 8) / 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t x = ReadI32(points, 8 + 8 * i), y = ReadI32(points, 12 + 8 * i);
    // Label box, points and leaders are all in the marker's own coordinates; the placement is
    // applied once, by the call that takes the leader.
    const pl3::Point target = LeaderTargetPoint(box, x, y);
    const pl3::TrackLayout leader = MakeTrackRecord(label->head.layer, {x, y}, target, 0);
    if (toList) {
      AddEntityToDisplayList(&leader, sizeof leader, Type_Track, placement, action);
    } else {
      DrawEntityByType(&leader, Type_Track, placement, action);
    }
  }
}

void AddSymbolInstanceToDisplayList(const DisplayBuild& b) {
  CurrentWindowData& w = Window();
  // The walk's settings are global, so they are saved on the stack and restored after it. A symbol
  // met inside another thus leaves the outer walk's settings as it found them.
  std::uint16_t savedTypes[kWalkTypeCount];
  std::memcpy(savedTypes, WalkTypeFlags, sizeof savedTypes);
  Tower* const savedParent = w.WalkParent;
  const std::uint32_t savedView = w.ViewFlags, savedState = w.StateFlags;
  Tower* instance = DuplicateTower(CurrentDisplayEntity);
  w.WalkParent = instance;
  FillNetFlagTable(1);
  WalkTypeFlags[Type_Hole] = 7;
  w.ViewFlags |= kViewRegionRender;
  w.StateFlags |= kStateDisplayListBuild;
  std::int32_t result = 0;
  WalkContainerEntity(b.placement, instance, nullptr, 0, b.action, &result);
  std::memcpy(WalkTypeFlags, savedTypes, sizeof savedTypes);
  w.ViewFlags = savedView;
  w.StateFlags = savedState;
  // Restored before the instance is released, so that the window does not keep pointing at a
  // released tower.
  w.WalkParent = savedParent;
  ReleaseTower(&instance);
}

// ---- Builders for the text renderer, the dimensioners and the pads -----------------------------

void AddPinLabelToDisplayList(const Tower* padInstanceInfo, const pl3::Transform* transform) {
  // May also run outside a build, in which case the current display list is used.
  const DisplayBuild* b = CurrentDisplayBuild();
  DisplayList* list = b ? b->list : CurrentDisplayList;
  const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(padInstanceInfo), sizeof(PadStackInstanceInfo));
  if (!list || !info || !ActiveWindowData) return;
  Tower* pad = FindDefinitionPadStackInstance(padInstanceInfo);
  Tower* stack = pad ? GetPadStackDef(pad) : nullptr;
  Tower* padInfo = pad ? OpenChildTower(pad, Type_PadStackInfo) : nullptr;
  const std::uint8_t* padInfoBytes = PayloadOfAtLeast(TowerEntity(padInfo), 4);
  // Both the definition and the pad's info are needed; whatever was opened is released before
  // leaving.
  if (!stack || !padInfoBytes) {
    for (Tower** t : {&pad, &stack, &padInfo}) ReleaseTower(t);
    return;
  }
  const pl3::Transform placement = transform ? *transform : pl3::kIdentityTransform;
  pl3::Box box = pl3::kEmptyBox;
  GetPadStackInstanceBox(pad, &box);
  GetRectangleBox(&box, &placement);
  pl3::Transform padTransform;
  GetTransform(&padTransform, pad, &placement);
  pl3::Point origin{0, 0};
  // The definition's origin marks the label's point; (0,0) serves when it has none. It is then
  // carried through the pad's transform, which includes the placement.
  if (const std::uint8_t* o = ChildPayloadOfAtLeast(stack, Type_Origin, 8)) origin = {ReadI32(o, 0), ReadI32(o, 4)};
  pl3::TransformSignedPoint(&padTransform, origin.x, origin.y);

  const std::uint8_t* stackInfo = ChildPayloadOfAtLeast(stack, Type_PadStackDefinitionInfo, 1);
  // 4 stands for a stack that is not single-sided; a single-sided one becomes 1 or 2 below.
  std::uint32_t side = 4;
  if (stackInfo && (stackInfo[0] & kStackSingleSided)) {
    Tower* instance = GetEnclosingTower(padInstanceInfo, Type_SymbolInstance);
    const std::uint8_t* symbolInfo = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 4);
    const bool instanceOther = symbolInfo && (ReadU32(symbolInfo, 0) & kSymbolOtherSide);
    const bool padOther = (ReadU32(padInfoBytes, 0) & kPadOtherSide) != 0;
    // Two turns cancel: a pad on the other side of a symbol that is itself on the other side gives
    // 1, and just one of the two gives 2.
    side = instanceOther != padOther ? 2 : 1;
    ReleaseTower(&instance);
  }

  // A copy of the running build, altered so that the item belongs to this pin; the caller's build
  // stays as it is. Without a build one is made up, and its placement points at a local, so it is
  // good only within this function.
  DisplayBuild own = b ? *b : DisplayBuild{list, padInstanceInfo, nullptr, 0, 0, 0, 37, &placement};
  own.entity = padInstanceInfo;
  own.owner = nullptr;
  own.pathFlags = GetDisplayItemFlags(padInstanceInfo);
  auto* item = NewItem<PinLabelItem>(own, Type_PadStackInstanceInfo, 0);
  if (item) {
    const auto* pin = reinterpret_cast<const PadStackInstanceInfo*>(info);
    item->pinWords[0] = pin->netIds[0];
    item->pinWords[1] = pin->netIds[1];
    // Null when the pin has no net or the id is unknown. This string and the label text are heap
    // copies held by the item.
    item->netName = NetNameOf(ActiveWindowData->design, pin->netIds[0]);
    item->labelText = HeapCopy(GetPadLabelName(pad), kTextMaxBytes);
    item->side = side;
    item->origin = origin;
    item->head.box = box;
    item->head.clearanceBox = box;
    item->head.checkClass = GetCheckClass(&item->head);
    Store(own, Type_PadStackInstanceInfo, &item->head);
  }
  for (Tower** t : {&pad, &stack, &padInfo}) ReleaseTower(t);
}

// Scopes nest: each remembers the one before it. They must end in the reverse order of their
// making, or g_netNames would be left naming a dead scope.
NetNameScope::NetNameScope(const Tower* design) : design_(design), previous_(g_netNames) { g_netNames = this; }

NetNameScope::~NetNameScope() { g_netNames = previous_; }

bool NetNameScope::Answer(const Tower* design, std::uint32_t netId, const char** name) const {
  // False means that the scope cannot speak for this design and the caller must search. Entities
  // are compared rather than tower pointers, because different towers can stand on the same
  // design.
  if (!design || !design_ || TowerEntity(design) != TowerEntity(design_)) return false;
  // The nets are read at the first question, not when the scope is made. Names changed after that
  // are not seen while the scope lives.
  if (!read_) {
    read_ = true;
    ForEachNetWithId(design_, [&](const Tower* net, std::uint32_t id) {
      // The first net of a repeated id wins, in agreement with the direct search in NetNameOf,
      // which stops at its first match.
      if (id != 0 && !names_.count(id)) {
        char* text = NameOfNet(net);
        names_.emplace(id, text ? text : "");
        std::free(text);
      }
      return true;
    });
  }
  // The pointer handed out belongs to the scope's map, so a caller that needs the name beyond the
  // scope must copy it, as NetNameOf does.
  const auto found = names_.find(netId);
  *name = found == names_.end() ? nullptr : found->second.c_str();
  return true;
}
