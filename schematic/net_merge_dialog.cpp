// Dialog 1183 "User Merged Nets" and the net merge list records.
#include "schematic/net_merge_dialog.h"

#include <cctype>
#include <cstring>

#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "schematic/connection_points.h"
#include "schematic/package_records.h"
#include "schematic/pin_commands.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window_seams.h"
#include "store/tower.h"

namespace {

// The list box has neither LBS_HASSTRINGS nor LBS_SORT: its rows hold a number instead of text and
// stay in the order they were added.
const DialogControl kMergeListControls[] = {
    {"LISTBOX", kNetMergeList, "", 7, 7, 180, 110,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kNetMergeNew, "New...", 195, 7, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kNetMergeEdit, "Edit...", 195, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kNetMergeDelete, "Delete", 195, 43, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 195, 85, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 195, 103, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kMergeListTemplate{nullptr, kNetMergeListDialogId, "User Merged Nets", 0, 0, 252, 124,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kMergeListControls};
// Registered during static initialisation, because EditNetMergeList opens the dialog by its id
// alone.
const bool kMergeListRegistered = pl3::RegisterDialogTemplate(&kMergeListTemplate);


// The size includes the terminating zero. The caller releases the returned tower.
Tower* AddText(const Tower* parent, std::uint16_t code, const std::string& text) {
  return InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
}

std::string JoinNames(const NetMergeGroup& names, const char* separator) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : separator) + name;
  return text;
}

// The dialog's parameter block.
struct MergeBlock {
  // A working copy owned by EditNetMergeList. Each row's item data is an index into this vector,
  // so the two must change together.
  std::vector<NetMergeGroup> groups;
};
// Null until WM_INITDIALOG has stored the pointer, which is why the handlers test it.
MergeBlock* BlockOf(HWND dialog) { return reinterpret_cast<MergeBlock*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

HWND ListOf(HWND dialog) { return GetDlgItem(dialog, kNetMergeList); }

void EnableEditing(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, kNetMergeEdit), enable ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kNetMergeDelete), enable ? TRUE : FALSE);
}

// Runs the net-list prompt on the names; 1 with them replaced on OK. A text
// the names cannot be read from reopens the prompt with it.
int AskMergeNames(HWND dialog, const char* caption, NetMergeGroup* names) {
  char text[kNetNameBufferSize] = {};
  const std::string joined = JoinNames(*names, ",");
  // strncpy adds no zero when it runs out of room; the zero fill and the limit of one byte less
  // keep the text terminated.
  std::strncpy(text, joined.c_str(), sizeof text - 1);
  for (;;) {
    if (!AskNetList(dialog, caption, text)) return 0;
    text[sizeof text - 1] = '\0';
    // Parsed into a fresh group, so a refused text followed by Cancel leaves the caller's names
    // untouched.
    NetMergeGroup parsed;
    if (ParseNetMergeText(dialog, text, &parsed)) {
      *names = std::move(parsed);
      return 1;
    }
  }
}

void NewGroup(HWND dialog) {
  MergeBlock* block = BlockOf(dialog);
  NetMergeGroup names;
  if (!block || !AskMergeNames(dialog, "New Net Merge", &names)) return;
  // Stored before the row is added, so the index is already valid if the list box draws the row at
  // once. With two groups present the new one gets index 2.
  block->groups.push_back(std::move(names));
  const LRESULT index = SendMessageA(ListOf(dialog), LB_ADDSTRING, 0, static_cast<LPARAM>(block->groups.size() - 1));
  SendMessageA(ListOf(dialog), LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(block->groups.size() - 1));
  SendMessageA(ListOf(dialog), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The buttons are disabled while the list is empty, so the first group has to enable them.
  EnableEditing(dialog, true);
}

void EditGroup(HWND dialog) {
  MergeBlock* block = BlockOf(dialog);
  const LRESULT selected = SendMessageA(ListOf(dialog), LB_GETCURSEL, 0, 0);
  if (!block || selected == LB_ERR) return;
  const auto group = static_cast<std::size_t>(SendMessageA(ListOf(dialog), LB_GETITEMDATA, selected, 0));
  // This also catches a failed LB_GETITEMDATA, as LB_ERR converts to a huge unsigned value.
  if (group >= block->groups.size()) return;
  // The row holds only the index, so a repaint is enough to show the new names.
  if (AskMergeNames(dialog, "Edit Net Merge", &block->groups[group])) InvalidateRect(ListOf(dialog), nullptr, TRUE);
}

void DeleteGroup(HWND dialog) {
  MergeBlock* block = BlockOf(dialog);
  HWND list = ListOf(dialog);
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (!block || selected == LB_ERR) return;
  const auto group = static_cast<std::size_t>(SendMessageA(list, LB_GETITEMDATA, selected, 0));
  if (group < block->groups.size()) block->groups.erase(block->groups.begin() + static_cast<std::ptrdiff_t>(group));
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  if (count <= 0) {
    EnableEditing(dialog, false);
    return;
  }
  // The later groups moved down one place.
  for (LRESULT i = 0; i < count; ++i) {
    const auto data = static_cast<std::size_t>(SendMessageA(list, LB_GETITEMDATA, i, 0));
    // After group 1 of 0 to 3 is erased, the rows holding 2 and 3 must hold 1 and 2; otherwise
    // they would show and edit the wrong group.
    if (data > group) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data - 1));
  }
  // Selects the row that moved into the gap, or the new last row: deleting row 3 of four selects
  // row 2.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected < count ? selected : count - 1), 0);
}

void DrawGroup(HWND dialog, const DRAWITEMSTRUCT* item) {
  MergeBlock* block = BlockOf(dialog);
  // An item id of -1 stands for an empty list box that has the focus; there is no row to draw.
  if (!item || !block || item->itemID == static_cast<UINT>(-1)) return;
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The whole row is repainted for every action, because DrawFocusRect works by XOR and a second
  // one over the first would erase it.
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (item->itemData < block->groups.size()) {
    const std::string text = JoinNames(block->groups[item->itemData], ", ");
    RECT rc = item->rcItem;
    rc.left += 2;
    SetBkMode(item->hDC, TRANSPARENT);
    const COLORREF old = SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextA(item->hDC, text.c_str(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(item->hDC, old);
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  // Stored before any row is added, since drawing a row needs the block.
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  MergeBlock* block = BlockOf(dialog);
  HWND list = ListOf(dialog);
  for (std::size_t i = 0; block && i < block->groups.size(); ++i) {
    const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(i));
  }
  if (block && !block->groups.empty()) {
    SendMessageA(list, LB_SETCURSEL, 0, 0);
  } else {
    EnableEditing(dialog, false);
  }
  return TRUE;
}

INT_PTR CALLBACK NetMergeListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_DRAWITEM: DrawGroup(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kNetMergeNew: NewGroup(dialog); return TRUE;
        case kNetMergeEdit: EditGroup(dialog); return TRUE;
        case kNetMergeDelete: DeleteGroup(dialog); return TRUE;
        // New, Edit and Delete have already changed the block; the result 1 or 0 only decides
        // whether EditNetMergeList writes it back.
        case IDOK: EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}


}  // namespace

std::vector<NetMergeGroup> ReadNetMergeList(const Tower* schematic) {
  std::vector<NetMergeGroup> groups;
  // Should the schematic hold more than one merge list, the newest is read.
  Tower* merges = TowerEntity(schematic) ? NewestChildTower(schematic, Type_NetMergeList) : nullptr;
  Tower* t = merges ? GetChildTower(merges, Type_NetMergeGroup) : nullptr;
  // A child walk meets the newest first: each list is put back in stored order.
  while (t && FindNextEntity(t)) {
    NetMergeGroup others;
    Tower* o = GetChildTower(t, Type_NetMergeName);
    while (o && FindNextEntity(o)) others.insert(others.begin(), EntityText(o));
    ReleaseTower(&o);
    // The group record's own text is the first name, so it goes in front after the child names are
    // in order.
    others.insert(others.begin(), EntityText(t));
    groups.insert(groups.begin(), std::move(others));
  }
  ReleaseTower(&t);
  ReleaseTower(&merges);
  return groups;
}

void WriteNetMergeList(const Tower* schematic, const std::vector<NetMergeGroup>& groups) {
  if (!TowerEntity(schematic)) return;
  // The old list goes first, so the new one replaces it instead of standing beside it.
  DeleteChildEntities(schematic, Type_NetMergeList);
  if (groups.empty()) return;
  Tower* merges = InsertEmptyEntity(schematic, Type_NetMergeList);
  for (const NetMergeGroup& names : groups) {
    // front() on an empty group would be undefined, so a group without names is not stored.
    if (names.empty()) continue;
    Tower* group = AddText(merges, Type_NetMergeGroup, names.front());
    // Starts at 1 because name 0 is the group record itself: GND, AGND, PGND become a group GND
    // with two children.
    for (std::size_t i = 1; group && i < names.size(); ++i) {
      Tower* t = AddText(group, Type_NetMergeName, names[i]);
      ReleaseTower(&t);
    }
    ReleaseTower(&group);
  }
  ReleaseTower(&merges);
}

int ParseNetMergeText(HWND owner, const char* text, NetMergeGroup* names) {
  // ParseMergeNetNames returns null on success, otherwise the message to show.
  if (const char* refusal = ParseMergeNetNames(text, names)) {
    MessageBox(owner, refusal, "Pelmora3", MB_OK);
    return 0;
  }
  return 1;
}

int EditNetMergeList(HWND owner, const Tower* schematic) {
  (void)kMergeListRegistered;
  MergeBlock block{ReadNetMergeList(schematic)};
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kNetMergeListDialogId), owner,
                                        &NetMergeListDlgProc, reinterpret_cast<LPARAM>(&block));
  // Cancel, closing and a dialog that failed to open all end here with the design unchanged.
  if (result != 1) return 0;
  WriteNetMergeList(schematic, block.groups);
  RecordDesignChange();
  return 1;
}

void ShowNetMergeListDialog(HWND window, const Tower* schematic) { EditNetMergeList(window, schematic); }
