// The Package Symbol pop-ups of one unpackaged placed symbol (30): the free
// package instances it fits into, the loaded package definitions it fits,
// "Load new definition..." and "Open package manager...". The plain pop-up
// packages into the instance's free gates; the in-gate pop-up offers every
// way of giving the symbol's gates free package gates, one sub-menu per
// instance or definition.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "schematic/packaging.h"

struct Tower;

// Command ids of the pop-up; free packages count from kFirstFreePackageCommand.
constexpr UINT kOpenPackageManagerCommand = 1;
constexpr UINT kLoadPackageDefinitionCommand = 2;
constexpr UINT kFirstFreePackageCommand = 3;

// One entry of the pop-up: a free package instance (instance set) or a
// loaded definition the symbol fits (instance null). The in-gate pop-up also
// holds the entry's gate choices and the first command id they take.
struct PackageMenuEntry {
  std::string designator;  // Designator Name of the instance
  std::string value;       // its Value, or empty
  std::string packageName; // the "NAME" user attribute
  Tower* instance = nullptr;
  Tower* package = nullptr;
  GateChoice* choices = nullptr;
  UINT firstCommand = 0;
};

struct PackageMenuEntries {
  std::vector<PackageMenuEntry> freePackages;
  std::vector<PackageMenuEntry> definitions;
  bool inGate = false;
  PackageMenuEntries() = default;
  PackageMenuEntries(const PackageMenuEntries&) = delete;
  PackageMenuEntries& operator=(const PackageMenuEntries&) = delete;
  ~PackageMenuEntries();
};

// Walks the package definitions under the symbol's Schematic: a definition
// the symbol fits becomes a definition entry, and each of its instances the
// symbol fits into (without showing why not) a free package entry. In-gate:
// entries without a gate choice are left out. Command ids are given as the
// pop-up numbers them.
void CollectPackageMenuEntries(const Tower* symbol, bool inGate, PackageMenuEntries* entries);
// The pop-up of the entries; the caller destroys it.
HMENU BuildPackageMenu(const PackageMenuEntries& entries);
// Carries out the command the pop-up returned (0: nothing). 1 when the
// symbol was packaged.
int RunPackageMenuCommand(HWND window, const Tower* symbol, const PackageMenuEntries& entries, UINT command);

// Chooses and loads a "package" item for "Load new definition..."
// (ChooseAndOpenStoreItem; tests put their own).
struct StoreItemChoice;
using PackageDefinitionChooserFn = StoreItemChoice* (*)(HWND, const char*, int, const Tower*);
extern PackageDefinitionChooserFn PackageDefinitionChooser;

// The pop-ups at the cursor for one unpackaged symbol.
void PackageSymbolMenu(HWND window, const Tower* symbol);
void PackageSymbolInGateMenu(HWND window, const Tower* symbol);

// Remembers the package instance the symbol is about to be taken out of: a
// new instance it is packaged into next by "Load new definition..." takes
// that instance's designator, and the instance, left with no symbol, goes.
// Each symbol's is kept, so that every gate of a part may be taken out first.
void NoteInstanceLeftBy(const Tower* symbol);
