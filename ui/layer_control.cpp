/*
 * Shows a window's present layers as rows of an owner-drawn virtual list and turns double-clicks
 * and keys into changes of the layers' flags. ListPaneProc receives the control's messages and is
 * given this pane's functions through kLayerPaneCalls. A rebuild picks the window, fills the
 * row-to-layer table and makes a new list view; drawing and input then go through LayerOfRow to
 * reach the live layer records. The list holds no data of its own, so after a change
 * ShowLayerChange only has to redraw the view and invalidate the list.
 */
#include "ui/layer_control.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/pane_clients.h"
#include "app/select_layer_dialog.h"
#include "draw/display_paint.h"
#include "draw/ui_colours.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "ui/list_pane_proc.h"
#include "ui/pane_fit.h"

namespace {

constexpr UINT kLayerControlStyle = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
constexpr int kLayerRowSelectedSlot = 18;
constexpr int kLayerTickSize = 7;

struct LayerColumnHead {
  const char* title;
  int width;
};
// Indexed by LayerColumn, so the order here must match that enum. The widths are only the starting
// ones: drawing asks the list for the current width of each column.
constexpr LayerColumnHead kLayerColumnHeads[kLayerColumnCount] = {
    {"Name", 100}, {"Visible", 45}, {"Solo", 35}, {"Colour", 45}, {"Key", 35}};
constexpr int kLayerColumnOrder[kLayerColumnCount] = {0, 1, 2, 3, 4};

// One per control, made by NewLayerControlState and deleted by the last call in kLayerPaneCalls.
// The window pointer is borrowed, and stays in use until the next rebuild replaces it.
struct LayerControlState {
  std::uint32_t kind = 0;  // the document kind shown; 0 for none
  int rowHeight = 0;
  HFONT font = nullptr;
  HWND list = nullptr;
  CurrentWindowData* window = nullptr;
  // Holds layer indices in ascending order, one byte each, so a layer index must stay below 256.
  std::vector<std::uint8_t> rows;  // row -> layer
};

// Turns a list row into its layer record, or null for a row outside the table, such as the -1 a
// click on empty space reports. With layers 0, 3 and 15 present, rows is {0, 3, 15}: row 1 gives
// layer 3 and row 3 gives null.
LayerRecord* LayerOfRow(LayerControlState& st, int row) {
  if (!st.window || row < 0 || static_cast<std::size_t>(row) >= st.rows.size()) return nullptr;
  return &st.window->layerTable.layers[st.rows[static_cast<std::size_t>(row)]];
}

// ---- Building the list ------------------------------------------------------------------

// The editors whose layer table the pane lists: PCB, PCB symbol, pad stack.
bool ListsLayers(const CurrentWindowData* window) {
  if (!window) return false;
  const std::uint32_t kind = window->editorKind;
  return kind == kEditorPcb || kind == kEditorPcbSymbol || kind == kEditorPadStack;
}

// Leaves a margin of 1 pixel at the left and top, 2 at the right and 3 at the bottom. A client
// area of 200 by 100 gives a list of 197 by 96, and a very small one is held at zero rather than
// going negative.
void PlaceLayerList(HWND control, const LayerControlState& st) {
  if (!st.list) return;
  RECT client{};
  GetClientRect(control, &client);
  MoveWindow(st.list, 1, 1, std::max(0, static_cast<int>(client.right) - 3), std::max(0, static_cast<int>(client.bottom) - 4),
             TRUE);
}

// Makes the list with no size; PlaceLayerList gives it one. LVS_OWNERDATA means the list stores
// just a row count, and LVS_OWNERDRAWFIXED leaves the painting to DrawLayerRow.
HWND CreateLayerList(HWND control, const LayerControlState& st) {
  HWND list = CreateWindowEx(0, WC_LISTVIEW, "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_OWNERDRAWFIXED |
                                 LVS_SHOWSELALWAYS,
                             0, 0, 0, 0, control, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLayerControlListId)),
                             nullptr, nullptr);
  if (!list) return nullptr;
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), FALSE);
  // A zero mask in wParam makes the message set the whole extended style from lParam. Headers can
  // be dragged, but OnLayerListNotify puts the order back.
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  for (int c = 0; c < kLayerColumnCount; ++c) {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(kLayerColumnHeads[c].title);
    column.cx = kLayerColumnHeads[c].width;
    column.iSubItem = c;
    SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

// Replaces the list view outright instead of updating it. A null window, or one whose editor has
// no layer list, leaves the pane without a list, with no rows and kind 0.
void RebuildLayerList(HWND control, LayerControlState& st, CurrentWindowData* window) {
  SendMessage(control, WM_SETREDRAW, FALSE, 0);
  if (st.list) DestroyWindow(st.list);
  st.list = nullptr;
  st.rows.clear();
  st.window = ListsLayers(window) ? window : nullptr;
  st.kind = st.window ? st.window->editorKind : 0;
  if (st.window) {
    // The rows must be complete before the item count is sent, because the list asks for its rows
    // through them.
    for (std::size_t layer = 0; layer < kLayerCount; ++layer)
      if (st.window->layerTable.layers[layer].flags & kLayerPresent) st.rows.push_back(static_cast<std::uint8_t>(layer));
    st.list = CreateLayerList(control, st);
    if (st.list) {
      SendMessage(st.list, LVM_SETITEMCOUNT, st.rows.size(), 0);
      PlaceLayerList(control, st);
    }
  }
  // Turning redraw back on does not paint what was missed meanwhile, so the whole control is
  // invalidated as well.
  SendMessage(control, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(control, nullptr, TRUE);
}

// ---- What the user does -----------------------------------------------------------------

// The layers' new look reaches the view: its display list takes the new
// colours and the view is drawn again.
void ShowLayerChange(LayerControlState& st) {
  CurrentWindowData* w = st.window;
  if (w->editorKind == kEditorPcb && w->Display) RecolourDisplayList(static_cast<DisplayList*>(w->Display));
  RedrawView(w->Window);
  InvalidateRect(st.list, nullptr, TRUE);
}

// A double-click in the Solo column changes the solo layer; in the other columns it flips the
// layer's visibility.
void OnLayerDoubleClick(LayerControlState& st, const NMITEMACTIVATE& click) {
  LayerRecord* layer = LayerOfRow(st, click.iItem);
  if (!layer) return;
  if (click.iSubItem == LayerColumn_Solo) {
    const std::int32_t number = st.rows[static_cast<std::size_t>(click.iItem)];
    // SingleLayer is -1 when no layer is solo. Double-clicking Solo on layer 3 sets 3, a second
    // time sets -1, and doing it on layer 5 instead moves the solo there.
    st.window->SingleLayer = st.window->SingleLayer == number ? -1 : number;
  } else {
    layer->flags ^= kLayerVisible;
  }
  ShowLayerChange(st);
}

enum class VisibleChange { Hide, Show, Toggle };

// Applies the change to each selected row and refreshes the view once at the end. Toggle works per
// layer, so a mixed selection is inverted rather than made uniform.
void ChangeSelectedLayers(LayerControlState& st, VisibleChange change) {
  int row = -1;
  // The search begins after the given row, so starting from -1 includes row 0, and it returns -1
  // when no selected row is left.
  while ((row = static_cast<int>(SendMessage(st.list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0) {
    LayerRecord* layer = LayerOfRow(st, row);
    if (!layer) break;
    switch (change) {
      case VisibleChange::Hide: layer->flags &= ~kLayerVisible; break;
      case VisibleChange::Show: layer->flags |= kLayerVisible; break;
      case VisibleChange::Toggle: layer->flags ^= kLayerVisible; break;
    }
  }
  ShowLayerChange(st);
}

void OnLayerListKey(HWND control, LayerControlState& st, WORD key) {
  // The high bit of GetKeyState is the pressed state; the low bit is only the toggle state and
  // must be masked out.
  const bool control_down = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (key == VK_ESCAPE) {
    SendMessage(GetParent(control), kLayerControlEscape, VK_ESCAPE, 0);
  } else if (key == 'A' && control_down) {
    LVITEM all{};
    all.stateMask = LVIS_SELECTED;
    all.state = LVIS_SELECTED;
    // An item index of -1 applies the state to all items, which selects the whole list in one
    // message.
    SendMessage(st.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
  } else if (key == 'H' && !control_down) {
    ChangeSelectedLayers(st, VisibleChange::Hide);
  } else if (key == 'V' && !control_down) {
    ChangeSelectedLayers(st, VisibleChange::Show);
  } else if (key == 'T' && !control_down) {
    ChangeSelectedLayers(st, VisibleChange::Toggle);
  }
}

LRESULT OnLayerListNotify(HWND control, LayerControlState& st, const NMHDR& note) {
  // The casts below rely on this test: the larger notification structures may be read only when
  // the sender is the list view.
  if (!st.list || note.hwndFrom != st.list) return 0;
  switch (note.code) {
    case LVN_ODCACHEHINT: {
      // The columns cannot be reordered for good. Only a changed order is
      // set back: setting it repaints, and the repaint hints again.
      int order[kLayerColumnCount] = {};
      SendMessage(st.list, LVM_GETCOLUMNORDERARRAY, kLayerColumnCount, reinterpret_cast<LPARAM>(order));
      if (!std::equal(order, order + kLayerColumnCount, kLayerColumnOrder))
        SendMessage(st.list, LVM_SETCOLUMNORDERARRAY, kLayerColumnCount, reinterpret_cast<LPARAM>(kLayerColumnOrder));
      return 0;
    }
    case LVN_GETDISPINFO: {
      // The name, for whoever reads the list's texts.
      auto& info = const_cast<NMLVDISPINFO&>(reinterpret_cast<const NMLVDISPINFO&>(note));
      const LayerRecord* layer = LayerOfRow(st, info.item.iItem);
      // The text goes into the caller's buffer, cut to cchTextMax and always terminated. Columns
      // other than the name answer with an empty text.
      if (layer && (info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0)
        std::snprintf(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), "%s",
                      info.item.iSubItem == LayerColumn_Name ? layer->name : "");
      return 0;
    }
    case NM_DBLCLK:
      OnLayerDoubleClick(st, reinterpret_cast<const NMITEMACTIVATE&>(note));
      return 0;
    case LVN_KEYDOWN:
      OnLayerListKey(control, st, reinterpret_cast<const NMLVKEYDOWN&>(note).wVKey);
      return 0;
    default:
      return 0;
  }
}

// ---- Drawing ------------------------------------------------------------------------------

void DrawLayerTick(HDC dc, const RECT& cell, COLORREF ink) {
  // Centres the 7-pixel tick in the cell: for a cell from 100 to 145, x is (100 + 145 - 7) / 2 =
  // 119.
  const int x = (cell.left + cell.right - kLayerTickSize) / 2;
  const int y = (cell.top + cell.bottom - kLayerTickSize) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HPEN old = SelectObject(dc, pen);
  // Two strokes a pixel apart: down-right to the foot, then up-right.
  for (int d = 0; d < 2; ++d) {
    MoveToEx(dc, x, y + 2 + d, nullptr);
    LineTo(dc, x + 2, y + 4 + d);
    // LineTo leaves out its end point, so the last pixel drawn is at x + 6 and the tick is exactly
    // 7 pixels wide.
    LineTo(dc, x + 7, y - 1 + d);
  }
  // The pen has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Keeps 2 pixels free on both sides and draws nothing in a cell of 4 pixels or less. DT_NOPREFIX
// shows an ampersand in a layer name as it is instead of underlining the next letter.
void DrawLayerCellText(HDC dc, RECT cell, const char* text, UINT alignment) {
  cell.left += 2;
  cell.right -= 2;
  if (cell.right <= cell.left) return;
  DrawText(dc, text, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | alignment);
}

void DrawLayerCell(const LayerControlState& st, HDC dc, const RECT& cell, int column, int layerNumber,
              const LayerRecord& layer, COLORREF ink) {
  switch (column) {
    case LayerColumn_Name:
      DrawLayerCellText(dc, cell, layer.name, DT_LEFT);
      break;
    case LayerColumn_Visible:
      if (layer.flags & kLayerVisible) DrawLayerTick(dc, cell, ink);
      break;
    case LayerColumn_Solo:
      if (st.window->SingleLayer == layerNumber) DrawLayerTick(dc, cell, ink);
      break;
    case LayerColumn_Colour: {
      RECT swatch{cell.left + 3, cell.top + 2, cell.right - 3, cell.bottom - 2};
      // The insets use up 6 pixels of width and 4 of height, so a column dragged narrower than 7
      // pixels shows no swatch.
      if (swatch.right <= swatch.left || swatch.bottom <= swatch.top) break;
      HBRUSH brush = CreateSolidBrush(LayerBitColour(layer.planeBit));
      FillRect(dc, &swatch, brush);
      DeleteObject(brush);
      break;
    }
    case LayerColumn_Key: {
      // A layer whose letter is 0 gives an empty string, and its key cell stays blank.
      const char key[2] = {static_cast<char>(layer.letter), 0};
      DrawLayerCellText(dc, cell, key, DT_CENTER);
      break;
    }
    default:
      break;
  }
}

// Fills the row's background first, then draws the cells from left to right and the focus frame
// last, so that nothing covers it.
void DrawLayerRow(LayerControlState& st, const DRAWITEMSTRUCT& item) {
  if (item.hwndItem != st.list) return;
  const LayerRecord* layer = LayerOfRow(st, static_cast<int>(item.itemID));
  if (!layer) return;
  HDC dc = item.hDC;
  const RECT row = item.rcItem;
  // A row that only gained or lost the focus stays unhighlighted.
  const bool selected = (item.itemState & ODS_SELECTED) &&
                        !(item.itemAction == ODA_FOCUS && !(item.itemState & ODS_FOCUS));
  if (selected) {
    HBRUSH fill = GetUIColourBrush(kLayerRowSelectedSlot);
    // The system highlight brush stands in when the UI colour slot yields no brush.
    FillRect(dc, &row, fill ? fill : GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
  }
  const COLORREF ink = selected && !ThemeActive ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  SetTextColor(dc, ink);
  SetBkMode(dc, TRANSPARENT);
  HFONT old = SelectObject(dc, st.font);
  int x = row.left;
  for (int column = 0; column < kLayerColumnCount; ++column) {
    const int width = static_cast<int>(SendMessage(st.list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    const RECT cell{x, row.top, x + width, row.bottom};
    // Cells are laid side by side in column index order, which matches the header only while the
    // columns keep their original order. At the starting widths, Solo begins 100 + 45 = 145 pixels
    // from the row's left edge.
    x += width;
    DrawLayerCell(st, dc, cell, column, st.rows[item.itemID], *layer, ink);
  }
  SelectObject(dc, old);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = row;
    if (ThemeActive)
      FrameRect(dc, &focus, GetSysColorBrush(COLOR_HIGHLIGHT));
    else
      DrawFocusRect(dc, &focus);
  }
}

// The client size that shows the list's columns whole and its layers (the
// list sits 1 pixel in, 2 short of the right and 3 of the bottom). Without a
// document, or a layer, a list made for the purpose is measured.
SIZE LayerControlFitSize(HWND control, const LayerControlState& st) {
  const int rows = static_cast<int>(st.rows.size());
  const SIZE fit = ListViewFitSize(st.list, st.list && rows ? nullptr : CreateLayerList(control, st), rows);
  // These are the amounts PlaceLayerList takes off the client size, so the two must change
  // together.
  return SIZE{fit.cx + 3, fit.cy + 4};
}

// Measures the row height as the height of "X" in the GUI font. The font is a stock object, so it
// is not deleted with the state.
LayerControlState* NewLayerControlState(HWND control) {
  auto* st = new LayerControlState();
  st->font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC dc = GetDC(control);
  HFONT old = SelectObject(dc, st->font);
  SIZE x{};
  GetTextExtentPoint32(dc, "X", 1, &x);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  st->rowHeight = x.cy;
  return st;
}

// The initialisers go by position, so their order must follow the fields of ListPaneCalls.
const ListPaneCalls<LayerControlState> kLayerPaneCalls{
    kLayerControlRebuild,
    kLayerControlRepaint,
    kLayerControlEscape,
    &NewLayerControlState,
    &RebuildLayerList,
    &OnLayerListNotify,
    &DrawLayerRow,
    &PlaceLayerList,
    &LayerControlFitSize,
    true,
    [](HWND control, LayerControlState* st) {
      // Cleared before the delete, so that a message arriving later finds null there and not a
      // freed state.
      SetWindowLongPtr(control, GWLP_USERDATA, 0);
      delete st;
    },
};

LRESULT CALLBACK LayerControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListPaneProc(kLayerPaneCalls, control, message, wParam, lParam);
}

}  // namespace

ATOM RegisterLayerControlClass(HINSTANCE instance) {
  // The list view class must be registered before CreateLayerList can make a window of it.
  InitCommonControls();  // the list view the control makes
  WNDCLASS wc{};
  wc.style = kLayerControlStyle;
  wc.lpfnWndProc = &LayerControlProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kLayerControlClass;
  return RegisterClass(&wc);
}
