// Loading a PCB symbol chosen from a library into the active board, for the
// mapping dialogs and for placing. A file of its own, since the editing
// engine's tests answer this call themselves.
#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "platform/user.h"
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
  // An item of another kind stored under a symbol's name is no symbol.
  if (TowerEntity(choice->document)->typeCode != Type_SymbolDefinition) {
    DeleteEntity(choice->document);
    FreeStoreItemChoice(choice);
    MessageBeep(MB_ICONEXCLAMATION);
    return nullptr;
  }
  if (!IsItemComplete(choice->document)) {
    DeleteSymbolDefinitionIfUnused(design, choice->document);
    FreeStoreItemChoice(choice);
    ShowMessage(window, "Symbol has not passed the Symbol DRC. Unable to continue with load",
                "Load And Insert Symbol Definition");
    return nullptr;
  }
  PrepareLoadedSymbolDefinition(choice->document);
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
