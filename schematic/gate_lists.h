// The lists that packaging matches with: gates keyed by Gate Name, each
// holding the Function Names of its pins, built from a placed symbol's
// definition or from a package definition; counted string lists; name pairs;
// and the tests on gates in use, pin numbers and global nets.
#pragma once
#include <cstdint>

struct Tower;

// One text of a string list; `pin` is the node reference of the pin it came
// from (0 for none), `count` how often NewCountedString met the text.
struct StringEntry {
  char* text;
  std::uint32_t pin;
  std::uint32_t count;
  int marked;
  StringEntry* next;
};

// One gate: its name and the function names of its pins.
struct GateEntry {
  char* name;
  StringEntry* functions;
  GateEntry* next;
};

// One key of a name-pair map with its pairs of texts.
struct NamePair {
  char* first;
  char* second;
};
struct NamePairMap {
  char* key;
  NamePair* pairs;
  std::uint32_t count;
  NamePairMap* next;
};

// ---- String lists ------------------------------------------------------------------

// Appends a copy of the text; returns the list's head.
StringEntry* AppendString(StringEntry* list, const char* text);
// Adds one to the count of the text when the list holds it, else appends it
// with count 1; returns the list's head.
StringEntry* NewCountedString(StringEntry* list, const char* text);
// A deep copy.
StringEntry* CopyStringList(const StringEntry* list);
// The list rebuilt in ascending order of its texts (the old one is taken over).
StringEntry* SortStringList(StringEntry* list);
void FreeStringList(StringEntry* list);

// ---- Gate lists --------------------------------------------------------------------

// The gates of a placed symbol's definition: its pins (26) by Gate Name
// (attribute kind 7; a pin without one belongs to the gate ""), each with the
// pins' Function Names (kind 5). Pins without a Function Name are left out.
GateEntry* BuildSymbolGateList(const Tower* symbol);
// The same over the package pins (11007) of a package definition.
GateEntry* BuildPackageGateList(const Tower* packageDefinition);
// 1 when the two gates hold the same function names as many times each.
int GatesMatch(GateEntry* first, GateEntry* second);
// Unlinks and frees the gate; returns the list's head.
GateEntry* RemoveGate(GateEntry* list, GateEntry* gate);
// A deep copy of one gate (its next is null).
GateEntry* CopyGate(const GateEntry* gate);
// The list rebuilt in ascending order of gate names, each gate's functions sorted.
GateEntry* SortGateEntries(GateEntry* list);
void FreeGateList(GateEntry* list);
// Frees a whole gate list when its owner goes.
struct GateListDeleter {
  void operator()(GateEntry* list) const { FreeGateList(list); }
};

// ---- Names ---------------------------------------------------------------------------

// Adds copies of the two texts to the key's pairs, the key made at the head
// of the map when new; returns the map's head.
NamePairMap* AddNamePair(NamePairMap* map, const char* key, const char* first, const char* second);
void FreeNamePairMap(NamePairMap* map);
// 1 when the name is the first text of one of the pairs.
int IsNameInPairs(const char* name, const NamePair* pairs, std::uint32_t count);
// 1 when the name is one of the schematic's global nets (11017, 11018).
int IsGlobalNetName(const Tower* schematic, const char* name);
// Inserts a global net name (11018) with its value (11019) under the list
// (11017). The caller releases the result.
Tower* AddGlobalNetName(const Tower* list, const char* name, std::uint32_t value);

// ---- Gates in use and pins -------------------------------------------------------

// 0 when one of the package instance's gate-in-use records names the gate,
// else 1; 1 for a null instance.
int IsGateUnused(const Tower* packageInstance, const char* gateName);
// 0 when a placed pin (33) of the symbol carries the Pin Number (compared
// without regard to case), else 1.
int IsPinNumberFree(const Tower* symbol, const char* number);
// 1 when the placed pin at the index (from 0, in the order the pins were
// placed) has no Pin Number; 0 when it has one or there is no such pin.
int PinIndexUnnumbered(const Tower* symbol, std::uint32_t index);
