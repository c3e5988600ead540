// Loading a PCB symbol chosen from a library into the active board, for the
// mapping dialogs and for placing. A file of its own, since the editing
// engine's tests answer this call themselves.
#include <cstdlib>
#include <cstring>

#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "pcb/symbol_definitions.h"
#include "store/document_titles.h"
#include "store/tower.h"

namespace {

char* CopyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

LoadedSymbolDefinition* LoadAndInsertSymbolDefinition(HWND window) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design) return nullptr;
  StoreItemChoice* choice = ChooseAndOpenStoreItem(window, "pcbsymbol", 1, design);
  if (!choice) return nullptr;
  if (!AdmitLoadedSymbolDefinition(window, design, choice->document)) {
    FreeStoreItemChoice(choice);
    return nullptr;
  }
  auto* loaded = static_cast<LoadedSymbolDefinition*>(std::calloc(1, sizeof(LoadedSymbolDefinition)));
  if (loaded) {
    loaded->fileName = CopyText(choice->name);
    loaded->libraryName = CopyText(choice->containerPath);
    loaded->definition = choice->document;
    choice->document = nullptr;
  }
  FreeStoreItemChoice(choice);
  return loaded;
}
