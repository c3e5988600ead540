// The Component Bin pane's state and what its two files share
// (ui/component_bin.cpp: the window, list and messages;
// ui/component_bin_drag.cpp: the preview and dragging an entry out).
#pragma once
#include <cstdint>

#include "platform/commctrl.h"
#include "ui/component_bin.h"

struct CurrentWindowData;

struct ComponentBinState {
  std::uint32_t kind = 0;  // the document kind shown: 1 board, 32 schematic, 0 nothing
  CurrentWindowData* window = nullptr;
  HWND list = nullptr;
  BinOrder order;               // the entries, their sort column and direction
  int boardSortColumn = BinColumn_Designator;  // kept across a schematic's list
  BinEntry* selected = nullptr;  // the entry the preview shows
  bool settingSelection = false;
  DisplayList* preview = nullptr;
  HIMAGELIST sortArrows = nullptr;
  HFONT normal = nullptr;
  HFONT placedFont = nullptr;
  int rowHeight = 0;
  // While an entry is dragged out.
  bool dragging = false;
  BinEntry* dragged = nullptr;
  HIMAGELIST dragImage = nullptr;
  HCURSOR cursorBefore = nullptr;
};

// An entry placed by a board's rebuild takes its placed state from the design.
constexpr std::uint32_t kBinPlacedFromDesign = 2;
// Clears the selection of every row (LVM_SETITEMSTATE with index -1).
extern const LVITEM kNoSelection;

ComponentBinState* BinStateOf(HWND pane);
// The list over the pane, the preview under it (200 pixels, 5 below the list).
RECT BinListArea(HWND pane);
RECT BinPreviewArea(HWND pane);
// The Symbol Definition (105) of the design that a component's mapping (283)
// names; null when it has none.
Tower* MappedDefinition(const Tower* design, const Tower* component);

// The preview's display list built anew for the selected entry.
void RefreshBinPreview(ComponentBinState& st);
// Dragging an entry out of the list: begun at a row (ptAction in the list's
// client coordinates), followed with the pointer (pane coordinates, the pane
// holding the capture), dropped, or ended without a drop.
void BeginBinDrag(HWND pane, ComponentBinState& st, int row, POINT inList);
void MoveBinDrag(HWND pane, ComponentBinState& st, POINT inPane);
void DropBinDrag(HWND pane, ComponentBinState& st, POINT inPane);
void EndBinDrag(HWND pane, ComponentBinState& st, bool releaseCapture);
