// The one-line description of a picked object (declared in
// objects/selection_seams.h), shown in the pick choice menus and the status
// bar. Kept in a file of its own so that tests can supply their own.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_layers.h"
#include "objects/layer_table.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/selection_seams.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/undo_type_names.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeDesignatorData = 234;
constexpr std::uint16_t kTypeInfoBox = 264;

const char* LocatorKindName(const Entity* e) {
  // A payload too short to hold the kind reads as "Attribute", the same answer an unlisted kind
  // such as 2 or 5 gets below.
  if (e->payloadSize < offsetof(LocatorPayload, kind) + sizeof(std::uint16_t)) return "Attribute";
  std::uint16_t kind = 0;
  std::memcpy(&kind, EntityPayload(e) + offsetof(LocatorPayload, kind), sizeof kind);
  switch (kind) {
    case 1: return "Pin Number Locator";
    case 3: return "Net Name";
    case 4: return "Pin Name Locator";
    case 6: return "Designator Locator";
    case 9: return "IO Port";
    case 10: return "Value Locator";
    case 13: return "Graphical Net Name";
    case 15: return "Named IO Port";
    case 16: return "Net Name Locator";
    case 17: return "Global Net Locator";
    default: return "Attribute";
  }
}

bool IsViaHole(const Entity* e) {
  if (e->payloadSize < sizeof(pl3::HoleLayout)) return false;
  return (EntityPayload(e)[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia) != 0;
}

// The kind name of an item; "Unknown" for a code without one.
const char* KindName(const Entity* e, std::uint32_t editorKind) {
  switch (e->typeCode) {
    // The editor decides the word: the same type code is a "Track" in the PCB editor and a "Line"
    // in the others.
    case Type_Track: return editorKind == kEditorPcb ? "Track" : "Line";
    case Type_Arc: return "Arc";
    case Type_Circle: return "Circle";
    case Type_Polygon: return "Polygon";
    case Type_Text: return "Text";
    case Type_Rectangle: return "Rectangle";
    case Type_Hole: return IsViaHole(e) ? "Via" : "Hole";
    case Type_Plane: return "Plane";
    case Type_PlaneCutout: return "Plane Cutout";
    case Type_ThermalBreak: return "Thermal Break";
    case Type_Centroid: return "Centroid";
    case Type_Spiral: return "Spiral";
    case Type_AttributeLocator: return LocatorKindName(e);
    case Type_SymbolPin: return "Pin";
    case Type_Wire: return "Wire";
    case Type_Bus: return "Bus";
    case Type_SchematicSymbol: return "Schematic Symbol";
    case Type_Datum: return "Datum";
    case Type_LinkedCut: return "Linked Cut";
    case Type_StarEarthTrack: return "Star Earth Track";
    case Type_BoardOutlineArc: return "Arced Outline";
    case Type_BoardOutlineLine: return "Straight Outline";
    case Type_PolygonKeepout: case Type_PolygonViaKeepout: case Type_PolygonPlacementKeepout:
    case Type_ComponentPlacementOutline: case Type_ComponentBodyOutline: case Type_PlatedSlot:
    case Type_NonPlatedSlot: case Type_PolygonWiringKeepout:
      return GetUndoTypeName(e->typeCode);
    case Type_SymbolInstance: return "Symbol";
    case Type_PadStackLayerInfo: return "Shape";
    case Type_PadStackInfo:
    case Type_PadStackInstanceInfo:
    case Type_PadStackInstanceHier: return "Pad";
    case Type_Designator:
    case kTypeDesignatorData: return "Designator";
    case Type_LabelHier:
    case Type_Label: return "Label";
    case Type_Pl2Symbol: return "PL2 Symbol";
    case kTypeInfoBox: return "Info Box";
    default: return "Unknown";
  }
}

// The codes described by their kind and their first layer's name.
bool DescribedWithLayer(std::uint16_t code) {
  // A code added here needs a name in KindName as well, or its line would read "Unknown - " and
  // the layer. Symbol instances, holes, centroids and labels are left out because DescribeObject
  // words them itself.
  switch (code) {
    case Type_Track: case Type_Arc: case Type_Circle: case Type_Polygon: case Type_Text: case Type_Rectangle:
    case Type_Plane: case Type_PlaneCutout: case Type_ThermalBreak: case Type_Spiral: case Type_LinkedCut:
    case Type_StarEarthTrack: case Type_BoardOutlineArc: case Type_BoardOutlineLine: case Type_PolygonKeepout:
    case Type_PolygonViaKeepout: case Type_PolygonPlacementKeepout: case Type_ComponentPlacementOutline:
    case Type_ComponentBodyOutline: case Type_PlatedSlot: case Type_NonPlatedSlot: case Type_PolygonWiringKeepout:
    case Type_PadStackInfo: case Type_PadStackInstanceInfo: case Type_PadStackInstanceHier:
    case Type_PadStackLayerInfo: case Type_Designator: case kTypeDesignatorData: case Type_Pl2Symbol:
      return true;
    default:
      return false;
  }
}

// A placed symbol on the other side of a board draws the texts it carries
// on the opposite layers: its designator stored on the top silkscreen shows
// on the bottom one.
bool TextOfSymbolOnOtherSide(const Tower* item, const CurrentWindowData& w) {
  const std::uint16_t code = LastLevel(item).typeCode;
  // Only a board's designator codes can be swapped to the other side. Testing this first spares
  // other items the search for an enclosing symbol.
  if (w.editorKind != kEditorPcb || (code != Type_Designator && code != kTypeDesignatorData)) return false;
  Tower* instance = GetEnclosingTower(item, Type_SymbolInstance);
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  // The flag is read before instance is released, as info is reached through that tower. Missing
  // or too short info counts as the symbol not being on the other side.
  const bool other = info && (reinterpret_cast<const SymbolInstanceInfo*>(info)->flags & kSymbolInstanceOtherSide);
  ReleaseTower(&instance);
  return other;
}

const char* FirstLayerName(const Tower* item, const CurrentWindowData& w) {
  int layer = GetFirstLayer(item, 0);
  // A layer outside 0 to kLayerCount - 1 gives an empty name, so a track would read "Track - "
  // with nothing after the dash. The check also guards the table index below.
  if (layer < 0 || layer >= static_cast<int>(kLayerCount)) return "";
  if (TextOfSymbolOnOtherSide(item, w) && w.layerTable.layers[layer].oppositeLayer != kNoOppositeLayer)
    layer = w.layerTable.layers[layer].oppositeLayer;
  // The name stays in the window's layer table; the caller copies it, as Format does, and never
  // frees it.
  return w.layerTable.layers[layer].name;
}

// The designator text of a placed symbol, "" when it has none.
const char* InstanceDesignator(const Tower* instance, Tower** group) {
  *group = GetChildTower(instance, Type_Designator);
  // The group is handed back even when the answer is "", and the text may lie inside it, so the
  // caller releases the group only after using the text.
  if (!*group || !FindNextEntity(*group)) return "";
  const char* text = GetDesignatorText(*group);
  return text ? text : "";
}

// Prints twice: the first call only measures, the second fills a malloc block of that size plus
// one for the terminator. "%s - %s" with "Arc" and "Top" measures 9 and allocates 10. Arguments
// the format does not use are ignored. The result is null when malloc fails; otherwise the block
// is given back with free.
char* Format(const char* format, const char* a, const char* b = "", const char* c = "") {
  const int size = std::snprintf(nullptr, 0, format, a, b, c);
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
  if (text) std::snprintf(text, static_cast<std::size_t>(size) + 1, format, a, b, c);
  return text;
}

}  // namespace

// Tries the wordings in order: schematic editors first, then symbols, then kinds with a layer,
// then the few with a bare name. The order matters, because a line in a schematic editor must not
// gain a layer name. Without an item or an active window the result is null, which callers must
// expect; otherwise the text is a new malloc block that they own.
char* DescribeObject(const Tower* item) {
  const Entity* e = TowerEntity(item);
  const CurrentWindowData* w = ActiveWindowData;
  if (!e || !w) return nullptr;
  const char* kind = KindName(e, w->editorKind);
  // The schematic editors name every item by its kind alone.
  if (w->editorKind == kEditorSchematic || w->editorKind == kEditorSchematicSymbol) return Format("%s", kind);
  if (e->typeCode == Type_SymbolInstance) {
    // With bit 0 of the definition flag set, the designator brackets are left out altogether;
    // otherwise a symbol without a designator still shows them empty, as in "Symbol [] - Top".
    if (GetInstanceDefinitionFlag(item) & 1) return Format("%s - %s", kind, FirstLayerName(item, *w));
    Tower* group = nullptr;
    char* text = Format("%s [%s] - %s", kind, InstanceDesignator(item, &group), FirstLayerName(item, *w));
    ReleaseTower(&group);
    return text;
  }
  if (DescribedWithLayer(e->typeCode)) return Format("%s - %s", kind, FirstLayerName(item, *w));
  // KindName may have given a real name to a code that ends in null here: a wire outside the
  // schematic editors is named "Wire" and still gets no description.
  switch (e->typeCode) {
    case Type_Label: case kTypeInfoBox: case Type_Hole: case Type_Centroid:
      return Format("%s", kind);
    default:
      // Elsewhere the schematic kinds (locators, pins, wires), datums and
      // unknown codes have no line of their own.
      return nullptr;
  }
}
