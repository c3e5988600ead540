// The pins and the function table of a schematic symbol, without their
// dialogs: reading a pin's function, name and groups, the order of group
// names, the name-range parser of new functions, the function table's
// records and applying the Pin Editor's rows to the design.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/user.h"

struct Tower;

// Attribute kinds a pin carries.
constexpr std::uint32_t kPinNumberKind = 1;
constexpr std::uint32_t kPinNameKind = 4;
constexpr std::uint32_t kFunctionNameKind = 5;
constexpr std::uint32_t kGateNameKind = 7;

// The longest function name typed in the New Function and Edit Function
// Name boxes, and the longest pin name or group text a grid cell keeps.
constexpr int kFunctionNameLimit = 254;
constexpr std::size_t kPinTextLimit = 1024;
// The most names one range of a new-function text may make.
constexpr std::int64_t kFunctionRangeLimit = 10000;

// ---- Pins -----------------------------------------------------------------------------

// The pin's Xref number (270); false when it has none.
bool GetPinNumber(const Tower* pin, std::uint32_t* number);
// Whether the pin has its Origin (112), and where.
bool GetPinOrigin(const Tower* pin, std::int32_t* x, std::int32_t* y);
// Steps the design's Xref high-water mark (225; created with 1) and returns
// the value after the step.
std::uint32_t NextPinNumber(const Tower* design);
// Group-name order: the prefix before a trailing run of digits byte-wise,
// then the trailing numbers (0 when there is none) ascending. Negative, 0 or
// positive.
int ComparePinGroupNames(const char* a, const char* b);
// The pin's group names (kind 7), sorted by ComparePinGroupNames and joined
// with "," without blanks: a heap string (free()), or null when it has none.
char* GetPinGroupsText(const Tower* pin);
// Splits a group text at commas, dropping blanks and empty pieces.
std::vector<std::string> SplitPinGroups(const char* text);

// ---- The function table -----------------------------------------------------------------

// A Tower on the design's function table (5000), or null. The caller releases it.
Tower* FindFunctionTable(const Tower* design);
// The same, made empty when missing.
Tower* GetOrCreateFunctionTable(const Tower* design);
// The table's function names in store order.
std::vector<std::string> FunctionNames(const Tower* table);
bool FunctionTableHas(const Tower* table, const char* name);
// True when some pin of the design has a function (kind 5) equal to the name.
bool IsFunctionInUse(const char* name, const Tower* design);
// True when some pin of the design has a function.
bool SymbolUsesFunctions(const Tower* design);
// Gives every pin function equal to `from` the text `to`.
void RenamePinFunctions(const Tower* design, const char* from, const char* to);
// Deletes the table's function of that name; false when it has none.
bool DeleteFunction(const Tower* table, const char* name);

// Refuses an existing name with "Error - function '%s' already exists"
// (caption "Add New Function"); otherwise adds the name to the table (a kind-5
// attribute without id) and, when a list is given, to the list, selected.
// 1 when added.
int AddFunction(HWND owner, HWND list, const Tower* table, const char* name);
// The name-range parser: hands every name the text makes to `add` in order
// ("D[0..3]" makes D0 to D3, "A[1,3-4]" A1, A3 and A4, text without brackets
// itself). False at a parse error (names made before it were handed on),
// and at a range of more than kFunctionRangeLimit names, of which none is made.
bool ExpandFunctionNames(const char* text, const std::function<void(const std::string&)>& add);
// ExpandFunctionNames into AddFunction; a parse error beeps. Records a design
// change and repaints the list afterwards.
void AddFunctionsFromText(HWND owner, HWND list, const Tower* table, const char* text);

// Takes the functions of an imported table (a loaded "functiontable" item)
// into the design's table (*table, made when missing). An empty table takes
// them all; otherwise the user chooses: Yes merges, No replaces the table
// when no pin uses a function (else "Some of the functions in the table are
// in use by pins, table not imported"), Cancel leaves it. True on a change.
bool ImportFunctionTable(HWND owner, const Tower* design, Tower** table, const Tower* imported);

// ---- Pin Editor rows ------------------------------------------------------------------

// The record of a Pin Editor row: the pin (null for a pin added while the
// dialog is open), its Xref number and flags.
constexpr std::uint32_t kPinRowNew = 0x2;  // the row's pin is not in the design yet
struct PinRowRecord {
  Tower* pin;
  std::uint32_t number;
  std::uint32_t flags;
};
// A row as the grid shows it.
struct PinEditorRow {
  PinRowRecord* record;
  std::string function;
  std::string group;
  std::string name;
};

// Writes the rows into the design: a pin without a row goes, with the Pin
// Name (4) and Pin Number (1) locators standing on its origin; a pin with a
// row gets its functions, names and groups from it; a new row becomes a pin
// (its record then holds the pin and loses its new flag).
void ApplyPinRows(const Tower* design, const std::vector<PinEditorRow>& rows);
