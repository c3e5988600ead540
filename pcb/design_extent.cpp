// The extent of a whole design for Fit To Window in the editors without a
// display list (schematics and library items): every child that has a box,
// and on a schematic's page the texts its placed symbols show (designators
// and values stand above and below a symbol's body, outside its box).
// A file of its own, since the frame's tests fake it.
#include "app/frame_hub_seams.h"
#include "objects/locator_kinds.h"
#include "objects/type_codes.h"
#include "pcb/layer_counts.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypePlacedSchematicSymbol = 30;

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

}  // namespace

int GetDesignExtent(const Tower* design, void*, int, pl3::Box* box) {
  pl3::Box extent = UniteChildBoxes(design, [](std::uint16_t) { return true; });
  if (design && TowerEntity(design) && LastLevel(design).typeCode == Type_Page) WidenBySymbolTexts(design, extent);
  if (IsEmptyExtent(extent) || !box) return 0;
  *box = extent;
  return 1;
}
