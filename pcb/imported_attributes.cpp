// A placed symbol takes its component's imported attributes as user
// attributes. A file of its own: the engine's tests answer it.
#include "edit/placing_seams.h"
#include "objects/attribute_services.h"
#include "pcb/netlist_fields.h"
#include "store/tower.h"

void CopyImportedAttributes(const Tower* importedSymbol, const Tower* instance) {
  if (!importedSymbol || !TowerEntity(instance)) return;
  for (const ImportedAttribute& a : GetImportedAttributes(importedSymbol)) {
    Tower* set = SetUserAttribute(instance, a.name, a.value);
    ReleaseTower(&set);
  }
}
