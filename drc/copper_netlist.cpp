/*
 * Turns touching copper into nets in two passes that work directly on the active design. The first
 * negates the net numbers of the placed pins, floods the copper index from named pads and writes
 * each reached pin's new net and node, collecting groups that remember the old nets. The second
 * names each group against the old netlist and writes it into a new one. The order is fixed:
 * negate, build the index, flood, name and write, delete the old netlist, then rebuild the
 * display.
 */
#include "drc/copper_netlist.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "app/consoles.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/copper_flood.h"
#include "drc/drc_bins.h"
#include "drc/drc_markers.h"
#include "drc/net_connectivity.h"
#include "drc/net_names.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/net_ids.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/reset_hooks.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kNetExportKind = 5;   // the console kind of the pin-change lines
constexpr std::uint32_t kPinWrite = kNetIdFirst | kNetIdSecond | kNetIdPadWrite;

const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

// The pins this run has numbered (module state of one run). Old nets are
// negated into 0 and below, but a number from a file of 2^31 or more would
// turn positive and pass for a new one: the run keeps its own list instead.
std::unordered_set<const Entity*> NumberedPins;
// The set holds bare entity pointers, so a global reset empties it too, as the start and end of a
// run do.
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] { NumberedPins.clear(); });

// Keeps every old net number as a value of 0 or below, and the node 0.
void NegatePinNets(const Tower* design) {
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    Tower* pins = GetChildTower(instances, Type_PadStackInstanceInfo);
    while (pins && FindNextEntity(pins)) {
      const std::uint32_t net = GetEntityNetId(pins, kNetIdFirst);
      // Unsigned wrap-around makes this reversible: net 5 is stored as 4294967291 and EnterPad
      // gets 5 back with the same subtraction, while 0 stays 0.
      SetEntityNetIds(pins, kPinWrite, 0u - net, 0);
    }
    ReleaseTower(&pins);
  }
  ReleaseTower(&instances);
}

bool EnterPad(DRCMember* m, void* context) {
  auto* group = static_cast<NewNetGroup*>(context);
  const DisplayItem* item = m->item;
  // The member stays marked visited but the flood does not spread from it, so keepouts and text
  // outlines neither join copper nor get numbered.
  if (item->flags & (kItemKeepout | kItemTextOutline)) return false;
  if (IsNamedPad(item)) {
    // Read before the write below replaces it: this is the negated old net, which from then on
    // lives in the group alone.
    const std::uint32_t field = GetEntityNetId(item->entity, kNetIdFirst);
    // A pad's item has a member on each of its layers and the flood enters them one by one. The
    // insert succeeds for the first alone, so a pin gets one node however often it is met.
    if (NumberedPins.insert(TowerEntity(item->entity)).second) {
      const auto node = static_cast<std::uint32_t>(group->pads.size() + 1);
      group->pads.push_back({0u - field, item, node});
      SetEntityNetIds(item->entity, kPinWrite, group->net, node);
    }
  }
  return true;
}

// The floods from every named pad of layer 1, then 32, not yet reached;
// groups of one pad are undone.
std::vector<NewNetGroup> FloodNamedPads() {
  std::vector<NewNetGroup> groups;
  std::uint32_t next = 1;
  for (int layer : {1, 32}) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* m = cell->first; m; m = m->next) {
        // Skipping visited members keeps copper already flooded from starting a second group, and
        // copper without a named pad starts none.
        if (m->visited || !IsNamedPad(m->item)) continue;
        NewNetGroup group;
        group.net = next;
        AssignPadNets(m, &group);
        // A net needs two pads to connect. The lone pin goes back to net 0 and node 0, and next is
        // not advanced, so numbers stay consecutive: floods reaching 3, 1 and 2 pads give nets 1
        // and 2.
        if (group.pads.size() < 2) {
          for (const NewNetPad& pad : group.pads) {
            SetEntityNetIds(pad.item->entity, kPinWrite, 0, 0);
            NumberedPins.erase(TowerEntity(pad.item->entity));
          }
          continue;
        }
        ++next;
        groups.push_back(std::move(group));
      }
    }
  }
  return groups;
}

// A null name counts as not beginning so. Names made by GroupName begin with N0 as long as the net
// number is below 100000.
bool BeginsN0(const char* name) { return name && std::strncmp(name, "N0", 2) == 0; }

// The old net whose name the group may keep: the first pad's old net, then
// each later one, until a candidate named "N0..." stays; 0 when no pad had
// a net.
std::uint32_t CandidateOldNet(const NewNetGroup& group, const Tower* oldNetlist) {
  std::uint32_t candidate = 0;
  for (const NewNetPad& pad : group.pads) {
    if (pad.oldNet == 0) continue;
    // The candidate is tested when a later pad with an old net turns up. Old nets 5 and 7, neither
    // named N0..., therefore return 7; if net 5 is named N000005, the loop stops and returns 5.
    if (candidate && BeginsN0(GetNetNameFromIdInTower(candidate, oldNetlist))) break;
    candidate = pad.oldNet;
  }
  return candidate;
}

// Sets kept to the old net whose name is reused, or to 0 when the name is made from the new
// number. An old name is refused if the new netlist already has it: when an old net has split, the
// first group written keeps the name and a later one gets a number. This relies on each group
// being written before the next is named.
std::string GroupName(const NewNetGroup& group, const Tower* oldNetlist, const Tower* newNetlist,
                      std::uint32_t* kept) {
  *kept = 0;
  const std::uint32_t candidate = CandidateOldNet(group, oldNetlist);
  const char* name = candidate ? GetNetNameFromIdInTower(candidate, oldNetlist) : nullptr;
  if (name && !BeginsN0(name) && !HasNetNamed(newNetlist, name)) {
    *kept = candidate;
    return name;
  }
  // Six digits are a minimum: net 12 gives N000012. The longest 32-bit number has ten digits, so
  // 12 bytes with the N and the terminator still fit.
  char text[16];
  std::snprintf(text, sizeof text, "N%.6u", group.net);
  return text;
}

// Expects a kept net other than 0. Pins that had no net, or were on the kept one, are passed over,
// so the lines name pins merged in from other nets.
void LogChangedPins(const NewNetGroup& group, std::uint32_t kept, const Tower* oldNetlist, const std::string& name) {
  for (const NewNetPad& pad : group.pads) {
    if (pad.oldNet == 0 || pad.oldNet == kept) continue;
    std::string designator, padName;
    pl3::Point at{};
    GetPadDescription(pad.item, &designator, &padName, &at);
    const char* oldName = GetNetNameFromIdInTower(pad.oldNet, oldNetlist);
    AddConsoleMessage(ActiveConsolePane(), kNetExportKind, at.x, at.y, 0, kFailureAtPositionLine,
                      "\"%s\" pin \"%s\" has changed from net \"%s\" to \"%s\".", designator.c_str(),
                      padName.c_str(), oldName ? oldName : "Unknown net", name.c_str());
  }
}

void AddText(const Tower* parent, std::uint16_t code, const std::string& text) {
  // The size counts the terminating zero, so the stored text can be read back as a C string.
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}
void AddWords(const Tower* parent, std::uint16_t code, const std::vector<std::uint32_t>& words) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(words.size() * 4), code, words.data());
  ReleaseTower(&t);
}

// The Imported Symbol of the designator in the netlist, made when missing.
Tower* ImportedSymbolOf(const Tower* netlist, const std::string& designator) {
  // Reusing a symbol gathers the pins of one designator under it, across nets too. The caller
  // releases the returned tower.
  if (Tower* found = FindImportedSymbol(netlist, designator.c_str())) return found;
  Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
  if (symbol) AddText(symbol, Type_ImportedDesignator, designator);
  return symbol;
}

// Records each pad twice: under the net by its node number, and under its imported symbol by net
// name. The number in the net info is the one EnterPad wrote into the pins, so the two must stay
// equal.
void WriteNet(const Tower* netlist, const NewNetGroup& group, const std::string& name) {
  Tower* net = InsertEmptyEntity(netlist, Type_Net);
  if (!net) return;
  const auto count = static_cast<std::uint32_t>(group.pads.size());
  AddWords(net, Type_NetInfo, {group.net, 0});
  // The count comes first, then 0 to count with each entry holding its own index: three pads give
  // 3, 0, 1, 2, 3. Entries 1 to 3 match the pads' nodes.
  std::vector<std::uint32_t> identity{count};
  for (std::uint32_t k = 0; k <= count; ++k) identity.push_back(k);
  AddWords(net, Type_SubNetList, identity);
  AddText(net, Type_NetName, name);
  AddWords(net, Type_SubNetXrefHWM, {count});
  for (const NewNetPad& pad : group.pads) {
    std::string designator, padName;
    GetPadDescription(pad.item, &designator, &padName, nullptr);
    Tower* hier = InsertEmptyEntity(net, Type_SubNetHier);
    AddWords(hier, Type_Xref, {pad.node});
    Tower* node = InsertEmptyEntity(hier, Type_ImportedNetNodeHier);
    AddText(node, Type_ImportedDesignator, designator);
    AddText(node, Type_ImportedPadName, padName);
    ReleaseTower(&node);
    ReleaseTower(&hier);
    Tower* symbol = ImportedSymbolOf(netlist, designator);
    Tower* pin = symbol ? InsertEmptyEntity(symbol, Type_ImportedNetNodeHier) : nullptr;
    if (pin) {
      AddText(pin, Type_NetName, name);
      AddText(pin, Type_ImportedPadName, padName);
    }
    ReleaseTower(&pin);
    ReleaseTower(&symbol);
  }
  ReleaseTower(&net);
}

}  // namespace

// The member must be unvisited and the group's net already set, since EnterPad copies it into pins
// during the walk. Rings are followed by default, so the group spans layers.
void AssignPadNets(DRCMember* member, NewNetGroup* group) {
  FloodCopper(member, CopperFloodHooks{EnterPad, nullptr, group});
}

// The name is looked up on the pad's definition in the active design, so the answer depends on
// ActiveWindowData.
int IsNamedPad(const DisplayItem* item) {
  if (!IsPadItem(item) || !item->entity) return 0;
  Tower* pad = FindDefinitionPadStackInstance(item->entity, ActiveDesign());
  Tower* label = pad ? OpenChildTower(pad, Type_LabelHier) : nullptr;
  const int named = label ? 1 : 0;
  ReleaseTower(&label);
  ReleaseTower(&pad);
  return named;
}

// Both strings are emptied first, so a failure leaves no old text. Without a position the result
// is 1 even if a text is missing; with one, it needs an enclosing symbol instance.
int GetPadDescription(const DisplayItem* item, std::string* designator, std::string* padName, pl3::Point* position) {
  designator->clear();
  padName->clear();
  if (!item || !item->entity) return 0;
  const Tower* design = ActiveDesign();
  Tower* instance = GetAncestorTower(item->entity, Type_SymbolInstance);
  if (const char* text = instance ? GetInstanceDesignatorText(instance) : nullptr) *designator = text;
  Tower* pad = FindDefinitionPadStackInstance(item->entity, design);
  if (const char* name = pad ? GetPadLabelName(pad) : nullptr) *padName = name;
  ReleaseTower(&pad);
  int found = 1;
  if (position) found = instance && GetPlacedPinPosition(item->entity, instance, design, position);
  ReleaseTower(&instance);
  return found;
}

// The comparison is case-sensitive, and a null group or name gives 0.
int HasNetNamed(const Tower* netlistGroup, const char* name) {
  Tower* nets = netlistGroup && name ? GetChildTower(netlistGroup, Type_Net) : nullptr;
  int found = 0;
  while (!found && nets && FindNextEntity(nets)) {
    const char* text = GetNewestChildText(nets, Type_NetName);
    found = text && std::strcmp(text, name) == 0;
  }
  ReleaseTower(&nets);
  return found;
}

void GenerateNetsFromCopper(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  const Tower* design = w->design;
  NegatePinNets(design);
  NumberedPins.clear();
  FreeDRCBins();
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
  const std::vector<NewNetGroup> groups = FloodNamedPads();

  // Opened before the new group of the same type is inserted, so this handle is the old netlist.
  // It is deleted after the loop because naming and logging still read its names.
  Tower* oldNetlist = OpenChildTower(design, Type_NetHierGroup);
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  for (const NewNetGroup& group : groups) {
    std::uint32_t kept = 0;
    const std::string name = GroupName(group, oldNetlist, netlist, &kept);
    if (kept) LogChangedPins(group, kept, oldNetlist, name);
    if (netlist) WriteNet(netlist, group, name);
  }
  ReleaseTower(&netlist);
  if (oldNetlist) DeleteEntity(oldNetlist);
  ReleaseTower(&oldNetlist);
  FreeDRCBins();
  NumberedPins.clear();

  // The groups and the index point at items of the current display list, so their last use must
  // come before this replaces it.
  w->Display = RebuildDisplayList(design, static_cast<DisplayList*>(w->Display));
  RedrawView(view);
  RecordDesignChange();
  ClearUndoHistory(design);
}
