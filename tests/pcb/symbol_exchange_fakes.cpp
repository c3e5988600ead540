/*
 * Stands in for the symbol chooser: the test stores a definition in the shared Chooser, and the
 * load call records its caller and answers with a freshly allocated result holding a duplicate of
 * it.
 */
#include "tests/pcb/symbol_exchange_fakes.h"

#include <cstdlib>
#include <cstring>

#include "edit/placing_seams.h"
#include "edit/status_seams.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "pcb/netlist_fields.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace exchangetest {
namespace {
Chooser gChooser;
void ResetChooser() {
  // Released before the overwrite, which would otherwise lose the only pointer to it.
  ReleaseTower(&gChooser.definition);
  gChooser = Chooser{};
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetChooser);
}  // namespace

Chooser& SymbolChooser() { return gChooser; }

}  // namespace exchangetest

LoadedSymbolDefinition* LoadAndInsertSymbolDefinition(HWND window) {
  exchangetest::Chooser& c = exchangetest::SymbolChooser();
  ++c.calls;
  c.owner = window;
  if (!c.definition) return nullptr;
  auto* loaded = static_cast<LoadedSymbolDefinition*>(std::malloc(sizeof(LoadedSymbolDefinition)));
  loaded->definition = DuplicateTower(c.definition);
  loaded->fileName = strdup("R0805");
  loaded->libraryName = strdup("C:\\Libraries\\Parts.p3l");
  return loaded;
}

