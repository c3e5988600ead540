// The Component Bin's preview of an entry and dragging an entry onto the
// active document: the drag image (a board's row, with an 80 x 80 preview
// while the component is unplaced; a schematic's preview) follows the
// pointer, the cursor tells whether the document below takes the drop, and a
// release over the active document places the entry there.
#include <algorithm>
#include <cstring>

#include "app/window_at_point.h"
#include "draw/display_list.h"
#include "draw/display_preview.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/editor_seams.h"
#include "objects/type_codes.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "store/seams.h"
#include "store/tower.h"
#include "ui/component_bin_internal.h"
#include "ui/bin_editor_seams.h"

namespace {

constexpr int kDragPreviewSide = 80;
constexpr COLORREF kDragKeyColour = RGB(255, 0, 255);
// The Selection and Options menus of a schematic symbol being placed, and of
// a special-function or net-name graphic one.
constexpr std::uint32_t kMenusSymbol = 12;
constexpr std::uint32_t kMenusSpecialSymbol = 34;

// The graphics of a symbol definition its preview shows.
bool IsPreviewGraphic(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 35: case 37: case 38: case 39:
    case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 49:
      return true;
    default:
      return false;
  }
}

// The display list of an entry's symbol graphics: on a board, the Symbol
// Definition its netlist record maps it to; in a schematic, the symbol
// definition the entry holds. Both under the current placement transform.
DisplayList* BuildEntryPreview(const ComponentBinState& st, const BinEntry* entry) {
  // The list belongs to the active window; one left over from another has nothing to show.
  if (!entry || !st.window || st.window != ActiveWindowData) return nullptr;
  Tower* definition = nullptr;
  if (st.kind == kEditorPcb) definition = MappedDefinition(st.window->design, entry->component);
  else if (st.kind == kEditorSchematic && entry->component) definition = DuplicateTower(entry->component);
  DisplayList* list = ListDefinitionPreview(definition, &IsPreviewGraphic);
  ReleaseTower(&definition);
  return list;
}

bool IsActiveDocument(HWND window) {
  const CurrentWindowData* active = ActiveWindowData;
  return active && active->Window && static_cast<HWND>(active->Window) == window;
}

// The active document window when the screen point lies in its client area.
HWND ActiveDocumentAt(POINT screen) { return AcceptingWindowAt(screen, &IsActiveDocument); }

POINT ToScreen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

// ---- The drag image --------------------------------------------------------------------------------

void DrawRowImage(HDC dc, const ComponentBinState& st, const BinEntry& entry, const RECT& row) {
  FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(entry.placed ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  HFONT old = SelectObject(dc, entry.placed && st.placedFont ? st.placedFont : st.normal);
  int x = row.left;
  for (int c = 0; c < kBinColumnCount; ++c) {
    const int width = st.list ? static_cast<int>(SendMessage(st.list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)) : 60;
    RECT cell{x + 2, row.top, x + width - 2, row.bottom};
    x += width;
    DrawText(dc, BinEntryText(entry, c), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  SelectObject(dc, old);
}

HIMAGELIST MakeDragImage(const ComponentBinState& st, const BinEntry& entry) {
  const bool board = st.kind == kEditorPcb;
  const bool withPreview = !board || !entry.placed;
  int width = kDragPreviewSide, rowHeight = 0;
  if (board) {
    width = 0;
    for (int c = 0; c < kBinColumnCount; ++c)
      width += st.list ? static_cast<int>(SendMessage(st.list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)) : 60;
    width = std::max(width, kDragPreviewSide);
    rowHeight = st.rowHeight;
  }
  const int height = rowHeight + (withPreview ? kDragPreviewSide : 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HBITMAP old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  HBRUSH key = CreateSolidBrush(kDragKeyColour);
  FillRect(dc, &all, key);
  DeleteObject(key);
  if (board) DrawRowImage(dc, st, entry, RECT{0, 0, width, rowHeight});
  if (withPreview) {
    DisplayList* preview = BuildEntryPreview(st, &entry);
    const RECT frame{0, rowHeight, kDragPreviewSide, rowHeight + kDragPreviewSide};
    PaintBlockPreview(dc, frame, preview, FitBlockPreview(preview, frame));
    FreeDisplayList(preview);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  HIMAGELIST image = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
  if (image) ImageList_AddMasked(image, bitmap, kDragKeyColour);
  DeleteObject(bitmap);
  return image;
}

// ---- The drop ------------------------------------------------------------------------------------

void PlaceOnBoard(HWND document, const ComponentBinState& st, const BinEntry& entry) {
  Tower* definition = MappedDefinition(st.window ? st.window->design : nullptr, entry.component);
  const BinPlacement placement{entry.designator, definition, entry.component};
  PlaceComponentFromBin(document, &placement);
  ReleaseTower(&definition);
}

void PlaceOnSchematic(HWND document, const BinEntry& entry, POINT at) {
  CurrentWindowData* active = ActiveWindowData;
  if (!active || !entry.component) return;
  if (!LoadAndInsertSymbol(document, active->design, entry.component)) return;
  const bool special = IsSpecialFunctionSymbol(entry.component) || IsNetNameGraphicSymbol(entry.component);
  SetSelectionAndOptionsMenus(special ? kMenusSpecialSymbol : kMenusSymbol);
  RecordDesignChange();
  // The ghost starts where the entry was let go.
  SendMessage(document, WM_MOUSEMOVE, 0, MAKEPOINTLPARAM(at.x, at.y));
}

}  // namespace

void RefreshBinPreview(ComponentBinState& st) {
  FreeDisplayList(st.preview);
  st.preview = BuildEntryPreview(st, st.selected);
}

void BeginBinDrag(HWND pane, ComponentBinState& st, int row, POINT inList) {
  const auto& rows = st.order.rows;
  if (st.dragging || row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
  st.dragged = rows[static_cast<std::size_t>(row)];
  st.dragImage = MakeDragImage(st, *st.dragged);
  const POINT screen = ToScreen(st.list ? st.list : pane, inList);
  if (st.dragImage) {
    ImageList_BeginDrag(st.dragImage, 0, 0, 0);
    ImageList_DragEnter(nullptr, screen.x, screen.y);
  }
  st.dragging = true;
  st.cursorBefore = GetCursor();
  SetCapture(pane);
}

void MoveBinDrag(HWND pane, ComponentBinState& st, POINT inPane) {
  const POINT screen = ToScreen(pane, inPane);
  if (st.dragImage) ImageList_DragMove(screen.x, screen.y);
  SetCursor(LoadCursor(nullptr, ActiveDocumentAt(screen) ? IDC_ARROW : IDC_NO));
}

void DropBinDrag(HWND pane, ComponentBinState& st, POINT inPane) {
  BinEntry* entry = st.dragged;
  EndBinDrag(pane, st, true);
  const POINT screen = ToScreen(pane, inPane);
  HWND document = ActiveDocumentAt(screen);
  // The entry may have left the list while it was dragged.
  const auto& rows = st.order.rows;
  if (!document || !entry || std::find(rows.begin(), rows.end(), entry) == rows.end()) return;
  // A list left over from another window places nothing in this one.
  if (st.window != ActiveWindowData) return;
  POINT at = screen;
  ScreenToClient(document, &at);
  if (st.kind == kEditorPcb) {
    PlaceOnBoard(document, st, *entry);
  } else if (st.kind == kEditorSchematic) {
    PlaceOnSchematic(document, *entry, at);
  }
  SetFocus(document);
}

void EndBinDrag(HWND pane, ComponentBinState& st, bool releaseCapture) {
  if (!st.dragging) return;
  st.dragging = false;
  st.dragged = nullptr;
  if (st.dragImage) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    ImageList_Destroy(st.dragImage);
    st.dragImage = nullptr;
  }
  if (releaseCapture && GetCapture() == pane) ReleaseCapture();
  SetCursor(st.cursorBefore ? st.cursorBefore : LoadCursor(nullptr, IDC_ARROW));
}
