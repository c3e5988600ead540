/*
 * Reads the user attributes of a symbol or a package instance as name and value pairs, keeps lists
 * of names under the schematic, and merges the attributes of the two items. The merge reads both
 * items once, before anything is copied, and leaves out names on the item's own list, since that
 * list holds what is not inherited. It then collects a line of text for each difference: no lines
 * means agreement, otherwise the options or a message box decide. Names are compared here with
 * their case.
 */
#include "schematic/package_attributes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_operation_seams.h"
#include "objects/attribute_services.h"
#include "platform/responder.h"
#include "schematic/attribute_records.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

const std::string* Find(const Attributes& list, const std::string& name) {
  for (const auto& [n, v] : list) {
    if (n == name) return &v;
  }
  return nullptr;
}

bool Listed(const Tower* schematic, std::uint16_t code, const char* name) {
  for (const std::string& listed : ReadInheritList(schematic, code)) {
    if (listed == name) return true;
  }
  return false;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadUserAttributes(const Tower* item) {
  Attributes list;
  Tower* attributes = TowerEntity(item) ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    const Entity* e = TowerEntity(attributes);
    if (e->payloadSize < sizeof(AttributePayload) ||
        reinterpret_cast<const AttributePayload*>(EntityPayload(e))->kind != LocatorKind_User) {
      continue;
    }
    std::uint32_t size = 0;
    const char* text = NewestChildBytes(attributes, Type_AttributeValue, &size);
    const char* name = nullptr;
    const char* value = nullptr;
    SplitNameValuePair(text, text ? size : 0, &name, &value);
    // The walk meets the newest attribute first, so an older one of the same name is dropped here.
    // Attributes without a name are dropped too.
    if (!name || !*name || Find(list, name)) continue;
    list.emplace_back(name, value ? value : "");
  }
  ReleaseTower(&attributes);
  return list;
}

std::vector<std::string> ReadInheritList(const Tower* schematic, std::uint16_t code) {
  std::vector<std::string> names;
  Tower* list = TowerEntity(schematic) ? GetChildTower(schematic, code) : nullptr;
  if (list && FindNextEntity(list)) {
    Tower* entries = GetChildTower(list, Type_InheritName);
    while (entries && FindNextEntity(entries)) {
      const Entity* e = TowerEntity(entries);
      const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
      // The stored name may fill its payload without a NUL, so its length is bounded by the
      // payload size.
      names.emplace_back(text, strnlen(text, e->payloadSize));
    }
    ReleaseTower(&entries);
  }
  ReleaseTower(&list);
  // The walk gives the newest entry first. When WriteInheritList has stored A and then B, the walk
  // meets B, then A, and turning the list round restores A, B.
  std::reverse(names.begin(), names.end());
  return names;
}

void WriteInheritList(const Tower* schematic, std::uint16_t code, const std::vector<std::string>& names) {
  if (!TowerEntity(schematic)) return;
  // The old list has to go first, since ReadInheritList looks at only one list of the code.
  DeleteChildEntities(schematic, code);
  Tower* list = InsertEmptyEntity(schematic, code);
  for (const std::string& name : names) {
    Tower* entry = list ? InsertEntity(list, static_cast<std::uint32_t>(name.size() + 1), Type_InheritName,
                                       name.c_str())
                        : nullptr;
    ReleaseTower(&entry);
  }
  ReleaseTower(&list);
}

int IsAttributeInheritable(const Tower* item, const char* name) {
  if (!name || !TowerEntity(item)) return 1;
  Tower* schematic = SchematicOf(item);
  if (!schematic) schematic = CurrentSchematic();
  const std::uint16_t code =
      TowerEntity(item)->typeCode == Type_PlacedSchematicSymbol ? Type_SymbolInheritList : Type_PackageInheritList;
  const bool listed = Listed(schematic, code, name);
  ReleaseTower(&schematic);
  return listed ? 0 : 1;
}

int IsStrictAttribute(const char* name) {
  if (!name) return 0;
  Tower* schematic = CurrentSchematic();
  const bool listed = Listed(schematic, Type_StrictAttributeList, name);
  ReleaseTower(&schematic);
  return listed ? 1 : 0;
}

int AttributeValuesDiffer(const char* first, const char* second, std::uint32_t options) {
  const char* a = first ? first : "";
  const char* b = second ? second : "";
  // The "?" test looks only at the first value, so the order of the arguments matters: "?" against
  // "10k" is no difference, "10k" against "?" is one.
  if ((options & kMergeLenient) && (!*a || !*b || *a == '?')) return 0;
  return std::strcmp(a, b) != 0 ? 1 : 0;
}

int MergeSymbolAndPackageAttributes(const Tower* symbol, const Tower* packageInstance, std::uint32_t options) {
  const Attributes ofSymbol = ReadUserAttributes(symbol);
  const Attributes ofPackage = ReadUserAttributes(packageInstance);
  const bool lenient = (options & kMergeLenient) != 0;
  std::string lines;
  for (const auto& [name, value] : ofSymbol) {
    if (!IsAttributeInheritable(symbol, name.c_str())) continue;
    const bool strict = IsStrictAttribute(name.c_str()) != 0;
    if (const std::string* other = Find(ofPackage, name)) {
      // A strict attribute is compared without the options, so an empty value against "10k" is
      // reported even in a lenient merge.
      if (AttributeValuesDiffer(value.c_str(), other->c_str(), strict ? 0 : options)) {
        lines += "Symbol Attribute " + name + " - Symbol=\"" + value + "\", Package=\"" + *other + "\"\n";
      }
    } else if (!lenient || strict) {
      lines += "Symbol Attribute " + name + ", with value \"" + value + "\"does not exist in package.\n";
    }
  }
  for (const auto& [name, value] : ofPackage) {
    if (!IsAttributeInheritable(packageInstance, name.c_str()) || Find(ofSymbol, name)) continue;
    if (!lenient || IsStrictAttribute(name.c_str())) lines += "Package Attribute " + name + ", does not exist in symbol.\n";
  }
  if (lines.empty()) {
    if (lenient) {
      // CopyUserAttributes takes the receiver first, as the Yes branch below shows. The two sides
      // may still differ in ways a lenient comparison passes over, such as an empty value against
      // "10k", so a lenient merge copies both ways even without a reported difference.
      CopyUserAttributes(symbol, packageInstance);
      CopyUserAttributes(packageInstance, symbol);
    }
    return 1;
  }
  int answer = IDYES;
  // kMergeAssumeYes is tested first and so wins when kMergeNeverAsk is set as well.
  if (options & kMergeAssumeYes) {
    answer = IDYES;
  } else if (options & kMergeNeverAsk) {
    return 0;
  } else {
    const std::string text = "The requested package has the following differences:\n\n" + lines +
                             "\nWould you like the package to inherit these attributes from the symbol?";
    answer = MessageBox(nullptr, text.c_str(), "Pelmora3", MB_YESNOCANCEL | MB_ICONQUESTION);
  }
  if (answer == IDYES) {
    CopyUserAttributes(packageInstance, symbol);
    if (lenient) CopyUserAttributes(symbol, packageInstance);
    return 1;
  }
  // No still counts as a merge that went ahead: the package takes nothing, though in a lenient
  // merge the symbol takes the package's attributes. Cancel falls through to 0 with nothing
  // copied.
  if (answer == IDNO) {
    if (lenient) CopyUserAttributes(symbol, packageInstance);
    return 1;
  }
  return 0;
}
