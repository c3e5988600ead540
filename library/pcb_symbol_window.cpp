#include "library/pcb_symbol_window.h"

#include "app/frame_hub_seams.h"
#include "edit/engine_seams.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/library_export_handlers.h"
#include "library/library_window.h"
#include "library/new_item_window.h"
#include "library/shape_window.h"
#include "objects/new_documents.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

ATOM PcbSymbolWindowClass = 0;

namespace {

void ResetPcbSymbolWindowGlobals() { PcbSymbolWindowClass = 0; }
const bool gPcbSymbolWindowReset = pl3::RegisterGlobalReset(&ResetPcbSymbolWindowGlobals);

// A window destroyed while it holds a selection lets go of its records.
void LetGoOfSelection(CurrentWindowData& block) {
  if (!block.SelectionList) return;
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = &block;
  ClearSelectionArray(static_cast<HWND>(block.Window));
  ActiveWindowData = previous;
}

// The active block's cursor kind copied into this window's block, after a
// command or a press that may have changed it (and may have closed the window).
void TakeActiveCursorKind(HWND window) {
  CurrentWindowData* own = IsWindow(window) ? SymbolWindowData(window) : nullptr;
  if (own && ActiveWindowData) own->CursorKind = ActiveWindowData->CursorKind;
}

LRESULT RunSymbolCommand(HWND window, WPARAM wParam, LPARAM) {
  DoSymbolCommand(window, LOWORD(wParam), SymbolWindowData(window));
  TakeActiveCursorKind(window);
  return 0;
}

void DropOnSymbol(HWND window, CurrentWindowData* block, const LibraryItemDrop* drop) {
  DropOnSymbolWindow(window, block, drop);
}

const LibraryWindowKind kSymbolWindow{
    .editorKind = kEditorPcbSymbol, .createNew = &CreateSymbolData, .retrieve = &RetrieveSymbolData,
    .makeCurrent = &MakeShapeWindowCurrent, .beforeDestroy = &LetGoOfSelection, .item = &kPcbSymbolItem,
    .command = &RunSymbolCommand, .drop = &DropOnSymbol};

}  // namespace

CurrentWindowData* SymbolWindowData(HWND window) { return LibraryWindowData(window); }

ATOM RegisterSymbolWindowClass(HINSTANCE instance) {
  (void)gPcbSymbolWindowReset;
  // The frame's export rows and the board's "Export All Symbols..." reach
  // the library export once the library editors are registered.
  InstallLibraryExportHandlers();
  PcbSymbolWindowClass = RegisterLibraryWindowClass(instance, "SYMBOL_CHILD", &SymbolWndProc, CS_OWNDC, 164);
  return PcbSymbolWindowClass;
}

HWND NewPCBSymbolWindow(HINSTANCE instance) {
  return NewLibraryItemWindow(instance, "SYMBOL_CHILD", "Create New PCB Symbol", "New Symbol");
}

// The frame creates PCB symbol windows through this name (New, Open, the tree).
HWND CreatePcbSymbolWindow(HINSTANCE instance) { return NewPCBSymbolWindow(instance); }

LRESULT CALLBACK SymbolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = LibraryWindowProc(window, message, wParam, lParam, kSymbolWindow);
  if (message == WM_LBUTTONDOWN) TakeActiveCursorKind(window);
  // The menu shows the kind of the symbol whose block is active again:
  // on activation, and when the window takes its globals back (483).
  const bool activated = message == WM_MDIACTIVATE && reinterpret_cast<HWND>(lParam) == window;
  if (activated || (message == WM_COMMAND && LOWORD(wParam) == kLibraryTakeGlobalsCommand)) UpdateSymbolTypeMenuCheck();
  return result;
}
