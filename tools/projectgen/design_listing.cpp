// The listing of a schematic or a board: what a designer sees of it, one
// line per thing, read through the program's own readers, so that a check
// can compare the design before and after each step and name what changed.
// pl3_projectgen listing prints it for an item of a saved project
// (design_listing_command.cpp); the edit walk lists the design open in the
// program. Each kind of line is sorted (a symbol's block
// by its symbol line), so that the listing does not depend on the order the
// store keeps the items in.
//
// A schematic, page by page ("page <n>" first), then the definitions:
//   symbol <designator> <page> <definition> <x> <y> <a> <b> <c> <d> <mirrored>
//       a placed symbol: its designator ("-" unpackaged), the name of its
//       definition (the definition lines below give its lines), the point its
//       definition's origin is placed at, the turn of its placement and its
//       mirror flag;
//   text <designator> <kind> <x> <y> <text>
//       each attribute text of that symbol, its own and its pins' (kind a
//       word: designator, value, user, pinnumber, ...), at the point the
//       program hands it by (the text's own point, in world units), with the
//       text the schematic shows;
//   pin <designator> <number> <x> <y>   each pin end of that symbol, by its
//       pin number ("-" unpackaged);
//   wire <x1> <y1> <x2> <y2>, bus <x1> <y1> <x2> <y2>
//   label <kind> <x> <y> <text>  each attribute text of the page itself
//       (net names, IO ports, ...) at its anchor, with the text it shows;
//   labeltext <kind> <x> <y> <text>  the same text at the point where it
//       stands: a net name's, pin number's or pin name's own text point (its
//       anchor when it keeps none), the anchor of the other kinds;
//   definition <n> <name> <users>   each symbol definition the pages use
//       (numbered in the schematic's order), with the count of placed
//       symbols that name it, and
//   line <n> <x1> <y1> <x2> <y2>     each of its lines, in its own units;
//   package <name> <instances>   each package definition the schematic
//       holds, by its "NAME" ("-" for none), with the count of package
//       instances made of it;
//   instance <designator> <package> <name>=<value>...   each package
//       instance, the name of the definition it is made of and its user
//       attributes in name order;
//   gate <designator> <gate>     each gate a package instance holds in use.
// A board:
//   symbol <designator> <definition> <x> <y> <a> <b> <c> <d> <side>
//       a placed symbol, its placement and its side (0 top, 1 bottom);
//   text <designator> designator|attribute <x> <y> <angle> <size> <text>
//       each text it shows, at its point and the angle it reads at on the
//       board, in degrees (0 to 360), and its size: i<n> for the n-th entry
//       of the fonts list, c<height> for a size of its own;
//   definition <n> <name> <users> and line <n> <layer> <x1> <y1> <x2> <y2>.
// A board's keepouts and component outlines, after its definitions:
//   keepout <type> <layer> <x> <y>...  each polygon keepout (41), via (42),
//       placement (43) and wiring (49) keepout and component placement (44)
//       and body (45) outline, by its type code, layer and every corner.
// Status 1 after a message when the file or the item cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "edit/angle_entry.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/item_helpers.h"
#include "objects/locator_kinds.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/symbol_mirror.h"
#include "objects/type_codes.h"
#include "schematic/auto_package.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"
#include "tools/projectgen/design_listing.h"

namespace projectgen {

namespace {

// The word of each locator kind in the listing.
const char* KindWord(std::uint32_t kind) {
  static constexpr const char* kWords[] = {
      "user0",   "pinnumber",  "designatorname", "netname",        "pinname", "function",
      "designator", "gate",    "globalnet",      "ioport",         "value",   "name",
      "footprint", "graphicnetname", "user",     "namedioport",    "displaynetname", "globalnets"};
  return kind < sizeof kWords / sizeof kWords[0] ? kWords[kind] : "other";
}

using Lines = std::vector<std::string>;

// A line formatted as printf formats it.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  char text[4096];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// The lines added sorted: the listing is the same whatever order the store
// keeps the items in (an item put back by Undo comes back elsewhere).
void AddSorted(Lines lines, Lines& out) {
  std::sort(lines.begin(), lines.end());
  out.insert(out.end(), lines.begin(), lines.end());
}

// A text on one line: line ends become blanks.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

pl3::Transform StoredTransform(const Tower* item) {
  pl3::Transform t = pl3::kIdentityTransform;
  if (const std::uint8_t* p = ChildPayloadOfAtLeast(item, Type_Transform, sizeof t)) std::memcpy(&t, p, sizeof t);
  return t;
}

std::string DefinitionName(const Tower* definition) {
  const char* name = GetNewestChildText(definition, Type_FileName);
  return name && *name ? OneLine(name) : "-";
}

// The definitions of the parent (a Schematic's 25s, a board's 105s), numbered
// from 1 in store order, by their entities.
std::map<const Entity*, int> NumberDefinitions(const Tower* parent, std::uint16_t code) {
  std::map<const Entity*, int> numbers;
  ForEachChildRecord(parent, code, [&](const Tower* d) {
    const int n = static_cast<int>(numbers.size()) + 1;
    numbers[TowerEntity(d)] = n;
  });
  return numbers;
}

int NumberOf(const std::map<const Entity*, int>& numbers, const Tower* definition) {
  const auto found = numbers.find(TowerEntity(definition));
  return found == numbers.end() ? 0 : found->second;
}

void AddDefinitionLines(int number, const Tower* definition, bool withLayer, Lines& out) {
  Lines lines;
  ForEachChildRecord(definition, Type_Track, [&](const Tower* line) {
    const Entity* e = TowerEntity(line);
    if (e->payloadSize < sizeof(pl3::TrackLayout)) return;
    pl3::TrackLayout t;
    std::memcpy(&t, EntityPayload(e), sizeof t);
    if (withLayer)
      lines.push_back(Format("line %d %u %d %d %d %d", number, t.head.layer, t.x1, t.y1, t.x2, t.y2));
    else
      lines.push_back(Format("line %d %d %d %d %d", number, t.x1, t.y1, t.x2, t.y2));
  });
  AddSorted(lines, out);
}

// ---- A schematic -----------------------------------------------------------------

// The point a placed symbol shows a point of its definition at: mirrored as
// the symbol is, then placed (objects/symbol_mirror.h).
pl3::Point PlacedPoint(const Tower* symbol, std::int32_t x, std::int32_t y) {
  return PlacedSymbolPoint(symbol, {x, y});
}

// The texts of a symbol's locators under the owner (the symbol or one of its
// pins): the symbol-level kinds at the point the program hands them by, the
// others at their anchor under the symbol's placement.
void ListSymbolTexts(const std::string& designator, const Tower* symbol, const Tower* owner, Lines& lines) {
  ForEachChildRecord(owner, Type_AttributeLocator, [&](const Tower* locator) {
    const LocatorPayload p = ReadLocatorPayload(locator);
    std::string text;
    if (!GetLocatorKindText(locator, &text)) text.assign(1, '-');
    pl3::Point at = PlacedPoint(symbol, p.x, p.y);
    if (owner == symbol) {
      DragStatus status{};
      if (GetLocatorKindHandlePoint(locator, &status)) at = {status.x, status.y};
    }
    lines.push_back(
        Format("text %s %s %d %d %s", designator.c_str(), KindWord(p.kind), at.x, at.y, OneLine(text).c_str()));
  });
}

// A placed pin's end, named by its pin number ("-" unpackaged): the end of
// the definition's pin it links to, as the symbol shows it.
void ListPinEnd(const std::string& designator, const Tower* symbol, const Tower* pin, Lines& lines) {
  const char* number = GetAttributeValue(pin, LocatorKind_PinNumber);
  const std::uint8_t* link = ChildPayloadOfAtLeast(pin, Type_PlacedPinLink, sizeof(PlacedPinLinkRecord));
  Tower* definition = link ? GetSymbolDefinition(symbol) : nullptr;
  Tower* origin = definition ? FindChildByReference(definition, Type_SymbolPin, ReadU32(link, 0)) : nullptr;
  if (const std::uint8_t* at = origin ? ChildPayloadOfAtLeast(origin, Type_Origin, 8) : nullptr) {
    const pl3::Point end = PlacedPoint(symbol, ReadI32(at, 0), ReadI32(at, 4));
    lines.push_back(Format("pin %s %s %d %d", designator.c_str(), number && *number ? number : "-", end.x, end.y));
  }
  ReleaseTower(&origin);
  ReleaseTower(&definition);
}

// The symbol's line, then its texts and pin ends, each sorted.
Lines ListPlacedSymbol(const Tower* symbol, int page) {
  std::string designator;
  GetSymbolGateNames(symbol, &designator);
  if (designator.empty()) designator.assign(1, '-');
  Tower* definition = GetSymbolDefinition(symbol);
  const std::string name = definition ? DefinitionName(definition) : "-";
  pl3::Point origin{};
  if (const std::uint8_t* o = definition ? ChildPayloadOfAtLeast(definition, Type_SymbolOrigin, 8) : nullptr)
    origin = {ReadI32(o, 0), ReadI32(o, 4)};
  ReleaseTower(&definition);
  const std::uint8_t* record = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, sizeof(SchematicSymbolRecord));
  const int mirrored = record && (ReadU32(record, 0) & kSymbolMirrored) ? 1 : 0;
  const pl3::Transform t = StoredTransform(symbol);
  const pl3::Point at = PlacedPoint(symbol, origin.x, origin.y);
  Lines texts, pins;
  ListSymbolTexts(designator, symbol, symbol, texts);
  ForEachChildRecord(symbol, Type_PlacedSymbolPin, [&](const Tower* pin) {
    ListSymbolTexts(designator, symbol, pin, texts);
    ListPinEnd(designator, symbol, pin, pins);
  });
  std::sort(texts.begin(), texts.end());
  std::sort(pins.begin(), pins.end());
  Lines lines{Format("symbol %s %d %s %d %d %d %d %d %d %d", designator.c_str(), page, name.c_str(), at.x, at.y, t.a,
                     t.b, t.c, t.d, mirrored)};
  lines.insert(lines.end(), texts.begin(), texts.end());
  lines.insert(lines.end(), pins.begin(), pins.end());
  return lines;
}

// Where a page label's text stands: the kinds that keep a text point of
// their own are drawn there (their anchor when none is set), the others at
// their anchor.
pl3::Point TextStandsAt(const LocatorPayload& p) {
  const bool ownPoint = p.kind == LocatorKind_NetName || p.kind == LocatorKind_PinNumber || p.kind == LocatorKind_PinName;
  if (!ownPoint || (p.textX == 0 && p.textY == 0)) return {p.x, p.y};
  return {p.textX, p.textY};
}

void ListLines(const Tower* page, std::uint16_t code, const char* word, Lines& out) {
  Lines lines;
  ForEachChildRecord(page, code, [&](const Tower* line) {
    const Entity* e = TowerEntity(line);
    if (e->payloadSize < sizeof(pl3::TrackLayout)) return;
    pl3::TrackLayout t;
    std::memcpy(&t, EntityPayload(e), sizeof t);
    lines.push_back(Format("%s %d %d %d %d", word, t.x1, t.y1, t.x2, t.y2));
  });
  AddSorted(lines, out);
}

void ListPage(const Tower* page, int number, Lines& out) {
  out.push_back(Format("page %d", number));
  std::vector<Lines> symbols;
  ForEachChildRecord(page, Type_PlacedSchematicSymbol,
                     [&](const Tower* symbol) { symbols.push_back(ListPlacedSymbol(symbol, number)); });
  std::sort(symbols.begin(), symbols.end());
  for (const Lines& symbol : symbols)
    out.insert(out.end(), symbol.begin(), symbol.end());
  ListLines(page, Type_Wire, "wire", out);
  ListLines(page, Type_Bus, "bus", out);
  Lines labels;
  ForEachChildRecord(page, Type_AttributeLocator, [&](const Tower* locator) {
    const LocatorPayload p = ReadLocatorPayload(locator);
    std::string text;
    if (!GetLocatorKindText(locator, &text)) text.assign(1, '-');
    labels.push_back(Format("label %s %d %d %s", KindWord(p.kind), p.x, p.y, OneLine(text).c_str()));
    const pl3::Point stands = TextStandsAt(p);
    labels.push_back(Format("labeltext %s %d %d %s", KindWord(p.kind), stands.x, stands.y, OneLine(text).c_str()));
  });
  AddSorted(labels, out);
}

std::string PackageName(const Tower* package) {
  const char* name = GetUserAttributeValue(package, "NAME");
  return name && *name ? OneLine(name) : "-";
}

// The package definitions of a schematic, each with its instances counted,
// and its package instances.
void ListPackageDefinitions(const Tower* schematic, Lines& out) {
  std::vector<std::string> lines;
  ForEachChildRecord(schematic, Type_PackageDefinition, [&](const Tower* package) {
    const std::uint32_t ref = NodeRefOf(TowerEntity(package));
    int instances = 0;
    ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
      instances += ReadChildReference(instance, Type_PackageDefinitionRef) == ref ? 1 : 0;
    });
    lines.push_back("package " + PackageName(package) + " " + std::to_string(instances));
  });
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    const char* designator = GetAttributeValue(instance, LocatorKind_DesignatorName);
    Tower* package = GetPackageDefinition(instance);
    // Appended piece by piece: a chain of temporaries here trips the
    // optimiser's overlap warning.
    std::string line = "instance ";
    line += designator && *designator ? OneLine(designator) : std::string("-");
    line += ' ';
    line += package ? PackageName(package) : std::string("-");
    ReleaseTower(&package);
    auto attributes = ReadUserAttributes(instance);
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [name, value] : attributes) {
      line += ' ';
      line += OneLine(name.c_str());
      line += '=';
      line += OneLine(value.c_str());
    }
    lines.push_back(line);
    // Each gate the instance holds in use by a placed symbol.
    ForEachChildRecord(instance, Type_GateInUse, [&](const Tower* gate) {
      std::string used = "gate ";
      used += designator && *designator ? OneLine(designator) : std::string("-");
      used += ' ';
      used += OneLine(EntityText(gate).c_str());
      lines.push_back(used);
    });
  });
  AddSorted(lines, out);
}

}  // namespace

std::vector<std::string> SchematicListing(const Tower* schematic, CurrentWindowData& block) {
  Lines out;
  Tower* shown = block.design;
  const std::map<const Entity*, int> definitions = NumberDefinitions(schematic, Type_SchematicSymbolDefinition);
  std::map<int, int> users;
  const std::uint32_t pages = GetPageCounter(schematic);
  for (std::uint32_t n = 1; n < pages; ++n) {
    Tower* page = FindPage(schematic, n);
    if (!page) continue;
    block.design = page;
    ListPage(page, static_cast<int>(n), out);
    ForEachChildRecord(page, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      Tower* definition = GetSymbolDefinition(symbol);
      ++users[NumberOf(definitions, definition)];
      ReleaseTower(&definition);
    });
    block.design = shown;
    ReleaseTower(&page);
  }
  ForEachChildRecord(schematic, Type_SchematicSymbolDefinition, [&](const Tower* definition) {
    const int number = NumberOf(definitions, definition);
    out.push_back(Format("definition %d %s %d", number, DefinitionName(definition).c_str(), users[number]));
    AddDefinitionLines(number, definition, false, out);
  });
  ListPackageDefinitions(schematic, out);
  return out;
}

namespace {

// ---- A board ---------------------------------------------------------------------

// The angle a text reads at under its transform, in degrees to two places
// without trailing zeros ("90", "22.5").
std::string AngleWord(const pl3::Transform& t) {
  double degrees = std::round(GetTransformAngle(t) * 100.0) / 100.0;
  if (degrees >= 360.0) degrees -= 360.0;
  return Format("%g", degrees);
}

// The size a designator or attribute copy is drawn at: "i<n>" for the n-th
// entry of the fonts list, "c<height>" for a size of its own, "-" when the
// copy has no info record.
std::string CopySizeWord(const Tower* copy) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof(DesignatorInfo));
  if (!p) p = ChildPayloadOfAtLeast(copy, kTypeAttributeLocatorInfo, sizeof(DesignatorInfo));
  if (!p) return "-";
  DesignatorInfo info;
  std::memcpy(&info, p, sizeof info);
  return (info.flags & kDesignatorSizeIndexed) ? Format("i%u", info.sizeIndex) : Format("c%d", info.explicitSize);
}

// Every keepout and component outline of a board, by its type, layer and
// corners, sorted.
void ListKeepouts(const Tower* design, Lines& out) {
  Lines lines;
  for (const std::uint16_t code : {Type_PolygonKeepout, Type_PolygonViaKeepout, Type_PolygonPlacementKeepout,
                                   Type_ComponentPlacementOutline, Type_ComponentBodyOutline,
                                   Type_PolygonWiringKeepout}) {
    ForEachChildRecord(design, code, [&](const Tower* item) {
      const Entity* e = TowerEntity(item);
      if (e->payloadSize < sizeof(pl3::PolygonLayout)) return;
      const std::uint8_t* p = EntityPayload(e);
      pl3::PolygonLayout polygon;
      std::memcpy(&polygon, p, sizeof polygon);
      std::string line = Format("keepout %u %u", code, polygon.head.layer);
      for (std::uint32_t k = 0; k < polygon.count && sizeof polygon + (k + 1) * sizeof(pl3::Point) <= e->payloadSize;
           ++k) {
        pl3::Point corner;
        std::memcpy(&corner, p + sizeof polygon + k * sizeof corner, sizeof corner);
        line += Format(" %d %d", corner.x, corner.y);
      }
      lines.push_back(line);
    });
  }
  AddSorted(lines, out);
}

// The texts a placed symbol shows: each copy of its designator and of its
// attributes, at its own point under the symbol's placement.
void ListBoardTexts(const std::string& designator, const Tower* instance, const pl3::Transform& placement,
                    Lines& lines) {
  auto print = [&](const Tower* copy, const char* word, const std::string& text) {
    pl3::Transform own = StoredTransform(copy);
    std::int32_t x = own.tx, y = own.ty;
    pl3::TransformSignedPoint(&placement, x, y);
    pl3::ComposeLinearTransform(&own, &placement);
    lines.push_back(Format("text %s %s %d %d %s %s %s", designator.c_str(), word, x, y, AngleWord(own).c_str(),
                           CopySizeWord(copy).c_str(), OneLine(text).c_str()));
  };
  ForEachChildRecord(instance, Type_Designator, [&](const Tower* group) {
    const char* text = GetDesignatorText(group);
    ForEachChildRecord(group, Type_DesignatorData,
                       [&](const Tower* copy) { print(copy, "designator", text ? text : "-"); });
  });
  ForEachChildRecord(instance, Type_NetConflicts, [&](const Tower* group) {
    const char* name = GetNewestChildText(group, kTypeAttributeName);
    const char* value = GetNewestChildText(group, kTypeAttributeValue);
    const std::string text = std::string(name ? name : "-") + "=" + (value ? value : "");
    ForEachChildRecord(group, 309, [&](const Tower* copy) { print(copy, "attribute", text); });
  });
}

}  // namespace

std::vector<std::string> BoardListing(const Tower* design) {
  Lines out;
  const std::map<const Entity*, int> definitions = NumberDefinitions(design, Type_SymbolDefinition);
  std::map<int, int> users;
  std::vector<Lines> symbols;
  ForEachChildRecord(design, Type_SymbolInstance, [&](const Tower* instance) {
    const char* text = GetInstanceDesignatorText(instance);
    const std::string designator = text && *text ? OneLine(text) : "-";
    Tower* definition = GetInstanceSymbolDef(instance);
    const int number = NumberOf(definitions, definition);
    ReleaseTower(&definition);
    ++users[number];
    const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8);
    const int side = info && (ReadU32(info, 0) & 0x2) ? 1 : 0;
    const pl3::Transform t = StoredTransform(instance);
    Lines texts;
    ListBoardTexts(designator, instance, t, texts);
    std::sort(texts.begin(), texts.end());
    Lines lines{Format("symbol %s %d %d %d %d %d %d %d %d", designator.c_str(), number, t.tx, t.ty, t.a, t.b, t.c, t.d,
                       side)};
    lines.insert(lines.end(), texts.begin(), texts.end());
    symbols.push_back(lines);
  });
  std::sort(symbols.begin(), symbols.end());
  for (const Lines& symbol : symbols)
    out.insert(out.end(), symbol.begin(), symbol.end());
  ForEachChildRecord(design, Type_SymbolDefinition, [&](const Tower* definition) {
    const int number = NumberOf(definitions, definition);
    out.push_back(Format("definition %d %s %d", number, DefinitionName(definition).c_str(), users[number]));
    AddDefinitionLines(number, definition, true, out);
  });
  ListKeepouts(design, out);
  return out;
}

}  // namespace projectgen
