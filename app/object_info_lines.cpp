// The information lines of one object (FillObjectInfoList) and the look-ups
// they are built from: the size as the size table names it, the net, the
// pad's name and the layer. Every record is read within its payload; a
// record that is missing or too short leaves its line out, or gives the
// named replacement text.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog_fields.h"
#include "app/object_information.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/length_units.h"
#include "geometry/natural_order.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/locator_dispatch.h"
#include "objects/net_ids.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeImportedAttribute = 290;
constexpr std::uint16_t kTypeImportedAttributeName = 291;
constexpr std::uint16_t kTypeImportedAttributeValue = 292;
constexpr std::uint16_t kTypeSymbolPackageRef = 11015;
constexpr std::uint16_t kTypePlacedSchematicSymbol = 30;
constexpr std::uint16_t kTypePackageDefinitionRef = 11010;

constexpr std::uint32_t kSymbolOnBottom = 0x2;  // Symbol Instance Info flags
constexpr std::uint32_t kPadOnBottom = 0x1;     // Pad-Stack Info flags
// This bit and the next are tested in the entity's own flags, whereas the two side flags above are
// read from the first word of an info record's payload.
constexpr std::uint16_t kNodeFixed = 0x1000;
constexpr std::uint16_t kNodeAutoPlaced = 0x4000;

constexpr std::uint32_t kHoleFlagsByte = offsetof(pl3::HoleLayout, flags);  // 49
constexpr std::uint8_t kHolePlated = 0x4;
constexpr std::uint32_t kTentingWord = offsetof(HolePayload, word72);       // 72

// Attribute kinds. The gate and user kinds are compared here with the first 32-bit word of an
// attribute's payload; the others are handed to the look-up functions.
constexpr std::uint32_t kAttrPinNumber = 1, kAttrPinName = 4, kAttrFunction = 5, kAttrDesignator = 6;
constexpr std::uint32_t kAttrGate = 7, kAttrUser = 14;

// Null when no window is active. The helpers below then fall back to editor kind 0 and to
// Layer_Top and Layer_Bottom, so callers that need just a side or a kind need no check of their
// own.
const CurrentWindowData* Window() { return ActiveWindowData; }
std::uint32_t EditorKind() { return Window() ? Window()->editorKind : 0; }
bool SchematicKind() { return EditorKind() == kEditorSchematic || EditorKind() == kEditorSchematicSymbol; }
std::uint8_t TopSide() { return Window() ? Window()->TopLayer : Layer_Top; }
std::uint8_t BottomSide() { return Window() ? Window()->BottomLayer : Layer_Bottom; }

// Gives 0 when the tower has no entity, which matches none of the type codes tested in this code.
std::uint16_t CodeOf(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}

// The flags byte is at offset 49, so the payload must have at least 50 bytes; a shorter record
// counts as a plain hole. The const_cast is there for the accessor's parameter type, and the
// payload is just read.
bool IsVia(const Entity* e) {
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), kHoleFlagsByte + 1);
  return p && (p[kHoleFlagsByte] & kHoleIsVia);
}

// The text of a payload from `offset` up to its NUL, or null when the
// payload ends before one.
const char* TerminatedText(const Entity* e, std::uint32_t offset) {
  // An offset equal to the payload size is refused as well, since no byte is left to read. With 60
  // bytes and offset 56, a three-character text and its NUL fit, but four characters without a NUL
  // give null. The result points into the payload and must not be freed.
  if (!e || e->payloadSize <= offset) return nullptr;
  const auto* text = reinterpret_cast<const char*>(EntityPayload(const_cast<Entity*>(e))) + offset;
  return std::memchr(text, 0, e->payloadSize - offset) ? text : nullptr;
}

// The entity one level up, as a new Tower; null at the top.
Tower* ParentOf(const Tower* t) {
  // The caller releases the tower it gets. A duplicate that has no entity is released here, and
  // the return relies on ReleaseTower clearing the pointer.
  if (!t || t->lastLevel == 0) return nullptr;
  Tower* parent = DuplicateTowerToLevel(t, static_cast<std::uint8_t>(t->lastLevel - 1));
  if (parent && !TowerEntity(parent)) ReleaseTower(&parent);
  return parent;
}

// ---- The lines, gathered before they reach the list ---------------------------------------

class Lines {
 public:
  // A formatted line, cut to the line buffer.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[kInfoLineLimit + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a long line to kInfoLineLimit characters and still ends it with a NUL, so the
    // buffer can be stored as it is.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    lines_.emplace_back(buffer);
  }
  // "<label> : <text>", left out when the text is missing or empty.
  void Value(const char* label, const char* text) {
    // The text goes in as an argument and not as the format, so a '%' in a name from the design
    // prints as it stands.
    if (text && *text) Add("%s : %s", label, text);
  }
  // A stored path, as a person writes it.
  void PathValue(const char* label, const char* path) {
    // The string made by DisplayPath lives until the end of this statement, long enough for Value
    // to copy it into a line.
    if (path && *path) Value(label, pl3::DisplayPath(path).c_str());
  }
  // Unlike Value, this writes a line in every case, so the reader can see that something is
  // absent.
  void ValueOr(const char* label, const char* text, const char* replacement) {
    Add("%s : %s", label, text && *text ? text : replacement);
  }
  // Returned as a mutable reference so that InfoLines can move the lines out instead of copying
  // them.
  std::vector<std::string>& all() { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// ---- Type lines -------------------------------------------------------------------------------

const char* TypeLineName(const Tower* t) {
  const Entity* e = TowerEntity(t);
  // A tower without an entity takes code 0 and so ends at "Type : Unknown". Codes 1 and 7 need
  // more than the code: the first depends on the kind of editor, the second on the via flag in the
  // payload.
  switch (e ? e->typeCode : 0) {
    case 1: return SchematicKind() ? "Type : Line" : "Type : Track";
    case 2: return "Type : Arc";
    case 3: return "Type : Circle";
    case 4: return "Type : Polygon";
    case 5: return "Type : Text";
    case 6: return "Type : Rectangle";
    case 7: return IsVia(e) ? "Type : Via" : "Type : Hole";
    case 8: return "Type : Plane";
    case 9: return "Type : Plane Cutout";
    case 10: return "Type : Thermal Break";
    case 19: return "Type : Spiral";
    case 20: return "Type : Attribute Locator";
    case 26: return "Type : Pin";
    case 28: return "Type : Wire";
    case 29: return "Type : Bus";
    case 32: return "Type : Schematic Symbol";
    case 35: return "Type : Linked Cut";
    case 37: return "Type : Star Earth Track";
    case 38: return "Type : Arced Outline";
    case 39: return "Type : Straight Outline";
    // These are written without the blank before the colon.
    case 41: return "Type: Polygon Keepout";
    case 42: return "Type: Via Keepout";
    case 43: return "Type: Placement Keepout";
    case 44: return "Type: Component Placement Outline";
    case 45: return "Type: Component Body Outline";
    case 46: return "Type : Plated Slot";
    case 47: return "Type : Non Plated Slot";
    case 49: return "Type: Wiring Keepout";
    case 106: return "Type : Symbol";
    case 111: return "Type : Shape";
    case 116: case 117: case 141: return "Type : Pad";
    case 128: return "Type : Designator";
    case Type_Pl2Symbol: return "Type : PL2 Symbol";
    case 202: return "Type : Label";
    default: return "Type : Unknown";
  }
}

// Consulted only for a PCB window. Text (5) is missing here although it has layer and size lines,
// and holes (7) are present here although they have no layer line.
bool HasNetLine(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 19: case 35: case 37:
    case 38: case 39: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 49: case 116:
    case 117: case 128:
      return true;
    default:
      return false;
  }
}

// Holes (7) are left out because InfoLines gives them plating and tenting lines instead. A code
// added here also needs a case in GetInfoFirstLayer, or it yields -1 and no line appears.
bool HasLayerLine(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 19: case 35: case 37:
    case 38: case 39: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 49: case 106:
    case 111: case 116: case 117: case 128: case 141: case Type_Pl2Symbol:
      return true;
    default:
      return false;
  }
}

// Wires (28) are absent because SizeLines handles them in a branch of their own. Being listed does
// not ensure a line: polygons (4) and planes (8), for instance, have no size source, so
// DescribeSize gives null and Value drops the line.
bool HasSizeLine(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 19: case 20:
    case 29: case 35: case 37: case 38: case 39: case 41: case 42: case 43: case 44: case 45: case 46:
    case 47: case 49: case 128:
      return true;
    default:
      return false;
  }
}

// ---- Holes ------------------------------------------------------------------------------------

void PlatingLine(const Entity* e, Lines& out) {
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), kHoleFlagsByte + 1);
  if (!p) return;
  out.Add("%s", (p[kHoleFlagsByte] & kHolePlated) ? "Plated through hole" : "Mechanical unplated hole");
}

void TentingLines(const Entity* e, Lines& out) {
  if (!IsVia(e)) return;
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), kTentingWord + 4);
  if (!p) return;
  // The two low bits belong to the top side, the next two to the bottom. A word of 9 has 1 in the
  // low pair and 8 in the upper one: top always tented, bottom never tented. A pair with neither
  // or both bits set falls to the global option.
  const std::uint32_t tenting = ReadU32(p, kTentingWord);
  switch (tenting & 3) {
    case 1: out.Add("Top always tented"); break;
    case 2: out.Add("Top never tented"); break;
    default: out.Add("Top uses global tenting option"); break;
  }
  switch (tenting & 12) {
    case 4: out.Add("Bottom always tented"); break;
    case 8: out.Add("Bottom never tented"); break;
    default: out.Add("Bottom uses global tenting option"); break;
  }
}

// The same lines in two orders. InfoLines passes its withType here, so plating comes first in
// lists that start with a type line, and tenting first in the others.
void HoleLines(const Tower* t, bool selectList, Lines& out) {
  const Entity* e = TowerEntity(t);
  if (selectList) {
    PlatingLine(e, out);
    TentingLines(e, out);
  } else {
    TentingLines(e, out);
    PlatingLine(e, out);
  }
}

// ---- Attribute texts --------------------------------------------------------------------------

const char* AttributeText(const Tower* attribute) {
  return attribute ? GetNewestChildText(attribute, Type_AttributeValue) : nullptr;
}

// The value of the user attribute (kind 14, "name" NUL "value") of the name
// under the item, or null.
const char* UserAttributeValue(const Tower* item, const char* name) {
  // Walks the attributes until one yields a value. Towers opened on the way are released, yet the
  // returned text stays usable because it lies in the store and not in a tower.
  Tower* attributes = item ? GetChildTower(item, Type_Attribute) : nullptr;
  const char* found = nullptr;
  while (!found && attributes && FindNextEntity(attributes)) {
    const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), 4);
    if (!a || ReadU32(a, 0) != kAttrUser) continue;
    Tower* value = NewestChildTower(attributes, Type_AttributeValue);
    const Entity* v = TowerEntity(value);
    const char* text = TerminatedText(v, 0);
    if (text && std::strcmp(text, name) == 0) {
      // The value starts right after the name's NUL. For "VALUE", NUL, "10k", NUL the name has 5
      // characters, so the value begins at offset 6. When the payload ends with the name, the
      // result is null and the search goes on to the next attribute.
      const std::size_t after = std::strlen(text) + 1;
      found = TerminatedText(v, static_cast<std::uint32_t>(after));
    }
    ReleaseTower(&value);
  }
  ReleaseTower(&attributes);
  return found;
}

// The Schematic above an item of a schematic, or above the page the active
// window shows when the item's own path stops short of it; null for none.
Tower* SchematicAbove(const Tower* item) {
  // The order matters: the item's own path is tried first, and the window's design serves as the
  // fallback.
  const Tower* const from[] = {item, Window() ? Window()->design : nullptr};
  for (const Tower* start : from) {
    Tower* schematic = start ? GetAncestorTower(start, Type_Schematic) : nullptr;
    // The type is checked again because the tower handed back is not taken on trust to stand on a
    // Schematic. The caller releases the tower returned.
    if (schematic && CodeOf(schematic) == Type_Schematic) return schematic;
    ReleaseTower(&schematic);
  }
  return nullptr;
}

// The package instance a packaged schematic symbol names, or null.
Tower* PackageInstanceOf(const Tower* symbol) {
  // The first four bytes of the reference record hold the id, which is resolved under the
  // enclosing Schematic. Null comes back when the symbol, the reference or the Schematic is
  // missing; otherwise the caller releases the tower.
  const std::uint8_t* ref = symbol ? ChildPayloadOfAtLeast(symbol, kTypeSymbolPackageRef, 4) : nullptr;
  if (!ref) return nullptr;
  Tower* schematic = SchematicAbove(symbol);
  Tower* instance = schematic ? ResolveReferenceUnder(schematic, ReadU32(ref, 0)) : nullptr;
  ReleaseTower(&schematic);
  return instance;
}

// The placed symbol (30) whose own record (32) a query names: its
// designator, its package link and its texts stand on the placed symbol.
Tower* PlacedSymbolOfRecord(const Tower* record) {
  Tower* symbol = record ? GetAncestorTower(record, kTypePlacedSchematicSymbol) : nullptr;
  // A tower standing on some other type is released and must not reach the callers, which would
  // look for a package link and a designator on it.
  if (symbol && CodeOf(symbol) != kTypePlacedSchematicSymbol) ReleaseTower(&symbol);
  return symbol;
}

void PinLines(const Tower* pin, Lines& out) {
  out.Value("Name", GetAttributeValue(pin, kAttrPinName));
  out.Value("Function", GetAttributeValue(pin, kAttrFunction));
  // The texts stay in the store while the lines are built.
  std::vector<const char*> gates;
  Tower* attributes = GetChildTower(pin, Type_Attribute);
  while (attributes && FindNextEntity(attributes)) {
    const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), 4);
    // The kind is tested before the text is fetched, and an attribute too short to hold a kind is
    // passed over.
    const char* text = a && ReadU32(a, 0) == kAttrGate ? AttributeText(attributes) : nullptr;
    if (text) gates.push_back(text);
  }
  ReleaseTower(&attributes);
  // Natural order compares runs of digits as numbers, so gates 10, 2 and 1 are listed as "1,2,10".
  pl3::SortNamesNatural(gates.begin(), gates.end(), [](const char* g) { return g; });
  std::string joined;
  for (const char* g : gates) {
    if (!joined.empty()) joined += ',';
    joined += g;
  }
  // With no gates the joined text is empty and Value leaves the line out.
  out.Value("Group", joined.c_str());
}

// The locator's kind selects both the label and the place its value is sought. Unknown kinds leave
// the label null and add no lines; a known kind without a value shows "[undefined]".
void LocatorLines(const Tower* locator, Lines& out) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locator), sizeof(LocatorPayload));
  if (!p) return;
  const std::uint16_t kind = ReadU16(p, offsetof(LocatorPayload, kind));
  Tower* owner = ParentOf(locator);
  Tower* found = nullptr;
  const char* value = nullptr;
  const char* label = nullptr;
  switch (kind) {
    case 1:
      label = "PIN_NUMBER";
      found = FindOwnerAttributeOfKind(locator, kAttrPinNumber);
      value = AttributeText(found);
      break;
    case 4:
      label = "PIN_NAME";
      // The pin name is sought under the locator's parent by the locator's own position, so both
      // coordinates are read from its payload.
      found = owner ? FindPinAttributeAt(owner, ReadI32(p, offsetof(LocatorPayload, x)),
                                         ReadI32(p, offsetof(LocatorPayload, y)), kAttrPinName)
                    : nullptr;
      value = AttributeText(found);
      break;
    case 6:
      label = "DESIGNATOR";
      found = FindOwnerAttributeOfKind(locator, kAttrDesignator);
      value = AttributeText(found);
      break;
    case 9: case 3:
      label = kind == 9 ? "IO_PORT" : "NET_NAME";
      found = FindLocatorAttribute(locator);
      value = AttributeText(found);
      break;
    case 10: case 11: case 12: {
      label = kind == 10 ? "VALUE" : kind == 11 ? "NAME" : "FOOTPRINT";
      // The label doubles as the name of the user attribute to find. It is looked up on the
      // package instance when the symbol has one, otherwise on the symbol itself. The value may be
      // used after the package tower is released, as it points into the store.
      Tower* package = PackageInstanceOf(owner);
      value = UserAttributeValue(package ? package : owner, label);
      ReleaseTower(&package);
      break;
    }
    // A user attribute carries its own name ahead of the value, so its lines are written here and
    // the shared code after the switch is skipped. That is why this case releases its towers
    // itself before it returns.
    case 14: {
      found = FindLocatorAttribute(locator);
      const Entity* v = nullptr;
      Tower* text = found ? NewestChildTower(found, Type_AttributeValue) : nullptr;
      v = TowerEntity(text);
      const char* name = TerminatedText(v, 0);
      if (name) value = TerminatedText(v, static_cast<std::uint32_t>(std::strlen(name) + 1));
      out.Add("Attribute : %s", name ? name : "");
      out.ValueOr("Value", value, "[undefined]");
      ReleaseTower(&text);
      ReleaseTower(&found);
      ReleaseTower(&owner);
      return;
    }
    default:
      break;
  }
  if (label) {
    out.Add("Attribute : %s", label);
    out.ValueOr("Value", value, "[undefined]");
  }
  ReleaseTower(&found);
  ReleaseTower(&owner);
}

// ---- Symbols ----------------------------------------------------------------------------------

void ImportedAttributeLines(const char* designator, Lines& out) {
  const CurrentWindowData* w = Window();
  // The designator is the key for finding the imported symbol, so without one, or without a design
  // to search, there is nothing to list.
  if (!designator || !*designator || !w || !w->design) return;
  Tower* nets = NewestChildTower(w->design, Type_NetHierGroup);
  Tower* imported = nets ? FindImportedSymbol(nets, designator) : nullptr;
  Tower* attributes = imported ? GetChildTower(imported, kTypeImportedAttribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    const char* name = GetNewestChildText(attributes, kTypeImportedAttributeName);
    const char* value = GetNewestChildText(attributes, kTypeImportedAttributeValue);
    // An attribute without a value still gets a line, with nothing after the colon; one without a
    // name is left out.
    if (name) out.Add("%s : %s", name, value ? value : "");
  }
  ReleaseTower(&attributes);
  ReleaseTower(&imported);
  ReleaseTower(&nets);
}

void SymbolLines(const Tower* t, Lines& out) {
  // Both branches give a tower that this function owns, so the release at the end is right whether
  // the item is the instance itself or something inside it.
  Tower* instance = CodeOf(t) == Type_SymbolInstance ? DuplicateTower(t) : GetEnclosingTower(t, Type_SymbolInstance);
  if (!instance) return;
  Tower* definition = GetInstanceSymbolDef(instance);
  out.Value("Symbol Name", definition ? GetNewestChildText(definition, Type_FileName) : nullptr);
  const char* designator = GetInstanceDesignatorText(instance);
  out.Value("Designator", designator);
  ImportedAttributeLines(designator, out);
  ReleaseTower(&definition);
  ReleaseTower(&instance);
}

// The text after the last ':' or '\' of a path.
const char* LastPathComponent(const char* path) {
  // "C:\Libs\parts.lib" gives "parts.lib", and a name without separators comes back whole. A path
  // ending in a separator gives an empty text, which Value then drops. The result points into the
  // argument.
  if (!path) return nullptr;
  const char* last = path;
  for (const char* c = path; *c; ++c)
    if (*c == ':' || *c == '\\') last = c + 1;
  return last;
}

// The record (32) of a placed symbol: the definition it names, and the
// package the placed symbol's package instance names.
void SchematicSymbolLibraryLines(const Tower* record, Lines& out) {
  Tower* definition = GetInfoSymbolDef(PayloadOfAtLeast(TowerEntity(record), 8));
  if (definition) {
    out.Value("Library Name", LastPathComponent(GetNewestChildText(definition, Type_LibraryName)));
    out.Value("Schematic Symbol Name", GetNewestChildText(definition, Type_FileName));
  }
  ReleaseTower(&definition);
  // The package is reached in steps: from the record to its placed symbol, by the symbol's
  // reference to the package instance, then by the instance's reference to the package definition.
  // A break at any step ends in "Package : [none]".
  Tower* symbol = PlacedSymbolOfRecord(record);
  Tower* instance = PackageInstanceOf(symbol);
  ReleaseTower(&symbol);
  if (!instance) {
    out.Add("Package : [none]");
    return;
  }
  const std::uint8_t* ref = ChildPayloadOfAtLeast(instance, kTypePackageDefinitionRef, 4);
  Tower* schematic = ref ? SchematicAbove(instance) : nullptr;
  Tower* package = schematic ? ResolveReferenceUnder(schematic, ReadU32(ref, 0)) : nullptr;
  if (package) {
    out.PathValue("Package Library", GetNewestChildText(package, Type_LibraryName));
    out.Value("Package Name", GetNewestChildText(package, Type_FileName));
  } else {
    out.Add("Package : [none]");
  }
  ReleaseTower(&package);
  ReleaseTower(&schematic);
  ReleaseTower(&instance);
}

// The definition still belongs to the caller, which releases it afterwards; null adds no lines.
void DefinitionLines(Tower* definition, const char* nameLabel, Lines& out) {
  if (!definition) return;
  out.PathValue("Library Name", GetNewestChildText(definition, Type_LibraryName));
  out.Value(nameLabel, GetNewestChildText(definition, Type_FileName));
}

// The Label (202) of a pad's Label Hier (142): its name from byte 56, or null.
const char* PadLabelName(const Tower* pad) {
  // The name points into the label's payload, so it outlives the two towers released here and must
  // not be freed.
  Tower* hier = NewestChildTower(pad, Type_LabelHier);
  Tower* label = hier ? NewestChildTower(hier, Type_Label) : nullptr;
  const char* name = TerminatedText(TowerEntity(label), 56);
  ReleaseTower(&label);
  ReleaseTower(&hier);
  return name;
}

void PadStackLines(const Tower* pad, Lines& out) {
  Tower* info = NewestChildTower(pad, Type_PadStackInfo);
  Tower* definition = info ? GetPadStackDef(info) : nullptr;
  DefinitionLines(definition, "Pad Stack Name", out);
  ReleaseTower(&definition);
  ReleaseTower(&info);
  out.ValueOr("Pad Name", PadLabelName(pad), "<none>");
}

void LibraryLines(const Tower* t, std::uint16_t code, Lines& out) {
  switch (code) {
    case Type_SchematicSymbol:
      SchematicSymbolLibraryLines(t, out);
      break;
    case Type_PadStackLayerInfo: {
      Tower* shape = GetInfoTargetTower(t, nullptr);
      DefinitionLines(shape, "Shape Name", out);
      ReleaseTower(&shape);
      break;
    }
    case Type_PadStackInstanceHier:
      PadStackLines(t, out);
      break;
    case Type_Label:
      // The same offset as in PadLabelName, since both read the text of a Label record.
      out.Value("Text", TerminatedText(TowerEntity(t), 56));
      break;
    default:
      break;
  }
}

void IdentityLines(const Tower* t, std::uint16_t code, Lines& out) {
  switch (code) {
    case Type_Pl2Symbol: {
      // This kind of symbol has no designator attribute to ask for; the text of its newest Text
      // child is shown.
      Tower* text = NewestChildTower(t, Type_Text);
      out.Value("Designator", TerminatedText(TowerEntity(text), offsetof(TextPayload, text)));
      ReleaseTower(&text);
      break;
    }
    case Type_SchematicSymbol: {
      Tower* symbol = PlacedSymbolOfRecord(t);
      out.Value("Designator", symbol ? GetAttributeValue(symbol, kAttrDesignator) : nullptr);
      ReleaseTower(&symbol);
      break;
    }
    case Type_SymbolPin: PinLines(t, out); break;
    case Type_AttributeLocator: LocatorLines(t, out); break;
    // These three share one path because SymbolLines starts from the instance itself or climbs to
    // the one that encloses the item.
    case Type_SymbolInstance: case Type_PadStackInstanceInfo: case Type_Designator: SymbolLines(t, out); break;
    default: break;
  }
}

void SizeLines(const Tower* t, std::uint16_t code, Lines& out) {
  // A wire's net is looked up by position, from its first end point. The strings from DescribeSize
  // and GetLocatorNetName belong to this function and are freed once Value has copied them; a null
  // is dropped by Value and harmless to free.
  if (code == Type_Wire) {
    char* size = DescribeSize(t);
    out.Value("Size", size);
    std::free(size);
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(t), sizeof(pl3::TrackLayout));
    const CurrentWindowData* w = Window();
    if (p && w && w->design) {
      char* net = GetLocatorNetName(w->design, ReadI32(p, offsetof(pl3::TrackLayout, x1)),
                                    ReadI32(p, offsetof(pl3::TrackLayout, y1)));
      out.Value("Net", net);
      std::free(net);
    }
  } else if (HasSizeLine(code)) {
    char* size = DescribeSize(t);
    out.Value("Size", size);
    std::free(size);
  }
}

// Sets the order of the lines: type, net, hole or layer, identity, size, library, then the state
// flags. A tower without an entity gives an empty list, even when the type line was asked for.
std::vector<std::string> InfoLines(const Tower* t, bool withType) {
  Lines out;
  const Entity* e = TowerEntity(t);
  if (!e) return {};
  const std::uint16_t code = e->typeCode;
  if (withType) out.Add("%s", TypeLineName(t));
  // GetInfoNetName answers "(none)" for an object without a net, so these types show a net line
  // either way.
  if (EditorKind() == kEditorPcb && HasNetLine(code)) {
    char* net = GetInfoNetName(t);
    out.Value("Net", net);
    std::free(net);
  }
  if (code == Type_Hole) {
    HoleLines(t, withType, out);
  } else if (!SchematicKind() && HasLayerLine(code)) {
    const int layer = GetInfoFirstLayer(t);
    const CurrentWindowData* w = Window();
    // GetInfoFirstLayer gives -1 when there is no layer, and the number may come straight from a
    // payload, so both ends are checked before it indexes the table.
    if (w && layer >= 0 && layer < static_cast<int>(kLayerCount)) {
      const LayerRecord& r = w->layerTable.layers[layer];
      // The name field may be filled to its end without a NUL, so strnlen and the precision keep
      // the read inside it.
      out.Add("Layer : %.*s", static_cast<int>(strnlen(r.name, sizeof r.name)), r.name);
    }
  }
  IdentityLines(t, code, out);
  SizeLines(t, code, out);
  if (code == Type_PadStackInstanceInfo) out.Value("Pad Name", GetInfoPadName(t));
  LibraryLines(t, code, out);
  if (e->flags & kNodeFixed) out.Add("Object is fixed in place");
  if (e->flags & kNodeAutoPlaced) out.Add("Object has been automatically placed");
  // all() returns an lvalue reference, so without the move the whole vector would be copied.
  return std::move(out.all());
}

// ---- Sizes ------------------------------------------------------------------------------------

const char* const kUnitNames[pl3::LengthUnitCount] = {"Thou", "Inch", "mm", "cm"};

constexpr std::uint32_t kImportedIndex = 0xFFFFFFFC;  // -4

// Where an object's size lives: its flags and index, and the list they select.
struct SizeSource {
  // The index counts only when kSizeByIndex is set in the flags; DescribeSize tests this before it
  // uses the index.
  std::uint16_t flags;
  std::uint32_t index;
  std::uint32_t list;
  std::uint16_t code;  // 17 for a via
};

// The size source of a designator copy (234) through its Designator Info.
bool DesignatorSizeSource(const Tower* copy, SizeSource* s) {
  // Fills flags, index and list but leaves the code to the caller. The offsets come from
  // DesignatorInfo, not from the common layout used at the end of FindSizeSource.
  const std::uint8_t* info = ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof(DesignatorInfo));
  if (!info) return false;
  s->flags = ReadU16(info, offsetof(DesignatorInfo, flags));
  s->index = ReadU32(info, offsetof(DesignatorInfo, sizeIndex));
  s->list = SizeKind_Fonts;
  return true;
}

bool FindSizeSource(const Tower* t, SizeSource* s) {
  const Entity* e = TowerEntity(t);
  if (!e) return false;
  s->code = e->typeCode;
  // A via shares type code 7 with other holes. Giving it a code of its own here makes the switch
  // choose the via list, whose entries also describe the land.
  if (s->code == Type_Hole && IsVia(e)) s->code = Type_Via;
  switch (s->code) {
    case 1: case 2: case 10: case 19: case 28: case 29: case 35: case 37: case 38: case 39:
      s->list = SizeKind_Lines; break;
    case 3: s->list = SizeKind_Circles; break;
    case 6: s->list = SizeKind_Rectangles; break;
    case 7: case 46: case 47: s->list = SizeKind_Holes; break;
    case Type_Via: s->list = SizeKind_Vias; break;
    case 5: case 20: s->list = SizeKind_Fonts; break;
    case Type_Designator: {
      // A designator holds no size itself; its newest copy (234) is asked, and that copy in turn
      // reads its Designator Info.
      Tower* copy = NewestChildTower(t, Type_DesignatorData);
      const bool found = copy && DesignatorSizeSource(copy, s);
      ReleaseTower(&copy);
      return found;
    }
    case Type_DesignatorData: return DesignatorSizeSource(t, s);
    default: return false;
  }
  // The types that reach this point share one layout: 16-bit flags at byte 2 and a 32-bit index at
  // byte 4, hence the minimum of 8 bytes.
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 8);
  if (!p) return false;
  s->flags = ReadU16(p, 2);
  s->index = ReadU32(p, 4);
  return true;
}

// The unit indexes a table without a check, so the caller must first make sure it is below
// LengthUnitCount, as DescribeSize does.
std::string Length(std::int64_t value, std::uint8_t unit) {
  char* text = FormatScaledLength(value, pl3::WorldUnitsPerUnit[unit], 3, kLengthAsIs);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// Allocated with malloc because the callers release it with std::free. The text is cut to the
// length of an info line; null means the allocation failed.
char* Copy(const std::string& text) {
  const std::string cut = text.substr(0, kInfoLineLimit);
  char* copy = static_cast<char*>(std::malloc(cut.size() + 1));
  if (copy) std::memcpy(copy, cut.c_str(), cut.size() + 1);
  return copy;
}

// "Wide" with "10 Thou" gives "Wide (10 Thou)"; without a name the value stands alone.
std::string Named(const char* name, const std::string& value) {
  return *name ? std::string(name) + " (" + value + ")" : value;
}

}  // namespace

// The caller frees the result. Null means that the object has no size source or that its entry has
// an unknown unit, and no size line is shown. A size that cannot be found in the window's table is
// reported as "Imported Size" instead.
char* DescribeSize(const Tower* tower) {
  SizeSource s{};
  if (!FindSizeSource(tower, &s)) return nullptr;
  if (!(s.flags & kSizeByIndex) || s.index == kImportedIndex) return Copy("Imported Size");
  const CurrentWindowData* w = Window();
  const SizeTable* table = w ? w->sizeTable : nullptr;
  // An index past the window's list (a board from elsewhere, an older file)
  // names no entry of this table.
  if (!table || s.index >= (*table)[s.list].count()) return Copy("Imported Size");
  const SizeEntry& entry = (*table)[s.list].entries[s.index];
  // The extra byte stays zero, so a name that fills its whole field still ends in a NUL.
  char name[kSizeNameSize + 1] = {};
  std::memcpy(name, entry.name, kSizeNameSize);
  // Fonts are handled before the unit is checked because their value is printed as a plain number:
  // a named entry with value 12 reads "name (12)".
  if (s.list == SizeKind_Fonts) {
    const std::string number = std::to_string(entry.value1);
    return Copy(*name ? std::string(name) + " (" + number + ")" : std::string(name) + " " + number);
  }
  // Guards both the unit name and the scale table used by Length, which are indexed by this
  // number.
  if (entry.unit >= pl3::LengthUnitCount) return nullptr;
  const std::string unit = kUnitNames[entry.unit];
  const auto length = [&](std::int64_t v) { return Length(v, entry.unit) + " " + unit; };
  switch (s.list) {
    case SizeKind_Rectangles:
      return Copy(Named(name, length(entry.value1) + " * " + length(entry.value2)));
    case SizeKind_Vias:
      // Vias, like the sizes in the default case, store half of what is shown: a value of 5 is
      // printed as 10. Widening to 64 bits before doubling keeps large values from overflowing.
      // Rectangle sides are printed as stored.
      return Copy(Named(name, length(2 * static_cast<std::int64_t>(entry.value1)) + " hole " +
                                  length(2 * static_cast<std::int64_t>(entry.value2)) + " land"));
    default:
      return Copy(Named(name, length(2 * static_cast<std::int64_t>(entry.value1))));
  }
}

// Gives "(none)" outside a PCB window as well as for a missing or empty net name. The caller frees
// the result.
char* GetInfoNetName(const Tower* tower) {
  std::string name = "(none)";
  if (EditorKind() == kEditorPcb) {
    Tower* net = GetEntityNetTower(tower);
    const char* text = net ? GetNewestChildText(net, Type_NetName) : nullptr;
    if (text && *text) name = text;
    ReleaseTower(&net);
  }
  return Copy(name);
}

// The name is taken from the matching pad in the symbol's definition. Unlike GetInfoNetName, this
// returns text in the store, which the caller must not free.
const char* GetInfoPadName(const Tower* tower) {
  Tower* pad = tower ? FindDefinitionPadStackInstance(tower) : nullptr;
  const char* name = pad ? PadLabelName(pad) : nullptr;
  ReleaseTower(&pad);
  return name;
}

namespace {

int PadHierLayer(const Tower* pad) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(pad, Type_PadStackInfo, 4);
  // A pad without a Pad-Stack Info counts as being on the top side.
  return info && (ReadU32(info, 0) & kPadOnBottom) ? BottomSide() : TopSide();
}

// The symbol's Symbol Instance Info flags; false (reported) when it has none.
bool SymbolInfoFlags(const Tower* instance, std::uint32_t* flags) {
  // The flags are left untouched on failure, so callers set them to zero beforehand or return at
  // once.
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 4);
  if (!info) {
    ShowAndLogError(nullptr, "Unable to locate symbol info", "GetFirstLayer", 0);
    return false;
  }
  *flags = ReadU32(info, 0);
  return true;
}

int PlacedPadLayer(const Tower* pad) {
  Tower* definitionPad = FindDefinitionPadStackInstance(pad);
  int layer = definitionPad ? PadHierLayer(definitionPad) : -1;
  ReleaseTower(&definitionPad);
  Tower* instance = GetEnclosingTower(pad, Type_SymbolInstance);
  std::uint32_t flags = 0;
  // The definition gives the pad's side as drawn, and a symbol on the bottom swaps it: a bottom
  // pad in a bottom symbol ends up on top. The layer is tested first, so a pad without a
  // definition keeps -1 and causes no report about the symbol.
  if (layer >= 0 && instance && SymbolInfoFlags(instance, &flags) && (flags & kSymbolOnBottom))
    layer = layer == BottomSide() ? TopSide() : BottomSide();
  ReleaseTower(&instance);
  return layer;
}

int DesignatorCopyLayer(const Tower* copy) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof(DesignatorInfo));
  if (!info) {
    ShowAndLogError(nullptr, "Unable to locate designator info", "GetFirstLayer", 0);
    return -1;
  }
  std::uint8_t layer = info[offsetof(DesignatorInfo, layer)];
  // The stored layer is mirrored only on a board, where the symbol may be on the bottom. If the
  // symbol has no info record, that is reported and the stored layer is returned as it is.
  if (EditorKind() == kEditorPcb) {
    Tower* instance = GetEnclosingTower(copy, Type_SymbolInstance);
    std::uint32_t flags = 0;
    if (instance && SymbolInfoFlags(instance, &flags) && (flags & kSymbolOnBottom)) layer = GetMirrorLayer(layer);
    ReleaseTower(&instance);
  }
  return layer;
}

}  // namespace

// The place of the layer differs by type: the first payload byte for the drawn objects, byte 4 for
// a pad-stack layer, and a side flag for symbols and pads. -1 stands for no layer, or a record too
// short to tell.
int GetInfoFirstLayer(const Tower* tower) {
  const Entity* e = TowerEntity(tower);
  if (!e) return -1;
  switch (e->typeCode) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 19: case 35: case 37:
    case 38: case 39: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 49: {
      const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 1);
      return p ? p[0] : -1;
    }
    case Type_SymbolInstance: {
      std::uint32_t flags = 0;
      if (!SymbolInfoFlags(tower, &flags)) return -1;
      return (flags & kSymbolOnBottom) ? BottomSide() : TopSide();
    }
    case Type_PadStackLayerInfo: {
      const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 5);
      return p ? p[4] : -1;
    }
    case Type_PadStackInfo: {
      const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 4);
      return p && (ReadU32(p, 0) & kPadOnBottom) ? GetMirrorLayer(TopSide()) : TopSide();
    }
    case Type_PadStackInstanceInfo: return PlacedPadLayer(tower);
    case Type_PadStackInstanceHier: return PadHierLayer(tower);
    case Type_Pl2Symbol: {
      const std::uint8_t* info = ChildPayloadOfAtLeast(tower, Type_Pl2SymbolInfo, 5);
      // Bit 0x2 of byte 4 puts the symbol on the bottom; a missing or short info record counts as
      // top.
      return info && (info[4] & 0x2) ? BottomSide() : TopSide();
    }
    case Type_DesignatorData: return DesignatorCopyLayer(tower);
    default: return -1;
  }
}

void FillObjectInfoList(HWND dialog, const Tower* tower, int listId, int withType) {
  HWND list = GetDlgItem(dialog, listId);
  if (!list) return;
  // Redrawing is switched off while the list is rebuilt, so it is not painted again for each added
  // line. It must be switched on again at the end, or the list would stay unpainted.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : InfoLines(tower, withType != 0))
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // Done after the lines are in, since the extent has to fit the finished content.
  FitListBoxExtent(list);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}
