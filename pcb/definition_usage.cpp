// Which symbol definitions of a board are in use, whether a definition
// carries a component's pins, and the deletion of definitions nothing uses.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core_utilities.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "pcb/symbol_definitions.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kMacroSymbolDefinitionOffset = offsetof(MacroBlockSymbolInfo, definition);
// DropInvalidDefinitionLinks takes this value, like 0, as a mapping that names nothing.
constexpr std::uint32_t kDanglingReference = 0xFFFFFFFF;

NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// The reference a mapping (283) holds, 0 when the record is too short.
std::uint32_t MappingReference(const Tower* mapping) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(mapping), 4);
  return p ? ReadU32(p, 0) : 0;
}

// The definition a Symbol Instance Info (113) names, 0 when too short.
std::uint32_t InstanceInfoReference(const Entity* info) {
  return info && info->payloadSize >= sizeof(SymbolInstanceInfo)
             ? ReadU32(EntityPayload(info), offsetof(SymbolInstanceInfo, definition))
             : 0;
}

// Every entity under t's entity, at every depth (t's own excluded).
template <typename Visit>
void ForEachDescendant(const Tower* t, Visit&& visit) {
  Tower* children = t ? GetAllChildrenTower(t) : nullptr;
  while (children) {
    Entity* e = FindNextEntity(children);
    if (!e) break;
    // The entity is visited before its children.
    visit(e);
    Tower* here = DuplicateTower(children);
    // The copy is marked as standing on the entity just found, so the recursion takes its children
    // from there while the outer walk keeps its own place.
    LastLevel(here).flags = kLevelLast | kLevelPositioned;
    MarkTowerPathPositioned(here);
    ForEachDescendant(here, visit);
    ReleaseTower(&here);
  }
  ReleaseTower(&children);
}

// Adds the references that keep a definition: every placed symbol's, every
// netlist mapping's, and every one an undo entry holds (an instance copied
// into the history, or the item an entry names).
void CollectUsedDefinitions(const Tower* design, std::vector<std::uint32_t>* used) {
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    Tower* info = GetChildTower(instances, Type_SymbolInstanceInfo);
    while (info) {
      const Entity* e = FindNextEntity(info);
      if (!e) break;
      // A record that is too short adds 0 here, the value that stands for no definition.
      used->push_back(InstanceInfoReference(e));
    }
    ReleaseTower(&info);
  }
  ReleaseTower(&instances);

  // Only the newest netlist group is read; mappings in any other do not keep a definition.
  if (Tower* netlist = NewestChildTower(design, Type_NetHierGroup)) {
    Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
    while (symbols && FindNextEntity(symbols)) {
      Tower* mappings = GetChildTower(symbols, kTypeDefinitionMapping);
      while (mappings && FindNextEntity(mappings)) used->push_back(MappingReference(mappings));
      ReleaseTower(&mappings);
    }
    ReleaseTower(&symbols);
    ReleaseTower(&netlist);
  }

  if (Tower* history = NewestChildTower(design, Type_UndoHistory)) {
    ForEachDescendant(history, [&](const Entity* e) {
      if (e->typeCode == Type_SymbolInstanceInfo) {
        used->push_back(InstanceInfoReference(e));
      } else if ((e->typeCode == Type_UndoItem || e->typeCode == Type_UndoRedoCopy) && e->payloadSize >= 4) {
        // The item an undo entry names may be of any kind. Its reference is added unchecked, as
        // one that is no definition's simply matches none.
        used->push_back(ReadU32(EntityPayload(e), 0));
      }
    });
    ReleaseTower(&history);
  }
  // IsUsed searches by halves and needs this order. Repeated references, as from several instances
  // of one definition, do no harm.
  std::sort(used->begin(), used->end());
}

bool IsUsed(const std::vector<std::uint32_t>& used, std::uint32_t reference) {
  return std::binary_search(used.begin(), used.end(), reference);
}

// A macro block's symbol keeps no reference to a definition that goes: its
// reference becomes 0, which the block reads as a deleted definition.
void ForgetMacroBlockReferences(const Tower* design, std::uint32_t reference) {
  Tower* blocks = GetChildTower(design, kTypeMacroBlock);
  while (blocks && FindNextEntity(blocks)) {
    Tower* symbols = GetChildTower(blocks, kTypeMacroBlockSymbol);
    while (symbols && FindNextEntity(symbols)) {
      Tower* infos = GetChildTower(symbols, kTypeMacroBlockSymbolInfo);
      while (infos) {
        Entity* e = FindNextEntity(infos);
        if (!e) break;
        std::uint8_t* p = PayloadOfAtLeast(e, kMacroSymbolDefinitionOffset + 4);
        // Only the word that names this definition is cleared. Records too short to hold it are
        // passed over.
        if (p && ReadU32(p, kMacroSymbolDefinitionOffset) == reference) WriteU32(p, kMacroSymbolDefinitionOffset, 0);
      }
      ReleaseTower(&infos);
    }
    ReleaseTower(&symbols);
  }
  ReleaseTower(&blocks);
}

// The macro blocks are cleared first, while the definition's reference can still be read from its
// tower. The entity is deleted through a duplicate, so the caller's tower remains the caller's to
// release.
void DeleteDefinition(const Tower* design, const Tower* definition) {
  ForgetMacroBlockReferences(design, RefOf(definition));
  Tower* doomed = DuplicateTower(definition);
  DeleteEntity(doomed);
  ReleaseTower(&doomed);
}

// The Designator Info records of the definition's designator copies.
void MarkDesignatorInfos(const Tower* definition) {
  Tower* groups = GetChildTower(definition, Type_Designator);
  while (groups && FindNextEntity(groups)) {
    Tower* copies = GetChildTower(groups, Type_DesignatorData);
    while (copies && FindNextEntity(copies)) {
      Tower* infos = GetChildTower(copies, Type_DesignatorInfo);
      while (infos) {
        Entity* e = FindNextEntity(infos);
        if (!e) break;
        // The mark is added to the flags already there, so the other bits keep their values.
        if (std::uint8_t* p = PayloadOfAtLeast(e, sizeof(DesignatorInfo)))
          WriteU16(p, offsetof(DesignatorInfo, flags),
                   static_cast<std::uint16_t>(ReadU16(p, offsetof(DesignatorInfo, flags)) | kDesignatorLoadedMark));
      }
      ReleaseTower(&infos);
    }
    ReleaseTower(&copies);
  }
  ReleaseTower(&groups);
}

}  // namespace

// The comparison is exact, with case: "r1" does not find "R1". Both loops test the result, so a
// match ends them by way of the releases instead of returning past them.
int IsDesignatorPlaced(const Tower* design, const char* designator) {
  if (!design || !designator) return 0;
  int placed = 0;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (!placed && instances && FindNextEntity(instances)) {
    Tower* groups = GetChildTower(instances, Type_Designator);
    while (!placed && groups && FindNextEntity(groups)) {
      const char* text = GetDesignatorText(groups);
      placed = text && std::strcmp(text, designator) == 0;
    }
    ReleaseTower(&groups);
  }
  ReleaseTower(&instances);
  return placed;
}

// Counts placed symbols only. Netlist mappings and undo entries are left out, so a count of 0 does
// not mean that the definition may be deleted; DeleteSymbolDefinitionIfUnused looks at those too.
std::uint32_t CountInstancesOfDefinition(const Tower* design, const Tower* definition) {
  const std::uint32_t wanted = RefOf(definition);
  if (!design || !wanted) return 0;
  std::uint32_t count = 0;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(instances, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
    if (info && ReadU32(info, offsetof(SymbolInstanceInfo, definition)) == wanted) ++count;
  }
  ReleaseTower(&instances);
  return count;
}

// Collects the references afresh on each call, so it sees mappings made just before it. For many
// definitions DeleteUnusedSymbolDefinitions does the same with one collection.
void DeleteSymbolDefinitionIfUnused(const Tower* design, const Tower* definition) {
  if (!design || !TowerEntity(definition)) return;
  std::vector<std::uint32_t> used;
  CollectUsedDefinitions(design, &used);
  if (!IsUsed(used, RefOf(definition))) DeleteDefinition(design, definition);
}

void DeleteUnusedSymbolDefinitions(const Tower* design) {
  if (!design) return;
  std::vector<std::uint32_t> used;
  CollectUsedDefinitions(design, &used);
  Tower* definitions = GetChildTower(design, Type_SymbolDefinition);
  // Deletion waits until the walk is over, so that the walk never has to step on from an entity
  // that is gone. Each doomed definition gets a tower of its own, marked as standing on that one
  // entity.
  std::vector<Tower*> doomed;
  while (definitions && FindNextEntity(definitions)) {
    if (IsUsed(used, RefOf(definitions))) continue;
    Tower* one = DuplicateTower(definitions);
    LastLevel(one).flags = kLevelLast | kLevelPositioned;
    doomed.push_back(one);
  }
  ReleaseTower(&definitions);
  for (Tower*& t : doomed) {
    DeleteDefinition(design, t);
    ReleaseTower(&t);
  }
}

// Runs through the imported symbols of the newest netlist and deletes their empty mappings, again
// collecting them before deleting.
void DropInvalidDefinitionLinks(const Tower* design) {
  Tower* netlist = design ? NewestChildTower(design, Type_NetHierGroup) : nullptr;
  Tower* symbols = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    std::vector<Tower*> doomed;
    Tower* mappings = GetChildTower(symbols, kTypeDefinitionMapping);
    while (mappings && FindNextEntity(mappings)) {
      const std::uint32_t reference = MappingReference(mappings);
      // Only 0 and the dangling value count as naming nothing; a record too short reads as 0 and
      // goes as well. Whether another reference still leads to a definition is not checked.
      if (reference != 0 && reference != kDanglingReference) continue;
      Tower* one = DuplicateTower(mappings);
      LastLevel(one).flags = kLevelLast | kLevelPositioned;
      doomed.push_back(one);
    }
    ReleaseTower(&mappings);
    for (Tower*& t : doomed) {
      DeleteEntity(t);
      ReleaseTower(&t);
    }
  }
  ReleaseTower(&symbols);
  ReleaseTower(&netlist);
}

// Returns 1 when the loaded definition may be used and has been prepared. On 0 the caller must not
// go on using it, since it may have been deleted from the design.
int AdmitLoadedSymbolDefinition(HWND owner, const Tower* design, const Tower* definition) {
  const Entity* e = TowerEntity(definition);
  if (!e) return 0;
  // An item of another kind stored under a symbol's name is no symbol.
  if (e->typeCode != Type_SymbolDefinition) {
    Tower* doomed = DuplicateTower(definition);
    DeleteEntity(doomed);
    ReleaseTower(&doomed);
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  if (!IsItemComplete(definition)) {
    // An incomplete definition goes only if no placed symbol, mapping or undo entry names it,
    // unlike an item of the wrong kind, which is deleted outright above.
    DeleteSymbolDefinitionIfUnused(design, definition);
    ShowMessage(owner, "Symbol has not passed the Symbol DRC. Unable to continue with load",
                "Load And Insert Symbol Definition");
    return 0;
  }
  PrepareLoadedSymbolDefinition(definition);
  return 1;
}

void PrepareLoadedSymbolDefinition(const Tower* definition) {
  if (!TowerEntity(definition)) return;
  // SameDefinitionRecords masks this mark and skips unused pad stacks, so these two steps do not
  // make a loaded definition differ from its library copy.
  MarkDesignatorInfos(definition);
  PurgeUnusedPadStackDefs(definition);
  FreezeTowerSizes(definition);
}

// Lists the pads' labels in store order, each with its used mark at 0. The array comes from malloc
// and the caller releases it with free; it is null, with a count of 0, when there are no pads or
// no memory.
PadLabelEntry* GetDefinitionPadLabels(const Tower* definition, std::uint32_t* count) {
  std::vector<PadLabelEntry> labels;
  Tower* pads = definition ? GetChildTower(definition, Type_PadStackInstanceHier) : nullptr;
  while (pads && FindNextEntity(pads)) {
    LastLevel(pads).flags |= kLevelPositioned;
    labels.push_back({GetPadLabelName(pads), 0});
  }
  ReleaseTower(&pads);
  if (count) *count = static_cast<std::uint32_t>(labels.size());
  if (labels.empty()) return nullptr;
  auto* array = static_cast<PadLabelEntry*>(std::malloc(labels.size() * sizeof(PadLabelEntry)));
  if (!array) {
    if (count) *count = 0;
    return nullptr;
  }
  std::copy(labels.begin(), labels.end(), array);
  return array;
}

// Compares the labels as a collection in which order does not matter but repeats do. Labels 1, 1,
// 2 match 2, 1, 1; against 1, 2, 2 the second 1 finds no unused partner and the answer is 0.
int SamePadLabels(const Tower* a, const Tower* b) {
  const bool aMechanical = GetSymbolOptions(a) & kSymbolOptionMechanical;
  const bool bMechanical = GetSymbolOptions(b) & kSymbolOptionMechanical;
  // Pads are not compared for mechanical symbols: two of them always match, and one never matches
  // a symbol that is not mechanical.
  if (aMechanical || bMechanical) return aMechanical && bMechanical ? 1 : 0;
  std::uint32_t na = 0, nb = 0;
  PadLabelEntry* la = GetDefinitionPadLabels(a, &na);
  PadLabelEntry* lb = GetDefinitionPadLabels(b, &nb);
  bool same = na == nb;
  for (std::uint32_t i = 0; same && i < na; ++i) {
    PadLabelEntry* match = std::find_if(lb, lb + nb, [&](const PadLabelEntry& e) {
      // A label already taken cannot serve twice. A pad without a label matches only another
      // without one.
      if (e.used) return false;
      if (!la[i].label || !e.label) return !la[i].label && !e.label;
      return std::strcmp(la[i].label, e.label) == 0;
    });
    if (match == lb + nb) same = false;
    else match->used = 1;
  }
  // As many pads on both sides, each of A's matched to its own pad of B:
  // every pad of B is matched too.
  std::free(la);
  std::free(lb);
  return same ? 1 : 0;
}
