// Whether a placed symbol links to a package instance: apart from the net
// checks' package side, which the net check tests fake, as the package
// manager asks it too.
#include <cstdint>

#include "schematic/package_records.h"
#include "schematic/schematic_net_commands.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

int IsPackageInstanceUsed(const Tower* instance) {
  if (!TowerEntity(instance)) return 0;
  const std::uint32_t reference = NodeRefOf(TowerEntity(instance));
  Tower* schematic = SchematicOf(instance);
  if (!schematic) schematic = CurrentSchematic();
  bool used = false;
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (!used && pages && FindNextEntity(pages))
    ForEachChildRecord(pages, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      used = used || ReadChildReference(symbol, Type_SymbolPackageRef) == reference;
    });
  ReleaseTower(&pages);
  ReleaseTower(&schematic);
  return used ? 1 : 0;
}
