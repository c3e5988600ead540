#include "library/pcb_symbol_window.h"

#include "app/editor_window_services.h"
#include "app/frame_hub_seams.h"
#include "edit/engine_seams.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/new_item_window.h"
#include "objects/new_documents.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

ATOM PcbSymbolWindowClass = 0;

namespace {

void ResetPcbSymbolWindowGlobals() { PcbSymbolWindowClass = 0; }
const bool gPcbSymbolWindowReset = pl3::RegisterGlobalReset(&ResetPcbSymbolWindowGlobals);

void MakeSymbolWindowCurrent(CurrentWindowData* block) {
  ActiveWindowData = block;
  if (block) UpdateViewGlobals();
  ResetExtentsBox();
}

// A window destroyed while it holds a selection lets go of its records.
void LetGoOfSelection(CurrentWindowData& block) {
  if (!block.SelectionList) return;
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = &block;
  ClearSelectionArray(static_cast<HWND>(block.Window));
  ActiveWindowData = previous;
}

const LibraryWindowKind kSymbolWindow{kEditorPcbSymbol, &CreateSymbolData,   &RetrieveSymbolData, &MakeSymbolWindowCurrent,
                                      nullptr,          &LetGoOfSelection, &kPcbSymbolItem};

}  // namespace

CurrentWindowData* SymbolWindowData(HWND window) { return LibraryWindowData(window); }

ATOM RegisterSymbolWindowClass(HINSTANCE instance) {
  (void)gPcbSymbolWindowReset;
  PcbSymbolWindowClass = RegisterLibraryWindowClass(instance, "SYMBOL_CHILD", &SymbolWndProc, CS_OWNDC, 164);
  return PcbSymbolWindowClass;
}

HWND NewPCBSymbolWindow(HINSTANCE instance) {
  return NewLibraryItemWindow(instance, "SYMBOL_CHILD", "Create New PCB Symbol", "New Symbol");
}

// The frame creates PCB symbol windows through this name (New, Open, the tree).
HWND CreatePcbSymbolWindow(HINSTANCE instance) { return NewPCBSymbolWindow(instance); }

void RedrawInactiveSymbolWindow(HWND window) { RedrawInactiveLibraryWindow(window, kSymbolWindow); }

void TakeSymbolWindowGlobals(HWND window) {
  TakeLibraryWindowGlobals(window, kSymbolWindow);
  UpdateSymbolTypeMenuCheck();
}

LRESULT CALLBACK SymbolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ActiveWindowData) ActiveWindowData->LastMouseLParam = static_cast<std::uint32_t>(lParam);
  AddEntropyFromMessage(message, lParam, wParam);
  switch (message) {
    case WM_COMMAND: {
      DoSymbolCommand(window, LOWORD(wParam), SymbolWindowData(window));
      // The command may have closed the window.
      CurrentWindowData* own = IsWindow(window) ? SymbolWindowData(window) : nullptr;
      if (own && ActiveWindowData) own->CursorKind = ActiveWindowData->CursorKind;
      return DefMDIChildProc(window, message, wParam, lParam);
    }
    case kLibraryDropMessage:
      DropOnSymbolWindow(window, SymbolWindowData(window), reinterpret_cast<const LibraryItemDrop*>(wParam));
      return 0;
    case WM_MDIACTIVATE: {
      const LRESULT result = LibraryWindowProc(window, message, wParam, lParam, kSymbolWindow);
      if (reinterpret_cast<HWND>(lParam) == window) UpdateSymbolTypeMenuCheck();
      return result;
    }
    default:
      return LibraryWindowProc(window, message, wParam, lParam, kSymbolWindow);
  }
}
