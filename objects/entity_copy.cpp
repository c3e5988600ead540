/*
 * Copies design items and works out how the mouse takes hold of them. CopyEntity turns a stored
 * payload into a free-standing working record, and CopyEntityFromTower feeds it with the transform
 * gathered along the item's path. CopyAndInsertEntity instead copies straight into another place
 * of the tree: RuleOf picks a rule by type code, CopyBytes sizes the bytes, ApplyGeometry moves
 * them, and children follow by recursion. GrabEntity finds the handle nearest the cursor and
 * TranslateEntity moves the part so chosen. Payloads are addressed by byte offset, so the sizes
 * tested before each access must stay in step with the offsets used. The active window supplies
 * layer choice, reference point and numbering, and most steps have a fallback for when there is
 * none.
 */
#include <algorithm>
#include "objects/entity_copy.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/raster_state.h"
#include "geometry/record_view.h"
#include "geometry/transform.h"
#include "geometry/view_mapping.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/group_texts.h"
#include "objects/payload_access.h"
#include "objects/spiral_defaults.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSymbolPin = 26;
// The bytes of a code 202 payload that come before its text; CopyBytes looks for the terminating
// NUL from here on.
constexpr std::uint16_t kLabelHeadSize = 56;

// These kinds share one layout, with the two ends at offsets 52 and 60. Code 35 belongs here for
// copying within the tree and for moving, but WorkingRowOf gives it no working record.
bool IsLineKind(std::uint16_t t) {
  return t == 1 || t == 10 || t == 11 || t == 35 || t == 37 || t == 39 || t == 46 || t == 47;
}
// The ends lie at the same offsets as in the other lines, but the stored record is 72 bytes
// instead of 68 and a copy keeps its layer byte.
bool IsThinLineKind(std::uint16_t t) { return t == 23 || t == 28 || t == 29; }
bool IsArcKind(std::uint16_t t) { return t == 2 || t == 24 || t == 38; }
// The types whose stored layer counts in ChooseCopyLayer. A type outside this list, such as 23, 24
// or 35, takes the window's CopyLayer instead.
bool TakesOwnLayer(std::uint16_t t) {
  return (t >= 1 && t <= 11) || (t >= 37 && t <= 39) || t == 41 || t == 42 || t == 43 || t == 46 || t == 47 ||
         t == 49;
}

// Keeps the low 32 bits, so a sum past the range wraps instead of overflowing a signed type:
// 2147483647 + 1 becomes -2147483648.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Of a polygon's count of points, those that the payload's bytes hold.
std::uint32_t PolygonPointsHeld(std::uint32_t count, std::uint32_t payloadBytes) {
  // Without this test the unsigned subtraction below would wrap and report a huge room.
  if (payloadBytes < sizeof(pl3::PolygonLayout)) return 0;
  // A point takes 8 bytes. With 32 bytes after the layout there is room for 4 points, so a count
  // of 6 is cut to 4 and a count of 3 stays 3.
  const std::uint32_t room = (payloadBytes - static_cast<std::uint32_t>(sizeof(pl3::PolygonLayout))) / 8;
  return count < room ? count : room;
}

// Moves the pair in place; the sums are formed in 64 bits so that Wrap decides what happens at the
// edge of the range.
void MovePoint(std::uint8_t* p, std::uint32_t offset, pl3::Point d) {
  WriteI32(p, offset, Wrap(static_cast<std::int64_t>(ReadI32(p, offset)) + d.x));
  WriteI32(p, offset + 4, Wrap(static_cast<std::int64_t>(ReadI32(p, offset + 4)) + d.y));
}

// Maps the (x, y) pair at a payload offset through a transform: as a point
// or, for the direction vectors of arcs, by the linear part only.
using PairMap = void (*)(const pl3::Transform*, std::int32_t&, std::int32_t&);
// Both coordinates are read before the map runs and written after it, because under a rotation
// each result depends on both inputs.
void MapPairAt(std::uint8_t* p, std::uint32_t offset, const pl3::Transform* t, PairMap map) {
  std::int32_t x = ReadI32(p, offset);
  std::int32_t y = ReadI32(p, offset + 4);
  map(t, x, y);
  WriteI32(p, offset, x);
  WriteI32(p, offset + 4, y);
}
void TransformPointAt(std::uint8_t* p, std::uint32_t offset, const pl3::Transform* t) {
  MapPairAt(p, offset, t, &pl3::TransformSignedPoint);
}
// For vectors measured from an arc's centre: adding the translation to them as well would shift
// the ends away from the centre, which is moved separately.
void TransformVectorAt(std::uint8_t* p, std::uint32_t offset, const pl3::Transform* t) {
  MapPairAt(p, offset, t, &pl3::TransformVector);
}

// Starts from the window's CopyLayer. An own-layer type replaces that by its stored layer, or by
// OverrideLayer while the override flag is set. Mirroring comes last, so it applies to whichever
// layer was chosen. Without an active window an own-layer type keeps its stored layer and the
// others get 0.
std::uint8_t ChooseCopyLayer(std::uint8_t stored, std::uint16_t type) {
  const CurrentWindowData* w = ActiveWindowData;
  std::uint8_t layer = w ? w->CopyLayer : 0;
  if (TakesOwnLayer(type)) layer = (w && (w->StateFlags & kStateLayerOverride)) ? w->OverrideLayer : stored;
  if (w && (w->WalkFlags & kWalkMirrorMode)) layer = GetMirrorLayer(layer);
  return layer;
}

const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

// ---- CopyEntity --------------------------------------------------------------------

struct WorkingRow {
  std::uint32_t copied;  // bytes copied; 0 for the polygon and text rows, which size themselves
  // The type code of the working record, which can differ from the stored one: codes 1, 10 and 37
  // all become 1.
  std::uint16_t recordType;
};

// Leaves the row untouched and answers false for a type that has no working record; CopyEntity
// then shows a message.
bool WorkingRowOf(std::uint16_t type, WorkingRow* row) {
  if (IsLineKind(type) && type != 35) {
    *row = {kLineRoom, 1};
  } else if (type == 2 || type == 38) {
    *row = {kArcRoom, 2};
  } else if (type == 3) {
    *row = {kCircleRoom, 3};
  } else if (IsPolygonKind(type)) {
    *row = {0, 4};
  } else if (type == 5) {
    *row = {0, 5};
  } else if (type == 6) {
    *row = {sizeof(RectanglePayload), 6};
  } else if (type == 7) {
    *row = {kHoleRoom, 7};
  } else if (type == 23) {
    *row = {kThinLineRoom, 1};
  } else if (type == 24) {
    *row = {kThinArcRoom, 2};
  } else {
    return false;
  }
  return true;
}

// The bytes of the stored payload a working copy takes, or 0 when the stored
// payload is too short or claims more than the working record holds.
std::uint32_t WorkingCopySize(const std::uint8_t* src, std::uint32_t stored, std::uint16_t type, const WorkingRow& row) {
  if (IsPolygonKind(type)) {
    // The count byte itself must lie inside the payload before it is read.
    if (stored <= offsetof(pl3::PolygonLayout, count)) return 0;
    const std::uint32_t size = PolygonStoredSize(src[offsetof(pl3::PolygonLayout, count)]);
    // The size follows from the count byte, so a count that asks for more than is stored, or more
    // than the record's polygon room, refuses the whole copy instead of cutting it.
    return size <= stored && size <= kPolygonRoom ? size : 0;
  }
  // Only the part before the characters is sized here; CopyEntity adds the characters afterwards,
  // limited to the room for text.
  if (type == 5) return stored >= offsetof(TextPayload, text) ? offsetof(TextPayload, text) : 0;
  // A longer stored payload is accepted, but only the row's bytes are taken from it.
  return stored >= row.copied ? row.copied : 0;
}

// The result is a plain malloc block of 44 or 36 bytes and not an EntityRecord, so the caller has
// to treat it by its type code. It belongs to the caller.
void* CopyBareRecord(const std::uint8_t* src, std::uint32_t stored, std::uint16_t type) {
  const std::uint32_t size = type == Type_PadStackLayerInfo ? 44 : 36;
  if (stored < size) return nullptr;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size));
  if (!copy) return nullptr;
  std::memcpy(copy, src, size);
  // The copy gets a number of its own at offset 4 instead of sharing the source's. This also
  // raises the counter kept in the active design.
  if (type == Type_PadStackInfo) WriteU32(copy, 4, NextXrefNumber(ActiveDesign()));
  return copy;
}

// ---- CopyAndInsertEntity -----------------------------------------------------------

enum class Geometry { None, Ends, ArcVectors, CircleCentre, HoleCentre, Rectangle, Polygon, Text };
// Graphic and Plain records must be stored whole; StoredLength takes whatever is there. Text,
// Label, PinName and Datum end at the NUL of a text that starts at 0 or after a fixed head. Group
// copies no payload, only children. Skip gives up silently, while Unknown shows a message.
enum class CopyKind { Graphic, Group, Plain, StoredLength, Text, Label, PinName, Datum, Skip, Unknown };

struct CopyRule {
  CopyKind kind;
  std::uint32_t size = 0;  // Graphic and Plain rows: the bytes copied; 0 for the stored size
  Geometry geometry = Geometry::None;
  // When set, byte 0 of the copy is replaced by the result of ChooseCopyLayer.
  bool chooseLayer = false;
  // When set, the source's children are copied under the new node once it exists.
  bool children = false;
};

// An Unknown result here is not final: RuleOf then asks StructuralRule. A code that appears in
// both would be settled here.
CopyRule GraphicRule(std::uint16_t code) {
  // Codes 46 and 47 keep the layer byte they were stored with, while the other lines go through
  // ChooseCopyLayer. Lines are copied with their children.
  if (IsLineKind(code)) return {CopyKind::Graphic, 68, Geometry::Ends, code != 46 && code != 47, true};
  if (code == 2 || code == 38) return {CopyKind::Graphic, 116, Geometry::ArcVectors, true, false};
  if (code == 3) return {CopyKind::Graphic, 60, Geometry::CircleCentre, true, false};
  if (IsPolygonKind(code)) return {CopyKind::Graphic, 0, Geometry::Polygon, true, false};
  if (code == 5) return {CopyKind::Graphic, 0, Geometry::Text, false, false};
  if (code == 6) return {CopyKind::Graphic, 92, Geometry::Rectangle, true, false};
  if (code == 7) return {CopyKind::Graphic, 604, Geometry::HoleCentre, false, false};
  if (IsThinLineKind(code)) return {CopyKind::Graphic, 72, Geometry::Ends, false, false};
  if (code == 24) return {CopyKind::Graphic, 120, Geometry::ArcVectors, false, false};
  switch (code) {
    case 18: return {CopyKind::Graphic, 64};
    case 19: return {CopyKind::Graphic, 84};
    case 20: return {CopyKind::Graphic, 96, Geometry::None, false, true};
    case 21: case 22: return {CopyKind::Graphic, 176, Geometry::None, false, true};
    case 31: return {CopyKind::Graphic, 16, Geometry::None, false, true};
    case 32: return {CopyKind::Graphic, 12};
    case 34: return {CopyKind::Datum};
    case 36: return {CopyKind::Graphic, 64};
    case 27: return {CopyKind::PinName};
    default: return {CopyKind::Unknown};
  }
}

// The rules for records that carry data or structure instead of a drawn shape. A new code needs a
// row here or in GraphicRule, otherwise copying a parent that holds it shows a message for each
// such child and leaves it out.
CopyRule StructuralRule(std::uint16_t code) {
  switch (code) {
    case 25: case 26: case 30: case 33: case 106: case 109: case 115: case 128: case 141: case 142: case 158:
    case 163: case 165: case 234: case 264: case 306: case 309: case 5000: case 10500: case 11007: case 11022:
    case 11032:
    // Undo records: an empty node of the same code with its children copied once.
    case 10503: case 10506: case 10507:
    // A netlist's component (the undo history keeps one a placed symbol
    // brought): its pins, attribute list and swap groups.
    case 243: case 254: case 289: case 290: case 12000:
      return {CopyKind::Group};
    case 111: return {CopyKind::Plain, 44};
    case 112: case 132: case 134: case 136: return {CopyKind::Plain, 12};
    case 113: case 120: return {CopyKind::Plain, 8};
    case 116: return {CopyKind::Plain, 36};
    case 117: return {CopyKind::Plain, 276};
    case 118: return {CopyKind::Plain, 28};
    case 150: case 225: return {CopyKind::Plain, 4};
    case 153: case 154: case 155: case 157: return {CopyKind::Plain, 12};
    case 159: return {CopyKind::Plain, 2048};
    case 164: case 166: return {CopyKind::Plain, 8};
    case 200: case 212: return {CopyKind::Plain, 16};
    case 208: return {CopyKind::Plain, 24};
    case 209: return {CopyKind::Plain, 52};
    case 228: return {CopyKind::Plain, 16};
    case 233: case 310: return {CopyKind::Plain, 20};
    case 246: return {CopyKind::Plain, 8};
    // An info box's label is stored at its text's length, as a text is:
    // copied the same way, or a copied marker would lose it.
    case 267: return {CopyKind::Plain, 2152, Geometry::Text};
    case 270: case 275: case 287: return {CopyKind::Plain, 4};
    case 277: return {CopyKind::Plain, 12};
    case 5005: return {CopyKind::Plain, 4};
    case 7001: return {CopyKind::Plain, 16, Geometry::None, false, true};
    case 7020: return {CopyKind::Plain, 1};
    case 7023: case 7024: case 10002: return {CopyKind::Plain, 4};
    case 10315: case 10316: return {CopyKind::Plain, 8};
    case 10501: return {CopyKind::Plain, 8, Geometry::None, false, true};
    case 10502: case 10505: case 10509: case 11001: return {CopyKind::Plain, 4};
    case 11002: return {CopyKind::Plain, 8};
    case 11015: case 11016: return {CopyKind::Plain, 4};
    case 11025: return {CopyKind::Plain, 52};
    case 11026: return {CopyKind::Plain, 16};
    case 11027: return {CopyKind::Plain, 56};
    case 11028: return {CopyKind::Plain, 12};
    case 11037: return {CopyKind::Plain, 4};
    // A package instance's gate in use (its gate's name), which the undo
    // history keeps while a symbol has freed it.
    case 167: case 11005: case 11014: return {CopyKind::StoredLength};
    case 7000: case 7002: case 7003: case 7004: case 7005: case 7021: case 7022:
      return {CopyKind::StoredLength, 0, Geometry::None, false, true};
    // The component's mapping to its definition, with the names of the library item.
    case 283: return {CopyKind::Plain, 4, Geometry::None, false, true};
    case 121: case 131: case 214: case 215: case 219: case 232: case 244: case 255: case 265: case 291: case 292:
    case 307: case 308: case 12001:
    case 5001: case 5004: case 5006: case 6006: case 10508: case 11020: case 11029: case 20037:
      return {CopyKind::Text};
    case 202: return {CopyKind::Label};
    // Left out of copies on purpose: CopyAndInsertEntity answers null for these without a message,
    // and the loop over the siblings goes on.
    case 122: case 223: case 242: case 1104: return {CopyKind::Skip};
    default: return {CopyKind::Unknown};
  }
}

CopyRule RuleOf(std::uint16_t code) {
  const CopyRule graphic = GraphicRule(code);
  return graphic.kind != CopyKind::Unknown ? graphic : StructuralRule(code);
}

// The length of a NUL-terminated text starting at `from` within the stored
// payload, with its NUL; a text that runs to the end gets a NUL added there.
std::uint32_t TextSize(const std::uint8_t* p, std::uint32_t stored, std::uint32_t from) {
  // A text that would begin at or past the end does not exist, and 0 says so.
  if (from >= stored) return 0;
  const void* nul = std::memchr(p + from, 0, stored - from);
  // The size counts from the start of the payload, not from the text. With 10 bytes stored and the
  // text at 4, a NUL at index 7 gives 8, and no NUL gives 11.
  return nul ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - p) + 1 : stored + 1;
}

// Works in place on bytes that CopyBytes has already found long enough for the rule, which is why
// the fixed offsets are not tested again here.
void ApplyGeometry(std::vector<std::uint8_t>& b, Geometry g, const pl3::Transform* t) {
  std::uint8_t* p = b.data();
  switch (g) {
    case Geometry::Ends:
      TransformPointAt(p, 52, t);
      TransformPointAt(p, 60, t);
      break;
    case Geometry::ArcVectors:
      // The two ends are vectors from the centre, so they take only the linear part, and the
      // centre at 72 takes the full transform. The radius at 52 is not changed.
      TransformVectorAt(p, 56, t);
      TransformVectorAt(p, 64, t);
      TransformPointAt(p, 72, t);
      break;
    case Geometry::CircleCentre:
      TransformPointAt(p, 52, t);
      break;
    case Geometry::HoleCentre:
      TransformPointAt(p, 60, t);
      break;
    case Geometry::Rectangle:
      // Five points, at offsets 48, 56, 64, 72 and 80; the last is the one GrabEntity offers as
      // the rectangle's grab point.
      for (std::uint32_t offset = 48; offset <= 80; offset += 8) TransformPointAt(p, offset, t);
      break;
    case Geometry::Polygon: {
      // A record too short for its box (no point at all) has nothing to move.
      if (b.size() < sizeof(pl3::PolygonLayout)) break;
      const std::uint32_t n = PolygonPointsHeld(p[48], static_cast<std::uint32_t>(b.size()));
      for (std::uint32_t k = 0; k < n; ++k) TransformPointAt(p, 68 + 8 * k, t);
      // The box is built again from the moved points. Mapping its old corners would not do, since
      // under a rotation they no longer bound the points.
      pl3::StorePolygonBox(reinterpret_cast<pl3::PolygonLayout*>(p), n);
      break;
    }
    case Geometry::Text: {
      // The characters stay as they are; only the text's own transform is combined with the given
      // one. It passes through a local object because the buffer is a plain byte array.
      pl3::Transform own;
      std::memcpy(&own, p + offsetof(TextPayload, textTransform), sizeof own);
      pl3::ComposeTransform(&own, t);
      std::memcpy(p + offsetof(TextPayload, textTransform), &own, sizeof own);
      break;
    }
    case Geometry::None:
      break;
  }
}

// The bytes of the copy of a stored payload by its rule, or an empty vector
// when the stored payload is empty or too short for the rule.
std::vector<std::uint8_t> CopyBytes(const Entity* e, const CopyRule& rule) {
  const std::uint8_t* src = EntityPayload(e);
  const std::uint32_t stored = e->payloadSize;
  if (stored == 0) return {};
  std::uint32_t size = 0;
  switch (rule.kind) {
    case CopyKind::Graphic:
    case CopyKind::Plain:
      if (rule.geometry == Geometry::Polygon) {
        // A payload too short to hold its count gets a size one past what is stored, which makes
        // the whole-record test at the end reject it.
        size = stored > 48 ? PolygonStoredSize(src[48]) : stored + 1;
      } else if (rule.geometry == Geometry::Text) {
        // The size in the rule is not used on this path; the text's NUL decides, so short labels
        // copy short.
        size = TextSize(src, stored, offsetof(TextPayload, text));
        // Catches the 0 that TextSize gives when nothing is stored after the head.
        if (size < offsetof(TextPayload, text) + 1) return {};
      } else {
        size = rule.size;
      }
      break;
    case CopyKind::StoredLength:
      size = stored;
      break;
    case CopyKind::Text:
      size = TextSize(src, stored, 0);
      break;
    case CopyKind::Label:
      size = TextSize(src, stored, kLabelHeadSize);
      break;
    case CopyKind::PinName:
      size = TextSize(src, stored, kPinNameOffset);
      break;
    case CopyKind::Datum:
      size = TextSize(src, stored, offsetof(DatumPayload, name));
      break;
    default:
      return {};
  }
  if (size == 0) return {};
  // The zero fill supplies the closing NUL when TextSize asked for one byte more than is stored,
  // as it can for the Text, Label, PinName and Datum rules.
  std::vector<std::uint8_t> bytes(size, 0);
  std::memcpy(bytes.data(), src, size < stored ? size : stored);
  // A fixed-size record must be stored whole: a short one counts as absent.
  if ((rule.kind == CopyKind::Graphic || rule.kind == CopyKind::Plain) && size > stored) return {};
  return bytes;
}

// The children go over with the identity transform, so their coordinates are kept relative to the
// parent. Deeper levels follow by recursion, as far as each child's own rule copies children.
void CopyChildren(const Tower* into, const Tower* source) {
  Tower* children = GetAllChildrenTower(source);
  while (children && FindNextEntity(children)) {
    Tower* copy = CopyAndInsertEntity(into, children, &pl3::kIdentityTransform);
    // Each insert hands back a Tower that the caller must release; only the inserted entity is
    // wanted here.
    ReleaseTower(&copy);
  }
  ReleaseTower(&children);
}

// ---- Grabs --------------------------------------------------------------------------

std::int64_t Squared(std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy; }
// The results are only compared with one another or with a squared radius, so no root is needed.
// The operands are widened before the subtraction, which could overflow in 32 bits.
std::int64_t DistanceSquared(pl3::Point a, std::int32_t x, std::int32_t y) {
  return Squared(static_cast<std::int64_t>(a.x) - x, static_cast<std::int64_t>(a.y) - y);
}

// Works on its own copy, so the caller still has the world point to store as the grab point.
pl3::Point ToView(pl3::Point p) {
  pl3::WorldToView(p.x, p.y);
  return p;
}

// Each coordinate the sum of the two ends, each halved first as unsigned.
pl3::Point Midpoint(pl3::Point a, pl3::Point b) {
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(a.x) / 2 + static_cast<std::uint32_t>(b.x) / 2),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(a.y) / 2 + static_cast<std::uint32_t>(b.y) / 2)};
}

// Without a snap handler the point is returned unchanged.
pl3::Point Snapped(pl3::Point p) {
  if (WalkHandlers.snapXY) WalkHandlers.snapXY(&p.x, &p.y, 0);
  return p;
}

void SetGrab(GrabBlock* grab, pl3::Point at, std::uint16_t code) {
  grab->grabX = at.x;
  grab->grabY = at.y;
  grab->editCode = code;
}

// Distances are measured in view pixels, but the point stored in the grab block is in world units.
// The return value is 1 because a line always has a handle to offer.
int GrabLine(const std::uint8_t* p, GrabBlock* grab) {
  const pl3::Point first{ReadI32(p, 52), ReadI32(p, 56)};
  const pl3::Point second{ReadI32(p, 60), ReadI32(p, 64)};
  // A request for the whole item ignores the cursor and gives the snapped middle.
  if (grab->wholeItem) {
    SetGrab(grab, Snapped(Midpoint(first, second)), kEditWholeItemRequest);
    return 1;
  }
  const pl3::Point v1 = ToView(first);
  const pl3::Point v2 = ToView(second);
  const std::int64_t d1 = DistanceSquared(v1, grab->cursorX, grab->cursorY);
  const std::int64_t d2 = DistanceSquared(v2, grab->cursorX, grab->cursorY);
  const std::int64_t dm = DistanceSquared(Midpoint(v1, v2), grab->cursorX, grab->cursorY);
  // The middle must be strictly nearer than both ends, and on a tie between the ends the first
  // wins. For ends at pixels 0 and 100 on a level line, a cursor at 40 gives 1600, 3600 and 100,
  // so the whole line is taken; at 20 it gives 400, 6400 and 900, so the first end is.
  if (dm < d1 && dm < d2) {
    SetGrab(grab, Snapped(Midpoint(first, second)), kEditWhole);
  } else if (d2 < d1) {
    SetGrab(grab, second, kEditSecondEnd);
  } else {
    SetGrab(grab, first, kEditFirstEnd);
  }
  return 1;
}

// The mid direction of the arc's sweep, from its centre.
pl3::Point ArcMiddle(pl3::ArcLayout arc) {
  // The arc helpers work on a global current arc. It is pointed at this function's own copy and
  // must be put back before returning, or it would be left pointing at a dead local.
  void* saved = pl3::g_raster.currentArc;
  pl3::g_raster.currentArc = &arc;
  pl3::PrepareCurrentArc();
  const pl3::Point mid = pl3::CurrentArcMidDirection();
  pl3::g_raster.currentArc = saved;
  return mid;
}

pl3::Point Offset(pl3::Point c, pl3::Point v) {
  return {Wrap(static_cast<std::int64_t>(c.x) + v.x), Wrap(static_cast<std::int64_t>(c.y) + v.y)};
}

// Keeps two versions of the arc: the view version decides which handle is nearest in pixels, and
// the world version supplies the coordinates that are stored.
int GrabArc(const std::uint8_t* p, GrabBlock* grab) {
  pl3::ArcLayout world;
  std::memcpy(&world, p, sizeof world);
  pl3::ArcLayout view = world;
  const pl3::Point centre = ToView({world.centreX, world.centreY});
  // Only centre and radius are converted to pixels; PrepareArcEnds must run after that, because
  // the end points read below have to belong to the pixel radius.
  view.centreX = centre.x;
  view.centreY = centre.y;
  view.radius = pl3::ScaleToView(world.radius);
  pl3::PrepareArcEnds(&view);
  const pl3::Point start = Offset(centre, {view.latticeStartX, view.latticeStartY});
  const pl3::Point end = Offset(centre, {view.latticeEndX, view.latticeEndY});
  const pl3::Point middle = Offset(centre, ArcMiddle(view));
  const std::int64_t ds = DistanceSquared(start, grab->cursorX, grab->cursorY);
  const std::int64_t de = DistanceSquared(end, grab->cursorX, grab->cursorY);
  const std::int64_t dm = DistanceSquared(middle, grab->cursorX, grab->cursorY);
  const pl3::Point worldCentre{world.centreX, world.centreY};
  if (dm < ds && dm < de) {
    const std::int64_t r = view.radius;
    // Near the middle, the side of the circle decides: on or outside it the radius is edited,
    // inside it the arc is moved. With a radius of 50 pixels, a cursor 50 from the centre gives
    // 2500 >= 2500 and edits the radius, while 49 gives 2401 and moves the arc. A whole-item grab
    // rules out the radius.
    if (!grab->wholeItem && DistanceSquared(centre, grab->cursorX, grab->cursorY) >= r * r) {
      SetGrab(grab, Offset(worldCentre, ArcMiddle(world)), kEditRadius);
    } else {
      SetGrab(grab, worldCentre, kEditWhole);
    }
  } else if (de < ds) {
    // The ends are stored relative to the centre, so the centre is added to get a world position.
    SetGrab(grab, Offset(worldCentre, {world.endX, world.endY}), kEditSecondEnd);
  } else {
    SetGrab(grab, Offset(worldCentre, {world.startX, world.startY}), kEditFirstEnd);
  }
  return 1;
}

int GrabPolygon(std::uint8_t* p, std::uint32_t stored, GrabBlock* grab) {
  const std::uint32_t n = p[48];
  std::uint32_t best = 0;
  // A negative value means that no point has been measured yet.
  std::int64_t bestDistance = -1;
  // Stops at the count or at the last point lying wholly inside the payload, whichever comes
  // first.
  for (std::uint32_t k = 0; k < n && 68 + 8 * k + 8 <= stored; ++k) {
    const std::int64_t d = DistanceSquared(ToView({ReadI32(p, 68 + 8 * k), ReadI32(p, 72 + 8 * k)}), grab->cursorX,
                                           grab->cursorY);
    // The comparison is strict, so of two equally near corners the one with the lower index is
    // kept.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  if (bestDistance >= 0) {
    // Writes to the item's stored payload, not to a copy: byte 49 remembers the chosen corner, and
    // TranslateEntity reads it there to know which point to move.
    p[49] = static_cast<std::uint8_t>(best);
    SetGrab(grab, {ReadI32(p, 68 + 8 * best), ReadI32(p, 72 + 8 * best)},
            grab->wholeItem ? kEditWholeItemRequest : kEditPolygonPoint);
  }
  return 1;
}

}  // namespace

// These kinds share one layout: the point count in byte 48, the chosen corner in byte 49 and the
// points from offset 68, 8 bytes each.
bool IsPolygonKind(std::uint16_t t) { return t == 4 || t == 8 || t == 9 || (t >= 41 && t <= 45) || t == 49; }

// The pointer leads into the stored payload, so writing through it changes the item itself, and it
// must not be kept beyond the life of that payload. Null is returned for other types and for a
// payload shorter than 68 bytes.
std::uint8_t* PolygonEditIndexOf(const Tower* item) {
  Entity* e = TowerEntity(item);
  if (!e || !IsPolygonKind(e->typeCode) || e->payloadSize < 68) return nullptr;
  return EntityPayload(e) + 49;
}

// The caller owns the result, which is an EntityRecord except for the two pad stack types, which
// give a bare block. Null means a type without a working form, a missing, short or oversized
// payload, or no memory; only an unknown type shows a message.
void* CopyEntity(const void* payload, std::uint32_t storedSize, std::uint16_t type, const pl3::Transform* transform) {
  const auto* src = static_cast<const std::uint8_t*>(payload);
  if (type == kTypeSymbolPin) return nullptr;
  if (type == Type_PadStackLayerInfo || type == Type_PadStackInfo) return CopyBareRecord(src, storedSize, type);
  WorkingRow row{};
  if (!WorkingRowOf(type, &row)) {
    ShowMessage(nullptr, "Internal Error - Unknown type", "CopyEntity");
    return nullptr;
  }
  const std::uint32_t size = src ? WorkingCopySize(src, storedSize, type, row) : 0;
  if (size == 0) return nullptr;
  auto* record = static_cast<EntityRecord*>(std::calloc(1, sizeof(EntityRecord)));
  if (!record) return nullptr;
  // Byte 0 of the payload is the stored layer.
  const std::uint8_t layer = ChooseCopyLayer(src[0], type);
  if (type == Type_Rectangle) {
    // Initialised first, so the stored layer, net ids and transform stay.
    InitialiseEntityRecord(record, row.recordType, transform, layer);
    std::memcpy(record->payload, src, size);
    return record;
  }
  // The order is the reverse of the rectangle's: the stored bytes go in first, so whatever the
  // initialising below writes stands over them.
  std::memcpy(record->payload, src, size);
  if (type == Type_Text) {
    // One byte is kept back for the NUL, so a longer text is cut at kTextMaxBytes - 1 characters.
    // The limit by stored bytes keeps the length search inside the payload even when the text has
    // no NUL.
    const std::uint32_t room = storedSize - size < kTextMaxBytes - 1 ? storedSize - size : kTextMaxBytes - 1;
    const auto* text = reinterpret_cast<const char*>(src + size);
    const std::size_t length = strnlen(text, room);
    std::memcpy(record->payload + size, text, length);
    record->payload[size + length] = 0;
  }
  InitialiseEntityRecord(record, row.recordType, transform, layer);
  if (row.recordType == 1 && type != 23) {
    const auto& line = record->as<LinePayload>();
    // A line whose two ends have the same y is marked in byte 3 of the header. Type 23 shares the
    // record type but is left out by the test above.
    if (line.y1 == line.y2) reinterpret_cast<std::uint8_t*>(&record->header)[3] = 1;
  }
  if (IsPolygonKind(type)) {
    if (type == Type_Plane) {
      record->header.state |= kStatePlane;
      // The net id is read from the stored payload because the record has been initialised since
      // its bytes were copied.
      record->head().netIds[0] = ReadU32(src, 8);
    } else if (type == Type_PlaneCutout) {
      record->header.state |= kStatePlaneCutout;
    } else if (type != Type_Polygon) {
      record->header.state |= kStateKeepout;
      // The other polygon kinds keep their own code in the record, replacing the 4 that the row
      // gave them, so that they can still be told apart.
      record->header.recordType = type;
    }
  }
  return record;
}

// The list of accepted types is narrower than CopyEntity's: types 23 and 24, for example, give
// null here without a message, although CopyEntity can copy them.
void* CopyEntityFromTower(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e) return nullptr;
  const std::uint16_t code = e->typeCode;
  const bool copied = (code >= 1 && code <= 11) || (code >= 37 && code <= 39) || (code >= 41 && code <= 47) ||
                      code == 49 || code == Type_PadStackLayerInfo || code == Type_PadStackInfo;
  if (!copied) return nullptr;
  pl3::Transform design = pl3::kIdentityTransform;
  // Walks from the root to the item, combining each level's transform with that of the levels
  // above. With lastLevel 2 there are three rounds, for levels 0, 1 and 2, and the result places
  // the item in the design.
  for (int level = 0; level <= t->lastLevel; ++level) {
    Tower* prefix = DuplicateTowerToLevel(t, static_cast<std::uint8_t>(level));
    // GetTransform writes into design while it needs the parent's value, so the parent is passed
    // as a separate copy.
    const pl3::Transform parent = design;
    GetTransform(&design, prefix, &parent);
    ReleaseTower(&prefix);
  }
  return CopyEntity(EntityPayload(e), e->payloadSize, code, &design);
}

// Returns the Tower of the new entity, which the caller releases, or null when nothing was
// inserted. A null transform counts as the identity.
Tower* CopyAndInsertEntity(const Tower* destination, const Tower* source, const pl3::Transform* transform) {
  Entity* e = TowerEntity(source);
  if (!e || !TowerEntity(destination)) return nullptr;
  const std::uint16_t code = e->typeCode;
  const CopyRule rule = RuleOf(code);
  if (rule.kind == CopyKind::Skip) return nullptr;
  if (rule.kind == CopyKind::Unknown) {
    char text[64];
    std::snprintf(text, sizeof text, "Unknown type to copy (%d)", code);
    ShowMessage(nullptr, text, "CopyAndInsertEntity");
    return nullptr;
  }
  Tower* copy = nullptr;
  if (rule.kind == CopyKind::Group) {
    // Any payload of a group node is not carried over; the new node starts empty and only the
    // children are copied.
    copy = InsertEmptyEntity(destination, code);
    if (copy) CopyChildren(copy, source);
    return copy;
  }
  std::vector<std::uint8_t> bytes = CopyBytes(e, rule);
  // The stored size is tested as well, so that only a payload that is really empty takes this
  // path.
  if (bytes.empty() && rule.kind == CopyKind::StoredLength && e->payloadSize == 0) {
    // A record of no payload (a rule set, a rule's side) is still copied,
    // children and all.
    copy = InsertEmptyEntity(destination, code);
    if (copy && rule.children) CopyChildren(copy, source);
    return copy;
  }
  if (bytes.empty()) return nullptr;
  // Only graphic rules are moved or given a layer. Code 267 names the text geometry for its
  // sizing, but as a Plain row its transform goes over as stored.
  if (rule.kind == CopyKind::Graphic) {
    ApplyGeometry(bytes, rule.geometry, transform ? transform : &pl3::kIdentityTransform);
    if (rule.chooseLayer) bytes[0] = ChooseCopyLayer(bytes[0], code);
  }
  // In the PCB symbol editor the inserted pad stack is numbered afresh from the active design; in
  // other editors the copy keeps the stored number.
  if (code == Type_PadStackInfo && ActiveWindowData && ActiveWindowData->editorKind == kEditorPcbSymbol) {
    WriteU32(bytes.data(), 4, NextXrefNumber(ActiveDesign()));
  }
  Tower* under = nullptr;
  // A pin name belongs under a pin. If the destination is not one, its pin ancestor is used, and
  // if there is none the name goes under the destination itself.
  if (rule.kind == CopyKind::PinName && LastLevel(destination).typeCode != kTypeSymbolPin) {
    under = GetAncestorTower(destination, kTypeSymbolPin);
    if (LastLevel(under).typeCode != kTypeSymbolPin) ReleaseTower(&under);
  }
  copy = InsertEntity(under ? under : destination, static_cast<std::uint32_t>(bytes.size()), code, bytes.data());
  ReleaseTower(&under);
  // Children can be copied only now, since they are inserted under the node just made.
  if (copy && rule.children) CopyChildren(copy, source);
  return copy;
}

// Moves a payload in place by d. Room for the layout is tested first, and a type or part without a
// branch here is left unchanged without any sign to the caller.
void TranslateEntity(void* payload, std::uint32_t payloadRoom, std::uint16_t type, pl3::Point d, std::uint16_t part) {
  auto* p = static_cast<std::uint8_t*>(payload);
  if (IsLineKind(type) || IsThinLineKind(type)) {
    if (payloadRoom < 68) return;
    if (part == kPartWhole || part == kPartFirstEnd) MovePoint(p, 52, d);
    if (part == kPartWhole || part == kPartSecondEnd) MovePoint(p, 60, d);
  } else if (IsArcKind(type)) {
    if (payloadRoom < 116) return;
    // Moving the centre moves the whole arc, because both ends are vectors from it. For the same
    // reason, moving one end changes only its vector.
    if (part == kPartWhole) MovePoint(p, 72, d);
    if (part == kPartFirstEnd) MovePoint(p, 56, d);
    if (part == kPartSecondEnd) MovePoint(p, 64, d);
    if (part == kPartRadius) {
      // The new radius is the distance from the centre to the reference point shifted by d. With
      // the centre at (0, 0), the reference at (30, 0) and d = (0, 40), it is the root of 900 +
      // 1600, which is 50.
      const pl3::Point ref = ActiveWindowData ? ActiveWindowData->ReferencePoint : pl3::Point{0, 0};
      const double dx = static_cast<double>(ref.x) + d.x - ReadI32(p, 72);
      const double dy = static_cast<double>(ref.y) + d.y - ReadI32(p, 76);
      WriteI32(p, 52, static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy)));
    }
  } else if (type == Type_Circle) {
    if (payloadRoom >= 60 && part == kPartWhole) MovePoint(p, 52, d);
  } else if (IsPolygonKind(type)) {
    if (payloadRoom < 68) return;
    const std::uint32_t n = p[48];
    if (part == kPartWhole) {
      // Offsets 52 and 60 hold the box corners. All points move alike, so the box is shifted with
      // them and need not be rebuilt.
      MovePoint(p, 52, d);
      MovePoint(p, 60, d);
      // 76 + 8k is the end of point k, so a point that is only partly inside the room is not
      // touched.
      for (std::uint32_t k = 0; k < n && 76 + 8 * k <= payloadRoom; ++k) MovePoint(p, 68 + 8 * k, d);
    } else if ((part == kPartPolygonPoint || part == kPartPolygonPointAdd) && p[49] < n &&
               76 + 8u * p[49] <= payloadRoom) {
      MovePoint(p, 68 + 8 * p[49], d);
      // One corner moved: the box grows or shrinks with it.
      pl3::StorePolygonBox(reinterpret_cast<pl3::PolygonLayout*>(p), PolygonPointsHeld(n, payloadRoom));
    }
  } else if (type == Type_Rectangle) {
    if (payloadRoom < 88 || part != kPartWhole) return;
    for (std::uint32_t offset = 48; offset <= 80; offset += 8) MovePoint(p, offset, d);
  } else if (type == Type_Hole) {
    if (payloadRoom >= 68 && part == kPartWhole) MovePoint(p, 60, d);
  } else if (type == 27) {
    if (payloadRoom >= 44 && part == kPartWhole) MovePoint(p, 36, d);
  }
}

namespace {

// The four handles of a spiral, in view pixels: the nearest to the cursor
// wins, the centre on a tie with anything, then the start, the pitch point
// (one pitch beyond the start, away from the centre) and the end.
int GrabSpiral(const std::uint8_t* p, GrabBlock* grab) {
  // Unset values are grabbed where the spiral is drawn from them.
  SpiralPayload spiral{};
  // Only the bytes needed for the handles are copied and the rest stays zero. The defaults are
  // then filled into this local copy, so the stored spiral is not altered.
  std::memcpy(&spiral, p, kSpiralHandleBytes);
  ApplySpiralDefaults(&spiral);
  const pl3::Point centre = spiral.centre, start = spiral.start, end = spiral.end;
  const std::int32_t pitch = spiral.pitch;
  const double dx = static_cast<double>(start.x) - centre.x, dy = static_cast<double>(start.y) - centre.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // The pitch point lies on the line from the centre through the start. With the centre at (0, 0),
  // the start at (30, 40) and a pitch of 10, the length is 50 and the point is (36, 48). If start
  // and centre coincide there is no direction, and the point is put one pitch to the left, which
  // also avoids dividing by zero.
  const pl3::Point pitchPoint =
      length > 0 ? pl3::Point{static_cast<std::int32_t>(start.x + dx * pitch / length),
                              static_cast<std::int32_t>(start.y + dy * pitch / length)}
                 : pl3::Point{start.x - pitch, start.y};
  const struct {
    pl3::Point at;
    std::uint16_t code;
  } handles[] = {{centre, kEditSpiralCentre}, {start, kEditSpiralStart}, {pitchPoint, kEditSpiralPitch},
                 {end, kEditSpiralEnd}};
  std::size_t best = 0;
  std::int64_t bestDistance = INT64_MAX;
  for (std::size_t i = 0; i < std::size(handles); ++i) {
    const std::int64_t d = DistanceSquared(ToView(handles[i].at), grab->cursorX, grab->cursorY);
    // Strictly nearer is required, so the order of the table above settles ties; reordering it
    // changes which handle wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // Cleared here as well as in GrabEntity, because GetSpiralHandle reaches this function directly.
  grab->firstWord = 0;
  grab->secondWord = 0;
  SetGrab(grab, handles[best].at, handles[best].code);
  return 1;
}

// A centroid marker: asked for its point (a whole-item grab), its position
// with code 7; otherwise, with the cursor outside the marker's circle (its
// size in view pixels), the tip of its direction vector, which turns it
// (code 6); inside, its position, which moves it (code 0).
int GrabCentroid(const std::uint8_t* p, GrabBlock* grab) {
  const pl3::Point position{ReadI32(p, 48), ReadI32(p, 52)};
  if (grab->wholeItem) {
    SetGrab(grab, position, kEditWholeItemRequest);
    return 1;
  }
  // The circle's size is kept in world units at offset 4 and is scaled so that it can be compared
  // with pixel distances.
  const std::int64_t radius = pl3::ScaleToView(ReadI32(p, 4));
  // A cursor exactly on the circle counts as inside and moves the marker.
  if (DistanceSquared(ToView(position), grab->cursorX, grab->cursorY) > radius * radius) {
    // The direction at offsets 56 and 60 is relative to the position. It is added as unsigned, so
    // an extreme value wraps instead of overflowing.
    const pl3::Point tip{static_cast<std::int32_t>(static_cast<std::uint32_t>(position.x) + ReadU32(p, 56)),
                         static_cast<std::int32_t>(static_cast<std::uint32_t>(position.y) + ReadU32(p, 60))};
    SetGrab(grab, tip, kEditCentroidDirection);
  } else {
    SetGrab(grab, position, kEditWhole);
  }
  return 1;
}

}  // namespace

// Tests the payload's size but not its type code, so the caller must know that the item is a
// spiral.
int GetSpiralHandle(const Tower* item, GrabBlock* grab) {
  Entity* e = TowerEntity(item);
  if (!e || !grab || e->payloadSize < kSpiralHandleBytes) return 0;
  return GrabSpiral(EntityPayload(e), grab);
}

// The caller fills in the cursor position, in view pixels, and wholeItem beforehand, and the grab
// block must exist. Returns 0 when the item has no handle here or its payload is too short for its
// type.
int GrabEntity(const Tower* item, GrabBlock* grab) {
  Entity* e = TowerEntity(item);
  grab->firstWord = 0;
  grab->secondWord = 0;
  if (!e) return 0;
  std::uint8_t* p = EntityPayload(e);
  const std::uint32_t stored = e->payloadSize;
  const std::uint16_t code = e->typeCode;
  const std::uint16_t simple = grab->wholeItem ? kEditWholeItemRequest : kEditWhole;
  // A payload that is too short for its type passes by these tests and ends in the 0 at the
  // bottom.
  if ((IsLineKind(code) || IsThinLineKind(code)) && stored >= 68) return GrabLine(p, grab);
  if (IsArcKind(code) && stored >= 116) return GrabArc(p, grab);
  if (IsPolygonKind(code) && stored >= 68) return GrabPolygon(p, stored, grab);
  if (code == Type_Spiral && stored >= kSpiralHandleBytes) return GrabSpiral(p, grab);
  if (code == Type_Centroid && stored >= 64) return GrabCentroid(p, grab);
  switch (code) {
    case Type_Text: return GrabText(item, grab);
    case Type_SymbolPin: return GrabSymbolPin(item, grab);
    case 27: return GrabPinNameText(item, grab);
    case kTypeTextGroup: return GrabTextGroup(item, grab);
    default: break;
  }
  if (code == Type_Circle && stored >= 60) {
    SetGrab(grab, {ReadI32(p, 52), ReadI32(p, 56)}, simple);
  } else if (code == Type_Hole && stored >= 68) {
    SetGrab(grab, {ReadI32(p, 60), ReadI32(p, 64)}, simple);
  } else if (code == Type_Rectangle && stored >= 88) {
    SetGrab(grab, {ReadI32(p, 80), ReadI32(p, 84)}, simple);
  } else {
    return 0;
  }
  return 1;
}

// Hands out increasing numbers from a counter stored as a child of the design: the first call
// creates it and gives 1, the next gives 2. Every call changes the design, and 0 means that there
// is no design to count in.
std::uint32_t NextXrefNumber(const Tower* design) {
  if (!TowerEntity(design)) return 0;
  if (std::uint8_t* mark = ChildPayloadOfAtLeast(design, Type_XrefHWM, 4)) {
    const std::uint32_t next = ReadU32(mark, 0) + 1;
    // The counter is raised in the stored payload itself, so the number is used up even if the
    // caller then makes no copy.
    WriteU32(mark, 0, next);
    return next;
  }
  const std::uint32_t first = 1;
  // The stored value is the last number given out, not the next one, which is why the branch above
  // adds 1 before returning.
  Tower* created = InsertEntity(design, sizeof first, Type_XrefHWM, &first);
  ReleaseTower(&created);
  return first;
}

// The order of the two types does not matter. An arc goes with a track or with a routed line, but
// a track and a routed line do not go with each other.
int AreTypesCompatible(std::uint16_t a, std::uint16_t b) {
  if (a == b) return 1;
  const auto pair = [&](std::uint16_t x, std::uint16_t y) { return (a == x && b == y) || (a == y && b == x); };
  return pair(Type_Track, Type_Arc) || pair(Type_Arc, Type_RoutedLine) ? 1 : 0;
}

// The skip list is tested on direct children only. A skipped child takes its whole subtree with
// it, while an entity of a listed type deeper down is still copied with its parent.
void CopyChildrenExcept(const Tower* destination, const Tower* source, std::initializer_list<std::uint16_t> skipped) {
  Tower* child = GetAllChildrenTower(source);
  while (child) {
    // The step to the next child is at the top of the loop, so the continue below cannot stay on
    // the same child.
    Entity* e = FindNextEntity(child);
    if (!e) break;
    if (std::find(skipped.begin(), skipped.end(), e->typeCode) != skipped.end()) continue;
    Tower* copy = CopyAndInsertEntity(destination, child, &pl3::kIdentityTransform);
    ReleaseTower(&copy);
  }
  ReleaseTower(&child);
}
