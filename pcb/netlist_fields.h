// The fields of the netlist's components (Imported Symbols, 243): their
// designator and their imported attributes (entries 290 of an attribute list
// 289, each a name 291 and a value 292), and what the placed symbols take of
// them. CopyImportedAttributes, which placing a symbol calls, is declared in
// edit/placing_seams.h.
#pragma once
#include <vector>

struct Tower;

// One imported attribute of a component: its name and value texts in the
// store (a missing value reads ""), valid while the records stand.
struct ImportedAttribute {
  const char* name;
  const char* value;
};
// The component's imported attributes in store order; an entry without a
// name (or whose name holds no terminator) is passed over.
std::vector<ImportedAttribute> GetImportedAttributes(const Tower* importedSymbol);

// The field of that name of a component with this designator and these
// attributes (the rule of GetImportedSymbolField), not a copy; null when absent.
const char* FindImportedField(const char* designator, const std::vector<ImportedAttribute>& attributes,
                              const char* name);
// A new heap copy (std::free) of the component's field: "DESIGNATOR" its
// Imported Designator, any other name the value of the attribute of exactly
// that name; "" when the field is absent.
char* GetImportedSymbolField(const Tower* importedSymbol, const char* name);

// Every placed symbol with a Designator String whose component the netlist
// holds has each of its attribute values (306: name 307, value 308) set to
// the component's field of that name where the two differ.
void UpdateInstanceAttributesFromNetlist(const Tower* design);

// After a netlist import: every placed symbol with a designator takes the
// values of its component's attributes of the same names for its shown
// attributes (an attribute the component lacks keeps its value), and its user
// attributes (31) become the component's, whether it shows attributes or
// not; a symbol whose component is gone is left alone. `netlist` is the Net
// Hier Group, or null for the design's.
void RefreshSymbolsFromNetlist(const Tower* design, const Tower* netlist);
