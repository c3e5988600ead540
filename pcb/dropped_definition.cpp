// A PCB symbol item dropped from the project tree onto a placed symbol: the
// item is loaded into the board and takes the place of the symbol's
// definition. A file of its own: the PCB window's tests answer it.
#include "app/core_utilities.h"
#include "edit/window_data.h"
#include "objects/symbol_instances.h"
#include "pcb/pcb_window_seams.h"
#include "pcb/symbol_definitions.h"
#include "store/document_filing.h"
#include "store/seams.h"
#include "store/tower.h"

void LoadDroppedSymbolDefinition(Tower* instance, const char* containerFile, const char* itemName) {
  CurrentWindowData* w = ActiveWindowData;
  Tower* current = w && w->design ? GetInstanceSymbolDef(instance) : nullptr;
  Tower* loaded =
      current && itemName ? FilingSystem_OpenAndLoad(containerFile ? containerFile : "", itemName, w->design) : nullptr;
  if (loaded && AdmitLoadedSymbolDefinition(FrameWindow, w->design, loaded))
    ShowSymbolExchange(ExchangeSymbolDefinition(w->design, current, loaded, instance));
  ReleaseTower(&loaded);
  ReleaseTower(&current);
  ReleaseTower(&instance);
}
