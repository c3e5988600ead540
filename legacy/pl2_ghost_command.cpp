// "PL2 Ghost..." (command 2425 of the shape, symbol and mechanical-symbol
// editors): the file is asked for, then one of its definitions is placed.
#include <optional>
#include <string>

#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "legacy/pl2_ghost_symbols.h"
#include "objects/view_seams.h"
#include "store/file_dialogs.h"

int RunPl2GhostCommand(UINT, HWND) {
  SetupOpenFileName(FrameWindow, "PL2 Files (*.PCB, *.LL)\0*.PCB;*.LL\0PL2 PCB (*.PCB)\0*.PCB\0PL2 LIBRARY (*.LL)\0*.LL\0",
                    nullptr, nullptr);
  const std::optional<std::string> path = ShowOpenFileDialog(FrameWindow, nullptr);
  if (!path) return 0;
  ImportPl2Symbols(path->c_str());
  if (CurrentWindowData* w = ActiveWindowData; w && w->design) {
    w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
    if (w->Window) RedrawView(w->Window);
  }
  return 0;
}
