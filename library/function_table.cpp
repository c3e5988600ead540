/*
 * Stores what pins and the function table know as Attribute records: a pin carries its function,
 * name and group Attributes, and the table carries one function Attribute per known name. Lookups
 * run through shared walks that step a Tower over child records and release it at the end.
 * Deletions first collect the records during a walk and open each again afterwards, so a walk
 * never has to continue from a record just deleted. Typed or imported names enter the table, while
 * ApplyPinRows matches editor rows to pins by Xref number and rewrites, deletes or inserts pins.
 */
#include "library/function_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/attribute_values.h"
#include "app/core_utilities.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/responder.h"
#include "schematic/package_records.h"
#include "store/tower.h"

namespace {

// Each Attribute of the kind under the item, with its value text.
template <typename Visit>
void ForEachAttributeOfKind(const Tower* item, std::uint32_t kind, Visit visit) {
  Tower* attributes = item ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    std::string value;
    if (AttributeKindOf(attributes) != kind || !ReadAttributeValue(attributes, &value)) continue;
    if (!visit(attributes, value)) break;
  }
  ReleaseTower(&attributes);
}

// Each child record of the type under the design; the visitor returns false
// to stop.
template <typename Visit>
void ForEachChildOfType(const Tower* design, std::uint32_t type, Visit visit) {
  Tower* children = design ? GetChildTower(design, type) : nullptr;
  while (children && FindNextEntity(children))
    if (!visit(children)) break;
  ReleaseTower(&children);
}

// Each pin (26) of the design; the visitor returns false to stop.
template <typename Visit>
void ForEachPin(const Tower* design, Visit visit) {
  ForEachChildOfType(design, Type_SymbolPin, visit);
}

bool HasAttributeValue(const Tower* item, std::uint32_t kind, const char* name) {
  bool found = false;
  ForEachAttributeOfKind(item, kind, [&](Tower*, const std::string& value) {
    // The last visit sets found, so the walk has to end at the first match; a later value would
    // overwrite it.
    found = value == name;
    return !found;
  });
  return found;
}

// The prefix and the trailing number of a group name.
void SplitGroupName(const char* name, std::size_t* prefix, long* number) {
  const std::size_t length = std::strlen(name);
  // Moves back over the trailing digits: "BANK12" gives prefix 4 and number 12, "12" gives prefix
  // 0, and "A1B" keeps its whole length as prefix with number 0.
  std::size_t start = length;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  *prefix = start;
  *number = 0;
  if (start == length) return;
  errno = 0;
  // strtol reports overflow through errno, which is why it is cleared first. Whether long has 32
  // or 64 bits, "A9999999999" ends up with INT32_MAX.
  const long value = std::strtol(name + start, nullptr, 10);
  *number = errno == ERANGE || value > INT32_MAX ? INT32_MAX : value;
}

void DeleteAttributesOfKinds(const Tower* pin, std::initializer_list<std::uint32_t> kinds) {
  Tower* attributes = GetChildTower(pin, Type_Attribute);
  std::vector<Entity*> doomed;
  while (attributes && FindNextEntity(attributes)) {
    const std::uint32_t kind = AttributeKindOf(attributes);
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) doomed.push_back(TowerEntity(attributes));
  }
  ReleaseTower(&attributes);
  for (Entity* e : doomed) {
    Tower* t = EntityToTower(pin, e, -1);
    if (t) DeleteEntity(t);
    ReleaseTower(&t);
  }
}

void AddPinAttribute(const Tower* pin, std::uint32_t kind, const std::string& text) {
  if (text.empty()) return;
  Tower* made = InsertAttributeWithId(pin, kind, text.c_str(), 0, NewAttributeId());
  ReleaseTower(&made);
}

// Replaces and does not merge: the three kinds are deleted first, so writing the same row twice
// does not double its records. An empty cell then leaves the pin without that Attribute, and other
// kinds on the pin stay.
void WriteRowAttributes(const Tower* pin, const PinEditorRow& row) {
  DeleteAttributesOfKinds(pin, {kFunctionNameKind, kPinNameKind, kGateNameKind});
  AddPinAttribute(pin, kFunctionNameKind, row.function.substr(0, kPinTextLimit));
  AddPinAttribute(pin, kPinNameKind, row.name.substr(0, kPinTextLimit));
  for (const std::string& group : SplitPinGroups(row.group.substr(0, kPinTextLimit).c_str()))
    AddPinAttribute(pin, kGateNameKind, group);
}

// Deletes the Pin Name and Pin Number locators standing at the point.
void DeletePinLocatorsAt(const Tower* design, std::int32_t x, std::int32_t y) {
  Tower* locators = GetChildTower(design, Type_AttributeLocator);
  std::vector<Entity*> doomed;
  while (locators && FindNextEntity(locators)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locators), sizeof(LocatorPayload));
    if (!p) continue;
    const auto* locator = reinterpret_cast<const LocatorPayload*>(p);
    if ((locator->kind == kPinNameKind || locator->kind == kPinNumberKind) && locator->x == x && locator->y == y)
      doomed.push_back(TowerEntity(locators));
  }
  ReleaseTower(&locators);
  for (Entity* e : doomed) {
    Tower* t = EntityToTower(design, e, -1);
    if (t) DeleteEntity(t);
    ReleaseTower(&t);
  }
}

// New rows are passed over because their pins are not in the design yet; ApplyPinRows inserts
// those itself. The result points into rows.
const PinEditorRow* RowOfNumber(const std::vector<PinEditorRow>& rows, std::uint32_t number) {
  for (const PinEditorRow& row : rows)
    if (row.record && !(row.record->flags & kPinRowNew) && row.record->number == number) return &row;
  return nullptr;
}

}  // namespace

// ---- Pins -----------------------------------------------------------------------------

bool GetPinNumber(const Tower* pin, std::uint32_t* number) {
  // The payload must hold at least 4 bytes; otherwise number keeps its old value, so look at the
  // result before using it.
  const std::uint8_t* xref = pin ? ChildPayloadOfAtLeast(pin, Type_Xref, 4) : nullptr;
  if (!xref) return false;
  *number = ReadU32(xref, 0);
  return true;
}

bool GetPinOrigin(const Tower* pin, std::int32_t* x, std::int32_t* y) {
  const std::uint8_t* origin = pin ? ChildPayloadOfAtLeast(pin, Type_Origin, 8) : nullptr;
  if (!origin) return false;
  *x = static_cast<std::int32_t>(ReadU32(origin, 0));
  *y = static_cast<std::int32_t>(ReadU32(origin, 4));
  return true;
}

std::uint32_t NextPinNumber(const Tower* design) {
  std::uint8_t* mark = ChildPayloadOfAtLeast(design, Type_XrefHWM, 4);
  std::uint32_t next = 1;
  if (mark) {
    // A mark of 7 gives 8, which is written back in place, so the next call gives 9. Without a
    // mark the new record already holds the 1 returned here.
    next = ReadU32(mark, 0) + 1;
    WriteU32(mark, 0, next);
  } else {
    Tower* made = InsertEntity(design, sizeof next, Type_XrefHWM, &next);
    ReleaseTower(&made);
  }
  return next;
}

int ComparePinGroupNames(const char* a, const char* b) {
  std::size_t prefixA = 0, prefixB = 0;
  long numberA = 0, numberB = 0;
  SplitGroupName(a, &prefixA, &numberA);
  SplitGroupName(b, &prefixB, &numberB);
  // Compares only the length both prefixes share, then puts the shorter prefix first: "A10" comes
  // before "AB1". With equal prefixes the numbers decide, so "A9" comes before "A10".
  const int bytes = std::memcmp(a, b, std::min(prefixA, prefixB));
  if (bytes != 0) return bytes;
  if (prefixA != prefixB) return prefixA < prefixB ? -1 : 1;
  if (numberA != numberB) return numberA < numberB ? -1 : 1;
  // "A", "A0" and "A00" all end here, so 0 does not mean that the texts are the same. The stable
  // sort in GetPinGroupsText keeps such names in store order.
  return 0;
}

char* GetPinGroupsText(const Tower* pin) {
  std::vector<std::string> groups;
  ForEachAttributeOfKind(pin, kGateNameKind, [&](Tower*, const std::string& value) {
    groups.push_back(value);
    return true;
  });
  if (groups.empty()) return nullptr;
  std::stable_sort(groups.begin(), groups.end(), [](const std::string& a, const std::string& b) {
    return ComparePinGroupNames(a.c_str(), b.c_str()) < 0;
  });
  std::string joined = groups[0];
  for (std::size_t i = 1; i < groups.size(); ++i) joined += "," + groups[i];
  return DuplicateString(joined.c_str());
}

std::vector<std::string> SplitPinGroups(const char* text) {
  std::vector<std::string> groups;
  std::string piece;
  // No end condition stands here because the terminating null must still close the last piece. "A,
  // B,,C" gives A, B and C; null text counts as empty.
  for (const char* p = text ? text : "";; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!piece.empty()) groups.push_back(piece);
      piece.clear();
      if (*p == '\0') break;
    } else if (*p != ' ' && *p != '\t') {
      piece += *p;
    }
  }
  return groups;
}

// ---- The function table -----------------------------------------------------------------

Tower* FindFunctionTable(const Tower* design) {
  Tower* table = design ? GetChildTower(design, Type_FunctionTable) : nullptr;
  // The Tower stands on the table only after one step, so callers get it ready to use; if the step
  // fails it is released here.
  if (table && FindNextEntity(table)) return table;
  ReleaseTower(&table);
  return nullptr;
}

Tower* GetOrCreateFunctionTable(const Tower* design) {
  if (Tower* table = FindFunctionTable(design)) return table;
  return design ? InsertEmptyEntity(design, Type_FunctionTable) : nullptr;
}

std::vector<std::string> FunctionNames(const Tower* table) {
  std::vector<std::string> names;
  ForEachAttributeOfKind(table, kFunctionNameKind, [&](Tower*, const std::string& value) {
    names.push_back(value);
    return true;
  });
  return names;
}

bool FunctionTableHas(const Tower* table, const char* name) {
  return name && HasAttributeValue(table, kFunctionNameKind, name);
}

bool IsFunctionInUse(const char* name, const Tower* design) {
  bool used = false;
  if (!name) return false;
  ForEachPin(design, [&](Tower* pin) {
    used = HasAttributeValue(pin, kFunctionNameKind, name);
    return !used;
  });
  return used;
}

bool SymbolUsesFunctions(const Tower* design) {
  bool used = false;
  ForEachPin(design, [&](Tower* pin) {
    ForEachAttributeOfKind(pin, kFunctionNameKind, [&](Tower*, const std::string&) {
      // Two walks end here: false stops the attribute walk at the first function, and !used then
      // stops the pin walk.
      used = true;
      return false;
    });
    return !used;
  });
  return used;
}

void RenamePinFunctions(const Tower* design, const char* from, const char* to) {
  if (!from || !to) return;
  const std::string text(to, strnlen(to, kPinTextLimit));
  // A package's pin records carry their function as a symbol's pins do: the
  // package editor runs this table over its own pins.
  for (const std::uint32_t type : {std::uint32_t{Type_SymbolPin}, std::uint32_t{Type_PackagePin}}) {
    ForEachChildOfType(design, type, [&](Tower* pin) {
      ForEachAttributeOfKind(pin, kFunctionNameKind, [&](Tower* attribute, const std::string& value) {
        if (value != from) return true;
        // The Attribute itself stays and only its value child is replaced, so the walk can go on
        // from it to further matches. The inserted length counts the terminating null.
        DeleteChildEntities(attribute, Type_AttributeValue);
        Tower* made = InsertEntity(attribute, static_cast<std::uint32_t>(text.size() + 1), Type_AttributeValue,
                                   text.c_str());
        ReleaseTower(&made);
        return true;
      });
      return true;
    });
  }
}

bool DeleteFunction(const Tower* table, const char* name) {
  Entity* doomed = nullptr;
  ForEachAttributeOfKind(table, kFunctionNameKind, [&](Tower* attribute, const std::string& value) {
    // Stops at the first match, so one call removes one record even if the name stands twice.
    if (value == name) doomed = TowerEntity(attribute);
    return !doomed;
  });
  if (!doomed) return false;
  Tower* t = EntityToTower(table, doomed, -1);
  if (t) DeleteEntity(t);
  ReleaseTower(&t);
  return true;
}

int AddFunction(HWND owner, HWND list, const Tower* table, const char* name) {
  if (!table || !name) return 0;
  if (FunctionTableHas(table, name)) {
    char text[kFunctionNameLimit + 64];
    // The fixed text takes 34 characters; with at most 254 from the name and the null that makes
    // 289 of the 318 bytes.
    std::snprintf(text, sizeof text, "Error - function '%.*s' already exists", kFunctionNameLimit, name);
    MessageBox(owner, text, "Add New Function", MB_OK);
    return 0;
  }
  Tower* made = InsertAttributeWithId(table, kFunctionNameKind, name, 0, 0);
  ReleaseTower(&made);
  if (list) {
    char* copy = DuplicateString(name);
    const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy));
    // On success the list keeps the pointer and its dialog frees it on WM_DELETEITEM. A negative
    // result means the list did not take the copy, so it is freed here.
    if (index < 0)
      std::free(copy);
    else
      SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  return 1;
}

void AddFunctionsFromText(HWND owner, HWND list, const Tower* table, const char* text) {
  // A refused name does not stop the rest: with D1 in the table, "D[0..3]" adds D0, D2 and D3 and
  // shows one message.
  const bool parsed = ExpandFunctionNames(text, [&](const std::string& name) {
    AddFunction(owner, list, table, name.c_str());
  });
  if (!parsed) MessageBeep(0);
  RecordDesignChange();
  if (list) InvalidateRect(list, nullptr, TRUE);
}

namespace {

// Adds each imported name the table lacks; true when one was added.
bool MergeFunctions(const Tower* table, const Tower* imported) {
  bool added = false;
  for (const std::string& name : FunctionNames(imported)) {
    // The table is asked again for each name, so a name standing twice in the import is added
    // once.
    if (FunctionTableHas(table, name.c_str())) continue;
    Tower* made = InsertAttributeWithId(table, kFunctionNameKind, name.c_str(), 0, 0);
    added = added || made;
    ReleaseTower(&made);
  }
  return added;
}

}  // namespace

bool ImportFunctionTable(HWND owner, const Tower* design, Tower** table, const Tower* imported) {
  if (!table || !TowerEntity(imported)) return false;
  // The caller owns this Tower and has to release it even when the import is then refused.
  if (!*table) *table = GetOrCreateFunctionTable(design);
  if (!*table) return false;
  if (FunctionNames(*table).empty()) return MergeFunctions(*table, imported);
  const int answer = MessageBox(owner,
                                "A function table already exists, would you like to merge the imported functions with "
                                "the current list? (No will overwrite current function table)",
                                "Pelmora3", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) return MergeFunctions(*table, imported);
  if (answer != IDNO) return false;
  // Asked before the first deletion, so a refusal leaves the table as it was and pins keep the
  // names they use.
  if (SymbolUsesFunctions(design)) {
    MessageBox(owner, "Some of the functions in the table are in use by pins, table not imported", "Pelmora3",
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Runs over a copy of the names, so the deletions do not disturb the loop.
  for (const std::string& name : FunctionNames(*table)) DeleteFunction(*table, name.c_str());
  MergeFunctions(*table, imported);
  // Replacing counts as a change even if the new names equal the old ones.
  return true;
}

// ---- Pin Editor rows ------------------------------------------------------------------

void ApplyPinRows(const Tower* design, const std::vector<PinEditorRow>& rows) {
  if (!design) return;
  std::vector<Entity*> doomed;
  ForEachPin(design, [&](Tower* pin) {
    std::uint32_t number = 0;
    // A pin without an Xref number cannot be matched to a row, so it is left alone and not
    // deleted.
    if (!GetPinNumber(pin, &number)) return true;
    if (const PinEditorRow* row = RowOfNumber(rows, number))
      WriteRowAttributes(pin, *row);
    else
      doomed.push_back(TowerEntity(pin));
    return true;
  });
  for (Entity* e : doomed) {
    Tower* pin = EntityToTower(design, e, -1);
    std::int32_t x = 0, y = 0;
    // The origin must be read while the pin still exists, because its coordinates are what finds
    // the locators. A pin without an origin is deleted without touching any.
    if (pin && GetPinOrigin(pin, &x, &y)) DeletePinLocatorsAt(design, x, y);
    if (pin) DeleteEntity(pin);
    ReleaseTower(&pin);
  }
  // New pins are inserted after the walk above, so it does not meet them.
  for (const PinEditorRow& row : rows) {
    if (!row.record || !(row.record->flags & kPinRowNew)) continue;
    Tower* pin = InsertEmptyEntity(design, Type_SymbolPin);
    if (!pin) continue;
    Tower* xref = InsertEntity(pin, sizeof row.record->number, Type_Xref, &row.record->number);
    ReleaseTower(&xref);
    WriteRowAttributes(pin, row);
    // The record takes over the new Tower, which is why only the one it held before is released.
    ReleaseTower(&row.record->pin);
    row.record->pin = pin;
    // With the flag cleared, applying the same rows again finds this pin by its number and does
    // not insert a second one.
    row.record->flags &= ~kPinRowNew;
  }
}
