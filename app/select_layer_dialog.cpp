/*
 * Lets the user pick a layer from an owner-drawn list, and supplies the filling, header and row
 * drawing that take a list kind, so that differently laid out layer lists can share them. The
 * caller prepares a block with a copy of the layer table; the dialog reaches it through
 * GWLP_USERDATA and leaves the chosen index in it. Each row's data is its layer index, which
 * drawing and accepting both use to get back to the record. Cell positions follow the header's
 * current widths, which are stored when a divider moves and saved when the dialog is destroyed.
 */
#include "app/select_layer_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "app/dialog_header.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "geometry/plane_bitmaps.h"

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"

namespace {

// Rows: records in use whose flags also hold bits 0 and 3 (active, enabled).
constexpr std::uint32_t kSelectLayerMask = 0x9;
constexpr std::uint32_t kLayerEnabled = 0x8;
constexpr int kAdvancedLayersCommand = 71;
constexpr int kRepaintLayerListCommand = 481;
constexpr int kLayerRowHeight = 16;

// The list is as wide as Configure Layers' (kLayerListWidth): a fifth of it,
// the Name and the Next columns as the dialog first opens, holds every layer
// name of a new board whole but the mechanical pairs'.
const DialogControl kSelectLayerControls[] = {
    {"LISTBOX", kSelectLayerList, "", 7, 7, kLayerListWidth, 120,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 92, 132, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 162, 132, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kAdvancedLayersCommand, "Advanced...", 232, 132, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSelectLayerDlg{"SELECTLAYERDLG", 0, "Select Layer", 0, 0, kLayerListWidth + 14, 152,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kSelectLayerControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kSelectLayerDlg);

SelectLayerBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<SelectLayerBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

void AcceptLayer(HWND dialog, SelectLayerBlock& block) {
  // With bit 0 of the options set, OK closes at once and chosenLayer keeps the value it had;
  // otherwise a row must be selected or the dialog stays open.
  if (!(block.options & 0x1)) {
    const LRESULT row = SendDlgItemMessage(dialog, kSelectLayerList, LB_GETCURSEL, 0, 0);
    if (row < 0) {
      MessageBox(dialog, "Nothing selected", "Select Layer", MB_OK);
      return;
    }
    block.chosenLayer =
        static_cast<std::uint8_t>(SendDlgItemMessage(dialog, kSelectLayerList, LB_GETITEMDATA, row, 0));
  }
  EndDialog(dialog, 1);
}

// A typed key letter picks the first active, enabled layer that carries it
// and closes the dialog; -2 tells the list the key was handled.
LRESULT PickLayerByKey(HWND dialog, SelectLayerBlock& block, WPARAM wParam) {
  // The cast keeps toupper within its defined range for characters above 127. A typed 'c' is
  // compared as 'C'.
  const int typed = std::toupper(static_cast<unsigned char>(LOWORD(wParam)));
  for (std::size_t i = 0; i < kLayerCount; ++i) {
    const LayerRecord& r = block.table.layers[i];
    if ((r.flags & (kLayerVisible | kLayerEnabled)) != (kLayerVisible | kLayerEnabled)) continue;
    if (r.letter == 0 || r.letter != typed) continue;
    block.chosenLayer = static_cast<std::uint8_t>(i);
    EndDialog(dialog, 1);
    return -2;
  }
  // An unmatched key is also reported as handled, which keeps the list from doing its own search
  // or moving the selection.
  return -2;
}

// Configure Layers on a further copy; taken over only on its OK.
void RunAdvancedLayers(HWND dialog, SelectLayerBlock& block) {
  auto copy = std::make_unique<SelectLayerBlock>(block);
  if (RunAdvancedLayerDialog(dialog, copy.get()) != 1) return;
  block = *copy;
  CurrentWindowData* w = ActiveWindowData;
  // Only a board window that already has a display list is recoloured. This happens on the OK of
  // Configure Layers, without waiting for Select Layer's own.
  if (w && w->editorKind == kEditorPcb && w->Display) RecolourDisplayList(static_cast<DisplayList*>(w->Display));
  // The other dialog may have changed the flags that decide which layers get a row, so the list is
  // rebuilt rather than repainted.
  FillLayerList(dialog, kSelectLayerList, &block, kSelectLayerMask);
}

// What a cell of a layer row shows.
enum class LayerCell { Name, Colour, Kind, Partner, Active, Key };

// A list's columns, each title inserted in front of the one before: the
// header shows them in reverse, and the last title (Key) takes the rest of
// the width. `cells` is what each header column shows, left to right.
struct LayerColumns {
  int count;
  const char* const* titles;
  // In the order of the titles, hence the reverse of cells.
  const float* fractions;
  const LayerCell* cells;
  int set;
};
// Sizes the edge arrays, which hold one more entry for the last right edge; a list with more
// columns has to raise it.
constexpr int kMostLayerColumns = 6;
const char* const kLayerColumnTitles[] = {"Key", "Active", "Next", "Type", "Colour", "Name"};
const float kLayerColumnFractions[] = {1.0f, 0.15f, 0.2f, 0.2f, 0.15f, 0.2f};
const LayerCell kLayerCells[] = {LayerCell::Name,    LayerCell::Colour, LayerCell::Kind,
                                 LayerCell::Partner, LayerCell::Active, LayerCell::Key};
const char* const kShapeColumnTitles[] = {"Key", "Active", "Colour", "Name"};
const float kShapeColumnFractions[] = {1.0f, 0.2f, 0.3f, 0.3f};
const LayerCell kShapeCells[] = {LayerCell::Name, LayerCell::Colour, LayerCell::Active, LayerCell::Key};

LayerColumns ColumnsOf(LayerListKind kind) {
  switch (kind) {
    case LayerListKind::Shape:
      return {4, kShapeColumnTitles, kShapeColumnFractions, kShapeCells, kShapeLayerColumnSet};
    case LayerListKind::Advanced:
      return {6, kLayerColumnTitles, kLayerColumnFractions, kLayerCells, kAdvancedLayerColumnSet};
    default:
      return {6, kLayerColumnTitles, kLayerColumnFractions, kLayerCells, kSelectLayerColumnSet};
  }
}

// The left edges of the row's cells, left to right, from the header's
// widths; where the header lacks a column, from the width fractions.
void ColumnEdges(HWND header, const RECT& row, const LayerColumns& columns, int (&edges)[kMostLayerColumns + 1]) {
  const int present = header ? static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  edges[0] = row.left;
  for (int i = 0; i < columns.count; ++i) {
    // The fractions run opposite to the cells, hence the mirrored index. In a six-column list, a
    // 500-pixel row without a header gets the edges 0, 100, 175, 275, 375, 450 and 950: Key's 1.0
    // is the whole width, so its cell runs past the row, but its left-aligned text still starts
    // inside.
    int width = static_cast<int>(static_cast<float>(row.right - row.left) * columns.fractions[columns.count - 1 - i]);
    if (i < present) {
      HDITEM item{};
      item.mask = HDI_WIDTH;
      SendMessage(header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      width = item.cxy;
    }
    edges[i + 1] = edges[i] + width;
  }
}

RECT Cell(const RECT& row, const int (&edges)[kMostLayerColumns + 1], int i) {
  return {edges[i] + 2, row.top, edges[i + 1] - 2, row.bottom};
}

void CellText(HDC dc, RECT cell, const char* text, UINT extra = 0) {
  DrawTextA(dc, text, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | extra);
}

}  // namespace

// The kind is the index into the table, so the order of the names is fixed: 2 gives "Copper", and
// 11 or more falls back to entry 0.
const char* LayerKindName(std::uint16_t kind) {
  static const char* const kNames[] = {"Undefined", "Silk Screen", "Copper", "Paste Mask",
                                       "Solder Resist", "Air Wire", "Gold", "Carbon",
                                       "Mechanical", "Glue Mask", "Board Outline"};
  return kind < std::size(kNames) ? kNames[kind] : kNames[0];
}

int FillLayerList(HWND dialog, int listId, const SelectLayerBlock* block, std::uint32_t mask) {
  HWND list = GetDlgItem(dialog, listId);
  if (!list || !block) return 0;
  // Painting is held back while the rows change; the early return comes before this, so redrawing
  // is turned on again on each path from here.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  int rows = 0;
  for (std::size_t i = 0; i < kLayerCount; ++i) {
    const LayerRecord& r = block->table.layers[i];
    // Every bit of the mask has to be set: with mask 0x9, flags holding only 0x8 of the two are
    // skipped.
    if (!(r.flags & kLayerPresent) || (r.flags & mask) != mask) continue;
    // A mode of 0 means no filter, so the list cannot be narrowed to kind 0.
    if (block->mode && r.kind != block->mode) continue;
    // The Select Layer list is owner-drawn without LBS_HASSTRINGS, so it stores this value itself
    // instead of a string, and without LBS_SORT the rows stay in layer order.
    const LRESULT row = SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
    if (i == block->chosenLayer) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    ++rows;
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  return rows;
}

int LayerListColumnSet(LayerListKind kind) { return ColumnsOf(kind).set; }

bool CreateLayerListHeader(HWND dialog, int listId, int headerId, LayerListKind kind) {
  const LayerColumns columns = ColumnsOf(kind);
  return SetUpHeaderColumns(dialog, listId, headerId, ColumnWidthSet(columns.set), columns.count, columns.titles,
                            columns.fractions);
}

bool OnLayerListHeaderNotify(HWND dialog, const NMHDR* note, int listId, int headerId, LayerListKind kind) {
  if (!note || static_cast<int>(note->idFrom) != headerId) return false;
  if (note->code != HDN_ITEMCHANGED && note->code != HDN_ENDTRACK) return false;
  StoreHeaderColumnWidths(dialog, headerId, ColumnWidthSet(ColumnsOf(kind).set));
  // Rows take their cell positions from the header, so moved dividers need a full repaint of the
  // list.
  InvalidateRect(GetDlgItem(dialog, listId), nullptr, TRUE);
  return true;
}

int LayerRowPartner(const LayerTable& table, std::size_t layer) {
  if (layer >= kLayerCount || !(table.layers[layer].flags & kLayerEnabled)) return -1;
  return NextSelectableLayer(table, static_cast<std::uint8_t>(layer), 0);
}

void DrawLayerListItem(HWND dialog, int headerId, const DRAWITEMSTRUCT* item, SelectLayerBlock* block,
                       LayerListKind kind) {
  // An empty list can ask for its focus to be drawn with itemID -1, and the bound on itemData
  // keeps the table index in range.
  if (!item || !block || item->itemID == static_cast<UINT>(-1) || item->itemData >= kLayerCount) return;
  LayerRecord& r = block->table.layers[item->itemData];
  HDC dc = item->hDC;
  const RECT& row = item->rcItem;
  const LayerColumns columns = ColumnsOf(kind);
  int edges[kMostLayerColumns + 1];
  ColumnEdges(GetDlgItem(dialog, headerId), row, columns, edges);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // Only letters and digits are key letters; anything else is cleared.
  if (r.letter && !std::isalnum(r.letter)) r.letter = 0;
  for (int i = 0; i < columns.count; ++i) {
    const RECT cell = Cell(row, edges, i);
    char text[kLayerNameSize + 1] = {};
    switch (columns.cells[i]) {
      case LayerCell::Name:
        std::memcpy(text, r.name, kLayerNameSize);
        CellText(dc, cell, text, DT_WORD_ELLIPSIS);
        break;
      case LayerCell::Colour:
        DrawColourStroke(dc, cell, r.planeBit);
        break;
      case LayerCell::Kind:
        CellText(dc, cell, LayerKindName(r.kind));
        break;
      case LayerCell::Partner:
        if (const int partner = LayerRowPartner(block->table, item->itemData); partner >= 0)
          std::memcpy(text, block->table.layers[partner].name, kLayerNameSize);
        else
          std::snprintf(text, sizeof text, "N/A");
        CellText(dc, cell, text, DT_WORD_ELLIPSIS);
        break;
      case LayerCell::Active:
        CellText(dc, cell, (r.flags & kLayerVisible) ? "Yes" : "No");
        break;
      case LayerCell::Key:
        if (r.letter) {
          std::snprintf(text, sizeof text, "'%c'", r.letter);
          CellText(dc, cell, text);
        }
        break;
    }
  }
  // DrawFocusRect inverts pixels, so it comes last, over the background and text just painted.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
}

COLORREF LayerBitColour(std::uint32_t planeBit) {
  const CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t* table = w && w->ColourTable ? w->ColourTable : pl3::CurrentLayerColourMix();
  // The table is indexed by the low 16 bits, so it needs 65536 entries, each 0xRRGGBB. COLORREF
  // keeps red in the low byte: 0xFF8000 becomes 0x0080FF.
  const std::uint32_t rgb = table ? table[planeBit & 0xFFFF] : 0;
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void DrawColourStroke(HDC dc, const RECT& cell, std::uint32_t planeBit) {
  HPEN pen = CreatePen(PS_SOLID, 4, LayerBitColour(planeBit));
  HPEN old = SelectObject(dc, pen);
  const int y = (cell.top + cell.bottom) / 2;
  MoveToEx(dc, cell.left, y, nullptr);
  // The round end of the 4-pixel pen reaches about 2 pixels past the end point, so the line stops
  // short by that much.
  LineTo(dc, cell.right - 2, y);
  // A pen cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}


void PrepareSelectLayerBlock(SelectLayerBlock* block, const LayerTable& table, std::uint8_t current,
                             std::uint16_t mode) {
  // Clears the options too, so OK will require a selected row unless the caller sets bit 0
  // afterwards. This has to come before the fields are filled in.
  std::memset(block, 0, sizeof *block);
  block->chosenLayer = current;
  block->mode = mode;
  block->table = table;
}

INT_PTR CALLBACK SelectLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!lParam) {
        MessageBox(dialog, "SelectLayerDlg called without LParam", "Error", MB_OK);
        EndDialog(dialog, 0);
        return TRUE;
      }
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      CreateLayerListHeader(dialog, kSelectLayerList, kLayerListHeader, LayerListKind::Select);
      FillLayerList(dialog, kSelectLayerList, reinterpret_cast<SelectLayerBlock*>(lParam), kSelectLayerMask);
      SetFocus(GetDlgItem(dialog, kSelectLayerList));
      // FALSE keeps the dialog manager from moving the focus off the list.
      return FALSE;
    // Arrives while the list is being created, before WM_INITDIALOG has stored the block, so the
    // height is a constant.
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) m->itemHeight = kLayerRowHeight;
      return TRUE;
    case WM_DRAWITEM:
      DrawLayerListItem(dialog, kLayerListHeader, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), BlockOf(dialog));
      return TRUE;
    case WM_NOTIFY:
      return OnLayerListHeaderNotify(dialog, reinterpret_cast<const NMHDR*>(lParam), kSelectLayerList,
                                     kLayerListHeader, LayerListKind::Select);
    // WM_CHARTOITEM is one of the messages whose result a dialog procedure returns directly. -1
    // asks the list for its default handling.
    case WM_CHARTOITEM: {
      SelectLayerBlock* block = BlockOf(dialog);
      return block ? PickLayerByKey(dialog, *block, wParam) : -1;
    }
    case WM_COMMAND: {
      SelectLayerBlock* block = BlockOf(dialog);
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kSelectLayerList && HIWORD(wParam) == LBN_DBLCLK)) {
        if (block) AcceptLayer(dialog, *block);
        return TRUE;
      }
      if (LOWORD(wParam) == kAdvancedLayersCommand) {
        if (block) RunAdvancedLayers(dialog, *block);
        return TRUE;
      }
      if (LOWORD(wParam) == kRepaintLayerListCommand) {
        InvalidateRect(GetDlgItem(dialog, kSelectLayerList), nullptr, TRUE);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    case WM_DESTROY:
      // Runs however the dialog was closed, so column widths are also kept after Cancel.
      SaveColumnWidths(kSelectLayerColumnSet);
      return FALSE;
    default:
      return FALSE;
  }
}

// Gives 1 only for an accepted choice; Cancel and a failure to open both give 0. The block may
// have changed by then, through an accepted Configure Layers or cleared key letters, so a caller
// should take values from it only on 1.
int ShowSelectLayerDialog(HWND owner, SelectLayerBlock* block) {
  (void)kRegistered;
  return DialogBoxParam(nullptr, "SELECTLAYERDLG", owner, &SelectLayerDlgProc, reinterpret_cast<LPARAM>(block)) == 1
             ? 1
             : 0;
}
