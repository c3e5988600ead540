/*
 * Builds, compares, sorts and frees linked lists of gates and texts, and answers questions about
 * names and pin numbers from the schematic's records. Both gate builders go through GatesOfPins,
 * which files each pin's function name under its gates; GatesMatch then pairs the functions of two
 * gates, using the entries' marks as scratch space. Nodes and texts are separate heap blocks that
 * the Free functions give back. Functions that can change a list's head return it, so the caller
 * must keep the result. Lists hold copies of record texts and outlive the towers they were read
 * from.
 */
#include "schematic/gate_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/attribute_services.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "platform/text_case.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// A null text is stored as an empty one, so the list code can treat both alike. The block comes
// from malloc because the Free functions release it with free.
char* Copy(const char* text) {
  const char* t = text ? text : "";
  const std::size_t size = std::strlen(t) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, t, size);
  return copy;
}

// The zeroed block leaves next null, which Append relies on to end the list, and marked at 0.
StringEntry* NewEntry(const char* text, std::uint32_t pin) {
  auto* entry = static_cast<StringEntry*>(std::calloc(1, sizeof(StringEntry)));
  if (!entry) return nullptr;
  entry->text = Copy(text);
  entry->pin = pin;
  entry->count = 1;
  return entry;
}

// A null entry, as from a failed allocation, leaves the list as it was instead of losing it.
StringEntry* Append(StringEntry* list, StringEntry* entry) {
  if (!entry) return list;
  if (!list) return entry;
  StringEntry* last = list;
  while (last->next) last = last->next;
  last->next = entry;
  return list;
}

// Walks the links rather than the nodes: when no name matches, the pointer rests on the null link
// at the end, so storing the new gate there works for an empty list too and keeps gates in order
// of first appearance.
GateEntry* GateNamed(GateEntry** list, const std::string& name) {
  GateEntry** at = list;
  for (; *at; at = &(*at)->next) {
    if (name == (*at)->name) return *at;
  }
  auto* gate = static_cast<GateEntry*>(std::calloc(1, sizeof(GateEntry)));
  if (!gate) return nullptr;
  gate->name = Copy(name.c_str());
  *at = gate;
  return gate;
}

// Adds each pin of `code` under the owner to the gates its Gate Names name.
GateEntry* GatesOfPins(const Tower* owner, std::uint16_t code) {
  GateEntry* gates = nullptr;
  Tower* pins = TowerEntity(owner) ? GetChildTower(owner, code) : nullptr;
  // The references are gathered first because the whole walk must be known before it can be
  // reversed; each pin is then opened again by its reference.
  std::vector<std::uint32_t> order;
  while (pins && FindNextEntity(pins)) order.push_back(NodeRefOf(TowerEntity(pins)));
  ReleaseTower(&pins);
  std::reverse(order.begin(), order.end());  // oldest pin first
  for (std::uint32_t reference : order) {
    Tower* pin = FindChildByReference(owner, code, reference);
    const std::vector<std::string> functions = ReadAttributeTexts(pin, LocatorKind_FunctionName);
    std::vector<std::string> names = ReadAttributeTexts(pin, LocatorKind_GateName);
    if (names.empty()) names.emplace_back();
    if (!functions.empty()) {
      // A pin with several gate names joins each of those gates, but only its first function name
      // counts: names A and B with function IN put IN into both gates.
      for (const std::string& name : names) {
        if (GateEntry* gate = GateNamed(&gates, name)) {
          gate->functions = Append(gate->functions, NewEntry(functions.front().c_str(), reference));
        }
      }
    }
    ReleaseTower(&pin);
  }
  return gates;
}

// Sorts by relinking the same nodes, so the old head may end up anywhere and only the returned
// head is valid. Entries that compare equal keep their order.
template <typename Entry, typename Less>
Entry* SortList(Entry* list, Less less) {
  std::vector<Entry*> entries;
  for (Entry* e = list; e; e = e->next) entries.push_back(e);
  std::stable_sort(entries.begin(), entries.end(), less);
  Entry* head = nullptr;
  // Linking runs from the last entry to the first, so the last gets a null next and no old link
  // survives. For A, B, C it sets C to null, B to C, then A to B.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    (*it)->next = head;
    head = *it;
  }
  return head;
}

}  // namespace

// ---- String lists ------------------------------------------------------------------

StringEntry* AppendString(StringEntry* list, const char* text) { return Append(list, NewEntry(text, 0)); }

StringEntry* NewCountedString(StringEntry* list, const char* text) {
  // The comparison is case-sensitive. Adding "A", "B", "A" leaves two entries, "A" with count 2
  // and "B" with count 1.
  for (StringEntry* e = list; e; e = e->next) {
    if (std::strcmp(e->text, text ? text : "") == 0) {
      ++e->count;
      return list;
    }
  }
  return AppendString(list, text);
}

StringEntry* CopyStringList(const StringEntry* list) {
  StringEntry* copy = nullptr;
  for (const StringEntry* e = list; e; e = e->next) {
    StringEntry* entry = NewEntry(e->text, e->pin);
    if (entry) {
      // NewEntry starts with count 1 and no mark, so both are carried over by hand.
      entry->count = e->count;
      entry->marked = e->marked;
    }
    copy = Append(copy, entry);
  }
  return copy;
}

StringEntry* SortStringList(StringEntry* list) {
  // The order is by character code, not by numeric value: "10" comes before "2".
  return SortList(list, [](const StringEntry* a, const StringEntry* b) { return std::strcmp(a->text, b->text) < 0; });
}

void FreeStringList(StringEntry* list) {
  while (list) {
    StringEntry* next = list->next;
    std::free(list->text);
    std::free(list);
    list = next;
  }
}

// ---- Gate lists --------------------------------------------------------------------

GateEntry* BuildSymbolGateList(const Tower* symbol) {
  Tower* definition = GetSymbolDefinition(symbol);
  GateEntry* gates = definition ? GatesOfPins(definition, Type_SymbolPin) : nullptr;
  ReleaseTower(&definition);
  return gates;
}

GateEntry* BuildPackageGateList(const Tower* packageDefinition) {
  return GatesOfPins(packageDefinition, Type_PackagePin);
}

int GatesMatch(GateEntry* first, GateEntry* second) {
  if (!first || !second) return 0;
  // Marks left from an earlier comparison would hide entries, so both lists are cleared first.
  // This is why the gates can't be const. Two gates without functions match.
  for (StringEntry* e = first->functions; e; e = e->next) e->marked = 0;
  for (StringEntry* e = second->functions; e; e = e->next) e->marked = 0;
  for (StringEntry* a = first->functions; a; a = a->next) {
    for (StringEntry* b = second->functions; b; b = b->next) {
      // Each entry of the second gate can be used up once, which makes repeats count: for A, A, B
      // against A, B, B the second A finds no free partner and the result is 0.
      if (!b->marked && std::strcmp(a->text, b->text) == 0) {
        a->marked = b->marked = 1;
        break;
      }
    }
    if (!a->marked) return 0;
  }
  // Catches surplus functions in the second gate: A against A, A pairs the first A and leaves the
  // other unmarked.
  for (StringEntry* b = second->functions; b; b = b->next) {
    if (!b->marked) return 0;
  }
  return 1;
}

GateEntry* RemoveGate(GateEntry* list, GateEntry* gate) {
  // Going through the links makes the head no special case. A gate that isn't in the list is
  // neither unlinked nor freed.
  for (GateEntry** at = &list; *at; at = &(*at)->next) {
    if (*at != gate) continue;
    *at = gate->next;
    // FreeGateList frees the whole chain it is given, so the gate must be cut from its successors
    // first.
    gate->next = nullptr;
    FreeGateList(gate);
    break;
  }
  return list;
}

GateEntry* CopyGate(const GateEntry* gate) {
  if (!gate) return nullptr;
  auto* copy = static_cast<GateEntry*>(std::calloc(1, sizeof(GateEntry)));
  if (!copy) return nullptr;
  copy->name = Copy(gate->name);
  copy->functions = CopyStringList(gate->functions);
  return copy;
}

GateEntry* SortGateEntries(GateEntry* list) {
  for (GateEntry* g = list; g; g = g->next) g->functions = SortStringList(g->functions);
  return SortList(list, [](const GateEntry* a, const GateEntry* b) { return std::strcmp(a->name, b->name) < 0; });
}

void FreeGateList(GateEntry* list) {
  while (list) {
    GateEntry* next = list->next;
    FreeStringList(list->functions);
    std::free(list->name);
    std::free(list);
    list = next;
  }
}

// ---- Names ---------------------------------------------------------------------------

NamePairMap* AddNamePair(NamePairMap* map, const char* key, const char* first, const char* second) {
  NamePairMap* node = map;
  while (node && std::strcmp(node->key, key ? key : "") != 0) node = node->next;
  if (!node) {
    node = static_cast<NamePairMap*>(std::calloc(1, sizeof(NamePairMap)));
    if (!node) return map;
    node->key = Copy(key);
    node->next = map;
    map = node;
  }
  // The result goes into a separate pointer, so a failed realloc leaves the existing pairs in
  // place. For a new key the null array makes realloc act as malloc.
  auto* grown = static_cast<NamePair*>(std::realloc(node->pairs, (node->count + 1) * sizeof(NamePair)));
  if (!grown) return map;
  node->pairs = grown;
  node->pairs[node->count++] = NamePair{Copy(first), Copy(second)};
  return map;
}

void FreeNamePairMap(NamePairMap* map) {
  while (map) {
    NamePairMap* next = map->next;
    for (std::uint32_t i = 0; i < map->count; ++i) {
      std::free(map->pairs[i].first);
      std::free(map->pairs[i].second);
    }
    std::free(map->pairs);
    std::free(map->key);
    std::free(map);
    map = next;
  }
}

int IsNameInPairs(const char* name, const NamePair* pairs, std::uint32_t count) {
  if (!name || !pairs) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (pairs[i].first && std::strcmp(pairs[i].first, name) == 0) return 1;
  }
  return 0;
}

int IsGlobalNetName(const Tower* schematic, const char* name) {
  if (!name || !TowerEntity(schematic)) return 0;
  int found = 0;
  Tower* lists = GetChildTower(schematic, Type_GlobalNetList);
  while (!found && lists && FindNextEntity(lists)) {
    Tower* names = GetChildTower(lists, Type_GlobalNetName);
    while (!found && names && FindNextEntity(names)) {
      const Entity* e = TowerEntity(names);
      const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
      // The stored text is read no further than its payload size, so a missing terminator does no
      // harm; an empty payload never matches.
      found = e->payloadSize && std::string(text, strnlen(text, e->payloadSize)) == name;
    }
    ReleaseTower(&names);
  }
  ReleaseTower(&lists);
  return found;
}

Tower* AddGlobalNetName(const Tower* list, const char* name, std::uint32_t value) {
  if (!TowerEntity(list) || !name) return nullptr;
  // The size counts the terminator, so "GND" is stored in 4 bytes.
  Tower* net = InsertEntity(list, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_GlobalNetName, name);
  Tower* valueRecord = net ? InsertEntity(net, sizeof value, Type_GlobalNetValue, &value) : nullptr;
  ReleaseTower(&valueRecord);
  return net;
}

// ---- Gates in use and pins -------------------------------------------------------

int IsGateUnused(const Tower* packageInstance, const char* gateName) {
  if (!TowerEntity(packageInstance) || !gateName) return 1;
  int unused = 1;
  Tower* gates = GetChildTower(packageInstance, Type_GateInUse);
  while (unused && gates && FindNextEntity(gates)) {
    const Entity* e = TowerEntity(gates);
    const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
    if (e->payloadSize && std::string(text, strnlen(text, e->payloadSize)) == gateName) unused = 0;
  }
  ReleaseTower(&gates);
  return unused;
}

int IsPinNumberFree(const Tower* symbol, const char* number) {
  if (!TowerEntity(symbol) || !number) return 1;
  int free = 1;
  Tower* pins = GetChildTower(symbol, Type_PlacedSymbolPin);
  while (free && pins && FindNextEntity(pins)) {
    const char* given = GetAttributeValue(pins, LocatorKind_PinNumber);
    if (given && pl3::EqualsNoCase(given, number)) free = 0;
  }
  ReleaseTower(&pins);
  return free;
}

int PinIndexUnnumbered(const Tower* symbol, std::uint32_t index) {
  if (!TowerEntity(symbol)) return 0;
  std::vector<int> numbered;  // newest first, as the store keeps them
  Tower* pins = GetChildTower(symbol, Type_PlacedSymbolPin);
  while (pins && FindNextEntity(pins)) numbered.push_back(GetAttributeValue(pins, LocatorKind_PinNumber) ? 1 : 0);
  ReleaseTower(&pins);
  // This check must come before the subtraction below, which would wrap around for an index past
  // the end.
  if (index >= numbered.size()) return 0;
  // Turns a placing index into a newest-first one: with three pins, index 0 reads entry 2, the
  // oldest.
  return numbered[numbered.size() - 1 - index] ? 0 : 1;
}
