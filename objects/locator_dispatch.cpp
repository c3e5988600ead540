/*
 * Holds the rules for attribute locators, the records that place an attribute's text: naming by
 * kind, turning, justification, moving, and finding pins and attributes around a symbol. Turning
 * works on exact quarter turns, which SameRotation compares without their translation. Moves
 * either shift the locator by a page distance or first turn that distance back into the parent's
 * coordinates. Towers obtained for a search or a parent lookup are released before the function
 * returns, except one handed back as the result. LastLocatorDefaults is shared state that carries
 * style and rotation from one locator to the next.
 */
#include "objects/locator_dispatch.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

using pl3::Transform;

// One set for all locators: RememberLocatorDefaults writes it, ApplyLocatorDefaults reads it, and
// the registered reset puts back its initial values.
LocatorPlacingDefaults LastLocatorDefaults;

namespace {

void ResetLocatorDefaults() { LastLocatorDefaults = LocatorPlacingDefaults{}; }
// The initialiser exists for its side effect, registering the reset during static initialisation.
const bool g_registered = pl3::RegisterGlobalReset(&ResetLocatorDefaults);

// Indexed by locator kind, so the order is fixed. Kinds 0 and 14 share the name "User", so a name
// cannot be turned back into a kind.
const char* const kLocatorKindNames[kLocatorKindCount] = {
    "User",        "Pin Number", "Designator Name", "Net Name",   "Pin Name",         "Function Name",
    "Designator",  "Gate Name",  "Global Net",      "IO Port",    "Value",            "Name",
    "Footprint",   "Graphic Net Name", "User",      "Named IO Port", "Display Net Name", "Display Global Nets"};

// The quarter turns in the order of an anticlockwise step.
const Transform* const kQuarterTurns[4] = {&pl3::R0, &pl3::R90, &pl3::R180, &pl3::R270};

// The position in kQuarterTurns; anything that is not R0, R180 or R270 counts as R90.
int QuarterTurnIndex(const Transform& t) {
  if (SameRotation(t, pl3::R0)) return 0;
  if (SameRotation(t, pl3::R180)) return 2;
  if (SameRotation(t, pl3::R270)) return 3;
  return 1;
}

// Assigns the whole transform, so the locator's translation is replaced along with its rotation.
void SetRotation(LocatorPayload* locator, const Transform& rotation) {
  locator->head.transform = rotation;
}

}  // namespace

const char* GetLocatorKindName(std::uint32_t kind) {
  return kind < kLocatorKindCount ? kLocatorKindNames[kind] : "";
}

int IsHandledLocatorKind(std::uint32_t kind) {
  switch (kind) {
    case 1: case 3: case 4: case 6: case 9: case 10: case 13: case 14: case 15: case 16: case 17:
      return 1;
    default:
      return 0;
  }
}

// The listed kinds are the same as in IsHandledLocatorKind, and the rest share 30; a kind added to
// one list needs a look at the other.
std::uint32_t LocatorMenuKind(std::uint32_t kind) {
  switch (kind) {
    case 1: return 23;
    case 3: return 27;
    case 4: return 22;
    case 6: return 24;
    case 9: return 25;
    case 10: return 26;
    case 13: return 29;
    case 14: return 28;
    case 15: return 33;
    case 16: return 39;
    case 17: return 38;
    default: return 30;
  }
}

// Both RememberLocatorDefaults and ApplyLocatorDefaults ask this, so an excluded kind neither
// changes the stored defaults nor takes them.
int LocatorKindKeepsDefaults(std::uint32_t kind) {
  return !(kind == 6 || kind == 9 || kind == 13 || kind == 15 || kind == 17);
}

// An exact comparison of the four rotation terms. The translation is ignored, so a placed item
// still matches R90 and the other constants.
bool SameRotation(const Transform& a, const Transform& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

int RotateLocatorText(LocatorPayload* locator, int direction) {
  if (!IsHandledLocatorKind(locator->kind)) {
    MessageBeep(0);
    return 0;
  }
  // Three steps forward equal one step back and keep the index from going negative: from R0,
  // direction 0 gives R90, and another direction gives index 3, R270.
  int step = direction == 0 ? 1 : 3;
  SetRotation(locator, *kQuarterTurns[(QuarterTurnIndex(locator->head.transform) + step) % 4]);
  return 1;
}

// Each call turns the text by a quarter, so repeated calls go on turning it. With a placement
// other than R90, kOthers runs anticlockwise, R0 to R90 to R180 to R270 to R0; with R90 it runs
// clockwise.
int NormaliseLocatorRotation(LocatorPayload* locator, const Transform& placement) {
  if (!IsHandledLocatorKind(locator->kind)) {
    MessageBeep(0);
    return 0;
  }
  // Rows R0, R270, R180, other; columns: placement not R90 (p = 1), exactly R90 (p = 0).
  static const Transform* const kOthers[4][2] = {{&pl3::R90, &pl3::R270},
                                                {&pl3::R0, &pl3::R180},
                                                {&pl3::R270, &pl3::R90},
                                                {&pl3::R180, &pl3::R0}};
  // Turns the opposite way to kOthers in both columns: R0 goes to R270 when the placement is not
  // R90, and to R90 when it is.
  static const Transform* const kGraphicNetName[4][2] = {{&pl3::R270, &pl3::R90},
                                                        {&pl3::R180, &pl3::R0},
                                                        {&pl3::R90, &pl3::R270},
                                                        {&pl3::R0, &pl3::R180}};
  // This is a reference into the locator, so the row has to be worked out before SetRotation
  // overwrites it.
  const Transform& rotation = locator->head.transform;
  int row = SameRotation(rotation, pl3::R0) ? 0 : SameRotation(rotation, pl3::R270) ? 1
            : SameRotation(rotation, pl3::R180) ? 2 : 3;
  int column = SameRotation(placement, pl3::R90) ? 1 : 0;
  const auto& table = locator->kind == kLocatorGraphicNetName ? kGraphicNetName : kOthers;
  SetRotation(locator, *table[row][column]);
  return 1;
}

// For R180 and R90 it swaps 4 with 8 and 16 with 32; other rotations return the value unchanged.
// The tests run in order and the first match is returned alone, so the argument is taken to hold a
// single flag.
std::uint32_t AdjustJustificationForTransform(const Transform& rotation, std::uint32_t justification) {
  if (!SameRotation(rotation, pl3::R180) && !SameRotation(rotation, pl3::R90)) return justification;
  if (justification & 4) return 8;
  if (justification & 8) return 4;
  if (justification & 16) return 32;
  if (justification & 32) return 16;
  return justification;
}

// Uses the same two rotations as AdjustJustificationForTransform, so the anchor agrees with what
// that function makes of flag 4.
std::uint32_t GetTextAnchorForTransform(const Transform& rotation) {
  return SameRotation(rotation, pl3::R180) || SameRotation(rotation, pl3::R90) ? 8 : 4;
}

void GetReadableTextTransform(Transform* result, const Transform& placement) {
  *result = IsVerticalTransform(placement) ? pl3::R270 : pl3::kIdentityTransform;
}

int IsVerticalTransform(const Transform& rotation) {
  return SameRotation(rotation, pl3::R90) || SameRotation(rotation, pl3::R270);
}

// Part 0 shifts anchor and text together by delta. Part 11 ignores delta and puts the text at the
// active window's cursor, leaving the anchor in place.
int TranslateLocator(LocatorPayload* locator, pl3::Point delta, int part) {
  if (part == 0) {
    locator->x += delta.x;
    locator->y += delta.y;
    locator->textX += delta.x;
    locator->textY += delta.y;
    return 1;
  }
  if (part != 11 || !ActiveWindowData) return 0;
  pl3::Point cursor = ActiveWindowData->Cursor;
  // Widened to 64 bits because squares soon exceed 32: a distance of 50000 gives 2500000000.
  std::int64_t dx = std::int64_t{cursor.x} - locator->x;
  std::int64_t dy = std::int64_t{cursor.y} - locator->y;
  if (dx * dx + dy * dy > kLocatorTextDragReach * kLocatorTextDragReach) return 0;
  // The reach is measured from the raw cursor; snapping comes after, so it affects where the text
  // lands but not whether the move is accepted.
  if (WalkHandlers.snapXY) WalkHandlers.snapXY(&cursor.x, &cursor.y, 0);
  locator->textX = cursor.x;
  locator->textY = cursor.y;
  return 1;
}

// The corners may come in any order and the edges count as inside: the box from (10, 0) to (0, 5)
// contains (10, 5).
int IsPointInBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t px,
                 std::int32_t py) {
  std::int32_t xlo = x1 < x2 ? x1 : x2, xhi = x1 < x2 ? x2 : x1;
  std::int32_t ylo = y1 < y2 ? y1 : y2, yhi = y1 < y2 ? y2 : y1;
  return px >= xlo && px <= xhi && py >= ylo && py <= yhi;
}

// The corner is read from elements 2 and 3, so the record needs at least four values. Subtracting
// as double avoids integer overflow, and the result is cut, not rounded: an offset of (1, 1) gives
// 1.
std::int32_t DistanceToCorner(const std::int32_t* record, std::int32_t x, std::int32_t y) {
  double dx = double(x) - record[2], dy = double(y) - record[3];
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
}

namespace {

std::int32_t NearestOnAxis(std::int32_t low, std::int32_t high, std::int32_t v) {
  const std::int64_t centre = (std::int64_t{low} + high) / 2;
  const std::int64_t dLow = std::llabs(std::int64_t{v} - low);
  const std::int64_t dCentre = std::llabs(std::int64_t{v} - centre);
  const std::int64_t dHigh = std::llabs(std::int64_t{v} - high);
  // The centre wins ties: on 0 to 100, the value 25 is equally far from 0 and 50 and gives 50.
  if (dCentre <= dLow && dCentre <= dHigh) return static_cast<std::int32_t>(centre);
  return dLow <= dHigh ? low : high;
}

constexpr std::uint16_t kTypeSchematicSymbolGroup = 30;
constexpr std::uint16_t kTypePackageGate = 11026;

bool DragsWithItem(std::uint16_t kind) {
  return kind == kLocatorDesignator || kind == kLocatorValue || kind == kLocatorUserAttribute ||
         kind == kLocatorDisplayNetName || kind == kLocatorDisplayGlobalNets;
}

// Calls `visit` with each Symbol Pin's Origin payload until it returns true;
// the pin's Tower is handed along.
template <typename Visit>
bool ForEachPinOrigin(const Tower* symbol, Visit visit) {
  // The child tower belongs to this function and is released below. The visitor sees that same
  // tower standing on the current pin, so it has to make its own tower for anything it wants to
  // keep.
  Tower* pins = symbol ? GetChildTower(symbol, Type_SymbolPin) : nullptr;
  bool stopped = false;
  while (!stopped && pins && FindNextEntity(pins)) {
    // A pin whose Origin payload is missing or shorter than eight bytes is passed over.
    const std::uint8_t* origin = ChildPayloadOfAtLeast(pins, Type_Origin, 8);
    if (origin) stopped = visit(pins, ReadI32(origin, 0), ReadI32(origin, 4));
  }
  ReleaseTower(&pins);
  return stopped;
}

}  // namespace

// Each axis is decided on its own, so the result is a corner, the middle of an edge or the centre
// of the box. For a box of 0 to 100 by 0 to 40, the point (120, 18) gives (100, 20), the middle of
// the right edge.
pl3::Point LeaderTargetPoint(const pl3::Box& box, std::int32_t x, std::int32_t y) {
  return {NearestOnAxis(box.xmin, box.xmax, x), NearestOnAxis(box.ymin, box.ymax, y)};
}

// Moves the anchor of a locator of the five DragsWithItem kinds and leaves textX and textY alone.
// It returns 0 and changes nothing when the locator has no parent level or the parent offers no
// transform.
int MoveLocatorWithItem(const Tower* locator, pl3::Point delta) {
  Entity* e = TowerEntity(locator);
  auto* payload = reinterpret_cast<LocatorPayload*>(PayloadOfAtLeast(e, sizeof(LocatorPayload)));
  if (!payload || e->typeCode != Type_AttributeLocator || !DragsWithItem(payload->kind) || locator->lastLevel == 0)
    return 0;
  Tower* parent = DuplicateTowerToLevel(locator, static_cast<std::uint8_t>(locator->lastLevel - 1));
  Entity* p = TowerEntity(parent);
  Transform turn = pl3::kIdentityTransform;
  bool found = false;
  bool mirrored = false;
  if (p && p->typeCode == Type_AttributeLocator) {
    const std::uint8_t* q = PayloadOfAtLeast(p, sizeof(LocatorPayload));
    if (q) {
      // Copied by value, so the turn remains usable after the parent tower is released.
      std::memcpy(&turn, q + offsetof(LocatorPayload, head.transform), sizeof turn);
      found = true;
    }
  } else if (p && p->typeCode == kTypeSchematicSymbolGroup) {
    const std::uint8_t* q = ChildPayloadOfAtLeast(parent, Type_Transform, sizeof(Transform));
    if (q) {
      std::memcpy(&turn, q, sizeof turn);
      found = true;
    }
    const std::uint8_t* link = ChildPayloadOfAtLeast(parent, Type_SchematicSymbol, 4);
    mirrored = link && (ReadU32(link, 0) & 1);
  }
  ReleaseTower(&parent);
  if (!found) return 0;
  // The anchor is a point of the parent's drawing, which the parent's
  // orientation (a quarter turn, perhaps mirrored) turns onto the page: the
  // move the mouse made on the page is turned back into the parent's
  // coordinates, so that the text follows the mouse however the symbol is
  // turned.
  const Transform back{turn.a, turn.c, turn.b, turn.d, 0, 0};
  pl3::TransformVector(&back, delta.x, delta.y);
  // The mirror is undone after the turn, in the parent's coordinates: (5, 2) becomes (-5, 2).
  if (mirrored) delta.x = -delta.x;
  payload->x += delta.x;
  payload->y += delta.y;
  return 1;
}

// Coordinates have to match exactly. The result is null when no pin lies there, or when the first
// pin at the point lacks an attribute of this kind, even if another pin shares the spot.
Tower* FindPinAttributeAt(const Tower* symbol, std::int32_t x, std::int32_t y, std::uint32_t kind) {
  Tower* found = nullptr;
  ForEachPinOrigin(symbol, [&](Tower* pin, std::int32_t px, std::int32_t py) {
    if (px != x || py != y) return false;
    Tower* attributes = GetChildTower(pin, Type_Attribute);
    while (!found && attributes && FindNextEntity(attributes)) {
      const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), 4);
      // The new tower is made from the pin and the attribute, so it does not rest on the
      // attributes tower released below.
      if (a && ReadU32(a, 0) == kind) found = EntityToTower(pin, TowerEntity(attributes), -1);
    }
    ReleaseTower(&attributes);
    return true;  // only the first pin at the point counts
  });
  return found;
}

int HasPinAt(const Tower* symbol, std::int32_t x, std::int32_t y) {
  return ForEachPinOrigin(symbol, [&](Tower*, std::int32_t px, std::int32_t py) { return px == x && py == y; });
}

void DeletePackageGateRecords(const Tower* t) {
  if (t) DeleteChildEntities(t, kTypePackageGate);
}

// A locator keeps its kind in a 16-bit field, an attribute in the first 32 bits of its payload. A
// result of 0 is ambiguous: it stands for a missing, short or other record, but is also a valid
// locator kind.
std::uint32_t GetAttributeKind(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e) return 0;
  if (e->typeCode == Type_AttributeLocator) {
    // Asks for no more bytes than reach the end of the kind field, so a payload shorter than a
    // full LocatorPayload still gives its kind.
    const std::uint8_t* p = PayloadOfAtLeast(e, offsetof(LocatorPayload, kind) + 2);
    return p ? ReadU16(p, offsetof(LocatorPayload, kind)) : 0;
  }
  if (e->typeCode == Type_Attribute) {
    const std::uint8_t* p = PayloadOfAtLeast(e, 4);
    return p ? ReadU32(p, 0) : 0;
  }
  return 0;
}

void RememberLocatorDefaults(const LocatorPayload* locator) {
  if (!LocatorKindKeepsDefaults(locator->kind)) return;
  // The masks keep just the justification flags, 16 and 32 here and 4 and 8 below: a style1 of 17
  // is stored as 16.
  LastLocatorDefaults.vertical = locator->style1 & 48;
  LastLocatorDefaults.horizontal = locator->style2 & 12;
  LastLocatorDefaults.rotation = locator->head.transform;
}

void ApplyLocatorDefaults(LocatorPayload* locator) {
  if (!LocatorKindKeepsDefaults(locator->kind)) return;
  // Both styles are assigned whole, so other bits the locator had in them are cleared.
  locator->style1 = LastLocatorDefaults.vertical;
  locator->style2 = LastLocatorDefaults.horizontal;
  locator->head.transform = LastLocatorDefaults.rotation;
}
