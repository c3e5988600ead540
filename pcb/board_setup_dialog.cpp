/*
 * Runs the modal dialog that edits a BoardSetupBlock: two fields of its own and two child pages
 * laid over a tab control. PCBDimensionsDlg passes the block's address in, the start-up step fills
 * the fields, and both pages are created at once with the same address. Until OK the edits live
 * only in the controls, so Cancel leaves the block as it was. On OK the fields are checked first,
 * then each page is sent kPageStoreRequest and replaces its own heap list in the block, and last
 * the layer count and thickness are written.
 */
#include "pcb/board_setup_dialog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/dialog_fields.h"
#include "app/edit_via_dialog.h"
#include "geometry/length_units.h"
#include "objects/layer_table.h"
#include "pcb/pcb_command_seams.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/user_constants.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Without WS_VISIBLE a page stays hidden until ShowSelectedPage shows it. DS_CONTROL lets the Tab
// key walk through a page's controls as if they were the dialog's own.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr char kCaption[] = "Board Setup";

// The tab control needs WS_CLIPSIBLINGS: the pages are its siblings, not its children, and it
// would otherwise paint over them.
constexpr DialogControl kBoardSetupControls[] = {
    {"STATIC", -1, "Number Of Copper Layers", 7, 9, 90, 10, SS_LEFT},
    {"EDIT", kBoardCopperLayersField, "", 100, 7, 40, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Board Thickness", 7, 25, 90, 10, SS_LEFT},
    {"EDIT", kBoardThicknessField, "", 100, 23, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {WC_TABCONTROL, kBoardSetupTabs, "", 7, 42, 236, 150, WS_TABSTOP | WS_CLIPSIBLINGS},
    {"BUTTON", IDOK, "OK", 133, 198, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 193, 198, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kBoardSetupDlg{kBoardSetupDialogName, 0, kCaption, 0, 0, 250, 218, kDialogStyle, kBoardSetupControls};
const bool kBoardSetupRegistered = pl3::RegisterDialogTemplate(&kBoardSetupDlg);

constexpr DialogControl kDrillPairsControls[] = {
    {WC_LISTVIEW, kDrillPairsList, "", 4, 4, 160, 122,
     LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kDrillPairsAdd, "Add...", 170, 4, 54, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDrillPairsEdit, "Edit...", 170, 22, 54, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDrillPairsDelete, "Delete", 170, 40, 54, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kDrillPairsPage{nullptr, kDrillPairsPageId, "Drill Pairs", 0, 0, 228, 130, kPageStyle,
                                     kDrillPairsControls};
const bool kDrillPairsRegistered = pl3::RegisterDialogTemplate(&kDrillPairsPage);

constexpr DialogControl kLayerStackupControls[] = {
    {"LAYERSTACKUP", kLayerStackupControl, "", 4, 4, 220, 122, WS_TABSTOP},
};
const DialogTemplate kLayerStackupPage{nullptr, kLayerStackupPageId, "Layer Stackup", 0, 0, 228, 130, kPageStyle,
                                       kLayerStackupControls};
const bool kLayerStackupRegistered = pl3::RegisterDialogTemplate(&kLayerStackupPage);

struct PageEntry {
  const char* caption;
  int templateId;
  DLGPROC procedure;
};
// The order here is the order of the tabs: ShowSelectedPage compares the selected tab's index with
// the index in this table.
constexpr PageEntry kPages[] = {
    {"Drill Pairs", kDrillPairsPageId, &DrillPairsPageProc},
    {"Layer Stackup", kLayerStackupPageId, &LayerStackupPageProc},
};
// Must match the number of entries in kPages, since the loops over the pages index the table up to
// it.
constexpr int kPageCount = 2;

// A page is a child of the dialog known by its template number.
HWND Page(HWND dialog, int index) { return GetDlgItem(dialog, kPages[index].templateId); }

// With no tab selected TCM_GETCURSEL gives -1, which matches no index, so both pages are hidden.
void ShowSelectedPage(HWND dialog) {
  const LRESULT selected = SendDlgItemMessage(dialog, kBoardSetupTabs, TCM_GETCURSEL, 0, 0);
  for (int i = 0; i < kPageCount; ++i)
    if (HWND page = Page(dialog, i)) ShowWindow(page, i == selected ? SW_SHOW : SW_HIDE);
}

// Each page goes into the tab control's display area, as a child of the dialog.
void CreatePages(HWND dialog, BoardSetupBlock* block) {
  HWND tabs = GetDlgItem(dialog, kBoardSetupTabs);
  RECT area{};
  GetWindowRect(tabs, &area);
  // The rectangle is in screen coordinates, but a child window is placed in its parent's client
  // coordinates. The count of 2 converts both corners of the RECT; TCM_ADJUSTRECT with FALSE then
  // shrinks it from the whole control to the area below the tabs.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (int i = 0; i < kPageCount; ++i) {
    TCITEM tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<char*>(kPages[i].caption);
    SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
    HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(kPages[i].templateId), dialog, kPages[i].procedure,
                                  reinterpret_cast<LPARAM>(block));
    // A page that could not be created leaves an empty tab; Page then finds no window for it, and
    // the other loops pass it by.
    if (!page) continue;
    // Page looks a window up by this number, so it must be set before ShowSelectedPage below and
    // before Accept asks the pages to store.
    SetWindowLongPtr(page, GWLP_ID, kPages[i].templateId);
    // Above the tab control, which would otherwise clip it away.
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
  }
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the first page has to be shown by hand.
  SendMessage(tabs, TCM_SETCURSEL, 0, 0);
  ShowSelectedPage(dialog);
}

// Leaves the dialog open with the whole of the refused field selected, so that typing replaces it.
void Refuse(HWND dialog, const char* text, int field) {
  ShowMessage(dialog, text, kCaption);
  SetFocus(GetDlgItem(dialog, field));
  SendDlgItemMessage(dialog, field, EM_SETSEL, 0, -1);
}

void Accept(HWND dialog, BoardSetupBlock& block) {
  BOOL number = FALSE;
  // An empty field, or a number too large for the type, clears `number`, which tells it apart from
  // a typed 0; both are refused.
  const UINT layers = GetDlgItemInt(dialog, kBoardCopperLayersField, &number, FALSE);
  // The layer table holds copper layers 1 to 32.
  if (!number || layers < 1 || layers > 32) {
    Refuse(dialog, "The number of copper layers must be from 1 to 32", kBoardCopperLayersField);
    return;
  }
  char text[256] = {};
  GetDlgItemText(dialog, kBoardThicknessField, text, sizeof text);
  double thickness = 0;
  std::uint32_t unit = 0;
  if (!pl3::ParseLengthWithUnits(text, thickness, unit)) {
    Refuse(dialog, "The board thickness must be a number followed by thou, inch, mm or cm", kBoardThicknessField);
    return;
  }
  // The hidden page stores too, not just the one in view. SendMessage returns only when the page
  // has finished, so the block is complete before EndDialog. Nothing may be refused after this
  // point, as the pages' old lists are already gone.
  for (int i = 0; i < kPageCount; ++i)
    if (HWND page = Page(dialog, i)) SendMessage(page, kPageStoreRequest, 0, 0);
  block.copperLayers = layers;
  // The thickness is kept in the unit it was typed in, without conversion: "1.6 mm" gives 1.6 here
  // and the millimetre unit in word1.
  block.board.thickness = thickness;
  block.board.word1 = unit;
  EndDialog(dialog, 1);
}

// A page's answer to a message sent to it.
INT_PTR Answer(HWND page, LRESULT value) {
  // The TRUE a dialog procedure returns only says that the message was handled; the sender's
  // SendMessage gets its result from DWLP_MSGRESULT.
  SetWindowLongPtr(page, DWLP_MSGRESULT, value);
  return TRUE;
}

// ---- Drill Pairs -------------------------------------------------------------------

HWND PairList(HWND page) { return GetDlgItem(page, kDrillPairsList); }

// The row's lParam holds the pair itself, its two bytes packed as in the block's entries: bytes 1
// and 32 make 0x2001 on a little-endian machine. The names in the columns are for show and are
// never read back. If the row cannot be read, lParam stays 0 and both layers come out as 0.
ViaLayerPair RowPair(HWND page, int row) {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessage(PairList(page), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  const auto bits = static_cast<std::uint16_t>(item.lParam);
  ViaLayerPair pair;
  std::memcpy(&pair, &bits, sizeof pair);
  return pair;
}

// Writes the pair into the row (a new row at `row` when `insert`).
void SetRow(HWND page, int row, ViaLayerPair pair, bool insert) {
  std::uint16_t bits;
  std::memcpy(&bits, &pair, sizeof bits);
  char from[kLayerNameSize], to[kLayerNameSize];
  GetActiveLayerName(from, sizeof from, pair.from);
  GetActiveLayerName(to, sizeof to, pair.to);
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = from;
  item.lParam = bits;
  SendMessage(PairList(page), insert ? LVM_INSERTITEM : LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  // LVM_SETITEMTEXT needs an existing row, so the second column is written after the insertion.
  // The list has no sorting style, so a new row does stand at `row`.
  LVITEM second{};
  second.iSubItem = 1;
  second.pszText = to;
  SendMessage(PairList(page), LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&second));
}

int RowCount(HWND page) { return static_cast<int>(SendMessage(PairList(page), LVM_GETITEMCOUNT, 0, 0)); }

// The search starts below `after`, so -1 takes in the first row; the answer is -1 when no further
// row is selected.
int NextSelectedRow(HWND page, int after) {
  return static_cast<int>(SendMessage(PairList(page), LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
}

void UpdatePairButtons(HWND page) {
  const bool selected = NextSelectedRow(page, -1) >= 0;
  EnableWindow(GetDlgItem(page, kDrillPairsEdit), selected);
  EnableWindow(GetDlgItem(page, kDrillPairsDelete), selected);
}

void InitialiseDrillPairs(HWND page, const BoardSetupBlock& block) {
  HWND list = PairList(page);
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const char* titles[] = {"From Layer", "To Layer"};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = 100;
    column.pszText = const_cast<char*>(titles[c]);
    column.iSubItem = c;
    SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // Inserting at rising indexes keeps the rows in the order of the entries, and StorePairs reads
  // them back in that order.
  for (std::uint32_t i = 0; block.entries && i < block.entryCount; ++i) {
    ViaLayerPair pair;
    std::memcpy(&pair, &block.entries[i], sizeof pair);
    SetRow(page, static_cast<int>(i), pair, true);
  }
  UpdatePairButtons(page);
}

void AddPair(HWND page) {
  ViaLayerPair pair{Layer_Top, Layer_Bottom};
  if (!ShowEditViaDlg(page, &pair)) return;
  SetRow(page, RowCount(page), pair, true);
  UpdatePairButtons(page);
}

// The list allows several selected rows, and each gets its own via dialog in turn. Cancelling one
// leaves that row alone and goes on to the next. SetRow changes neither the row's index nor its
// selection, so the search can go on from `row`.
void EditPairs(HWND page) {
  for (int row = NextSelectedRow(page, -1); row >= 0; row = NextSelectedRow(page, row)) {
    ViaLayerPair pair = RowPair(page, row);
    if (ShowEditViaDlg(page, &pair)) SetRow(page, row, pair, false);
  }
}

// Takes away the first selected row only; others stay selected, and a further press takes the
// next.
void DeletePair(HWND page) {
  const int row = NextSelectedRow(page, -1);
  if (row >= 0) SendMessage(PairList(page), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  UpdatePairButtons(page);
}

// The rows become the block's pair list.
void StorePairs(HWND page, BoardSetupBlock& block) {
  std::vector<std::uint16_t> pairs;
  for (int row = 0; row < RowCount(page); ++row) {
    const ViaLayerPair pair = RowPair(page, row);
    std::uint16_t bits;
    std::memcpy(&bits, &pair, sizeof bits);
    pairs.push_back(bits);
  }
  std::uint16_t* entries = nullptr;
  // The new list comes from malloc because the block's owner releases it with std::free. It is
  // allocated before the old one is freed, so that the pointer and the count always agree. With no
  // rows the block ends with a null pointer and a count of 0.
  if (!pairs.empty()) {
    entries = static_cast<std::uint16_t*>(std::malloc(pairs.size() * sizeof(std::uint16_t)));
    if (!entries) return;  // the old list stays
    std::memcpy(entries, pairs.data(), pairs.size() * sizeof(std::uint16_t));
  }
  std::free(block.entries);
  block.entries = entries;
  block.entryCount = static_cast<std::uint32_t>(pairs.size());
}

}  // namespace

namespace {

INT_PTR InitialiseBoardSetup(HWND dialog, LPARAM lParam) {
  if (!AdoptDialogBlock(dialog, lParam, "PCBDimensionsDlg")) return TRUE;
  auto* block = reinterpret_cast<BoardSetupBlock*>(lParam);
  SetDlgItemInt(dialog, kBoardCopperLayersField, block->copperLayers, FALSE);
  const std::string thickness = pl3::FormatLengthWithUnits({block->board.thickness, block->board.word1});
  SetDlgItemText(dialog, kBoardThicknessField, thickness.c_str());
  CreatePages(dialog, block);
  return TRUE;
}

void AcceptBoardSetup(HWND dialog) {
  if (auto* block = DialogBlock<BoardSetupBlock>(dialog)) Accept(dialog, *block);
}

INT_PTR BoardSetupNotice(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kBoardSetupTabs && header->code == TCN_SELCHANGE) ShowSelectedPage(dialog);
    return TRUE;
  }
  // The stack-up page passes this on from its control: OK is greyed while the stack-up is not
  // valid, so such a stack-up cannot be stored.
  if (message == kStackupValidityNotice) {
    EnableWindow(GetDlgItem(dialog, IDOK), wParam != 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK PCBDimensionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr pl3::OkCancelSteps kSteps{&InitialiseBoardSetup, &AcceptBoardSetup, &BoardSetupNotice};
  return pl3::OkCancelDialogProc(kSteps, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK DrillPairsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The block's address is kept with the page because kPageStoreRequest arrives with both
      // parameters 0.
      SetWindowLongPtr(page, DWLP_USER, lParam);
      if (lParam) InitialiseDrillPairs(page, *reinterpret_cast<BoardSetupBlock*>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == kDrillPairsList && header->code == LVN_ITEMCHANGED) UpdatePairButtons(page);
      return FALSE;
    }
    case kPageStoreRequest:
      if (auto* block = DialogBlock<BoardSetupBlock>(page)) StorePairs(page, *block);
      return Answer(page, 1);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDrillPairsAdd: AddPair(page); return TRUE;
        case kDrillPairsEdit: EditPairs(page); return TRUE;
        case kDrillPairsDelete: DeletePair(page); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK LayerStackupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(page, DWLP_USER, lParam);
      const auto* block = reinterpret_cast<BoardSetupBlock*>(lParam);
      if (block && block->stackup)
        SendDlgItemMessage(page, kLayerStackupControl, kStackupSetMessage, 0, reinterpret_cast<LPARAM>(block->stackup));
      return TRUE;
    }
    case kPageStoreRequest: {
      auto* block = DialogBlock<BoardSetupBlock>(page);
      // A control that gives nothing back leaves the stack-up as it was.
      if (auto* copy = reinterpret_cast<LayerStackup*>(SendDlgItemMessage(page, kLayerStackupControl, kStackupGetMessage, 0, 0))) {
        if (block) {
          std::free(block->stackup);
          block->stackup = copy;
        } else {
          std::free(copy);
        }
      }
      return Answer(page, 1);
    }
    // The control speaks to its parent, which is this page, but the OK button belongs to the
    // dialog one level up.
    case kStackupValidityNotice:
      SendMessage(GetParent(page), kStackupValidityNotice, wParam, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// The caller owns the block's two heap lists before and after the call. An OK may have put new
// ones in their place, so it must free the pointers the block holds on return, not copies taken
// earlier.
std::intptr_t PCBDimensionsDlg(HWND owner, BoardSetupBlock* block) {
  (void)kBoardSetupRegistered;
  (void)kDrillPairsRegistered;
  (void)kLayerStackupRegistered;
  // Only the 1 that Accept ends with counts as OK; a cancelled dialog, or the -1 of one that could
  // not be opened, becomes IDCANCEL, and DoBoardSetup then applies nothing.
  return DialogBoxParam(nullptr, kBoardSetupDialogName, owner, &PCBDimensionsDlgProc, reinterpret_cast<LPARAM>(block)) == 1
             ? IDOK
             : IDCANCEL;
}
