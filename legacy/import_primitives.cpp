// Import primitives: constructors, arrays, orderings, the pad-shape table
// and the measures the grouping uses.
#include "legacy/import_primitives.h"

#include <algorithm>
#include <cstring>

#include "drc/object_gaps.h"
#include "legacy/pl2_reader.h"
#include "objects/entity_record.h"
#include "objects/text_item_services.h"

// Builds import primitives and answers geometric questions about them. A constructor fills a
// zeroed working record with placement and dimensions, then copies its payload into a flat
// ImportPrimitive that owns no memory. ExpandPadShape and ExpandDiscretePad turn a shape code into
// such primitives, the first into an array together with the hole, the second into the context's
// discrete-pad list without it. They share this counter: constructors stamp its current value as
// the pad id, and it advances only after a whole pad is appended, so copper and hole carry the
// same id. The orderings and measures only read finished primitives.
std::uint32_t ImportPadCounter = 0;

namespace {

constexpr std::uint8_t kImportHoleStyle = 0x20;
constexpr std::uint32_t kHoleLayerTableOffset = 92;

// A primitive of `kind` with the payload of a working record initialised for
// that type (identity placement, custom size) and the trailing fields filled.
ImportPrimitive NewPrimitive(std::uint16_t kind, std::uint8_t payloadLayer, std::uint32_t layer,
                             std::uint32_t value1, std::uint32_t value2, std::uint8_t flags, std::uint32_t value3,
                             EntityRecord* record) {
  // The record is cleared first, so payload bytes that neither the initialiser nor the constructor
  // sets are copied out as zero.
  std::memset(record, 0, sizeof *record);
  InitialiseEntityRecord(record, kind, &pl3::kIdentityTransform, payloadLayer);
  record->head().sizeFlags = kSizeCustom;
  ImportPrimitive p;
  // Clearing the primitive also gives groupId 0, meaning not yet grouped, and visited 0, and
  // leaves zeros behind any payload shorter than the room.
  std::memset(&p, 0, sizeof p);
  p.kind = kind;
  p.padId = ImportPadCounter;
  p.value1 = value1;
  p.value2 = value2;
  p.flags = flags;
  p.layer = layer;
  p.nameIndex = -1;
  p.value3 = value3;
  return p;
}

// Must run after the geometry is written, because the primitive holds a copy and later changes to
// the record do not reach it. The size is capped so that a payload can never overrun the
// primitive's room.
void Finish(ImportPrimitive& p, const EntityRecord& record, std::uint32_t size) {
  std::memcpy(p.payload, record.payload, std::min<std::uint32_t>(size, kImportPayloadSize));
}

// Shared body of both hole constructors. The record gets layer byte 1 while the primitive's own
// layer code stays 0, since what a hole affects is told by its per-layer table instead.
ImportPrimitive HoleWith(std::int32_t x, std::int32_t y, std::int32_t size1, std::int32_t size2, std::uint8_t holeFlags,
                         bool plated, std::uint32_t value1, std::uint32_t value2, std::uint8_t flags,
                         std::uint32_t value3) {
  auto record = NewEntityRecord();
  ImportPrimitive p = NewPrimitive(kImportHole, 1, 0, value1, value2, flags, value3, record.get());
  auto& h = record->as<HolePayload>();
  h.hole.style = kImportHoleStyle;
  h.hole.flags = holeFlags;
  h.hole.size1 = size1;
  h.hole.size2 = size2;
  h.hole.centreX = x;
  h.hole.centreY = y;
  h.word68 = 1;  // one drill
  h.word72 = 0;
  // Fills 256 two-byte flags indexed by layer number, so layer n sits at payload byte 92 + 2n:
  // layer 38 is at 168, and the table ends at byte 604.
  for (std::uint32_t layer = 0; layer < 256; ++layer) {
    bool on = layer != 0 && !(layer >= 33 && layer <= 37);
    // For a plated hole this replaces the rule above rather than adding to it. Layers 38 and 39
    // show the difference: on for a plain hole, off for a plated one.
    if (plated) on = layer != 0 && !(layer >= 33 && layer <= 39) && layer != 129 && layer != 130;
    const std::uint16_t flag = on ? 1 : 0;
    std::memcpy(record->payload + kHoleLayerTableOffset + 2 * layer, &flag, 2);
  }
  Finish(p, *record, sizeof(HolePayload));
  return p;
}

}  // namespace

// The size acts as a radius: Radius and ImportPrimitiveBox apply it in full on each side of the
// centre. The payload keeps only the low byte of the layer, while the primitive keeps the full
// code.
ImportPrimitive MakeImportCircle(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t layer,
                                 std::uint32_t value1, std::uint32_t value2, std::uint8_t flags, std::uint32_t value3) {
  auto record = NewEntityRecord();
  ImportPrimitive p =
      NewPrimitive(kImportCircle, static_cast<std::uint8_t>(layer), layer, value1, value2, flags, value3, record.get());
  auto& c = record->as<CirclePayload>();
  c.size = size;
  c.centreX = x;
  c.centreY = y;
  Finish(p, *record, sizeof(CirclePayload));
  return p;
}

// The width is a half width, as ImportPrimitiveBox adds it in full on both sides of the ends.
// ShapeCopper relies on this when it passes the pad's half size r.
ImportPrimitive MakeImportLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                               std::uint32_t layer, std::uint32_t value1, std::uint32_t value2, std::uint8_t flags,
                               std::uint32_t value3) {
  auto record = NewEntityRecord();
  ImportPrimitive p =
      NewPrimitive(kImportLine, static_cast<std::uint8_t>(layer), layer, value1, value2, flags, value3, record.get());
  auto& l = record->as<LinePayload>();
  l.width = width;
  l.x1 = x1;
  l.y1 = y1;
  l.x2 = x2;
  l.y2 = y2;
  Finish(p, *record, sizeof(LinePayload));
  return p;
}

ImportPrimitive MakeImportRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                    std::uint32_t layer, std::uint32_t value1, std::uint32_t value2,
                                    std::uint8_t flags, std::uint32_t value3) {
  auto record = NewEntityRecord();
  ImportPrimitive p = NewPrimitive(kImportRectangle, static_cast<std::uint8_t>(layer), layer, value1, value2, flags,
                                   value3, record.get());
  auto& r = record->as<RectanglePayload>().rect;
  // The corners may arrive in any order; sorting them here fixes corner 0 as lower left, with the
  // rest running counter-clockwise. ShapeCopper depends on this for codes 12 and 13, whose ends
  // can come swapped.
  const std::int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int32_t bottom = std::min(y1, y2), top = std::max(y1, y2);
  r.corners[0] = {left, bottom};
  r.corners[1] = {right, bottom};
  r.corners[2] = {right, top};
  r.corners[3] = {left, top};
  // The sum is taken in 64 bits because two large coordinates of the same sign, such as
  // 2,000,000,000 twice, would overflow 32 bits. An odd sum is rounded towards zero.
  r.centreX = static_cast<std::int32_t>((std::int64_t{x1} + x2) / 2);
  r.centreY = static_cast<std::int32_t>((std::int64_t{y1} + y2) / 2);
  Finish(p, *record, sizeof(RectanglePayload));
  return p;
}

ImportPrimitive MakeImportHole(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t value1,
                               std::uint32_t value2, std::uint8_t flags, std::uint32_t value3) {
  return HoleWith(x, y, size, size, kHoleQuartered, false, value1, value2, flags, value3);
}

ImportPrimitive MakeImportPlatedHole(std::int32_t x, std::int32_t y, std::int32_t size1, std::int32_t size2,
                                     std::uint32_t value1, std::uint32_t value2, std::uint8_t flags,
                                     std::uint32_t value3) {
  return HoleWith(x, y, size1, size2, kHoleQuartered | kHoleIsVia, true, value1, value2, flags, value3);
}

pl3::Transform Pl2TextTransform(std::uint32_t quarterTurns, bool mirror, std::int32_t x, std::int32_t y) {
  // Indexed by quarter turns in the direction the header gives, hence R270 for one turn and R90
  // for three. The mask wraps larger counts, so 5 acts as 1.
  static constexpr pl3::Transform kTurns[4] = {pl3::R0, pl3::R270, pl3::R180, pl3::R90};
  pl3::Transform t = kTurns[quarterTurns & 3];
  // Negating a and c flips the x result of the already turned text. The offsets are set
  // afterwards, so mirroring never moves the anchor point.
  if (mirror) {
    t.a = -t.a;
    t.c = -t.c;
  }
  t.tx = x;
  t.ty = y;
  return t;
}

// Bypasses NewPrimitive because the text service allocates and lays out its own item. Both values,
// value3 and the flags stay 0.
ImportPrimitive MakeImportText(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t layer,
                               const char* text, std::uint32_t rotation, bool mirror, std::uint32_t justification) {
  const pl3::Transform placing = Pl2TextTransform(rotation, mirror, x, y);
  TextPayload* item = CreateTextItemEx(text, size, static_cast<std::uint8_t>(layer), &placing,
                                       static_cast<std::uint16_t>(justification), 3);
  ImportPrimitive p;
  std::memset(&p, 0, sizeof p);
  p.kind = kImportText;
  p.padId = ImportPadCounter;
  p.layer = layer;
  p.nameIndex = -1;
  // Without an item the result is still a text primitive, but with an all-zero payload. With one,
  // only its stored size is copied, up to the payload room, and the item is then freed here.
  if (item) {
    item->head.sizeFlags = kSizeCustom;
    std::memcpy(p.payload, item, std::min<std::uint32_t>(TextStoredSize(item->word100), kImportPayloadSize));
    std::free(item);
  }
  return p;
}

void AppendImportPrimitive(ImportPrimitiveArray& array, const ImportPrimitive& primitive) {
  array.push_back(primitive);
}

// Made for loops that use the result as the next index. With three records, removing index 1
// returns 1, where the former third record now sits; removing index 2 returns 3, past the end. An
// index out of range removes nothing and still steps on by one.
std::uint32_t RemoveImportPrimitive(ImportPrimitiveArray& array, std::uint32_t index) {
  if (index >= array.size()) return index + 1;
  const bool last = index + 1 == array.size();
  array.erase(array.begin() + index);
  return last ? index + 1 : index;
}

// Brings the records of one touching group together within their pad. Records equal in both ids
// compare as equivalent, so a stable sort keeps their appended order.
bool ImportByPadThenGroup(const ImportPrimitive& a, const ImportPrimitive& b) {
  if (a.padId != b.padId) return a.padId < b.padId;
  return a.groupId < b.groupId;
}

bool ImportByPadCopperThenValues(const ImportPrimitive& a, const ImportPrimitive& b) {
  if (a.padId != b.padId) return a.padId < b.padId;
  const bool ac = (a.flags & kImportPadCopper) != 0, bc = (b.flags & kImportPadCopper) != 0;
  // When just one of the two is pad copper, that one comes first, so a pad's copper precedes its
  // hole whatever their values are.
  if (ac != bc) return ac;
  if (a.value1 != b.value1) return a.value1 < b.value1;
  return a.value2 < b.value2;
}

bool ImportByPadThenValue3(const ImportPrimitive& a, const ImportPrimitive& b) {
  if (a.padId != b.padId) return a.padId < b.padId;
  return a.value3 < b.value3;
}

namespace {

// The copper of one shape code (0 to 13) without its hole, appended through
// `add`; true when the code carries a hole.
template <typename Add>
bool ShapeCopper(std::uint32_t code, std::int32_t x, std::int32_t y, std::int32_t r, std::uint32_t layer,
                 std::uint8_t flags, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3, Add add) {
  // Offsets of up to 12 times r are computed in 64 bits so the intermediate sums cannot overflow;
  // the helpers below narrow the results to 32 bits.
  const std::int64_t X = x, Y = y, R = r;
  auto rect = [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t f) {
    add(MakeImportRectangle(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1),
                            static_cast<std::int32_t>(x2), static_cast<std::int32_t>(y2), layer, v1, v2, f, v3));
  };
  auto circle = [&](std::int64_t cx, std::int64_t cy, std::uint8_t f) {
    add(MakeImportCircle(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), r, layer, v1, v2, f, v3));
  };
  auto line = [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t f) {
    add(MakeImportLine(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1), static_cast<std::int32_t>(x2),
                       static_cast<std::int32_t>(y2), r, layer, v1, v2, f, v3));
  };
  // Used by the codes that return true, to mark copper that belongs with a hole. The other codes
  // pass the caller's flags through unchanged.
  const std::uint8_t copper = flags | kImportPadCopper;
  // Codes 0 to 7 come in pairs of equal extent, the even one solid and the odd one holed. With r =
  // 10, code 4 is a rectangle reaching 10 sideways and 20 up and down; code 5 covers the same
  // extent with a line from -10 to 10 of half width 10.
  switch (code) {
    case 0: circle(X, Y, flags); return false;
    case 1: circle(X, Y, copper); return true;
    case 2: rect(X - R, Y - R, X + R, Y + R, flags); return false;
    case 3: rect(X - R, Y - R, X + R, Y + R, copper); return true;
    case 4: rect(X - R, Y - 2 * R, X + R, Y + 2 * R, flags); return false;
    case 5: line(X, Y - R, X, Y + R, copper); return true;
    case 6: rect(X - 2 * R, Y - R, X + 2 * R, Y + R, flags); return false;
    case 7: line(X - R, Y, X + R, Y, copper); return true;
    // Codes 8 to 11 are fingers running down, left, up and right from the pad position, with a
    // circle on the far end. With r = 10, code 8 spans y from -120 to 0 and its circle reaches
    // -130.
    case 8: rect(X - R, Y - 12 * R, X + R, Y, flags); circle(X, Y - 12 * R, flags); return false;
    case 9: rect(X - 12 * R, Y - R, X, Y + R, flags); circle(X - 12 * R, Y, flags); return false;
    case 10: rect(X - R, Y, X + R, Y + 12 * R, flags); circle(X, Y + 12 * R, flags); return false;
    case 11: rect(X, Y - R, X + 12 * R, Y + R, flags); circle(X + 12 * R, Y, flags); return false;
    // The half length is three times the distance between r and 25400. With r = 35400 the ends are
    // X - 30000 and X + 30000; with r below 25400 they come swapped and MakeImportRectangle puts
    // them in order. Code 13 does the same vertically.
    case 12: rect(X + 3 * (25400 - R), Y - R, X + 3 * (R - 25400), Y + R, flags); return false;
    case 13: rect(X - R, Y + 3 * (25400 - R), X + R, Y + 3 * (R - 25400), flags); return false;
    default: return false;
  }
}

}  // namespace

void ExpandPadShape(ImportPrimitiveArray& array, std::uint32_t code, std::int32_t x, std::int32_t y, std::int32_t r,
                    std::int32_t hole, std::uint32_t layer, std::uint8_t flags, std::uint32_t value1,
                    std::uint32_t value2, std::uint32_t value3) {
  // An unknown code appends nothing and reports no hole, yet the counter below still advances, so
  // each call uses up one pad id.
  const bool holed = ShapeCopper(code, x, y, r, layer, flags, value1, value2, value3,
                                 [&](const ImportPrimitive& p) { AppendImportPrimitive(array, p); });
  if (holed)
    AppendImportPrimitive(array, MakeImportHole(x, y, hole, value1, value2,
                                                static_cast<std::uint8_t>(flags & ~kImportOnPadLayer), value3));
  // Advancing any earlier would give the hole a different pad id from its copper and break the pad
  // apart in the orderings.
  ++ImportPadCounter;
}

void ExpandDiscretePad(Pl2ImportContext* context, NodeRef owner, std::uint32_t code, std::int32_t x, std::int32_t y,
                       std::int32_t r, std::uint32_t layer, std::uint8_t flags, std::uint32_t value1,
                       std::uint32_t value2, std::uint32_t value3) {
  // The hole result is ignored, but copper of a holed code still carries kImportPadCopper, which
  // is how a reader of the list can tell it from solid copper.
  ShapeCopper(code, x, y, r, layer, flags, value1, value2, value3, [&](const ImportPrimitive& p) {
    context->discretePads.push_back(Pl2DiscretePad{p, owner});
  });
  ++ImportPadCounter;
}

namespace {

// Replaces the box rather than extending it. Sums outside the 32-bit range are pinned to its
// limits instead of wrapping round, and each pair is sorted so that the minimum comes first.
void Widen(pl3::Box* box, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  *box = {clamp(std::min(x1, x2)), clamp(std::min(y1, y2)), clamp(std::max(x1, x2)), clamp(std::max(y1, y2))};
}

// Cuts the rectangle along the diagonal from corner 0 to corner 2; the two values of `which` give
// the halves on either side. Together they cover it exactly, even when it is turned, so the
// smaller of the two gaps is the rectangle's gap.
DrcTriangle CornerTriangle(const pl3::RectangleLayout& r, int which) {
  const pl3::Point c0 = r.corners[0], c2 = r.corners[2];
  const pl3::Point mid = which == 0 ? r.corners[1] : r.corners[3];
  return {c0.x, c0.y, mid.x, mid.y, c2.x, c2.y};
}

// Any kind but a circle is read as a hole, here and in Centre, so callers must first make sure the
// primitive is round. A hole counts with its first size.
std::uint32_t Radius(const ImportPrimitive& p) {
  if (p.kind == kImportCircle) return static_cast<std::uint32_t>(p.as<CirclePayload>().size);
  return static_cast<std::uint32_t>(p.as<HolePayload>().hole.size1);
}
pl3::Point Centre(const ImportPrimitive& p) {
  if (p.kind == kImportCircle) return {p.as<CirclePayload>().centreX, p.as<CirclePayload>().centreY};
  return {p.as<HolePayload>().hole.centreX, p.as<HolePayload>().hole.centreY};
}
bool Round(const ImportPrimitive& p) { return p.kind == kImportCircle || p.kind == kImportHole; }

pl3::Box OrderedBox(const ImportPrimitive& p) {
  // Works on a copy because ordering rewrites the corners and the primitive is const.
  pl3::RectangleLayout r = p.as<RectanglePayload>().rect;
  OrderRectangleCorners(&r);
  return {r.corners[0].x, r.corners[0].y, r.corners[2].x, r.corners[2].y};
}

}  // namespace

void ImportPrimitiveBox(const ImportPrimitive& p, pl3::Box* box) {
  switch (p.kind) {
    case kImportLine: {
      const auto& l = p.as<LinePayload>();
      const std::int64_t w = l.width;
      // The width goes on after widening to 64 bits. A line from x = 0 to 100 with width 10 gives
      // -10 to 110.
      Widen(box, std::int64_t{std::min(l.x1, l.x2)} - w, std::int64_t{std::min(l.y1, l.y2)} - w,
            std::int64_t{std::max(l.x1, l.x2)} + w, std::int64_t{std::max(l.y1, l.y2)} + w);
      return;
    }
    case kImportCircle:
    case kImportHole: {
      const pl3::Point c = Centre(p);
      const std::int64_t r = Radius(p);
      Widen(box, c.x - r, c.y - r, c.x + r, c.y + r);
      return;
    }
    case kImportRectangle: {
      const auto& r = p.as<RectanglePayload>().rect;
      std::int64_t x1 = r.corners[0].x, y1 = r.corners[0].y, x2 = x1, y2 = y1;
      // All four corners are scanned, since a turned rectangle need not have its extremes at
      // corners 0 and 2.
      for (const pl3::Point& c : r.corners) {
        x1 = std::min<std::int64_t>(x1, c.x);
        y1 = std::min<std::int64_t>(y1, c.y);
        x2 = std::max<std::int64_t>(x2, c.x);
        y2 = std::max<std::int64_t>(y2, c.y);
      }
      Widen(box, x1, y1, x2, y2);
      return;
    }
    // The box keeps its former contents here, so a caller that may pass a text has to set it
    // beforehand.
    default: return;
  }
}

std::int64_t ImportPrimitiveGap(const ImportPrimitive& a, const ImportPrimitive& b) {
  auto measurable = [](std::uint16_t k) {
    return k == kImportLine || k == kImportCircle || k == kImportRectangle || k == kImportHole;
  };
  // The -1 is a marker, not a distance: a touch test must compare with 0, as a plain "less than"
  // limit would accept unmeasurable pairs.
  if (!measurable(a.kind) || !measurable(b.kind)) return -1;
  // Put the pair in the order line, round, rectangle.
  auto rank = [](std::uint16_t k) { return k == kImportLine ? 0 : (k == kImportRectangle ? 2 : 1); };
  // Sorting by rank leaves six combinations to handle instead of nine. For a circle and a line, p
  // becomes the line whichever argument it was; on equal ranks p is a.
  const ImportPrimitive& p = rank(a.kind) <= rank(b.kind) ? a : b;
  const ImportPrimitive& q = &p == &a ? b : a;
  if (p.kind == kImportLine) {
    const auto& track = p.as<LinePayload>();
    if (q.kind == kImportLine) return TrackToTrackGap(track, q.as<LinePayload>());
    if (Round(q)) return PointToTrackGap(Centre(q).x, Centre(q).y, Radius(q), track);
    const auto& r = q.as<RectanglePayload>().rect;
    return std::min(TriangleToTrackGap(CornerTriangle(r, 0), track), TriangleToTrackGap(CornerTriangle(r, 1), track));
  }
  if (Round(p)) {
    if (Round(q)) return CircleToCircleGap(Centre(p).x, Centre(p).y, Radius(p), Centre(q).x, Centre(q).y, Radius(q));
    const auto& r = q.as<RectanglePayload>().rect;
    return std::min(PointToTriangleGap(CornerTriangle(r, 0), Centre(p).x, Centre(p).y, Radius(p)),
                    PointToTriangleGap(CornerTriangle(r, 1), Centre(p).x, Centre(p).y, Radius(p)));
  }
  // Reached only by two rectangles, since p has the lower rank. They are compared as axis-aligned
  // boxes, not as triangles.
  return BoxToBoxDistance(OrderedBox(p), OrderedBox(q));
}
