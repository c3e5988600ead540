// Saving a schematic symbol window's symbol into a library: Save (286), Save
// As (334), what the close question names and Save All's turn. Apart from the window so
// that Save All, which every board program links, does not pull the window in.
#include "app/library_window_seams.h"
#include "library/library_item_save.h"
#include "library/schematic_symbol_window.h"
#include "store/document_filing.h"

const LibraryItemKind kSchematicSymbolItem{kItemSchematicSymbol, "Save Schematic Symbol As",
                                           "Enter schematic symbol name", "Symbol"};

int SaveSchematicSymbolWindow(HWND window) {
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  return block ? SaveLibraryItemWindow(window, *block, kSchematicSymbolItem) : 0;
}

int SaveSchematicSymbolWindowAs(HWND window) {
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  return block ? SaveLibraryItemWindowAs(window, *block, kSchematicSymbolItem) : 0;
}

int SaveChangedSchematicSymbolWindow(HWND window) {
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  if (!block || !LibraryItemChanged(*block)) return 1;
  return SaveLibraryItemWindow(window, *block, kSchematicSymbolItem);
}

