// Saving a PCB symbol window's item into a library: Save, Save As and the
// Save All step. Apart from the window, so that Save All reaches these
// without linking the editor.
#include "app/library_window_seams.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/pcb_symbol_window.h"
#include "platform/user.h"
#include "store/document_filing.h"

const LibraryItemKind kPcbSymbolItem{kItemPcbSymbol, "Save Symbol As", "Enter symbol name", "Symbol"};

namespace {

CurrentWindowData* BlockOf(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace

int SavePCBSymbolWindow(HWND window, int saveAs) {
  CurrentWindowData* block = BlockOf(window);
  if (!block) return 0;
  return saveAs ? SaveLibraryItemWindowAs(window, *block, kPcbSymbolItem)
                : SaveLibraryItemWindow(window, *block, kPcbSymbolItem);
}

int SaveChangedPCBSymbolWindow(HWND window) {
  CurrentWindowData* block = BlockOf(window);
  if (!block || !LibraryItemChanged(*block)) return 1;
  return SaveLibraryItemWindow(window, *block, kPcbSymbolItem);
}
