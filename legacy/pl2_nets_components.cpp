/*
 * Turns the file's net table and component list into imported symbols, placed components and nets
 * under one new net group of the active design. Nets, components and the names of the nets' nodes
 * are read first, in that order, because nodes refer to components by number and need their final,
 * unique designators. Components are then placed according to the import mode, and the imported
 * symbols stay open in a map by designator. The nets come last and use that map to record a
 * connection on the symbol as well as on the net. When the session ends early, both loops stop but
 * the open towers are still released.
 */
#include "legacy/pl2_nets_components.h"

#include <cstring>
#include <unordered_map>

#include "app/core_utilities.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_symbols.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/info_boxes.h"
#include "objects/io_ports.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/net_info.h"
#include "pcb/netlist_import.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kImportMessageKind = 2;
constexpr std::uint32_t kConsoleSkipped = 2;
constexpr std::uint32_t kFlagInfoBoxKind = 6;
constexpr std::size_t kFieldTextLength = 16;

// Drops trailing spaces and NUL characters; a string of nothing else becomes empty.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The length bounds the scan, so a field that fills its whole width needs no terminator.
std::string FieldText(const char* field, std::size_t length) {
  return TrimRight(std::string(field, strnlen(field, length)));
}

// Cuts the text to room - 1 characters and terminates it. room must be at least 1, since 0 would
// wrap around.
void CopyInto(char* out, std::size_t room, const std::string& text) {
  const std::size_t n = std::min(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

Tower* InsertText(const Tower* parent, std::uint16_t code, const char* text) {
  return InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
}
// A null parent is ignored, so callers may pass the result of a failed insertion straight on.
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  if (!parent) return;
  Tower* t = InsertText(parent, code, text);
  ReleaseTower(&t);
}

// Works in two passes: first the eight-byte fixed records, then the variable fields of each
// component. A list cut short keeps the records read whole before the cut.
std::vector<Pl2Component> ReadComponents(Pl2ImportContext* context) {
  Pl2ImportContext& x = *context;
  std::vector<Pl2Component> components;
  Pl2Cursor c = MakePl2Cursor(x.buffer, x.componentsOffset);
  for (std::int32_t i = 0; i < x.componentCount && i < static_cast<std::int32_t>(kPl2MaxComponents); ++i) {
    Pl2Component k;
    if (!c.U16(&k.x) || !c.U16(&k.y) || !c.U16(&k.symbol) || !c.U8(&k.fieldLength) || !c.U8(&k.placement)) break;
    components.push_back(k);
  }
  // Must run in ascending order, because MakeDesignatorUnique compares a component with those
  // before it. Three components named R1 become R1, R1_1 and R1_2.
  for (std::size_t i = 0; i < components.size(); ++i) {
    Pl2Component& k = components[i];
    if (k.fieldLength && x.netTableFlag) {
      x.cursor = x.componentRecordOffsets[i];
      if (auto fields = ReadFieldRecord(context, k.fieldLength, ComponentFieldTable)) {
        CopyInto(k.designator, sizeof k.designator, FieldText(fields->fields[0], kFieldTextLength));
        CopyInto(k.value, sizeof k.value, FieldText(fields->fields[2], kFieldTextLength));
        // Field 1 is binary: x in bytes 0 and 1, y in bytes 2 and 3, then attributes, flags and
        // layer in one byte each.
        const auto* placing = reinterpret_cast<const std::uint8_t*>(fields->fields[1]);
        std::memcpy(&k.designatorX, placing, 2);
        std::memcpy(&k.designatorY, placing + 2, 2);
        k.designatorAttributes = placing[4];
        k.designatorFlags = placing[5];
        k.designatorLayer = placing[6];
        k.hasFields = true;
        // An empty designator stays empty: the component is undesignated.
        if (k.designator[0]) MakeDesignatorUnique(components, i);
      }
    }
    // One byte longer than a name in the file and zeroed, so a full-length name has room for a
    // terminator. Symbol numbers count from 1; for 0 the type name stays empty.
    char name[kPl2SymbolNameSize + 1] = {};
    if (k.symbol) GetPl2SymbolName(x, k.symbol - 1u, name);
    CopyInto(k.typeName, sizeof k.typeName, TrimRight(name));
  }
  return components;
}


void AddFlag(const Tower* design, const char* text, pl3::Point at) {
  Tower* flag = CreateInfoBox(design, text, kFlagInfoBoxKind);
  AddInfoBoxPoint(flag, at.x, at.y);
  PlaceInfoBoxLabel(flag);
  ReleaseTower(&flag);
}

// Builds the symbol with its designator and an attribute list holding VALUE and NAME. The tower is
// returned open and the caller must release it.
Tower* AddImportedSymbol(const Tower* group, const Pl2Component& k) {
  Tower* symbol = InsertEmptyEntity(group, Type_ImportedSymbol);
  if (!symbol) return nullptr;
  AddText(symbol, Type_ImportedDesignator, k.designator);
  Tower* list = InsertEmptyEntity(symbol, kTypeImportedAttributeList);
  for (const auto& [name, value] : {std::pair<const char*, const char*>{"VALUE", k.value}, {"NAME", k.typeName}}) {
    Tower* attribute = InsertEmptyEntity(list, kTypeImportedAttribute);
    AddText(attribute, kTypeImportedAttributeName, name);
    AddText(attribute, kTypeImportedAttributeValue, value);
    ReleaseTower(&attribute);
  }
  ReleaseTower(&list);
  return symbol;
}

// The mapping (283) of an Imported Symbol to the definition its placed
// instance shows, with the definition's file and library names.
void AddSymbolMapping(const Tower* imported, const Tower* instance) {
  // The instance info holds the definition's reference in its second 32-bit word, hence the
  // minimum of 8 bytes. The mapping is stored even if that definition is not found; it then has no
  // file or library name.
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8);
  if (!info) return;
  const std::uint32_t reference = ReadU32(info, 4);
  Tower* mapping = InsertEntity(imported, sizeof reference, kTypeImportedSymbolMapping, &reference);
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  Tower* definition = design ? FindChildByReference(design, Type_SymbolDefinition, reference) : nullptr;
  for (const std::uint16_t code : {Type_FileName, Type_LibraryName})
    if (const char* text = definition ? GetNewestChildText(definition, code) : nullptr) AddText(mapping, code, text);
  ReleaseTower(&definition);
  ReleaseTower(&mapping);
}

// Fills in each node's designator and pad name from the component it refers to. Nodes with number
// 0 or one past the list are dropped here, which is what lets later code index components with
// node.component - 1 unchecked.
void ReadNodeNames(Pl2ImportContext* context, std::vector<Pl2Net>& nets, const std::vector<Pl2Component>& components) {
  ConsolePane* pane = ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr;
  for (Pl2Net& net : nets) {
    std::vector<Pl2NetNode> kept;
    for (Pl2NetNode& node : net.nodes) {
      if (node.component == 0 || node.component > components.size()) {
        if (pane)
          AddConsoleMessage(pane, kImportMessageKind, 0, 0, 0, kConsoleSkipped,
                            "Net %s: a node names component %u, which the file does not hold; it is left out.",
                            net.name.c_str(), static_cast<unsigned>(node.component));
        continue;
      }
      const Pl2Component& k = components[node.component - 1u];
      node.designator = std::string(k.designator).substr(0, kPl2NodeDesignatorLength);
      if (auto fields = ReadSymbolAttribute(context, k.symbol, node.pin))
        node.padName = FieldText(fields->fields[0], kPl2NodePadNameLength);
      kept.push_back(std::move(node));
    }
    net.nodes = std::move(kept);
  }
}

}  // namespace

// The table is a 16-bit count, ten skipped bytes, all the 24-byte net entries, and then the nodes
// of all nets in the same order. The node counts are therefore kept aside until the entries have
// been read.
std::vector<Pl2Net> ReadPl2NetTable(Pl2ImportContext* context) {
  Pl2ImportContext& x = *context;
  std::vector<Pl2Net> nets;
  if (!x.netTableFlag) return nets;
  Pl2Cursor c = MakePl2Cursor(x.buffer, x.netTableOffset);
  std::uint16_t count = 0;
  if (!c.Seek(x.netTableOffset) || !c.U16(&count) || !c.Skip(10)) return nets;
  std::vector<std::uint16_t> nodeCounts;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t entry[24];
    if (!c.Bytes(entry, sizeof entry)) break;
    Pl2Net net;
    std::string name(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), kPl2NetNameLength));
    // A name is trimmed when it fills the whole field and ends in a space; a shorter one keeps its
    // trailing spaces.
    if (name.size() == kPl2NetNameLength && name.back() == ' ') name = TrimRight(name);
    net.name = name;
    net.flags = entry[23];
    // Bit 7 marks a plane net and bits 4 to 6 give its index: flags 0xB0 set planeLayers[3].
    if (net.flags & 0x80) x.planeLayers[(net.flags >> 4) & 7] = 1;
    // Little-endian, low byte first: 0x2C followed by 0x01 gives 300 nodes.
    nodeCounts.push_back(static_cast<std::uint16_t>(entry[17] | (entry[18] << 8)));
    nets.push_back(std::move(net));
  }
  for (std::size_t i = 0; i < nets.size(); ++i) {
    for (std::uint32_t j = 0; j < nodeCounts[i]; ++j) {
      Pl2NetNode node;
      if (!c.U16(&node.component) || !c.U16(&node.pin) || !c.Skip(1)) {
        nets.resize(i);  // a net whose nodes are cut short is not taken half
        return nets;
      }
      nets[i].nodes.push_back(node);
    }
  }
  return nets;
}

void ConvertPl2NetsAndComponents(Pl2ImportContext* context, std::uint32_t mode) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  const Tower* design = w->design;
  std::vector<Pl2Net> nets = ReadPl2NetTable(context);
  std::vector<Pl2Component> components = ReadComponents(context);
  ReadNodeNames(context, nets, components);
  context->netCount = context->netTableFlag ? static_cast<std::uint32_t>(nets.size()) : 0;
  Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);

  std::unordered_map<std::string, Tower*> imported;
  for (const Pl2Component& k : components) {
    if (!Pl2ImportGoesOn(context)) break;
    const pl3::Point at = Pl2ComponentPosition(k.x, k.y);
    Tower* symbol = nullptr;
    // A component without a designator gets no imported symbol, but it is still placed or flagged
    // below.
    if (k.hasFields && k.designator[0]) symbol = AddImportedSymbol(group, k);
    if (mode == kPl2ModeSymbolFlags) {
      // The flag shows the type name if the component has no fields, the designator if an imported
      // symbol was made, and otherwise the value.
      AddFlag(design, !k.hasFields ? k.typeName : symbol ? k.designator : k.value, at);
    } else if (mode == kPl2ModeGhostSymbols) {
      Tower* placed = PlaceGhostSymbol(design, k);
      ReleaseTower(&placed);
    } else {
      Tower* placed = PlaceGeneratedSymbol(context, k);
      // An imported symbol whose component could not be placed is removed again. The test of
      // symbol after this branch relies on ReleaseTower clearing the pointer, so that no deleted
      // symbol enters the map.
      if (symbol && !placed) {
        DeleteEntity(symbol);
        ReleaseTower(&symbol);
      } else if (symbol) {
        AddSymbolMapping(symbol, placed);
      }
      ReleaseTower(&placed);
    }
    if (symbol) imported[k.designator] = symbol;
  }

  for (const Pl2Net& n : nets) {
    if (!Pl2ImportGoesOn(context)) break;
    Tower* net = InsertEmptyEntity(group, Type_Net);
    if (!net) continue;
    AddText(net, Type_NetName, n.name.c_str());
    for (const Pl2NetNode& node : n.nodes) {
      // The user is told and the node is left out on both sides, since there is no designator to
      // record. The rest of the net is still converted.
      if (node.designator.empty()) {
        const std::string text = "Undesignated symbol of type (" +
                                 std::string(components[node.component - 1u].typeName) + ") exists on net " + n.name +
                                 ", netlist will not be correct/complete.";
        MessageBox(static_cast<HWND>(w->Window), text.c_str(), "Import PL", MB_OK);
        continue;
      }
      // A designated component whose placement failed keeps its net side only.
      if (const auto found = imported.find(node.designator); found != imported.end()) {
        // A connection is stored twice. For pad 2 of R1 on net GND, symbol R1 gets the pair 2 and
        // GND here, and net GND gets R1 and 2 in a sub-net of its own below.
        Tower* hier = InsertEmptyEntity(found->second, Type_ImportedNetNodeHier);
        AddText(hier, Type_ImportedPadName, node.padName.c_str());
        AddText(hier, Type_NetName, n.name.c_str());
        ReleaseTower(&hier);
      }
      Tower* sub = CreateSubNetHier(net);
      Tower* hier = sub ? InsertEmptyEntity(sub, Type_ImportedNetNodeHier) : nullptr;
      AddText(hier, Type_ImportedDesignator, node.designator.c_str());
      AddText(hier, Type_ImportedPadName, node.padName.c_str());
      ReleaseTower(&hier);
      ReleaseTower(&sub);
    }
    // Called once the net's nodes are in place.
    GetNetInfo(net);
    ReleaseTower(&net);
  }
  // The symbols had to stay open until the last net was done, as any net may add nodes to any of
  // them.
  for (auto& [designator, symbol] : imported) ReleaseTower(&symbol);
  ReleaseTower(&group);
  w->NetEditingEnabled = 1;
}
