// The frame's colour, pin and option commands: 2017 Colours... of the board
// and library editors, 2394 Auto Label..., 2348 Insert Pin and 2356 the
// global pin editor.
#include <cstring>

#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "app/global_nets_dialog.h"
#include "app/insert_pin_dialog.h"
#include "app/option_dialogs.h"
#include "app/start_values.h"
#include "app/symbol_attribute_commands.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/colours.h"
#include "objects/view_seams.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

bool TakesLayerColours(std::uint32_t kind) {
  return kind == kEditorPcb || kind == kEditorPcbSymbol || kind == kEditorPadStack;
}

// Every board, board symbol and pad stack window takes the new colours
// (a window keeping a table of its own gets a copy) and is drawn again.
void RecolourLayerWindows() {
  if (!MDIClientWindow) return;
  for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    auto* w = reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(child, GWLP_USERDATA));
    if (!w || !TakesLayerColours(w->editorKind)) continue;
    if (w->ColourTable && LayerColourMix && w->ColourTable != LayerColourMix)
      std::memcpy(w->ColourTable, LayerColourMix, 65536 * sizeof(std::uint32_t));
    RedrawView(child);
  }
}

int ConfigureLayerColours(HWND child) {
  if (ShowConfigureLayerColoursDialog(child ? child : FrameWindow) != 1) return 0;
  RecolourLayerWindows();
  return 1;
}

int AutoLabelOptionsCommand(HWND child) {
  if (CurrentWindowData* w = child ? ActiveWindowData : nullptr) CancelCurrentOperation(child, w);
  return ShowAutoLabelOptionsDialog(child ? child : FrameWindow) == 1 ? 1 : 0;
}

int InsertPinCommand(HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  if (!w) return 0;
  CancelCurrentOperation(child, w);
  const int result = RunInsertPinDialog(child, w->design);
  SaveColumnWidths(kInsertPinColumnSet);
  return result == 1 ? 1 : 0;
}

// The frame has checked that the selected symbol is packaged and its package
// has global nets.
int GlobalPinEditor(HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  Tower* symbol = w ? FirstSelectedSymbol(*w) : nullptr;
  if (!symbol) return 0;
  const INT_PTR result = ShowEditGlobalNetsDialog(FrameWindow, "Global Pin Editor", symbol);
  ReleaseTower(&symbol);
  if (result != 1) return 0;
  RedrawView(child);
  return 1;
}

}  // namespace

int RunOptionDialogCommand(UINT id, HWND child) {
  switch (id) {
    case 2017: return ConfigureLayerColours(child);
    case 2394: return AutoLabelOptionsCommand(child);
    case 2348: return InsertPinCommand(child);
    case 2356: return GlobalPinEditor(child);
    default: return 0;
  }
}
