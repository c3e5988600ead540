// The placement of a component as an earlier-generation (ghost) symbol: an
// object (163) referring to the ghost definition of its symbol number.
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_sizes.h"
#include "geometry/box_margins.h"
#include "legacy/pl2_symbols.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// The ghost definition's record (162); its name joins the other
// earlier-generation codes in objects/type_codes.h with the ghost symbols.
constexpr std::uint32_t kGhostMirrored = 0x2;
constexpr std::uint16_t kHideOwnItems = 0x1000;
constexpr std::uint8_t kDesignatorShown = 0x01;
constexpr std::uint8_t kDesignatorHidesItems = 0x02;
constexpr std::uint32_t kLeftJustified = 4;
constexpr std::uint32_t kSizeByFontIndex = 1;

// The ghost definition (162) of the design whose Xref holds the index.
Tower* FindGhostDefinition(const Tower* design, std::uint32_t index) {
  // Definitions without an Xref of at least four bytes are passed over. On a match the walk stops
  // and the tower is handed to the caller still standing on that definition, because
  // PlaceGhostSymbol takes the node reference from it.
  Tower* definitions = GetChildTower(design, Type_Pl2SymbolDefinition);
  while (definitions && FindNextEntity(definitions)) {
    const std::uint8_t* xref = ChildPayloadOfAtLeast(definitions, Type_Xref, 4);
    if (xref && ReadU32(xref, 0) == index) {
      LastLevel(definitions).flags = kLevelLast | kLevelPositioned;
      return definitions;
    }
  }
  ReleaseTower(&definitions);
  return nullptr;
}

}  // namespace

// Returns the new object, which the caller releases, or null. The definition is looked up before
// the object is inserted, so a component without one leaves no empty object behind. File symbol
// numbers count from 1 and the Xref from 0: symbol 3 looks for Xref 2, and 0 means no symbol.
Tower* PlaceGhostSymbol(const Tower* design, const Pl2Component& component) {
  if (!design || component.symbol == 0) return nullptr;
  const pl3::Point at = Pl2ComponentPosition(component.x, component.y);
  OwnedTower definition(FindGhostDefinition(design, component.symbol - 1u));
  if (!definition) return nullptr;
  Tower* object = InsertEmptyEntity(design, Type_Pl2Symbol);
  if (!object) return nullptr;

  if (component.designatorFlags & kDesignatorShown) {
    // The attribute byte packs three values. For 0x2B the low three bits give size 3 (named as
    // size 4), bits 3 and 4 give 1, and bit 5 is set.
    const std::uint32_t size = component.designatorAttributes & 7u;
    char name[32];
    FormatPl2SizeName(name, size + 1);
    const std::uint32_t font = FindOrAppendTextSize(size, name);
    // The file's y runs the other way, hence the subtraction from 0. The size argument is a font
    // index here, which kSizeByFontIndex announces.
    Tower* text = MakeGhostText(object, Pl2Length(component.designatorX), pl3::WrappedSub(0, Pl2Length(component.designatorY)),
                                static_cast<std::int32_t>(font), component.designatorLayer == 9 ? 33 : 0,
                                component.designator, (component.designatorAttributes >> 3) & 3u,
                                (component.designatorAttributes & 0x20) != 0, kLeftJustified, kSizeByFontIndex);
    ReleaseTower(&text);
  }
  if (component.designatorFlags & kDesignatorHidesItems) TowerEntity(object)->flags |= kHideOwnItems;

  const bool mirrored = (component.placement & 0x04) != 0;
  const std::uint32_t info[2] = {NodeRefOf(TowerEntity(definition.get())), mirrored ? kGhostMirrored : 0u};
  AddPlacedRecord(object, Type_Pl2SymbolInfo, &info, sizeof info);
  // The transform gets a zero offset because the position is stored separately as the object's
  // origin.
  AddPlacedRecord(object, Type_Transform, Pl2PlacementTransform(component.placement, 0, 0));
  SetTowerOrigin(object, at.x, at.y);
  return object;
}
