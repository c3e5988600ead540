// A PCB symbol definition loaded by name from a library into the active
// window's board, admitted as a dropped one is (only a definition that
// passed its check stays). A file of its own, since the placing tests
// answer this call themselves.
#include "edit/symbol_by_name_seams.h"
#include "edit/window_data.h"
#include "pcb/symbol_definitions.h"
#include "store/document_filing.h"
#include "store/tower.h"

Tower* LoadSymbolDefinitionByName(HWND window, const char* path, const char* name) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !name || !*name) return nullptr;
  Tower* loaded = FilingSystem_OpenAndLoad(path ? path : "", name, w->design);
  if (loaded && !AdmitLoadedSymbolDefinition(window, w->design, loaded)) ReleaseTower(&loaded);
  return loaded;
}
