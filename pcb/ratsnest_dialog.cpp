// Dialog 1152 "Rats Nest Configuration": the ratsnest settings of the active
// board window (crosses, single or multiple rubber-band lines, the three
// limits), whether each net's ratsnest is shown, and "Reset routes", which
// recomputes the nets' connectivity from copper and rebuilds every net's
// ratsnest at once.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/design_walks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_info.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/ratsnest.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

enum : int {
  kShowCrosses = 3316,
  kColouredCrosses = 3317,
  kLayerCrossStyles = 3318,
  kNodeLimit = 3319,
  kPinLimit = 3320,
  kSymbolLimit = 3321,
  kSingle = 3323,
  kMultiple = 3324,
  kResetRoutes = 3325,
  kNetList = 281,
  kSelectAll = 476,
  kClearAll = 3212,
  kShow = 337,
  kHide = 339,
};

// Partly means that the net's shown bit is set but at least one of its lines is hidden. The state
// comes from reading the design; the dialog's own commands set just shown or hidden.
enum NetState : std::uint32_t { kStateShown = 1, kStateHidden = 2, kStatePartly = 3 };

constexpr int kYesNoColumn = 130;   // pixels from the item's left edge
constexpr int kRoutesColumn = 200;

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
// WS_GROUP on Single opens the radio group and WS_GROUP on the first limit field ends it, which is
// what lets the two radio buttons switch each other off. The list is owner drawn but keeps
// strings, so an item has its text and, as item data, a NetItem pointer.
const DialogControl kControls[] = {
    {"BUTTON", -1, "Crosses", 6, 4, 150, 52, BS_GROUPBOX},
    {"BUTTON", kShowCrosses, "Show crosses", 12, 15, 130, 10, kCheck | WS_GROUP},
    {"BUTTON", kColouredCrosses, "Coloured crosses", 12, 27, 130, 10, kCheck},
    {"BUTTON", kLayerCrossStyles, "Different layer cross styles", 12, 39, 140, 10, kCheck},
    {"BUTTON", -1, "Net Lines", 162, 4, 90, 52, BS_GROUPBOX},
    {"BUTTON", kSingle, "Single", 168, 15, 70, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", kMultiple, "Multiple", 168, 27, 70, 10, BS_AUTORADIOBUTTON},
    {"STATIC", -1, "Net Node Limit", 6, 62, 60, 10, SS_LEFT},
    {"EDIT", kNodeLimit, "", 68, 60, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"STATIC", -1, "Pin Limit", 114, 62, 36, 10, SS_LEFT},
    {"EDIT", kPinLimit, "", 150, 60, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Symbol Limit", 6, 78, 60, 10, SS_LEFT},
    {"EDIT", kSymbolLimit, "", 68, 76, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Name", 8, 94, 60, 10, SS_LEFT},
    {"STATIC", -1, " Always Hide", 86, 94, 46, 10, SS_LEFT},
    {"STATIC", -1, "Routes left", 134, 94, 60, 10, SS_LEFT},
    {"LISTBOX", kNetList, "", 6, 105, 190, 120,
     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kSelectAll, "Select All", 202, 105, 50, 14, kPush},
    {"BUTTON", kClearAll, "Clear All", 202, 123, 50, 14, kPush},
    {"BUTTON", kShow, "Show", 202, 145, 50, 14, kPush},
    {"BUTTON", kHide, "Hide", 202, 163, 50, 14, kPush},
    {"BUTTON", kResetRoutes, "Reset routes", 202, 189, 50, 14, kPush},
    {"BUTTON", IDOK, "OK", 70, 232, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 138, 232, 50, 14, kPush},
};
const DialogTemplate kTemplate{nullptr, kRatsNestDialog, "Rats Nest Configuration", 0, 0, 258, 252,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Initialising this constant runs the registration at program start, before RatsNestConfig can ask
// for the dialog by its number.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// One list item: owned by the list box, freed with it.
struct NetItem {
  const char* name;  // the Net Name text, not copied
  // The item's own duplicate, released by FreeItem.
  Tower* net;
  // Show, Hide and a double click change this value alone; the net itself is written in Accept.
  std::uint32_t state;
  int routesLeft;
};

// What the dialog edits: the window's block and a private copy of its settings.
struct RatsNestDialogBlock {
  CurrentWindowData* window;
  // Indexed by kRatsFlags and the three limit indexes, in the same layout as the window's
  // RatsnestDisplay, since the two are copied whole.
  std::uint32_t settings[4];
};

// Null until Initialise has stored the pointer, so callers must test it: controls can send
// messages before that.
RatsNestDialogBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<RatsNestDialogBlock*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

HWND List(HWND dialog) { return GetDlgItem(dialog, kNetList); }

int ItemCount(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCOUNT, 0, 0)); }

// Null for a bad index, and also for an item whose data was already cleared.
NetItem* ItemAt(HWND dialog, int index) {
  const LRESULT data = SendMessageA(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<NetItem*>(data);
}

// Accepts null, because WM_DESTROY sets the item data to 0 after freeing.
void FreeItem(NetItem* item) {
  if (!item) return;
  ReleaseTower(&item->net);
  delete item;
}

// Looks at end a of each line, as the drawing does, and stops at the first hidden one. Payloads
// too short for a line count as not hidden.
bool AnyLineHidden(const Tower* net) {
  bool hidden = false;
  Tower* lines = GetChildTower(net, Type_RatsNestInfo);
  while (!hidden && lines && FindNextEntity(lines)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(lines), sizeof(RatsNestInfo));
    hidden = p && (ReadU32(p, offsetof(RatsNestInfo, a.flags)) & kRatsEndHidden);
  }
  ReleaseTower(&lines);
  return hidden;
}

// Builds one heap item per net, sorted by name. The caller takes over the items; Initialise passes
// them on to the list box. A null design gives an empty list.
std::vector<NetItem*> CollectNets(const Tower* design) {
  std::vector<NetItem*> items;
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    const auto* name = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(nets, Type_NetName, 1));
    // The walking tower moves on to the next net, so each item needs a duplicate that stays on its
    // own net. The state starts as hidden and holds for a net without info or without the shown
    // bit.
    auto* item = new NetItem{name ? name : "", DuplicateTower(nets), kStateHidden, 0};
    LastLevel(item->net).flags = kLevelLast | kLevelPositioned;
    // Line flags matter only once the net's shown bit is set: with the bit and one hidden line the
    // state is partly, without the bit it stays hidden whatever the lines say.
    if (info && (ReadU32(info, 4) & kNetRatsnestShown)) item->state = AnyLineHidden(nets) ? kStatePartly : kStateShown;
    item->routesLeft = CountUnroutedConnections(nets);
    items.push_back(item);
  }
  ReleaseTower(&nets);
  pl3::SortNamesNatural(items.begin(), items.end(), [](const NetItem* item) { return std::string_view(item->name); });
  return items;
}

// Greys the two cross options while crosses are off. Their check marks stay, so Accept still
// stores them and they return when crosses are switched on again.
void EnableCrossStyles(HWND dialog) {
  const BOOL on = IsDlgButtonChecked(dialog, kShowCrosses) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, kColouredCrosses), on);
  EnableWindow(GetDlgItem(dialog, kLayerCrossStyles), on);
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  auto* block = reinterpret_cast<RatsNestDialogBlock*>(parameter);
  // Without a block there is nothing to edit, so the dialog ends with 0, which RatsNestConfig
  // treats like Cancel.
  if (!block) {
    MessageBox(dialog, "RatsNestConfigDlgProc called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  // Stored before the controls are filled, since later messages find the block through this slot.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, parameter);
  for (NetItem* item : CollectNets(block->window ? block->window->design : nullptr)) {
    // The list has no LBS_SORT style, so each string is appended and the order from CollectNets
    // stays.
    const auto index = SendMessageA(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
    SendMessageA(List(dialog), LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
  }
  const std::uint32_t flags = block->settings[kRatsFlags];
  CheckDlgButton(dialog, kShowCrosses, flags & kRatsShowCrosses ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kColouredCrosses, flags & kRatsColouredCrosses ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kLayerCrossStyles, flags & kRatsLayerCrossStyles ? BST_CHECKED : BST_UNCHECKED);
  EnableCrossStyles(dialog);
  CheckRadioButton(dialog, kSingle, kMultiple, flags & kRatsMultipleLines ? kMultiple : kSingle);
  SetDlgItemInt(dialog, kNodeLimit, block->settings[kRatsNodeLimit], FALSE);
  SetDlgItemInt(dialog, kPinLimit, block->settings[kRatsPinLimit], FALSE);
  SetDlgItemInt(dialog, kSymbolLimit, block->settings[kRatsSymbolLimit], FALSE);
  return TRUE;
}

void DrawItem(const DRAWITEMSTRUCT& d) {
  // An empty list that gets the focus asks for item -1, which has no data to draw.
  if (d.itemID == static_cast<UINT>(-1) || !d.itemData) return;
  if (!(d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
  const auto* item = reinterpret_cast<const NetItem*>(d.itemData);
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  HDC dc = d.hDC;
  RECT area = d.rcItem;
  // The whole row is repainted for each kind of action. DrawFocusRect inverts pixels, so drawing
  // it over an old focus frame would erase it; the fresh background avoids that.
  FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  TextOutA(dc, area.left, area.top, item->name, static_cast<int>(std::strlen(item->name)));
  // The column is headed Always Hide, so Yes stands for a hidden net. Partly shown nets read No,
  // the same as shown ones.
  const char* hidden = item->state == kStateHidden ? "Yes" : "No";
  TextOutA(dc, area.left + kYesNoColumn, area.top, hidden, static_cast<int>(std::strlen(hidden)));
  // Room for the longest 32-bit number, -2147483648, which takes 11 characters and the closing
  // zero.
  char routes[16];
  std::snprintf(routes, sizeof routes, "%d", item->routesLeft);
  TextOutA(dc, area.left + kRoutesColumn, area.top, routes, static_cast<int>(std::strlen(routes)));
  if (d.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
}

void SetSelectedState(HWND dialog, std::uint32_t state) {
  for (int i = 0, n = ItemCount(dialog); i < n; ++i) {
    // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and -1 on
    // error, hence the test for more than 0.
    if (SendMessageA(List(dialog), LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) {
      if (NetItem* item = ItemAt(dialog, i)) item->state = state;
    }
  }
  InvalidateRect(List(dialog), nullptr, TRUE);
}

void SelectAll(HWND dialog, BOOL select) {
  // With index -1 the message selects or clears all items of the multiple-selection list at once.
  SendMessageA(List(dialog), LB_SETSEL, static_cast<WPARAM>(select), static_cast<LPARAM>(-1));
  InvalidateRect(List(dialog), nullptr, TRUE);
}

// A double click moves the caret to the clicked item, so the caret index names it even when
// several items are selected. A partly shown net becomes shown, and the next double click hides
// it.
void ToggleClicked(HWND dialog) {
  const auto index = static_cast<int>(SendMessageA(List(dialog), LB_GETCARETINDEX, 0, 0));
  NetItem* item = index >= 0 ? ItemAt(dialog, index) : nullptr;
  if (!item) return;
  item->state = item->state == kStateShown ? kStateHidden : kStateShown;
  InvalidateRect(List(dialog), nullptr, TRUE);
}

// Works on the design at once, unlike the other buttons, which change the dialog's own data until
// OK.
void ResetRoutes(HWND dialog, RatsNestDialogBlock& block) {
  CurrentWindowData* w = block.window;
  if (!w) return;
  InitNetConnectivity(w->design);
  // Connectivity must be current before the loop below, because the counts of unrouted connections
  // are read from it again for each net.
  UpdateNetConnectivity(0, nullptr);
  for (int i = 0, n = ItemCount(dialog); i < n; ++i) {
    if (NetItem* item = ItemAt(dialog, i)) item->routesLeft = CountUnroutedConnections(item->net);
  }
  if (w->Ratsnest.state) w->Ratsnest.state->movingSymbols = 0;
  RebuildNetMembers();
  // The rebuilt routes cannot be taken back, so Cancel is disabled. Close reads this state as its
  // sign to end with IDOK, which makes RatsNestConfig record the change. Settings and net states
  // edited so far are still written by OK alone.
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  InvalidateRect(List(dialog), nullptr, TRUE);
}

// A limit field that holds an unsigned number replaces the limit.
void ReadLimit(HWND dialog, int id, std::uint32_t* limit) {
  char text[32] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  // The first character must be a digit because strtoull also takes a sign: it would turn -1 into
  // a huge number without reporting an error. An empty field ends here too and keeps the old
  // limit.
  if (*p < '0' || *p > '9') return;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error has to be
  // removed first.
  errno = 0;
  const unsigned long long value = std::strtoull(p, &end, 10);
  while (end && *end == ' ') ++end;
  // Text after the number or a value beyond 32 bits keeps the old limit. "12 " is read as 12,
  // while "12x" and "4294967296" are refused.
  if (errno || !end || *end || value > 0xFFFFFFFFull) return;
  *limit = static_cast<std::uint32_t>(value);
}

// Writes the settings to the window first, then each net's state to the design, and ends with IDOK
// so that the caller records the change. Flags are built from zero, so a bit without a control
// here is dropped.
void Accept(HWND dialog, RatsNestDialogBlock& block) {
  std::uint32_t flags = 0;
  if (IsDlgButtonChecked(dialog, kShowCrosses) == BST_CHECKED) flags |= kRatsShowCrosses;
  if (IsDlgButtonChecked(dialog, kColouredCrosses) == BST_CHECKED) flags |= kRatsColouredCrosses;
  if (IsDlgButtonChecked(dialog, kLayerCrossStyles) == BST_CHECKED) flags |= kRatsLayerCrossStyles;
  if (IsDlgButtonChecked(dialog, kMultiple) == BST_CHECKED) flags |= kRatsMultipleLines;
  block.settings[kRatsFlags] = flags;
  ReadLimit(dialog, kNodeLimit, &block.settings[kRatsNodeLimit]);
  ReadLimit(dialog, kPinLimit, &block.settings[kRatsPinLimit]);
  ReadLimit(dialog, kSymbolLimit, &block.settings[kRatsSymbolLimit]);
  if (block.window) std::memcpy(block.window->RatsnestDisplay, block.settings, sizeof block.settings);
  for (int i = 0, n = ItemCount(dialog); i < n; ++i) {
    NetItem* item = ItemAt(dialog, i);
    // A partly shown net that the user left alone keeps its mix of shown and hidden lines.
    if (!item || item->state == kStatePartly) continue;
    if (std::uint32_t* info = GetNetInfo(item->net)) {
      info[1] = item->state == kStateShown ? (info[1] | kNetRatsnestShown) : (info[1] & ~kNetRatsnestShown);
    }
    Tower* lines = GetChildTower(item->net, Type_RatsNestInfo);
    while (lines && FindNextEntity(lines)) {
      if (std::uint8_t* p = PayloadOfAtLeast(TowerEntity(lines), sizeof(RatsNestInfo))) {
        // Hidden flags of single lines are cleared for shown and hidden nets alike. From then on
        // the net's shown bit speaks for the whole net, and a later opening of the dialog does not
        // find it partly shown.
        WriteU32(p, offsetof(RatsNestInfo, a.flags), ReadU32(p, offsetof(RatsNestInfo, a.flags)) & ~kRatsEndHidden);
      }
    }
    ReleaseTower(&lines);
  }
  EndDialog(dialog, IDOK);
}

// Closing ends with 0 while Cancel can still undo, with OK after Reset routes.
void Close(HWND dialog) { EndDialog(dialog, IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) ? 0 : IDOK); }

INT_PTR Command(HWND dialog, WPARAM wParam) {
  RatsNestDialogBlock* block = BlockOf(dialog);
  if (!block) return FALSE;
  switch (LOWORD(wParam)) {
    case kNetList:
      // Selection changes and other notices from the list need no action, because the selection is
      // read when Show or Hide is pressed.
      if (HIWORD(wParam) == LBN_DBLCLK) ToggleClicked(dialog);
      return TRUE;
    case kShowCrosses: EnableCrossStyles(dialog); return TRUE;
    case kSelectAll: SelectAll(dialog, TRUE); return TRUE;
    case kClearAll: SelectAll(dialog, FALSE); return TRUE;
    case kShow: SetSelectedState(dialog, kStateShown); return TRUE;
    case kHide: SetSelectedState(dialog, kStateHidden); return TRUE;
    case kResetRoutes: ResetRoutes(dialog, *block); return TRUE;
    case IDOK: Accept(dialog, *block); return TRUE;
    case IDCANCEL: Close(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK RatsNestConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_DRAWITEM:
      if (lParam) DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    // An item's data can be 0 once WM_DESTROY has freed it, and such items are passed over.
    case WM_DELETEITEM:
      if (const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam); d && d->itemData) {
        FreeItem(reinterpret_cast<NetItem*>(d->itemData));
      }
      return TRUE;
    case WM_DESTROY:
      // The items go with the list, whether or not it reports each one.
      for (int i = 0, n = ItemCount(dialog); i < n; ++i) {
        FreeItem(ItemAt(dialog, i));
        SendMessageA(List(dialog), LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
      }
      return FALSE;
    case WM_COMMAND: return Command(dialog, wParam);
    case WM_CLOSE: Close(dialog); return TRUE;
    default: return FALSE;
  }
}

// Works for board windows alone. The dialog edits a copy of the settings, so leaving with Cancel
// drops it. The block can live on the stack because DialogBoxParamA returns only after the dialog
// has ended.
void RatsNestConfig(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb) return;
  RatsNestDialogBlock block{w, {}};
  std::memcpy(block.settings, w->RatsnestDisplay, sizeof block.settings);
  // Anything but IDOK, including a dialog that failed to open, leaves without recording a change.
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kRatsNestDialog), window, &RatsNestConfigDlgProc,
                      reinterpret_cast<LPARAM>(&block)) != IDOK)
    return;
  RecordDesignChange();
  RedrawView(window);
}
