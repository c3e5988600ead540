/*
 * Answers yes-or-no questions about pad stacks, pads and pad names by walking child towers and
 * looking at payload bytes. Most symbol tests go through ForEachPad, whose visitor returns false
 * to end the walk early; ReadPadFacts supplies the surface-mount and side bits. The pad-name tests
 * combine in CheckPadNames, which yields failure bits 7 and 8 and places the markers. Several
 * tests read the active window rather than their argument, so ActiveWindowData must be the window
 * of the item under test.
 */
#include "drc/item_check_tests.h"

#include <strings.h>

#include "edit/window_data.h"
#include "geometry/types.h"
#include "objects/info_boxes.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

// Positions in the failure word: bits 7 and 8, matching the texts at those indexes in
// ItemCheckFailureTexts.
constexpr std::uint32_t kDuplicatePadNames = 0x80;
constexpr std::uint32_t kMissingRequestedDuplicate = 0x100;

const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

// The layer codes of a pad stack's layer entries: bit 0 code 1, bit 1 code 2, bit 2 code 32.
unsigned CopperCodesOf(const Tower* padStack) {
  unsigned seen = 0;
  Tower* entries = padStack ? GetChildTower(padStack, Type_PadStackLayerInfo) : nullptr;
  while (entries && FindNextEntity(entries)) {
    // The layer code sits at byte 4, so an entry shorter than five bytes has none and is skipped.
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(entries), 5);
    if (!p) continue;
    if (p[4] == 1) seen |= 1;
    if (p[4] == 2) seen |= 2;
    if (p[4] == 32) seen |= 4;
  }
  ReleaseTower(&entries);
  return seen;
}

// A child tower alone proves nothing; a first successful FindNextEntity shows that a child exists.
// A null parent gives false.
bool HasChild(const Tower* t, std::uint16_t code) {
  Tower* c = t ? GetChildTower(t, code) : nullptr;
  const bool found = c && FindNextEntity(c);
  ReleaseTower(&c);
  return found;
}

// What a pad walk learns of one pad: its definition info's surface-mount bit
// and its own other-side bit; false (reported) when its definition is missing.
struct PadFacts {
  bool surfaceMount;
  bool otherSide;
};
bool ReadPadFacts(const Tower* pad, PadFacts* facts) {
  Tower* def = GetPadStackDef(pad);
  if (!def) {
    ShowAndLogError(nullptr, "Unable to retrieve pad stack def", "BothSymbolSurfacesUsed", 1);
    return false;
  }
  const std::uint8_t* info = ChildPayloadOfAtLeast(def, Type_PadStackDefinitionInfo, 1);
  ReleaseTower(&def);
  if (!info) {
    ShowAndLogError(nullptr, "Unable to retrieve PS def info", "BothSymbolSurfacesUsed", 1);
    return false;
  }
  facts->surfaceMount = (info[0] & 1) != 0;
  // A pad without its own info record counts as not being on the other side.
  const std::uint8_t* own = ChildPayloadOfAtLeast(pad, Type_PadStackInfo, 2);
  facts->otherSide = own && (ReadU16(own, 0) & kPadStackOtherSide) != 0;
  return true;
}

// Calls visit(pad) for each pad of the symbol, newest first, until it returns false.
template <typename Visit>
void ForEachPad(const Tower* symbol, Visit visit) {
  // The visitor gets the walking tower itself, which moves on after it returns, so it must neither
  // release it nor keep it. The release below also covers an early stop.
  Tower* pads = symbol ? GetChildTower(symbol, Type_PadStackInstanceHier) : nullptr;
  while (pads && FindNextEntity(pads)) {
    if (!visit(pads)) break;
  }
  ReleaseTower(&pads);
}

// A null name matches nothing, not even another null, so unnamed pads are not duplicates of each
// other.
bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

int IsPadStackSurfaceMount() {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // The option byte behind KindOptions takes precedence; the window's SurfaceMount is used when
  // that pointer is null.
  const std::uint8_t option = w->KindOptions ? *w->KindOptions : w->SurfaceMount;
  return option & 1;
}

// A surface-mount stack must have code 1 and no other of the three, a through-hole stack all of
// them. Codes 1 and 32 alone give 1 + 4 = 5, which fails both ways.
int IsPadStackLayerSetComplete(const Tower* padStack) {
  const unsigned seen = CopperCodesOf(padStack);
  if (IsPadStackSurfaceMount()) return seen == 1;
  return seen == 7;
}

int HasHoleOrIsSurfaceMount(const Tower* padStack) {
  return IsPadStackSurfaceMount() || HasChild(padStack, Type_Hole);
}

int HasPadStackCopper(const Tower* padStack) { return CopperCodesOf(padStack) != 0; }

int HasDesignatorData(const Tower* symbol) {
  Tower* designators = symbol ? GetChildTower(symbol, Type_Designator) : nullptr;
  bool found = false;
  while (!found && designators && FindNextEntity(designators)) found = HasChild(designators, Type_DesignatorData);
  ReleaseTower(&designators);
  return found;
}

// Through-hole pads are ignored. The walk does not stop early, so each pad whose definition is
// missing gets reported.
int BothSymbolSurfacesUsed(const Tower* symbol) {
  bool flipped = false, unflipped = false;
  ForEachPad(symbol, [&](const Tower* pad) {
    PadFacts f{};
    if (ReadPadFacts(pad, &f) && f.surfaceMount) (f.otherSide ? flipped : unflipped) = true;
    return true;
  });
  return flipped && unflipped;
}

// Stops at the first pad whose definition is found; the pads tried before it are reported. A
// symbol without pads gives 0.
int HasResolvablePads(const Tower* symbol) {
  bool found = false;
  ForEachPad(symbol, [&](const Tower* pad) {
    Tower* def = GetPadStackDef(pad);
    if (!def) ShowAndLogError(nullptr, "Unable to retrieve pad stack def", "BothSymbolSurfacesUsed", 1);
    found = def != nullptr;
    ReleaseTower(&def);
    return !found;
  });
  return found;
}

// Unlike BothSymbolSurfacesUsed this stops as soon as both kinds are seen, and pads that cannot be
// read count as neither.
int HasMixedPadKinds(const Tower* symbol) {
  bool surface = false, through = false;
  ForEachPad(symbol, [&](const Tower* pad) {
    PadFacts f{};
    if (ReadPadFacts(pad, &f)) (f.surfaceMount ? surface : through) = true;
    return !(surface && through);
  });
  return surface && through;
}

int IsRequestedDuplicatePadName(const char* name) {
  bool found = false;
  Tower* records = ActiveDesign() ? GetChildTower(ActiveDesign(), Type_DuplcatePadName) : nullptr;
  while (!found && records && FindNextEntity(records)) {
    const Entity* e = TowerEntity(records);
    if (e->payloadSize <= 4) continue;
    const char* text = reinterpret_cast<const char*>(EntityPayload(e) + 4);
    const std::uint32_t room = e->payloadSize - 4;
    // The text follows a four-byte prefix and must end within the payload. With payloadSize 8
    // there is room for 4 bytes: "A1" ends at 2 and can match, while four characters without a
    // terminator are rejected.
    found = strnlen(text, room) < room && SameName(text, name);
  }
  ReleaseTower(&records);
  return found;
}

// The pad that asked is counted too, so a duplicate means at least two; the walk ends at the
// second.
int IsPadNameDuplicated(const char* name) {
  int count = 0;
  ForEachPad(ActiveDesign(), [&](const Tower* pad) {
    if (SameName(GetPadLabelName(pad), name)) ++count;
    return count < 2;
  });
  return count > 1;
}

int IsLaterPadOfName(const Tower* pad) {
  const char* name = GetPadLabelName(pad);
  if (!name) return 0;
  // One level up from the pad is its parent, whose pads are then walked in the same order as in
  // CheckPadNames. The first one of this name decides: if it is another entity, the given pad is a
  // later one.
  Tower* parent = DuplicateTowerToLevel(pad, static_cast<std::uint8_t>(pad->lastLevel - 1));
  NodeRef first = 0;
  ForEachPad(parent, [&](const Tower* other) {
    if (!SameName(GetPadLabelName(other), name)) return true;
    first = LastLevel(other).entity;
    return false;
  });
  ReleaseTower(&parent);
  return first != 0 && first != LastLevel(pad).entity;
}

void MarkDuplicatePadName(const Tower* symbol, const char* name) {
  Tower* box = CreateInfoBox(ActiveDesign() ? ActiveDesign() : symbol, "Duplicate Pad Name", 1);
  if (!box) return;
  ForEachPad(symbol, [&](const Tower* pad) {
    if (!SameName(GetPadLabelName(pad), name)) return true;
    pl3::Box b{};
    if (GetPadStackInstanceBox(pad, &b)) AddInfoBoxBoxCentre(box, &b);
    return true;
  });
  // The label is placed after the centres have been added. Releasing the tower afterwards leaves
  // the info box in the design.
  PlaceCheckMarkerLabel(box);
  ReleaseTower(&box);
}

// For pads A1, A1 and B2 with only B2 requested as a duplicate, the first A1 sets 0x80 and draws
// the marker, the second is a later pad and draws none, and B2 stands alone and sets 0x100, giving
// 0x180. Unnamed pads are passed over.
std::uint32_t item_check::CheckPadNames(const Tower* symbol) {
  std::uint32_t bits = 0;
  ForEachPad(symbol, [&](const Tower* pad) {
    const char* name = GetPadLabelName(pad);
    if (!name) return true;
    if (IsPadNameDuplicated(name)) {
      if (!IsRequestedDuplicatePadName(name)) {
        bits |= kDuplicatePadNames;
        if (!IsLaterPadOfName(pad)) MarkDuplicatePadName(symbol, name);
      }
    } else if (IsRequestedDuplicatePadName(name)) {
      bits |= kMissingRequestedDuplicate;
    }
    return bits != (kDuplicatePadNames | kMissingRequestedDuplicate);
  });
  return bits;
}

int HasPadLabels(const Tower* symbol) {
  bool found = false;
  ForEachPad(symbol, [&](const Tower* pad) {
    found = HasChild(pad, Type_LabelHier);
    return !found;
  });
  return found;
}

// Looks at the active window's design and gives 0 when there is no active window.
int DesignHasDesignator() { return HasChild(ActiveDesign(), Type_Designator); }

int HasBoardOutline(const Tower* item) {
  return HasChild(item, Type_BoardOutlineArc) || HasChild(item, Type_BoardOutlineLine);
}
