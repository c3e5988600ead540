/*
 * Builds the set of records a fresh schematic starts with, all beneath one Schematic record.
 * CreateSchematicRecord makes that record first, because every later insertion needs it as parent.
 * The helpers release the Towers they open, except AddText, which returns its own, so only the
 * schematic's Tower is left to the caller.
 */
#include "schematic/new_schematic.h"

#include <cstring>

#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {


void AddWord(const Tower* parent, std::uint16_t code, std::uint32_t value) {
  Tower* t = InsertEntity(parent, sizeof value, code, &value);
  ReleaseTower(&t);
}

Tower* AddText(const Tower* parent, std::uint16_t code, const char* text) {
  // The length counts the closing NUL, so "VCC" is stored as 4 bytes.
  return InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
}

void AddGlobalNet(const Tower* list, const char* name) {
  Tower* net = AddText(list, Type_GlobalNetName, name);
  // The value goes beneath the name record, so the net's Tower must stay open until it is added.
  if (net) AddWord(net, Type_GlobalNetValue, 1);
  ReleaseTower(&net);
}

void AddNameList(const Tower* schematic, std::uint16_t code, const char* first, const char* second) {
  Tower* list = InsertEmptyEntity(schematic, code);
  if (!list) return;
  for (const char* name : {first, second}) {
    Tower* t = AddText(list, Type_InheritName, name);
    ReleaseTower(&t);
  }
  ReleaseTower(&list);
}

}  // namespace

Tower* CreateSchematicRecord(const Tower* parent) {
  Tower* schematic = nullptr;
  if (parent) {
    schematic = InsertEmptyEntity(parent, Type_Schematic);
  } else {
    schematic = NewTower(0);
    // With no parent, the type code is set on the new Tower's level before the insertion that
    // makes the root record.
    LastLevel(schematic).typeCode = Type_Schematic;
    InsertAtLastLevel(schematic, 0);
  }
  if (!schematic) return nullptr;
  Tower* note = InsertEmptyEntity(schematic, Type_ModifiedNote);
  ReleaseTower(&note);
  AddWord(schematic, Type_SymbolSerialCounter, 0xFFFFFFFFu);
  AddWord(schematic, Type_PageNumber, 1);
  AddWord(schematic, Type_AttributeIdHWM, 0);
  Tower* group = InsertEmptyEntity(schematic, Type_DontReloadGroup);
  ReleaseTower(&group);
  if (Tower* nets = InsertEmptyEntity(schematic, Type_GlobalNetList)) {
    AddGlobalNet(nets, "VCC");
    AddGlobalNet(nets, "GND");
    ReleaseTower(&nets);
  }
  AddVersionRecord(schematic, kSchematicDesignVersion);
  AddNameList(schematic, Type_SymbolInheritList, "default_package", "NAME");
  AddNameList(schematic, Type_PackageInheritList, "footprint", "NAME");
  return schematic;
}
