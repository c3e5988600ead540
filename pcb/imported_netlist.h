// The board's side of an imported netlist: the sub net of a designator's pin,
// the nets and node ids a placed symbol's pads take from it, and the symbol
// definition the netlist maps a designator to. The per-instance mapping
// (AddSymbolNetMapping) is declared for the editing engine in
// edit/placing_seams.h; Place From Schematic in edit/engine_seams.h.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/win_types.h"

struct Tower;

// The node id record of a Sub Net Hier (the payload of its Xref, 270), or
// null when it has none or the record is shorter than a word.
std::uint32_t* GetSubNetXref(const Tower* subNetHier);

// A new Tower on the first Sub Net Hier, over the design's nets in store
// order, whose imported connection names exactly this designator and pin;
// null when none does. Sub nets lacking their imported records are reported
// and passed over. The caller releases it.
Tower* SubNetFromPinName(const Tower* design, const char* designator, const char* pinName);

// The Imported Symbols of a Net Hier Group by designator, read once: the one
// FindImportedSymbol finds (the newest, the designator compared exactly), for
// passes over every placed symbol. Nothing may add or delete the group's
// symbols while it is in use.
class ImportedSymbolIndex {
 public:
  explicit ImportedSymbolIndex(const Tower* group);
  ~ImportedSymbolIndex();
  ImportedSymbolIndex(const ImportedSymbolIndex&) = delete;
  ImportedSymbolIndex& operator=(const ImportedSymbolIndex&) = delete;
  // A new Tower on the designator's Imported Symbol, or null.
  Tower* Find(const char* designator) const;

 private:
  std::unordered_map<std::string, Tower*> symbols_;
};

// AddSymbolNetMapping for every symbol instance of the design (after an
// import).
void AddAllSymbolNetMappings(const Tower* design);

// The mapping payload (its first word references the Symbol Definition) of
// the imported symbol of the designator in the active window's design, or
// null after telling the user why not. A designator already placed also
// brings that symbol into view.
std::uint8_t* FindMappedDefinition(HWND window, const char* designator);
// The mapped definition of the designator hangs on the cursor as a new symbol
// (edit mode 24) under that designator; 1 when placing began, else 0 after
// FindMappedDefinition told the user why.
int PlaceMappedSymbol(HWND window, const char* designator);
// Puts the cursor on a placed symbol instance and centres the view on it.
void ShowPlacedSymbol(HWND window, const Tower* instance);

// Place From Schematic once the pin, pad or schematic symbol under the cursor
// is known: its package instance's designator is mapped and the definition
// hangs on the cursor as a new symbol (edit mode 24). Beeps for a hit that
// leads to no designator.
void PlaceFromSchematicHit(HWND window, const Tower* hit);
