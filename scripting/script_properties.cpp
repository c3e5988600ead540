// The methods of Graphic and Package: getproperties turns a design object
// into a table of named properties, setproperties applies such a table back.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "geometry/transform.h"
#include "objects/active_window.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/indexed_sizes.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "pcb/netlist_fields.h"
#include "platform/text_case.h"
#include "schematic/schematic_records.h"
#include "scripting/script_design.h"
#include "scripting/script_module.h"
#include "scripting/script_properties.h"
#include "store/tower.h"

namespace {

// Both GraphicHead::sizeFlags and DesignatorInfo::flags keep the size type in their two low bits.
// Just the value 1 means indexed; 0, 2 and 3 are all reported as "fixed", so flags of 5 (5 & 3 =
// 1) are indexed and flags of 6 (6 & 3 = 2) are fixed.
constexpr std::uint16_t kSizeTypeBits = 0x3;
constexpr std::uint16_t kSizeTypeIndexed = 1;
constexpr std::uint32_t kUserAttributeKind = 14;

// Expects the table on top of the stack: the two pushes move it to -3, and lua_settable pops both
// again, so calls can follow one another without any stack bookkeeping.
void SetField(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, key);
  lua_pushstring(L, value);
  lua_settable(L, -3);
}

void SetField(lua_State* L, const char* key, double value) {
  lua_pushstring(L, key);
  lua_pushnumber(L, value);
  lua_settable(L, -3);
}

// Has its own name because a bool given to SetField would quietly convert to double and reach the
// script as 1 or 0, and 0 counts as true in Lua.
void SetFlag(lua_State* L, const char* key, bool value) {
  lua_pushstring(L, key);
  lua_pushboolean(L, value);
  lua_settable(L, -3);
}

const char* LayerName(std::uint8_t layer) {
  const LayerTable* table = ActiveLayerTable();
  return table ? table->layers[layer].name : "";
}

// Entry n of the list of the graphic's size kind, or null when the window
// has no such entry.
const SizeEntry* GetGraphicSizeEntry(std::uint32_t kind, std::uint32_t index) {
  // The order of the tests matters: kind must be proved in range before it picks the list whose
  // count then bounds index. The result points into the window's table and is not a copy.
  const SizeTable* table = ActiveSizeTable();
  if (!table || kind >= kSizeKindCount || index >= (*table)[kind].count()) return nullptr;
  return &(*table)[kind].entries[index];
}

// "width" and the like of an indexed graphic: twice the entry's (halved)
// value over its unit's factor, or the value itself where the list keeps
// whole sizes. False when the entry is missing.
bool PushIndexedLength(lua_State* L, const char* key, const SizeEntry* entry, bool second, bool halved) {
  // The unit is checked because it indexes WorldUnitsPerUnit here and LengthUnitWords in the
  // callers, so a caller may use entry->unit only after a true result. On false nothing has been
  // written to the table.
  if (!entry || entry->unit >= pl3::LengthUnitCount) return false;
  const double value = second ? entry->value2 : entry->value1;
  // With a stored value of 50 and a unit factor of 10, a halved entry gives 2 * 50 / 10 = 10 and a
  // whole one gives 5.
  SetField(L, key, (halved ? 2.0 : 1.0) * value / static_cast<double>(pl3::WorldUnitsPerUnit[entry->unit]));
  return true;
}

// Writes the number under key and hands back the word of the unit it chose, which the caller still
// has to store as "sizeunits".
const char* PushFixedLength(lua_State* L, const char* key, double length) {
  const BestLength best = FormatLengthBestUnit(length);
  SetField(L, key, best.value);
  return best.unit;
}

struct SizedHead {
  const GraphicHead* head;
  bool indexed;
};

// "highlighted", "sizetype", "sizeindex" (indexed only) and "layer".
void PushCommonProperties(lua_State* L, const Entity* e, const GraphicHead& head) {
  // The highlight comes from the entity's own flags, the rest from the head inside its payload.
  SetFlag(L, "highlighted", (e->flags & kEntityHighlighted) != 0);
  const bool indexed = (head.sizeFlags & kSizeTypeBits) == kSizeTypeIndexed;
  SetField(L, "sizetype", indexed ? "indexed" : "fixed");
  if (indexed) SetField(L, "sizeindex", head.sizeIndex);
  SetField(L, "layer", LayerName(head.layer));
}

// Must stay the same test as in PushCommonProperties, or "sizetype" could say one thing while the
// lengths are read the other way.
bool IsIndexed(const GraphicHead& head) { return (head.sizeFlags & kSizeTypeBits) == kSizeTypeIndexed; }

// Casts the payload without a length check; GraphicGetProperties has already made sure that it
// holds a whole LinePayload.
void PushTrackLike(lua_State* L, const Entity* e, const std::uint8_t* payload) {
  const auto& line = *reinterpret_cast<const LinePayload*>(payload);
  PushCommonProperties(L, e, line.head);
  if (IsIndexed(line.head)) {
    // The size kind is worked out from the type code and payload because several graphic types
    // share this function and need not share one size list.
    const SizeEntry* entry = GetGraphicSizeEntry(GetEntitySizeKind(e->typeCode, payload), line.head.sizeIndex);
    if (PushIndexedLength(L, "width", entry, false, true))
      SetField(L, "sizeunits", pl3::LengthUnitWords[entry->unit]);
    // With a missing entry the script still sees "sizetype" and "sizeindex", but neither "width"
    // nor "sizeunits".
    return;
  }
  // The record keeps half the width, hence the doubling. The inner call finishes first, stores
  // "width" and leaves the stack as it was, so the outer SetField finds the table on top again.
  SetField(L, "sizeunits", PushFixedLength(L, "width", 2.0 * line.width));
}

void PushCircle(lua_State* L, const Entity* e, const std::uint8_t* payload) {
  const auto& circle = *reinterpret_cast<const CirclePayload*>(payload);
  PushCommonProperties(L, e, circle.head);
  if (IsIndexed(circle.head)) {
    const SizeEntry* entry = GetGraphicSizeEntry(SizeKind_Circles, circle.head.sizeIndex);
    if (PushIndexedLength(L, "diameter", entry, false, true))
      SetField(L, "sizeunits", pl3::LengthUnitWords[entry->unit]);
    return;
  }
  // The record keeps the radius: a size of 30 is reported as a diameter of 60 world units,
  // expressed in the unit chosen for it.
  SetField(L, "sizeunits", PushFixedLength(L, "diameter", 2.0 * circle.size));
}

void PushRectangle(lua_State* L, const Entity* e, const std::uint8_t* payload) {
  const auto& r = *reinterpret_cast<const pl3::RectangleLayout*>(payload);
  PushCommonProperties(L, e, r.head);
  if (IsIndexed(r.head)) {
    // A rectangle entry keeps the whole width and height, not halves.
    const SizeEntry* entry = GetGraphicSizeEntry(SizeKind_Rectangles, r.head.sizeIndex);
    // Width is value1 and length is value2 of the same entry. Both calls test the same entry and
    // unit, so they succeed or fail together and no half-filled pair arises.
    if (PushIndexedLength(L, "width", entry, false, false) && PushIndexedLength(L, "length", entry, true, false))
      SetField(L, "sizeunits", pl3::LengthUnitWords[entry->unit]);
    return;
  }
  // Corners 0 and 2 are taken as opposite ones and may come in either order: (100, 50) and (40,
  // 250) give a width of 60 and a length of 200.
  const double dx = std::abs(static_cast<double>(r.corners[2].x) - r.corners[0].x);
  const double dy = std::abs(static_cast<double>(r.corners[2].y) - r.corners[0].y);
  PushFixedLength(L, "width", dx);
  SetField(L, "sizeunits", PushFixedLength(L, "length", dy));
}

void PushHole(lua_State* L, const Entity* e, const std::uint8_t* payload) {
  const auto& hole = *reinterpret_cast<const pl3::HoleLayout*>(payload);
  // This flag decides which size list is used and whether there is a copper diameter at all; a
  // plain hole reports just "holediameter".
  const bool via = (hole.flags & kHoleIsVia) != 0;
  PushCommonProperties(L, e, hole.head);
  if (IsIndexed(hole.head)) {
    const SizeEntry* entry = GetGraphicSizeEntry(via ? SizeKind_Vias : SizeKind_Holes, hole.head.sizeIndex);
    if (!PushIndexedLength(L, "holediameter", entry, false, true)) return;
    // The result can be ignored, since the line above has already passed the same entry and unit
    // through the same test.
    if (via) PushIndexedLength(L, "copperdiameter", entry, true, true);
    SetField(L, "sizeunits", pl3::LengthUnitWords[entry->unit]);
    return;
  }
  const char* unit = PushFixedLength(L, "holediameter", 2.0 * hole.size1);
  if (via) unit = PushFixedLength(L, "copperdiameter", 2.0 * hole.size2);
  SetField(L, "sizeunits", unit);
}

// Font sizes are passed on as stored, neither doubled nor divided by a unit factor, and
// "sizeunits" is the word "font" in every case. An index without an entry leaves "size" out.
void PushFontSize(lua_State* L, bool indexed, std::uint32_t index, std::int32_t own) {
  if (!indexed) {
    SetField(L, "size", static_cast<std::uint32_t>(own));
  } else if (const SizeEntry* entry = GetGraphicSizeEntry(SizeKind_Fonts, index)) {
    SetField(L, "size", static_cast<std::uint32_t>(entry->value1));
  }
  SetField(L, "sizeunits", "font");
}

void PushText(lua_State* L, const Entity* e, const std::uint8_t* payload) {
  const auto& text = *reinterpret_cast<const TextPayload*>(payload);
  PushCommonProperties(L, e, text.head);
  PushFontSize(L, IsIndexed(text.head), text.head.sizeIndex, text.size);
  std::uint32_t font = 0;
  // Copied bytewise because the number lies in a byte array, which promises no alignment for a
  // 32-bit read.
  std::memcpy(&font, text.bytes52, sizeof font);
  SetField(L, "fontname", ScriptFontName(font).c_str());
  const auto* chars = reinterpret_cast<const char*>(payload + offsetof(TextPayload, text));
  // The text may fill the payload to its end without a terminator, so strnlen is bounded by what
  // is left. The subtraction can't wrap: GraphicGetProperties demands at least one byte beyond the
  // text's offset.
  const std::size_t room = e->payloadSize - offsetof(TextPayload, text);
  SetField(L, "string", std::string(chars, strnlen(chars, room)).c_str());
}

// The info record (233 or 310) of the newest displayed copy of a designator
// or attribute group, or null.
DesignatorInfo* NewestCopyInfo(const Tower* group, std::uint16_t copyCode, std::uint16_t infoCode) {
  OwnedTower copy(NewestChildTower(group, copyCode));
  // A record shorter than DesignatorInfo counts as missing, so callers must test for null before
  // reading it.
  return reinterpret_cast<DesignatorInfo*>(ChildPayloadOfAtLeast(copy.get(), infoCode, sizeof(DesignatorInfo)));
}

// An instance whose info record is missing or too short counts as not being on the other side.
bool InstanceOnOtherSide(const Tower* instance) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  return info && (ReadU32(info, 0) & kSymbolInstanceOtherSide) != 0;
}

// The shared part of designators and attribute copies.
void PushCopyProperties(lua_State* L, const Entity* e, const DesignatorInfo& info, const Tower* instance) {
  SetFlag(L, "highlighted", (e->flags & kEntityHighlighted) != 0);
  const bool indexed = (info.flags & kSizeTypeBits) == kSizeTypeIndexed;
  SetField(L, "sizetype", indexed ? "indexed" : "fixed");
  if (indexed) SetField(L, "sizeindex", info.sizeIndex);
  // A copy in a symbol placed on the other side reports the mirror of its stored layer. Outside
  // any symbol instance is null and the stored layer stands.
  const bool flipped = instance && InstanceOnOtherSide(instance);
  SetField(L, "layer", flipped ? GetMirrorLayer(info.layer) : info.layer);
  PushFontSize(L, indexed, info.sizeIndex, info.explicitSize);
  SetField(L, "fontname", ScriptFontName(info.font).c_str());
}

void PushDesignator(lua_State* L, const Entity* e, const Tower* group) {
  const DesignatorInfo* info = NewestCopyInfo(group, Type_DesignatorData, Type_DesignatorInfo);
  OwnedTower instance(AncestorOfType(group, Type_SymbolInstance));
  // Without an info record the size, layer and font fields are left out, while the three fields
  // below are still set.
  if (info) PushCopyProperties(L, e, *info, instance.get());
  const char* text = GetDesignatorText(group);
  SetField(L, "string", text ? text : "");
  SetField(L, "surfacemount", instance && IsSurfaceMountSymbol(instance.get()) ? "yes" : "no");
  // A designator without an info record is reported as visible, because only a set hidden bit
  // makes it "no".
  const bool hidden = info && (info->display & kDesignatorHidden) != 0;
  SetField(L, "visible", hidden ? "no" : "yes");
}

void PushAttributeCopy(lua_State* L, const Entity* e, const Tower* group) {
  const DesignatorInfo* info = NewestCopyInfo(group, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo);
  OwnedTower instance(AncestorOfType(group, Type_SymbolInstance));
  if (info) PushCopyProperties(L, e, *info, instance.get());
  const char* name = GetNewestChildText(group, kTypeAttributeName);
  const char* value = GetNewestChildText(group, kTypeAttributeValue);
  SetField(L, "name", name ? name : "");
  SetField(L, "string", value ? value : "");
}

void PushSymbol(lua_State* L, const Tower* instance) {
  const char* designator = GetInstanceDesignatorText(instance);
  SetField(L, "designator", designator ? designator : "");
  // The designator is the key into the design's imported netlist. Without a designator, a design
  // or a matching imported symbol, "attributes" is absent, not an empty table.
  if (!designator || !ActiveWindowData || !ActiveWindowData->design) return;
  OwnedTower group(NewestChildTower(ActiveWindowData->design, Type_NetHierGroup));
  OwnedTower imported(group ? FindImportedSymbol(group.get(), designator) : nullptr);
  if (!imported) return;
  // Key and new table stay on the stack while the loop runs, so SetField fills the inner table;
  // the lua_settable after the loop then stores it in the outer one.
  lua_pushstring(L, "attributes");
  lua_newtable(L);
  for (const ImportedAttribute& a : GetImportedAttributes(imported.get())) {
    if (!a.value || !*a.value) continue;
    std::string name(a.name);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    // Names differing just in case end up on one key, where the later value wins.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SetField(L, name.c_str(), a.value);
  }
  lua_settable(L, -3);
}

int GraphicGetProperties(lua_State* L) {
  GraphicHandle* g = CheckGraphic(L, 1);
  lua_newtable(L);
  // An empty handle goes on as type 0 with no payload and size 0 instead of returning early, so
  // the script still gets a table with a "type" field.
  const Entity* e = g->entity ? TowerEntity(g->entity) : nullptr;
  const std::uint16_t type = e ? e->typeCode : 0;
  const std::uint8_t* payload = e ? EntityPayload(e) : nullptr;
  const std::uint32_t size = e ? e->payloadSize : 0;
  // Each record must hold what is read of it; a short one is "unknown".
  std::uint32_t needed = 0;
  // Goes together with the second switch below: the Push functions for these types cast the
  // payload unchecked, so a type added there needs its minimum here. Designators, attribute groups
  // and symbols are read through their child records and need none.
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_LinkedCut: case Type_StarEarthTrack:
    case Type_PlatedSlot: case Type_NonPlatedSlot: needed = sizeof(LinePayload); break;
    case Type_Circle: needed = sizeof(CirclePayload); break;
    case Type_Text: needed = offsetof(TextPayload, text) + 1; break;
    case Type_Rectangle: needed = sizeof(pl3::RectangleLayout); break;
    case Type_Hole: needed = sizeof(pl3::HoleLayout); break;
    default: break;
  }
  if (size < needed) {
    SetField(L, "type", "unknown");
    return 1;
  }
  SetField(L, "type", GraphicTypeName(type, payload, size));
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_LinkedCut: case Type_StarEarthTrack:
    case Type_PlatedSlot: case Type_NonPlatedSlot: PushTrackLike(L, e, payload); break;
    case Type_Circle: PushCircle(L, e, payload); break;
    case Type_Text: PushText(L, e, payload); break;
    case Type_Rectangle: PushRectangle(L, e, payload); break;
    case Type_Hole: PushHole(L, e, payload); break;
    case Type_Designator: PushDesignator(L, e, g->entity); break;
    case kTypeAttributeGroup: PushAttributeCopy(L, e, g->entity); break;
    case Type_SymbolInstance: PushSymbol(L, g->entity); break;
    default: break;
  }
  return 1;
}

// Raises the message (a Lua error: it unwinds this call and ends the script).
int RaiseUsage(lua_State* L, const char* format, const Tower* entity) {
  // Needs an entity that is present, which GraphicSetProperties checks before its loop. The format
  // must take exactly one %s, the type name.
  const Entity* e = TowerEntity(entity);
  return luaL_error(L, format, GraphicTypeName(e->typeCode, EntityPayload(e), e->payloadSize));
}

int GraphicSetProperties(lua_State* L) {
  GraphicHandle* g = CheckGraphic(L, 1);
  // A second argument that isn't a table, or a handle without an entity, makes the call do nothing
  // and raise no error.
  if (!lua_istable(L, 2) || !g->entity || !TowerEntity(g->entity)) return 0;
  lua_pushnil(L);
  while (lua_next(L, 2)) {
    // Keys and values are read as texts on copies, so lua_next's key stays as it was.
    lua_pushvalue(L, -2);
    // The stack now holds key, value, key copy. lua_tostring turns a number into a string in
    // place, which on the real key would confuse lua_next; it does no harm to the copy or to the
    // value's stack slot.
    const char* key = lua_tostring(L, -1);
    const char* text = lua_tostring(L, -2);
    // Copied into strings because Lua guarantees the pointers only while the values are on the
    // stack, and both are popped below.
    const std::string name = key ? key : "";
    const std::string value = text ? text : "";
    // Still works after lua_tostring has changed the slot: 12 became "12" and reads back as 12. A
    // value that is no number gives 0.
    const double number = lua_tonumber(L, -2);
    lua_pop(L, 2);
    // Lua gives no fixed order for the keys, so properties met before a failing one have already
    // been applied when the error is raised. Names match in any case, and those not handled here,
    // such as "width", are passed over silently.
    if (pl3::EqualsNoCase(name, "fontname")) {
      if (!SetGraphicFont(g->entity, value.c_str()))
        return RaiseUsage(L, "invalid 'fontname' usage for graphic type '%s'", g->entity);
    } else if (pl3::EqualsNoCase(name, "layer")) {
      if (!SetGraphicLayer(g->entity, value.c_str()))
        return RaiseUsage(L, "incorrect 'layer' value for graphic type '%s'", g->entity);
    } else if (pl3::EqualsNoCase(name, "sizeindex")) {
      SetGraphicSizeIndex(g->entity, static_cast<std::int64_t>(number));
    } else if (pl3::EqualsNoCase(name, "sizetype")) {
      if (!SetGraphicSizeType(g->entity, value.c_str()))
        return RaiseUsage(L, "invalid 'sizetype' usage for graphic type '%s'", g->entity);
    } else if (pl3::EqualsNoCase(name, "visible")) {
      if (!SetGraphicVisible(g->entity, value.c_str()))
        return RaiseUsage(L, "invalid 'visible' usage for graphic type '%s'", g->entity);
    }
  }
  return 0;
}

int PackageGetProperties(lua_State* L) {
  PackageHandle* p = CheckPackage(L, 1);
  lua_newtable(L);
  if (!p->instance) return 1;
  const char* designator = GetAttributeValue(p->instance, 2);
  if (designator) SetField(L, "designator", designator);
  std::vector<std::pair<std::string, std::string>> list;
  // The definition is collected first so that the instance overrides it: a "Value" of 10k in the
  // definition and 22k in the instance is reported as 22k.
  if (p->definition) CollectUserAttributes(list, p->definition);
  CollectUserAttributes(list, p->instance);
  lua_pushstring(L, "attributes");
  if (list.empty()) {
    // The nil keeps the stack in the shape lua_settable expects, and storing it leaves the field
    // absent, so a script sees attributes == nil when there are none.
    lua_pushnil(L);
  } else {
    lua_newtable(L);
    for (const auto& [name, value] : list) SetField(L, name.c_str(), value.c_str());
  }
  lua_settable(L, -3);
  return 1;
}

int PackageSetProperties(lua_State* L) {
  PackageHandle* p = CheckPackage(L, 1);
  if (!lua_istable(L, 2) || !p->instance) return 0;
  lua_pushnil(L);
  while (lua_next(L, 2)) {
    lua_pushvalue(L, -2);
    const char* key = lua_tostring(L, -1);
    // Has to be settled before the pop: key points at the copy's text, and -2 is the value only
    // while the copy lies above it.
    const bool attributes = key && pl3::EqualsNoCase(key, "attributes") && lua_istable(L, -2);
    lua_pop(L, 1);
    if (attributes) {
      // An absolute index, since the pushes in the inner loop shift every relative one.
      const int values = lua_gettop(L);
      lua_pushnil(L);
      while (lua_next(L, values)) {
        lua_pushvalue(L, -2);
        const char* name = lua_tostring(L, -1);
        const char* value = lua_tostring(L, -2);
        // Strings and numbers pass; a boolean or a table as value reads as null and that pair is
        // skipped.
        if (name && value) {
          const std::string nameCopy = name;
          const std::string valueCopy = value;
          // The temporary takes ownership of the tower returned and releases it at the end of the
          // statement.
          OwnedTower(SetUserAttribute(p->instance, nameCopy.c_str(), valueCopy.c_str()));
        }
        // Removes the name copy and the value but leaves the key, from which the inner lua_next
        // continues. The outer loop pops just its value, as its key copy is already gone.
        lua_pop(L, 2);
      }
    }
    lua_pop(L, 1);
  }
  return 0;
}

}  // namespace

// These words reach scripts as "type" and appear in the usage errors, so changing one changes what
// scripts compare against.
const char* GraphicTypeName(std::uint16_t type, const std::uint8_t* payload, std::uint32_t size) {
  switch (type) {
    case Type_Track: return "line";
    case Type_Circle: return "circle";
    case Type_Text: return "string";
    case Type_Rectangle: return "rectangle";
    case Type_Hole:
      // Via or plain hole is told by a flag in the payload; when the payload is absent or ends
      // before that byte, the answer is "hole".
      return payload && size > offsetof(pl3::HoleLayout, flags) && (payload[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia)
                 ? "via"
                 : "hole";
    case Type_ThermalBreak: return "thermalbreak";
    case Type_PlacedSchematicSymbol: return "schematicsymbol";
    case Type_LinkedCut: return "linkedcut";
    case Type_StarEarthTrack: return "starearth";
    case Type_PlatedSlot: return "platedslot";
    case Type_NonPlatedSlot: return "nonplatedslot";
    case Type_SymbolInstance: return "symbol";
    case Type_Designator: return "designator";
    case kTypeAttributeGroup: return "attributelocator";
    default: return "unknown";
  }
}

BestLength FormatLengthBestUnit(double length) {
  std::string text;
  const std::uint32_t unit = ShortestUnit(length, text);
  // ShortestUnit makes the choice; its text isn't used here. With a chosen factor of 100, a length
  // of 2000 becomes 20 and is paired with that unit's word.
  return {length / static_cast<double>(pl3::WorldUnitsPerUnit[unit]), pl3::LengthUnitWords[unit]};
}

// The list must be sorted by name on entry and stays so, which lets PackageGetProperties call this
// twice on one list, later values replacing earlier ones.
void CollectUserAttributes(std::vector<std::pair<std::string, std::string>>& list, const Tower* item) {
  OwnedTower attributes(GetChildTower(item, Type_Attribute));
  // FindNextEntity moves the tower itself from one attribute to the next, so the NewestChildTower
  // call below looks under the current one. An item without attributes ends the loop at once.
  while (Entity* e = attributes ? FindNextEntity(attributes.get()) : nullptr) {
    const std::uint8_t* payload = PayloadOfAtLeast(e, sizeof(AttributePayload));
    if (!payload || ReadU32(payload, 0) != kUserAttributeKind) continue;
    OwnedTower valueRecord(NewestChildTower(attributes.get(), Type_AttributeValue));
    Entity* v = valueRecord ? TowerEntity(valueRecord.get()) : nullptr;
    if (!v || !v->payloadSize) continue;
    const char* name = nullptr;
    const char* value = nullptr;
    SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(v)), v->payloadSize, &name, &value);
    std::string key(name ? name : "");
    for (std::size_t i = 0; i < key.size(); ++i) {
      const auto c = static_cast<unsigned char>(key[i]);
      // Brings names to one form, so that "PART NUMBER" and "part number" both become "Part
      // number" and share one entry.
      key[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    // Finds the equal name or the place that keeps the order: in a list of Mass and Value,
    // "Tolerance" goes between them, while "Value" has its text replaced.
    const auto at = std::lower_bound(list.begin(), list.end(), key,
                                     [](const auto& pair, const std::string& k) { return pair.first < k; });
    if (at != list.end() && at->first == key) {
      at->second = value ? value : "";
    } else {
      list.insert(at, {key, value ? value : ""});
    }
  }
}

// The null pair ends the list, as luaL_Reg arrays require; new methods go before it.
const luaL_Reg kGraphicMethods[] = {
    {"getproperties", &GraphicGetProperties}, {"setproperties", &GraphicSetProperties}, {nullptr, nullptr}};
const luaL_Reg kPackageMethods[] = {
    {"getproperties", &PackageGetProperties}, {"setproperties", &PackageSetProperties}, {nullptr, nullptr}};
