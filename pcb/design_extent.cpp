// The extent of a whole design for Fit To Window in the editors without a
// display list (schematics and library items): every child that is drawn
// where its box says, and on a schematic's page the texts its placed
// symbols show (designators and values stand above and below a symbol's
// body, outside its box).
// A file of its own, since the frame's tests fake it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/frame_hub_seams.h"
#include "objects/designators.h"
#include "objects/dimensioner_seams.h"
#include "objects/locator_kinds.h"
#include "objects/type_codes.h"
#include "pcb/layer_counts.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypePlacedSchematicSymbol = 30;
// A locator's text reaches no further than this from its point (25 mm).
constexpr std::int64_t kLocatorReachLimit = 36000000;

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

bool IsEmptyExtent(const pl3::Box& b) {
  return b.xmin == kEmptyPlaneExtent.xmin && b.ymin == kEmptyPlaneExtent.ymin && b.xmax == kEmptyPlaneExtent.xmax &&
         b.ymax == kEmptyPlaneExtent.ymax;
}

// The extent widened by the box, compared as the stored boxes are, unsigned.
void Widen(pl3::Box& extent, const pl3::Box& by) {
  if (IsEmptyExtent(extent)) {
    extent = by;
    return;
  }
  if (U(by.xmin) < U(extent.xmin)) extent.xmin = by.xmin;
  if (U(by.ymin) < U(extent.ymin)) extent.ymin = by.ymin;
  if (U(by.xmax) > U(extent.xmax)) extent.xmax = by.xmax;
  if (U(by.ymax) > U(extent.ymax)) extent.ymax = by.ymax;
}

// Each text of each placed symbol of the page, where the symbol shows it.
void WidenBySymbolTexts(const Tower* page, pl3::Box& extent) {
  Tower* symbols = GetChildTower(page, kTypePlacedSchematicSymbol);
  while (symbols && FindNextEntity(symbols)) {
    Tower* texts = GetChildTower(symbols, Type_AttributeLocator);
    while (texts && FindNextEntity(texts)) {
      pl3::Box box{};
      if (GetLocatorKindSelectionBox(texts, &box)) Widen(extent, box);
    }
    ReleaseTower(&texts);
  }
  ReleaseTower(&symbols);
}

// Definitions a design carries for its instances (a footprint's pad
// stacks, say) stand about their own origin: they are drawn only through
// the instances that name them, where those stand.
bool IsCarriedDefinition(std::uint16_t code) {
  return (code == Type_SymbolDefinition || code == Type_ShapeDefinition || code == Type_PadStackDefinition ||
         code == Type_Pl2SymbolDefinition);
}

// A library item's designator locator: each shown copy stands at its
// transform's point, its text reaching about its measured width from there
// (the laid-out box's height is not to be trusted for a locator yet).
void WidenByDesignatorCopies(const Tower* designator, pl3::Box& extent) {
  if (!GetDesignatorString(designator)) return;
  Tower* copies = GetChildTower(designator, Type_DesignatorData);
  while (copies && FindNextEntity(copies)) {
    const void* stored = GetEntityData(copies, Type_Transform);
    if (!stored || !GetEntityData(copies, Type_DesignatorInfo)) continue;
    pl3::Transform t;
    std::memcpy(&t, stored, sizeof t);
    std::int64_t reach = 0;
    if (pl3::Box* box = GetDesignatorBox(copies, &pl3::kIdentityTransform, nullptr)) {
      reach = std::clamp<std::int64_t>(std::int64_t{box->xmax} - box->xmin, 0, kLocatorReachLimit);
      std::free(box);
    }
    // Kept in the 32-bit world at its edges.
    const auto at = [reach](std::int32_t v, int side) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + side * reach, INT32_MIN, INT32_MAX));
    };
    Widen(extent, {at(t.tx, -1), at(t.ty, -1), at(t.tx, 1), at(t.ty, 1)});
  }
  ReleaseTower(&copies);
}

pl3::Box DrawnChildrenExtent(const Tower* design) {
  pl3::Box extent = kEmptyPlaneExtent;
  Tower* children = design ? GetAllChildrenTower(design) : nullptr;
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = TowerEntity(children)->typeCode;
    if (IsCarriedDefinition(code)) {
      SkipToNextType(children);
      continue;
    }
    if (code == Type_Designator) {
      WidenByDesignatorCopies(children, extent);
      continue;
    }
    pl3::Box box;
    if (GetBox(children, &box)) Widen(extent, box);
  }
  ReleaseTower(&children);
  return extent;
}

}  // namespace

int GetDesignExtent(const Tower* design, void*, int, pl3::Box* box) {
  pl3::Box extent = DrawnChildrenExtent(design);
  if (design && TowerEntity(design) && LastLevel(design).typeCode == Type_Page) WidenBySymbolTexts(design, extent);
  if (IsEmptyExtent(extent) || !box) return 0;
  *box = extent;
  return 1;
}
