// The active design's imported value of a component's attribute, as symbol
// placing reads it. A file of its own: the editors' tests answer this call
// themselves.
#include "edit/attribute_choice.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "schematic/imported_values.h"
#include "store/tower.h"

const char* GetImportedValueByDesignator(const char* designator, const char* name) {
  if (!ActiveWindowData || !designator || !name) return nullptr;
  Tower* symbol = FindDesignImportedSymbol(ActiveWindowData->design, designator);
  if (!symbol) return nullptr;
  // The designator asked for is the one found: its own text answers "Designator".
  const char* value = GetImportedSymbolValue(symbol, name);
  ReleaseTower(&symbol);
  return value;
}
