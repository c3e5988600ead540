// pl3_projectgen netlist <file.p3p> <item>: the netlist a saved board holds
// and the fixed state of its placed symbols, one line each:
//   component <designator> <name>=<value>...  each component of the netlist
//       with its attributes ("NAME", "VALUE" and what an edit added), in the
//       order the board keeps them;
//   mapped <designator> <symbol>   each component mapped to a PCB symbol,
//       with the symbol's place in its library ("\RES"), in the order the
//       board keeps them;
//   fixed <designator>   each placed symbol fixed in place;
//   attributes <designator> <name>=<value>...  each placed symbol that
//       carries user attributes of its own, with them (an edit of its
//       attributes gives it those the netlist showed it), in the order the
//       board keeps them.
// Status 1 after a message when the file or the board cannot be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "edit/symbol_fixing.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/locator_kinds.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

// The newest text child of the code, bounded by its record, or "-".
std::string TextOf(const Tower* t, std::uint16_t code) {
  Tower* child = GetChildTower(t, code);
  const Entity* e = child ? FindNextEntity(child) : nullptr;
  std::string text = "-";
  if (e && e->payloadSize) {
    const char* bytes = reinterpret_cast<const char*>(EntityPayload(e));
    text.assign(bytes, strnlen(bytes, e->payloadSize));
  }
  ReleaseTower(&child);
  return text;
}

// Calls visit with a Tower standing on each child of the code.
template <typename Visit>
void EachChild(const Tower* t, std::uint16_t code, Visit visit) {
  Tower* all = GetChildTower(t, code);
  while (all && FindNextEntity(all)) {
    Tower* one = DuplicateTower(all);
    LastLevel(one).flags = kLevelLast | kLevelPositioned;
    visit(one);
    ReleaseTower(&one);
  }
  ReleaseTower(&all);
}

// The placed symbol's own user attributes, " name=value" each.
std::string UserAttributesOf(const Tower* instance) {
  std::string listed;
  EachChild(instance, Type_Attribute, [&](const Tower* attribute) {
    const std::uint8_t* record = PayloadOfAtLeast(TowerEntity(attribute), 4);
    if (!record || ReadU32(record, 0) != kAttributeUser) return;
    EachChild(attribute, Type_AttributeValue, [&](const Tower* text) {
      const Entity* e = TowerEntity(text);
      const char* name = nullptr;
      const char* value = nullptr;
      SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize, &name, &value);
      listed += std::string(" ") + name + "=" + value;
    });
  });
  return listed;
}

}  // namespace

int ListNetlist(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  EachChild(design, Type_NetHierGroup, [](const Tower* group) {
    EachChild(group, Type_ImportedSymbol, [](const Tower* component) {
      std::printf("component %s", TextOf(component, Type_ImportedDesignator).c_str());
      EachChild(component, kTypeImportedAttributeList, [](const Tower* list) {
        EachChild(list, kTypeImportedAttribute, [](const Tower* attribute) {
          std::printf(" %s=%s", TextOf(attribute, kTypeImportedAttributeName).c_str(),
                      TextOf(attribute, kTypeImportedAttributeValue).c_str());
        });
      });
      std::printf("\n");
    });
  });
  EachChild(design, Type_NetHierGroup, [](const Tower* group) {
    EachChild(group, Type_ImportedSymbol, [](const Tower* component) {
      EachChild(component, kTypeImportedSymbolMapping, [&](const Tower* mapping) {
        std::printf("mapped %s %s\n", TextOf(component, Type_ImportedDesignator).c_str(),
                    TextOf(mapping, Type_FileName).c_str());
      });
    });
  });
  EachChild(design, Type_SymbolInstance, [](const Tower* instance) {
    if (!(TowerEntity(instance)->flags & kSymbolFixed)) return;
    const char* designator = GetInstanceDesignatorText(instance);
    std::printf("fixed %s\n", designator ? designator : "-");
  });
  EachChild(design, Type_SymbolInstance, [](const Tower* instance) {
    const std::string attributes = UserAttributesOf(instance);
    const char* designator = GetInstanceDesignatorText(instance);
    if (!attributes.empty()) std::printf("attributes %s%s\n", designator ? designator : "-", attributes.c_str());
  });
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

}  // namespace projectgen
