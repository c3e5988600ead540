// The SPICE attribute descriptions ("spiceattributes.xml", read once at
// start-up from the install folder's "Spice" folder) and the SPICE records of
// a design: the per-gate information of a package (8000, 8019 with its eight
// fields 8020 to 8027), the option values of a placed gate (8027 sets with
// 8028, 8001 {8002, 8003} and 8029) and a schematic's analysis and plot
// option texts (13204 {13205, 13206}). Every stored text carries its NUL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "schematic/schematic_records.h"  // 13204 {13205, 13206}

constexpr std::uint16_t Type_PackageSpiceInfo = 8000;
constexpr std::uint16_t Type_SpiceValue = 8001;
constexpr std::uint16_t Type_SpiceValueName = 8002;
constexpr std::uint16_t Type_SpiceValueText = 8003;
constexpr std::uint16_t Type_SpiceGate = 8019;
// The eight fields of an 8019 gate: field k is code 8020 + k.
constexpr std::uint16_t Type_SpiceGateField = 8020;
constexpr int kSpiceGateFieldCount = 8;
enum SpiceGateField {
  kSpiceGateName = 0,
  kSpicePinOrder = 1,
  kSpiceModelName = 2,
  kSpiceModelLibrary = 3,
  kSpiceSubcircuitName = 4,
  kSpiceSubcircuitLibrary = 5,
  kSpiceComponentType = 6,
  kSpiceEighthField = 7,
};
// Under a package instance (11008): one set per gate with SPICE values. The
// same code is the eighth gate field under an 8019.
constexpr std::uint16_t Type_SpiceSet = 8027;
constexpr std::uint16_t Type_SpiceSetGate = 8028;
constexpr std::uint16_t Type_SpiceSetGenerator = 8029;

enum SpiceOptionKind { kSpiceOptionString = 0, kSpiceOptionList = 1, kSpiceOptionListEntry = 2 };

// One option of a type, in a doubly linked list in file order. Texts are
// malloc'ed and may be null (an absent attribute).
struct SpiceOption {
  int kind;
  char* name;
  char* value;         // the working value (reset to the default when a dialog opens)
  char* defaultValue;
  char* generator;     // list entries: kept, not used
  char* key;           // list entries: "<parent key>_<name>"
  SpiceOption* children;  // a list's entries, an entry's sub-options
  SpiceOption* previous;
  SpiceOption* next;
};

// One "type" element; the list runs in the reverse of the file order.
struct SpiceAttributeType {
  char* name;
  char* displayName;
  char* generator;  // kept, not used
  char* rootKey;    // a copy of the name
  SpiceOption* options;
  SpiceAttributeType* next;
};

// Options nested deeper than this are dropped, so that a hostile file cannot
// exhaust the stack of the readers and the dialogs that walk the tree.
constexpr int kMaxSpiceOptionDepth = 32;

// Reads the file; null (an empty list) when it cannot be read or parsed or
// its root is not "spiceattributes". Never shows a message.
SpiceAttributeType* LoadSpiceAttributes(const char* path);
// The same from text in memory.
SpiceAttributeType* ParseSpiceAttributes(const void* text, std::size_t size);
void FreeSpiceAttributeTypes(SpiceAttributeType* types);

// The list the program read at start-up (null when empty); the dialogs use it.
extern SpiceAttributeType* SpiceAttributeTypes;

// The type of that name (compared without regard to case), or null.
SpiceAttributeType* FindSpiceAttributeType(SpiceAttributeType* types, const char* name);
// Sets every option value of the tree back to its default.
void ResetSpiceOptionValues(SpiceOption* options);
// Replaces the option's value with a copy of the text (null clears it).
void SetSpiceOptionValue(SpiceOption* option, const char* text);
// The entry of a list whose name equals the list's value, or null.
SpiceOption* ChosenSpiceEntry(const SpiceOption* list);
// The rows of the options grid, in order: each string option and each list
// of a level, a list followed at once by the rows of its chosen entry's
// sub-options (list entries give no row). The generator key becomes the key
// of each chosen entry met, so the last one met wins; it is left as it is
// when none is chosen.
void CollectSpiceOptionRows(SpiceOption* options, std::vector<SpiceOption*>* rows, std::string* generatorKey);
