/*
 * Lets the user pick a net of the active window's design by name from a sorted drop-down box and
 * writes its id to the caller's variable. The box is owner-drawn without CBS_HASSTRINGS, so it
 * holds only pointers to heap items and asks the dialog procedure to measure, compare, draw and
 * delete them. WM_INITDIALOG keeps the address for the id in GWLP_USERDATA and fills the box; OK
 * reads the selected item and closes the dialog.
 */
#include "app/select_net_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/seams.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

constexpr int kRowHeight = 16;

const DialogControl kControls[] = {
    {"COMBOBOX", kSelectNetCombo, "", 7, 7, 150, 120,
     CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 20, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kSelectNetDialogId, "Select Net", 0, 0, 164, 48,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The name of a net's name record, copied from within its payload; null when
// the net has none.
char* NetNameCopy(const Tower* net) {
  Tower* names = GetChildTower(net, Type_NetName);
  const Entity* name = names ? FindNextEntity(names) : nullptr;
  ReleaseTower(&names);
  if (!name || !name->payloadSize) return nullptr;
  // A name from a file need not be terminated within its payload.
  const auto* text = reinterpret_cast<const char*>(EntityPayload(name));
  // Without a zero the search ends at the payload size, so the whole payload is the name; a
  // payload starting with "GND" and a zero gives length 3 and a 4-byte copy.
  const std::size_t length = std::find(text, text + name->payloadSize, '\0') - text;
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

const SelectNetItem* ItemOf(ULONG_PTR data) { return reinterpret_cast<const SelectNetItem*>(data); }

// The name comes from malloc and the item from new, so each is released its own way.
void FreeItem(ULONG_PTR data) {
  auto* item = reinterpret_cast<SelectNetItem*>(data);
  if (!item) return;
  std::free(item->name);
  delete item;
}

int CompareItems(const COMPAREITEMSTRUCT& c) {
  const SelectNetItem* a = ItemOf(c.itemData1);
  const SelectNetItem* b = ItemOf(c.itemData2);
  return pl3::CompareNamesNatural(a && a->name ? a->name : "", b && b->name ? b->name : "");
}

void Accept(HWND dialog) {
  auto* netId = reinterpret_cast<std::uint32_t*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
  const LRESULT at = SendDlgItemMessage(dialog, kSelectNetCombo, CB_GETCURSEL, 0, 0);
  // An empty list has no selection, and OK then leaves the dialog open.
  if (at < 0) return;
  const SelectNetItem* item = ItemOf(
      static_cast<ULONG_PTR>(SendDlgItemMessage(dialog, kSelectNetCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
  if (!item) return;
  // The id is copied out before the dialog closes, because the items are freed with the combo box.
  if (netId) *netId = item->netId;
  EndDialog(dialog, 1);
}

}  // namespace

void FillNetList(HWND dialog, int comboId) {
  HWND combo = GetDlgItem(dialog, comboId);
  const CurrentWindowData* w = ActiveWindowData;
  if (!combo || !w || !w->design) return;
  Tower* nets = GetAllNetsTower(w->design);
  while (nets && FindNextEntity(nets)) {
    char* name = NetNameCopy(nets);
    // A net without a name gets no entry and so cannot be picked.
    if (!name) continue;
    const std::uint32_t* info = GetNetInfo(nets);
    auto* item = new SelectNetItem{name, info ? info[0] : 0};
    // Once added, the item belongs to the combo box and is freed through WM_DELETEITEM; a failed
    // add has to free it here.
    if (SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item)) < 0) FreeItem(reinterpret_cast<ULONG_PTR>(item));
  }
  ReleaseTower(&nets);
  // The box sorts as items are added, so row 0 is the first name in that order, and OK works at
  // once.
  SendMessage(combo, CB_SETCURSEL, 0, 0);
}

void DrawSelectNetItem(HWND, const DRAWITEMSTRUCT* item, bool selected, bool focused) {
  if (!item) return;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An empty box is drawn with itemID -1 and has no item to read; only background and focus are
  // painted.
  if (item->itemID != static_cast<UINT>(-1)) {
    const SelectNetItem* net = ItemOf(item->itemData);
    RECT text = item->rcItem;
    text.left += 2;
    SetBkMode(item->hDC, TRANSPARENT);
    const COLORREF old = SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    if (net && net->name) DrawTextA(item->hDC, net->name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(item->hDC, old);
  }
  if (focused) DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR CALLBACK SelectNetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!lParam) {
        MessageBox(dialog, "SelectNetDlg called without LParam", "Error", MB_OK);
        EndDialog(dialog, 0);
        return TRUE;
      }
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      FillNetList(dialog, kSelectNetCombo);
      SetFocus(GetDlgItem(dialog, kSelectNetCombo));
      return FALSE;
    // Sent during the creation of the box, before WM_INITDIALOG, so it uses no dialog data.
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) m->itemHeight = kRowHeight;
      return TRUE;
    // Comes from the box while it sorts in a new item. The dialog manager passes this message's
    // result through, so the order is returned directly.
    case WM_COMPAREITEM:
      return lParam ? CompareItems(*reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)) : 0;
    case WM_DELETEITEM:
      if (const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)) FreeItem(d->itemData);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)))
        DrawSelectNetItem(dialog, item, (item->itemState & ODS_SELECTED) != 0, (item->itemState & ODS_FOCUS) != 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Accept(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Only an accepted net gives 1; on Cancel or a failure to open the result is 0 and *netId is left
// untouched.
int ShowSelectNetDialog(HWND owner, std::uint32_t* netId) {
  (void)kRegistered;
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kSelectNetDialogId), owner, &SelectNetDlgProc,
                        reinterpret_cast<LPARAM>(netId)) == 1
             ? 1
             : 0;
}
